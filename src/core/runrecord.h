#pragma once

#include "core/billingrounding.h"
#include "core/timerrun.h"

#include <QString>
#include <QVariantMap>

// What a timer run stores besides its times: the key its record gets, the
// project, client and category, the rate and the billable flag as the stop
// reads them, and the task description.
struct TRunRecord
{
    QString key;         // TS_PK, chosen when the run starts
    QString projectKey;
    QString projectName; // as the timer's grid shows it
    QString clientKey;
    QString categoryKey;
    double rate = 0;
    bool billable = false;
    QString notes;
};

// A new record key: a GUID in its braced text form with upper-case digits.
QString NewRecordKey();

// The TIMESHEET row of a stopped run; now stamps its creation. The billed
// time is the net duration rounded by billing, and the amount bills it.
QVariantMap TimesheetValues(const TRunRecord &record, const TTimerRun &run, const QDateTime &now,
                            const BillingRounding &billing = {});
