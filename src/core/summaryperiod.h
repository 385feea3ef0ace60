#pragma once

#include <QDate>
#include <QList>
#include <QString>

// The periods the Summary page and the running totals count over, and how a
// period's days are gathered into the bars of its chart. Without widgets or a
// database: everything here is worked out from today's date and the first
// day of the week, which the caller takes from its clock and locale.
namespace SummaryPeriod {

enum Kind { Today, ThisWeek, LastWeek, ThisMonth, LastMonth, ThisYear, Custom };

// The captions of the period chooser, in the order of Kind.
QStringList Captions();

struct Range
{
    QDate from; // first day, included
    QDate to;   // last day, included
    bool isValid() const { return from.isValid() && to.isValid() && from <= to; }
    int days() const { return isValid() ? int(from.daysTo(to)) + 1 : 0; }
};

// The first day of the week that holds date.
QDate WeekStart(const QDate &date, Qt::DayOfWeek firstDay);

// The days of the period; Custom takes from and to as given (swapped when
// the wrong way round).
Range RangeOf(Kind kind, const QDate &today, Qt::DayOfWeek firstDay,
              const QDate &from = {}, const QDate &to = {});

// A bar of the chart stands for a day, a week or a month: days up to a month
// and a half, weeks up to half a year, months beyond.
enum Step { Days, Weeks, Months };
Step StepFor(const Range &range);

// The first day of the bar that holds date.
QDate BarStart(const QDate &date, Step step, Qt::DayOfWeek firstDay);
// The bars of the period, by their first days (the first bar may start
// before the period; it counts only the period's days).
QList<QDate> Bars(const Range &range, Step step, Qt::DayOfWeek firstDay);
// The caption under a bar, in the locale's short forms.
QString BarCaption(const QDate &barStart, Step step);

// Worked time as hours and minutes, the hours not limited to a day
// ("5:32", "123:05"); seconds are dropped.
QString HoursMinutes(qint64 msecs);

} // namespace SummaryPeriod
