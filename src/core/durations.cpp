/*
 * Rounds and trims times of day, computes billed amounts from a scaled rate, formats durations and
 * parses date stamps, all on DateTimeValue doubles. Each function first converts to whole
 * milliseconds, so the rounding rules are applied to integers rather than to doubles.
 */
#include "core/durations.h"

#include "core/apperror.h"
#include "core/datetimevalue.h"
#include "core/durationformats.h"
#include "core/localeformats.h"

#include <QTime>
#include <cmath>
#include <cstdlib>

namespace {
using DateTimeValue::MSecsPerMinute;
constexpr qint64 MSecsPerHour = 60 * MSecsPerMinute;
constexpr qint64 MSecsPerDay = 24 * MSecsPerHour;

qint64 msecsOfDay(double t)
{
    // Only the time of day is kept; the whole days are dropped.
    qint64 days = 0, msecs = 0;
    DateTimeValue::split(t, days, msecs);
    return msecs;
}

double timeOfDay(qint64 msecs)
{
    // The modulo wraps 24:00 back to 0, which is how 23:59:30 rounds to 00:00.
    return double(msecs % MSecsPerDay) / double(MSecsPerDay);
}

// Wide enough for a scaled rate times a duration in milliseconds: a rate of
// 10^12 an hour (10^16 scaled) times the 8.64 * 10^7 milliseconds of a day
// needs 80 bits.
using Wide = __int128;

// numerator / denominator rounded to the nearest whole number, ties to even;
// the denominator is positive.
Wide roundHalfEven(Wide numerator, Wide denominator)
{
    const Wide magnitude = numerator < 0 ? -numerator : numerator;
    Wide quotient = magnitude / denominator;
    const Wide twice = 2 * (magnitude % denominator);
    // Example: 5/2 has twice equal to the denominator and an even quotient 2, so it stays 2; 7/2
    // has the odd quotient 3, so it rises to 4. Negative values are rounded by magnitude and their
    // sign is then restored.
    if (twice > denominator || (twice == denominator && quotient % 2 != 0))
        ++quotient;
    return numerator < 0 ? -quotient : quotient;
}

bool isDecimal(QStringView text)
{
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

AppError stampError(const QString &text, const QString &pattern)
{
    return AppError(QStringLiteral("'%1' is not a valid %2 date stamp.").arg(text, pattern));
}

} // namespace

double RoundToMinute(double t)
{
    const qint64 msecs = msecsOfDay(t);
    qint64 minutes = msecs / MSecsPerMinute;
    // 10:15:30.000 rounds to 10:16, and 10:15:29.999 rounds to 10:15.
    if (msecs % MSecsPerMinute >= 30 * 1000)
        ++minutes;
    return timeOfDay(minutes * MSecsPerMinute);
}

double DropMilliseconds(double t)
{
    const qint64 msecs = msecsOfDay(t);
    return timeOfDay(msecs - msecs % 1000);
}

double ComputeAmount(qint64 scaledRate, double duration)
{
    if (scaledRate == 0 || duration == 0)
        return 0;
    const qint64 msecs = std::llround(duration * double(MSecsPerDay));
    // The result stays scaled by 10000. For example, a rate of 50.00 (500,000) over 5,400,000 ms
    // (1.5 h) gives 750,000, i.e. 75.00.
    return double(roundHalfEven(Wide(scaledRate) * msecs, MSecsPerHour));
}

QString DurationText(double duration)
{
    qint64 days = 0, msecs = 0;
    DateTimeValue::split(duration, days, msecs);
    const QTime time = QTime::fromMSecsSinceStartOfDay(int(msecs));
    // Under a day, the time formats directly with the global long format, which must already have
    // been built.
    if (days == 0)
        return time.toString(LongDurationFormat);
    const QString separator = LocaleFormats::timeSeparator();
    // The width of 2 pads with spaces, not zeros, so 25 h 3 min 7 s becomes "25: 3: 7".
    return QStringLiteral("%1%2%3%4%5")
        .arg(days * 24 + time.hour(), 2)
        .arg(separator)
        .arg(time.minute(), 2)
        .arg(separator)
        .arg(time.second(), 2);
}

double ParseStampText(const QString &text, const QString &pattern)
{
    const bool withTime = pattern == QLatin1String("YYYYMMDDHHMMSS");
    // Any other pattern returns 0 without looking at the text.
    if (!withTime && pattern != QLatin1String("YYYYMMDD"))
        return 0;
    const auto number = [&](qsizetype from, qsizetype length) {
        const QStringView part = QStringView(text).mid(from, length);
        // Text shorter than the pattern, or a part holding any non-digit (a sign included),
        // throws; characters beyond the pattern's length are ignored.
        if (part.size() != length || !isDecimal(part))
            throw stampError(text, pattern);
        return part.toInt();
    };
    const int year = number(0, 4), month = number(4, 2), day = number(6, 2);
    QTime time(0, 0);
    if (withTime)
        time = QTime(number(8, 2), number(10, 2), number(12, 2));
    const QDate date(year, month, day);
    // QDate and QTime reject values such as month 13 or hour 24, so such stamps throw rather than
    // shift to another date.
    if (!date.isValid() || !time.isValid())
        throw stampError(text, pattern);
    return DateTimeValue::fromDate(date) + DateTimeValue::fromTime(time);
}
