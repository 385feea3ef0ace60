/*
 * Turns a period kind into an inclusive date range from today and the first day of the week, picks
 * a bar size from the range's length, and lists each bar's first day and caption. WeekStart serves
 * both the week periods and the weekly bars, so they agree on where a week begins. Nothing reads a
 * clock; captions use the default QLocale.
 */
#include "core/summaryperiod.h"

#include "core/localeformats.h"

#include <QLocale>

namespace SummaryPeriod {

QStringList Captions()
{
    return {QStringLiteral("Today"),      QStringLiteral("This Week"),  QStringLiteral("Last Week"),
            QStringLiteral("This Month"), QStringLiteral("Last Month"), QStringLiteral("This Year"),
            QStringLiteral("From/To")};
}

QDate WeekStart(const QDate &date, Qt::DayOfWeek firstDay)
{
    // Days back to the week's first day, kept in 0..6 by the +7: with a Monday start, Wednesday
    // (3) goes back 2 and Sunday (7) goes back 6.
    const int back = (date.dayOfWeek() - int(firstDay) + 7) % 7;
    return date.addDays(-back);
}

Range RangeOf(Kind kind, const QDate &today, Qt::DayOfWeek firstDay, const QDate &from,
              const QDate &to)
{
    const QDate monthStart(today.year(), today.month(), 1);
    switch (kind) {
    case Today:
        return {today, today};
    case ThisWeek: {
        const QDate start = WeekStart(today, firstDay);
        return {start, start.addDays(6)};
    }
    case LastWeek: {
        const QDate start = WeekStart(today, firstDay).addDays(-7);
        return {start, start.addDays(6)};
    }
    case ThisMonth:
        // Next month's first day less one is this month's last whatever its length: 15 Feb 2024
        // gives 1 Feb to 29 Feb.
        return {monthStart, monthStart.addMonths(1).addDays(-1)};
    case LastMonth:
        return {monthStart.addMonths(-1), monthStart.addDays(-1)};
    case ThisYear:
        return {QDate(today.year(), 1, 1), QDate(today.year(), 12, 31)};
    case Custom:
        break;
    }
    // Only two valid dates are swapped; an invalid end passes through, the range is then invalid
    // and Bars yields none.
    if (from.isValid() && to.isValid() && to < from)
        return {to, from};
    return {from, to};
}

Step StepFor(const Range &range)
{
    const int days = range.days();
    // 31 days give daily bars, 92 weekly, 365 monthly.
    if (days <= 45)
        return Days;
    if (days <= 183)
        return Weeks;
    return Months;
}

QDate BarStart(const QDate &date, Step step, Qt::DayOfWeek firstDay)
{
    switch (step) {
    case Days:
        return date;
    case Weeks:
        return WeekStart(date, firstDay);
    case Months:
        return QDate(date.year(), date.month(), 1);
    }
    return date;
}

QList<QDate> Bars(const Range &range, Step step, Qt::DayOfWeek firstDay)
{
    QList<QDate> bars;
    if (!range.isValid())
        return bars;
    // The first bar starts at or before range.from, so it may reach back before the period; the
    // loop stops at the first bar starting after range.to.
    for (QDate bar = BarStart(range.from, step, firstDay); bar <= range.to;) {
        bars << bar;
        bar = step == Days ? bar.addDays(1) : step == Weeks ? bar.addDays(7) : bar.addMonths(1);
    }
    return bars;
}

QString BarCaption(const QDate &barStart, Step step)
{
    const QLocale locale;
    switch (step) {
    case Days:
        return locale.toString(barStart, QStringLiteral("ddd d"));
    case Weeks:
        return locale.toString(barStart, QStringLiteral("d MMM"));
    case Months:
        return locale.toString(barStart, QStringLiteral("MMM yy"));
    }
    return {};
}

QString HoursMinutes(qint64 msecs)
{
    // Negative input counts as zero and seconds are cut off: 5,579,999 ms is 92 minutes, shown as
    // 1:32.
    const qint64 minutes = qMax<qint64>(0, msecs) / 60000;
    return QString::number(minutes / 60) + LocaleFormats::timeSeparator()
           + QStringLiteral("%1").arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

} // namespace SummaryPeriod
