#pragma once

#include <QString>

// The TIMESHEET columns that the timesheet list and the timesheet dialog
// both work with.
namespace TimesheetFields {
inline const QString StartDateField = QStringLiteral("TS_STARTDATE");
inline const QString StartTimeField = QStringLiteral("TS_STARTTIME");
inline const QString EndDateField = QStringLiteral("TS_ENDDATE");
inline const QString EndTimeField = QStringLiteral("TS_ENDTIME");
inline const QString DurationField = QStringLiteral("TS_DURATION");
inline const QString PauseField = QStringLiteral("TS_PAUSE");
// The time billed; none in a record stored before billing increments, which
// bills its duration.
inline const QString BilledField = QStringLiteral("TS_BILLED");
inline const QString RateField = QStringLiteral("TS_RATE");
inline const QString BillableField = QStringLiteral("TS_BILLABLE");
inline const QString AmountField = QStringLiteral("TS_AMOUNT");
inline const QString CategoryField = QStringLiteral("TS_CA");
} // namespace TimesheetFields
