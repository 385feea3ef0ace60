#pragma once

#include "data/import/importrecord.h"

#include <QDate>
#include <QString>
#include <QStringView>
#include <optional>

// How the import reads the values of a file: numbers with a decimal point or
// a decimal comma, yes/no flags, times of day in 12 or 24 hours, durations,
// and dates whose day/month order is decided from the whole file.
namespace ImportValues {

// "1.5", "1,5", "2.000,0", "1,234.50", "-3": the last of a point and a comma
// is the decimal mark when both appear; a number with commas only reads its
// one comma as the decimal mark and several as thousands; likewise points.
// A currency sign or code around the number is ignored.
std::optional<double> Number(QStringView text);

// "Yes"/"No", "True"/"False", "Y"/"N", "1"/"0" in any case; nothing for
// anything else, also for an empty text.
std::optional<bool> Flag(QStringView text);

// "13:05", "13:05:09", "1:05 PM", "10:23:52 am", "1:05pm": the milliseconds
// since midnight.
std::optional<int> TimeOfDay(QStringView text);

// "1:30", "01:30:00", "26:00:00" (hours may pass 24 here; the record's check
// refuses them), or decimal hours "1.5" / "1,5": milliseconds, whole seconds.
std::optional<qint64> Duration(QStringView text);

// Whole seconds as an integer ("5400"), or a duration as above when the text
// holds a colon.
std::optional<qint64> Seconds(QStringView text);

// How the separators of the dates suggest their order when no date tells:
// 03/04/2024 month first (the American habit of the trackers that write
// slashes), 03.04.2024 and 03-04-2024 day first.
TDateOrder HabitualOrder(QStringView text);

// "2024-03-04", "2024/03/04", "3/4/2024", "03.04.2024", "7/27/22" (a year of
// two digits is 2000 and more): the date in the order given (for dates that
// start with the year, the order does not matter). Nothing when the text is
// no date or names a day that does not exist.
std::optional<QDate> Date(QStringView text, TDateOrder order);

// Watches the dates of a file to decide the order of day and month.
class TDateOrderVote
{
public:
    // line is where the date stands, for the message when the file mixes
    // both orders.
    void Add(QStringView text, int line);

    // The order the file's dates show, chosen when none of them tells (then
    // the habit of the first date's separators); throws AppError when some
    // dates show the day first and others the month first.
    TDateOrder Decide(TDateOrder chosen) const;
    // True when a date could be read both ways and none showed the order.
    bool Ambiguous() const { return m_ambiguous && !m_dayFirstLine && !m_monthFirstLine; }

private:
    int m_dayFirstLine = 0;   // a date whose first part is above 12
    int m_monthFirstLine = 0; // a date whose second part is above 12
    bool m_ambiguous = false;
    TDateOrder m_habit = TDateOrder::Unknown;
};

} // namespace ImportValues
