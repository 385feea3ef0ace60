#pragma once

#include <QString>
#include <QVariant>
#include <functional>

// The running totals of a timesheet report, worked out while the report asks
// for its values: the durations, billed times and pauses of each group and
// of the whole report, and the grand amount. The data module's reports and the Timesheets
// list's print each keep one.
//
// Durations and pauses add up in whole milliseconds, exactly as stored: a
// total is the sum of the records' times (as the list's status bar and the
// amounts count them), not of their printed seconds.
class TReportTotals
{
public:
    using FieldReader = std::function<QVariant(const QString &)>;

    // Every total back to zero; each print starts so.
    void Reset();

    // The value of one of the names this class knows, for the row the report
    // stands on (field reads its TS_DURATION, TS_BILLED, TS_PAUSE and
    // TS_AMOUNT columns): DURATION, BILLED and PAUSE (the row's, which add to
    // the group; a row without a billed time bills its duration),
    // TOTALDURATION, TOTALBILLED and TOTALPAUSE (the group's, which then add
    // to the whole report and start again), GTOTALDURATION, GTOTALBILLED,
    // GTOTALPAUSE and GTOTALAMOUNT; upper or lower case alike. The order and number of requests count. Returns false
    // for any other name, leaving value as it was.
    bool Value(const QString &name, const FieldReader &field, QString &value);

    // The totals so far, in days (the amount in money).
    double GroupDuration() const;
    double GroupPause() const;
    double GrandDuration() const;
    double GrandPause() const;
    double GrandAmount() const { return m_grandAmount; }

private:
    // A kind of time: the group's sum and the whole report's, in milliseconds.
    struct Running
    {
        qint64 group = 0;
        qint64 grand = 0;
    };
    Running m_duration;
    Running m_billed;
    Running m_pause;
    double m_grandAmount = 0;
};
