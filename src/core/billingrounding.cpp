/*
 * Rounds worked time to billing increments and converts the setting to and from its options-file
 * text. Billed works in integer milliseconds; BilledDuration wraps it for day-fraction values and
 * caps the result below a whole day. FromText accepts only an increment listed in Increments
 * together with a direction word.
 */
#include "core/billingrounding.h"

#include "core/datetimevalue.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

namespace {

QString directionText(BillingRounding::Direction direction)
{
    return direction == BillingRounding::Direction::Up ? QStringLiteral("up")
                                                       : QStringLiteral("nearest");
}

} // namespace

qint64 BillingRounding::Billed(qint64 workedMSecs) const
{
    // A non-positive increment or worked time is returned unrounded, with negative values clamped
    // to 0.
    if (minutes <= 0 || workedMSecs <= 0)
        return std::max<qint64>(workedMSecs, 0);
    const qint64 step = minutes * DateTimeValue::MSecsPerMinute;
    const qint64 whole = workedMSecs / step;
    const qint64 rest = workedMSecs % step;
    // With a 15-minute step of 900,000 ms: for Nearest, 7:30 (450,000 ms) gives 2×rest = step, so
    // it goes up to 900,000. For Up, 16:00 leaves a rest of 60,000, so it bills 2 steps, i.e. 30
    // minutes.
    const bool up = direction == Direction::Up ? rest > 0 : 2 * rest >= step;
    return (whole + (up ? 1 : 0)) * step;
}

double BillingRounding::BilledDuration(double worked) const
{
    const qint64 perDay = qint64(DateTimeValue::MSecsPerDay);
    const qint64 msecs = std::llround(worked * double(perDay));
    // perDay − 1000 is 23:59:59, the cap used so the value stays a time of day.
    const qint64 billed = std::min(Billed(msecs), perDay - 1000);
    return double(billed) / double(perDay);
}

QString BillingRounding::Text() const
{
    if (minutes == 0)
        return {};
    return QStringLiteral("%1 %2").arg(minutes).arg(directionText(direction));
}

std::optional<BillingRounding> BillingRounding::FromText(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return BillingRounding{};
    const QStringList parts = trimmed.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.size() != 2)
        return std::nullopt;
    bool ok = false;
    const int minutes = parts[0].toInt(&ok);
    // Exactly two parts are required, so "15up" fails. The number must be a non-zero entry of
    // Increments, so "7 up" and "0 up" fail.
    if (!ok || minutes == 0
        || std::find(Increments.begin(), Increments.end(), minutes) == Increments.end())
        return std::nullopt;
    for (const Direction direction : {Direction::Up, Direction::Nearest})
        if (parts[1].compare(directionText(direction), Qt::CaseInsensitive) == 0)
            return BillingRounding{minutes, direction};
    return std::nullopt;
}
