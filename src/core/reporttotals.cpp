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
    if (upper == QLatin1String("DURATION")) {
        m_groupDuration += rowValue(field(QStringLiteral("TS_DURATION")), value);
        m_grandAmount += field(QStringLiteral("TS_AMOUNT")).toDouble();
    } else if (upper == QLatin1String("TOTALDURATION")) {
        value = totalText(m_groupDuration);
        m_grandDuration += m_groupDuration;
        m_groupDuration = 0;
    } else if (upper == QLatin1String("GTOTALDURATION")) {
        value = totalText(m_grandDuration);
    } else if (upper == QLatin1String("PAUSE")) {
        m_groupPause += rowValue(field(QStringLiteral("TS_PAUSE")), value);
    } else if (upper == QLatin1String("TOTALPAUSE")) {
        value = totalText(m_groupPause);
        m_grandPause += m_groupPause;
        m_groupPause = 0;
    } else if (upper == QLatin1String("GTOTALPAUSE")) {
        value = totalText(m_grandPause);
    } else if (upper == QLatin1String("GTOTALAMOUNT")) {
        value = ReportValues::FixedTwo(m_grandAmount);
    } else {
        return false;
    }
    return true;
}

double TReportTotals::GroupDuration() const
{
    return DateTimeValue::fromMSecs(m_groupDuration);
}

double TReportTotals::GroupPause() const
{
    return DateTimeValue::fromMSecs(m_groupPause);
}

double TReportTotals::GrandDuration() const
{
    return DateTimeValue::fromMSecs(m_grandDuration);
}

double TReportTotals::GrandPause() const
{
    return DateTimeValue::fromMSecs(m_grandPause);
}
