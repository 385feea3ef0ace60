#include "core/reporttotals.h"

#include "core/datetimevalue.h"
#include "core/durations.h"
#include "core/reportvalues.h"

namespace {
qint64 milliseconds(double days)
{
    qint64 wholeDays = 0, msecs = 0;
    DateTimeValue::split(days, wholeDays, msecs);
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
    const QString upper = name.toUpper();
    if (upper == QLatin1String("GTOTALAMOUNT")) {
        value = ReportValues::FixedTwo(m_grandAmount);
        return true;
    }
    // Each kind of time: the name of its row value, the column it reads.
    const auto billed = [&field] {
        const QVariant time = field(QStringLiteral("TS_BILLED"));
        return time.isNull() ? field(QStringLiteral("TS_DURATION")) : time;
    };
    const struct
    {
        QLatin1String kind;
        Running &running;
        std::function<QVariant()> column;
    } kinds[] = {
        {QLatin1String("DURATION"), m_duration, [&field] { return field(QStringLiteral("TS_DURATION")); }},
        {QLatin1String("BILLED"), m_billed, billed},
        {QLatin1String("PAUSE"), m_pause, [&field] { return field(QStringLiteral("TS_PAUSE")); }},
    };
    for (const auto &[kind, running, column] : kinds) {
        if (upper == kind) {
            running.group += rowValue(column(), value);
            if (&running == &m_duration)
                m_grandAmount += field(QStringLiteral("TS_AMOUNT")).toDouble();
        } else if (upper == QStringLiteral("TOTAL") + kind) {
            value = totalText(running.group);
            running.grand += running.group;
            running.group = 0;
        } else if (upper == QStringLiteral("GTOTAL") + kind) {
            value = totalText(running.grand);
        } else {
            continue;
        }
        return true;
    }
    return false;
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
