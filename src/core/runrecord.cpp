/*
 * Builds what a stopped timer run stores: a fresh record key, and the TIMESHEET row. The row's
 * times come from the run, and its billed time and amount come from the billing rounding and the
 * record's rate.
 */
#include "core/runrecord.h"

#include "core/datetimevalue.h"
#include "core/durations.h"

#include <QUuid>
#include <cmath>

QString NewRecordKey()
{
    return QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
}

QVariantMap TimesheetValues(const TRunRecord &record, const TTimerRun &run, const QDateTime &now,
                            const BillingRounding &billing)
{
    using namespace DateTimeValue;
    const double billed = billing.BilledDuration(run.NetDuration());
    // The rate goes to ComputeAmount in ten-thousandths, rounded to the nearest (12.5 becomes
    // 125000), and the result is divided back by 10000; an unbillable record's amount is 0.
    const double amount = record.billable
        ? ComputeAmount(std::llround(record.rate * 10000), billed) / 10000
        : 0.0;
    return {
        {QStringLiteral("TS_PK"), record.key},
        {QStringLiteral("TS_STARTDATE"), run.StartMoment().date()},
        {QStringLiteral("TS_STARTTIME"), run.StartMoment().time()},
        {QStringLiteral("TS_ENDDATE"), run.EndMoment().date()},
        {QStringLiteral("TS_ENDTIME"), run.EndMoment().time()},
        {QStringLiteral("TS_DURATION"), toTime(run.NetDuration())},
        {QStringLiteral("TS_PAUSE"), toTime(run.PauseTotal())},
        {QStringLiteral("TS_BILLED"), toTime(billed)},
        {QStringLiteral("TS_RATE"), record.rate},
        {QStringLiteral("TS_BILLABLE"), record.billable ? 1 : 0},
        {QStringLiteral("TS_AMOUNT"), amount},
        {QStringLiteral("TS_CL"), record.clientKey},
        {QStringLiteral("TS_PR"), record.projectKey},
        {QStringLiteral("TS_USER"), QStringLiteral("")},
        {QStringLiteral("TS_CA"), record.categoryKey},
        {QStringLiteral("TS_NOTES"), record.notes},
        {QStringLiteral("TS_CREATEDATE"), now},
        {QStringLiteral("TS_UPDATEDATE"), now},
    };
}
