/*
 * Converts between Qt dates and times and day-count doubles, with 30 December 1899 as day 0.
 * Invalid inputs become 0. Conversions back go through split, so the date and the time agree on
 * millisecond rounding.
 */
#include "core/datetimevalue.h"

#include <cmath>

namespace DateTimeValue {

QDate origin()
{
    return QDate(1899, 12, 30);
}

double fromDate(const QDate &date)
{
    return date.isValid() ? double(origin().daysTo(date)) : 0.0;
}

double fromTime(const QTime &time)
{
    return time.isValid() ? time.msecsSinceStartOfDay() / MSecsPerDay : 0.0;
}

double fromDateTime(const QDateTime &dateTime)
{
    if (!dateTime.isValid())
        return 0.0;
    return fromDate(dateTime.date()) + fromTime(dateTime.time());
}

void split(double value, qint64 &days, qint64 &msecsOfDay)
{
    // Integer division truncates toward zero, so a negative remainder is moved into the previous
    // day. For example, −0.25 gives days −1 and msecs 64,800,000, which is 29 December 1899 at
    // 18:00.
    const qint64 total = qint64(std::llround(value * MSecsPerDay));
    const qint64 perDay = qint64(MSecsPerDay);
    days = total / perDay;
    msecsOfDay = total % perDay;
    if (msecsOfDay < 0) {
        msecsOfDay += perDay;
        --days;
    }
}

QDate toDate(double value)
{
    qint64 days = 0, msecs = 0;
    split(value, days, msecs);
    return origin().addDays(days);
}

QTime toTime(double value)
{
    qint64 days = 0, msecs = 0;
    split(value, days, msecs);
    return QTime::fromMSecsSinceStartOfDay(int(msecs));
}

QDateTime toDateTime(double value)
{
    // Both parts come from split, so rounding that carries into the next day also advances the
    // date.
    return QDateTime(toDate(value), toTime(value));
}

} // namespace DateTimeValue
