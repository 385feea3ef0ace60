/*
 * Keeps a timesheet report's running totals while the report asks for its field values. A row name
 * adds that row's time, in milliseconds, to its kind's group sum. A TOTAL name moves the group sum
 * into the grand sum and clears it, and a GTOTAL name reads the grand sum. Calls must come in
 * report order, with a group's rows before its total and every group total before the grand one;
 * otherwise time goes missing, and a row name asked twice adds twice.
 */
#include "core/reporttotals.h"

#include "core/datetimevalue.h"
#include "core/durations.h"
#include "core/reportvalues.h"

namespace {
qint64 milliseconds(double days)
{
    qint64 wholeDays = 0, msecs = 0;
    DateTimeValue::split(days, wholeDays, msecs);
    // Joins the split whole days and remainder into one whole-millisecond count.
    return wholeDays * qint64(DateTimeValue::MSecsPerDay) + msecs;
}

QString totalText(qint64 msecs)
{
    return DurationText(DateTimeValue::fromMSecs(msecs));
}

// A row's duration or pause as it prints (empty when none is stored) and in
// milliseconds.
qint64 rowValue(const QVariant &column, QString &value)
{
    const double inDays = ReportValues::Days(column);
    // A null column prints empty, yet what Days makes of it is still added to the sum.
    value = column.isNull() ? QString() : ReportValues::Duration(inDays);
    return milliseconds(inDays);
}
} // namespace

void TReportTotals::Reset()
{
    *this = TReportTotals();
}

bool TReportTotals::Value(const QString &name, const FieldReader &field, QString &value)
{
    // Asked for several names of every row: no text is built to compare.
    if (name.compare(QLatin1String("GTOTALAMOUNT"), Qt::CaseInsensitive) == 0) {
        value = ReportValues::FixedTwo(m_grandAmount);
        return true;
    }
    enum Use { RowValue, GroupTotal, GrandTotal };
    QStringView kind(name);
    Use use = RowValue;
    if (kind.startsWith(QLatin1String("GTOTAL"), Qt::CaseInsensitive)) {
        use = GrandTotal;
        // GTOTALDURATION leaves DURATION with GrandTotal, and TOTALPAUSE leaves PAUSE with
        // GroupTotal.
        kind = kind.mid(6);
    } else if (kind.startsWith(QLatin1String("TOTAL"), Qt::CaseInsensitive)) {
        use = GroupTotal;
        kind = kind.mid(5);
    }
    // Each kind of time: its name, its sums, the column its row value reads.
    Running *running = nullptr;
    const char *column = nullptr;
    if (kind.compare(QLatin1String("DURATION"), Qt::CaseInsensitive) == 0) {
        running = &m_duration;
        column = "TS_DURATION";
    } else if (kind.compare(QLatin1String("BILLED"), Qt::CaseInsensitive) == 0) {
        running = &m_billed;
        column = "TS_BILLED";
    } else if (kind.compare(QLatin1String("PAUSE"), Qt::CaseInsensitive) == 0) {
        running = &m_pause;
        column = "TS_PAUSE";
    } else {
        return false;
    }
    switch (use) {
    case RowValue: {
        QVariant time = field(QLatin1String(column));
        if (running == &m_billed && time.isNull())
            time = field(QStringLiteral("TS_DURATION"));
        running->group += rowValue(time, value);
        // The amount is picked up only with the row's DURATION, so each DURATION request adds the
        // row's TS_AMOUNT once.
        if (running == &m_duration)
            m_grandAmount += field(QStringLiteral("TS_AMOUNT")).toDouble();
        break;
    }
    case GroupTotal:
        value = totalText(running->group);
        running->grand += running->group;
        running->group = 0;
        break;
    case GrandTotal:
        value = totalText(running->grand);
        break;
    }
    return true;
}

double TReportTotals::GroupDuration() const
{
    return DateTimeValue::fromMSecs(m_duration.group);
}

double TReportTotals::GroupPause() const
{
    return DateTimeValue::fromMSecs(m_pause.group);
}

double TReportTotals::GrandDuration() const
{
    return DateTimeValue::fromMSecs(m_duration.grand);
}

double TReportTotals::GrandPause() const
{
    return DateTimeValue::fromMSecs(m_pause.grand);
}
