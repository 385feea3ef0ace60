#pragma once

#include <QDate>
#include <QDateTime>
#include <QTime>

// Date-time values are days counted from 30 December 1899, the time of day
// being the fraction. Durations and pauses are such values; sums may exceed a
// day.
namespace DateTimeValue {

constexpr double MSecsPerDay = 86400000.0;
constexpr qint64 MSecsPerMinute = 60 * 1000;

// A span of milliseconds as a value (days).
constexpr double fromMSecs(qint64 msecs)
{
    return double(msecs) / MSecsPerDay;
}

QDate origin();
double fromDate(const QDate &date);
double fromTime(const QTime &time);
double fromDateTime(const QDateTime &dateTime);

QDate toDate(double value);      // the whole days
QTime toTime(double value);      // the time of day, to the millisecond
QDateTime toDateTime(double value);

// Splits a value into whole days and milliseconds of the day, rounding to the
// millisecond (so 0.999999999 becomes the next day at 00:00:00.000).
void split(double value, qint64 &days, qint64 &msecsOfDay);

} // namespace DateTimeValue
