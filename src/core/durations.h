#pragma once

#include <QString>
#include <QtGlobal>

// Date-time values in these helpers are days since 30 December 1899 (see
// core/datetimevalue.h); a time of day is a value from 0 up to 1.

// The time of day of t rounded to the minute (30 seconds round up); 23:59:30
// and later give 00:00.
double RoundToMinute(double t);

// The time of day of t without its milliseconds.
double DropMilliseconds(double t);

// scaledRate (the rate times 10000) times the duration in hours, rounded to a
// whole number with ties to the even one; 0 when either is 0. The duration is
// counted in whole milliseconds, so a half is a true tie.
double ComputeAmount(qint64 scaledRate, double duration);

// A duration under a day in LongDurationFormat ("07:30:00"); a day or more as
// the total hours, minutes and seconds, each right-aligned in two places and
// joined by the locale's time separator ("25: 3: 7").
QString DurationText(double duration);

// The date-time written in text by pattern "YYYYMMDDHHMMSS" or "YYYYMMDD"
// (read from the start of the text); 0 for any other pattern. Throws AppError
// when a part is not a number or the parts make no valid date or time.
double ParseStampText(const QString &text, const QString &pattern);
