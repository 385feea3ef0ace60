/*
 * Turns what an import row gives into a record's times, and builds local moments for them.
 * SetRecordTimes fills start, end, duration and pause from whichever of them the row has and
 * checks them with checkSpan. When only a duration is given, it finds the end through
 * LocalTimes::FromInstant. LocalTimes gives moments a fixed UTC offset taken from dayOffsets,
 * which asks the system zone once per day and keeps the answers in a per-thread cache. Only on a
 * day whose offset changes does it fall back to a full local-time conversion.
 */
#include "data/import/importtimes.h"

#include <QHash>

namespace {

// Hours are neither wrapped nor padded, so 90061000 ms gives "25:01:01"; leftover milliseconds are
// dropped.
QString hoursText(qint64 ms)
{
    const qint64 seconds = ms / 1000;
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600)
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// The local clock's reading of a moment.
QString clockText(const QDateTime &moment)
{
    return moment.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// A span of exactly MaxRecordSpanMs is already refused, and its message reads "24:00:00".
void checkSpan(qint64 ms, const char *what)
{
    if (ms < 0)
        throw TImportRowError{QStringLiteral("the %1 is negative").arg(QLatin1String(what))};
    if (ms >= MaxRecordSpanMs)
        throw TImportRowError{QStringLiteral("the %1 of %2 is 24 hours or more, more than a record holds")
                                  .arg(QLatin1String(what), hoursText(ms))};
}

// The local clock's offsets from UTC at the start and at the end of a day;
// equal on a day without a change to or from summer time.
struct DayOffsets
{
    int start;
    int end;
};

// Keyed by Julian day; probing 00:00 and 23:59:59.999 catches a change anywhere inside the day.
DayOffsets dayOffsets(const QDate &date)
{
    // One import runs on one thread; each thread keeps its own.
    thread_local QHash<qint64, DayOffsets> cache;
    const auto found = cache.constFind(date.toJulianDay());
    if (found != cache.cend())
        return *found;
    const DayOffsets offsets{QDateTime(date, QTime(0, 0)).offsetFromUtc(),
                             QDateTime(date, QTime(23, 59, 59, 999)).offsetFromUtc()};
    cache.insert(date.toJulianDay(), offsets);
    return offsets;
}

} // namespace

QDateTime LocalTimes::At(const QDate &date, int msecsOfDay)
{
    const QTime time = QTime::fromMSecsSinceStartOfDay(msecsOfDay);
    const DayOffsets offsets = dayOffsets(date);
    if (offsets.start == offsets.end)
        return QDateTime(date, time, Qt::OffsetFromUTC, offsets.start);
    // On a day with a change, the system zone resolves the clock reading, then the result is
    // pinned to the offset it found.
    const QDateTime local(date, time);
    return local.toOffsetFromUtc(local.offsetFromUtc());
}

QDateTime LocalTimes::FromInstant(qint64 msecsSinceEpoch)
{
    const QDate utcDate = QDateTime::fromMSecsSinceEpoch(msecsSinceEpoch, Qt::UTC).date();
    // The local day is the UTC day or one beside it.
    const DayOffsets before = dayOffsets(utcDate.addDays(-1));
    const DayOffsets day = dayOffsets(utcDate);
    const DayOffsets after = dayOffsets(utcDate.addDays(1));
    // The instant's local day is one of these three days, so when all of them keep one unchanged
    // offset, that offset holds without asking the zone.
    if (before.start == before.end && before.end == day.start && day.start == day.end && day.end == after.start
        && after.start == after.end)
        return QDateTime::fromMSecsSinceEpoch(msecsSinceEpoch, Qt::OffsetFromUTC, before.start);
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(msecsSinceEpoch, Qt::LocalTime);
    return local.toOffsetFromUtc(local.offsetFromUtc());
}

void SetRecordTimes(TImportRecord &record, const QDateTime &start,
                    const std::optional<QDateTime> &end, std::optional<qint64> durationMs,
                    std::optional<qint64> pauseMs)
{
    if (!start.isValid())
        throw TImportRowError{QStringLiteral("the start is not a valid date and time")};
    record.start = start;
    if (end) {
        if (!end->isValid())
            throw TImportRowError{QStringLiteral("the end is not a valid date and time")};
        // Real instants: across a change to or from summer time the clock
        // moves, not the work.
        const qint64 span = start.msecsTo(*end);
        if (span < 0)
            throw TImportRowError{QStringLiteral("the end (%1) lies before the start (%2)")
                                      .arg(clockText(*end), clockText(start))};
        // With start 09:00, end 17:30 and a 30-minute pause, the span is 8.5 hours and the
        // duration 8 hours; a pause longer than the span leaves a negative duration that checkSpan
        // refuses.
        if (!durationMs)
            durationMs = span - pauseMs.value_or(0);
        if (*durationMs > span)
            throw TImportRowError{QStringLiteral("the duration of %1 is longer than the time from "
                                                 "start to end (%2)")
                                      .arg(hoursText(*durationMs), hoursText(span))};
        if (!pauseMs)
            pauseMs = span - *durationMs;
        record.end = *end;
    }
    if (!durationMs)
        throw TImportRowError{QStringLiteral("neither the end nor the duration is given")};
    record.durationMs = *durationMs;
    record.pauseMs = pauseMs.value_or(0);
    checkSpan(record.durationMs, "duration");
    checkSpan(record.pauseMs, "pause");
    // With no end, a start at 22:00 plus 3 hours worked and no pause ends at 01:00 the next day.
    if (!end)
        record.end = LocalTimes::FromInstant(start.toMSecsSinceEpoch() + record.durationMs + record.pauseMs);
}

// ("Met client", {"urgent"}) gives "Met client #urgent"; empty notes give only the tags.
QString NotesWithTags(const QString &notes, const QStringList &tags)
{
    if (tags.isEmpty())
        return notes;
    QStringList parts;
    if (!notes.isEmpty())
        parts << notes;
    for (const QString &tag : tags)
        parts << u'#' + tag;
    return parts.join(u' ');
}
