#pragma once

#include "data/import/importrecord.h"

#include <QDateTime>
#include <QString>
#include <optional>

// The longest duration or pause a record holds: the columns hold a time of
// day.
constexpr qint64 MaxRecordSpanMs = 24LL * 60 * 60 * 1000;

// A reason a row cannot be read, thrown by the readers' value helpers and
// caught where the row is read.
struct TImportRowError
{
    QString reason;
};

// Sets the record's start, end, duration and pause from what a row gives:
// an end or a duration or both, a pause or none. With no duration the worked
// time is the time from start to end less the pause; with no pause it is
// what the time from start to end has beyond the duration; with no end it
// is the start plus both. Throws TImportRowError when they do not fit: an end
// before the start, a duration longer than the time from start to end, a
// duration or pause of 24 hours or more.
void SetRecordTimes(TImportRecord &record, const QDateTime &start,
                    const std::optional<QDateTime> &end, std::optional<qint64> durationMs,
                    std::optional<qint64> pauseMs = std::nullopt);

// Local moments of a file, without asking the system's time zone for every
// record (it reads its zone file at each question): each day's offsets from
// UTC are found once. A moment is a QDateTime carrying its offset, the same
// instant as the local time it stands for; its date() and time() are the
// local clock's.
namespace LocalTimes {
QDateTime At(const QDate &date, int msecsOfDay);
QDateTime FromInstant(qint64 msecsSinceEpoch);
} // namespace LocalTimes

// Notes with the tags appended as "#tag", one blank apart.
QString NotesWithTags(const QString &notes, const QStringList &tags);
