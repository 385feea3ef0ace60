#pragma once

#include "core/awayspan.h"
#include "core/runrecord.h"
#include "core/timerrun.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// The journal of a timer run: a small file in the program folder that holds
// everything the run would store, so that a run survives a crash, a kill or
// a power loss. The timer rewrites it at each change of the run and at least
// once a minute (the heartbeat), and removes it once the run's record is in
// the database; a run the database refused keeps its journal, with its end,
// until it is stored. A journal found at start-up belongs to a run whose
// program ended without storing it (runrecovery.h).
//
// One file per run, named after the record's key:
// timerrun-<key without braces>.json. It is written whole into a temporary
// file that then replaces the old one, so a reader finds the old journal or
// the new one, never half of one. The content is a JSON object:
//
//   format             "zorvant-timer-run/1"
//   key                TS_PK of the record the run becomes
//   projectKey, projectName, clientKey, categoryKey
//   rate, billable     as the stop would store them
//   notes              the task description
//   start              the run's start (rounded to the minute)
//   pauseStart         the open pause's start, "" when none is open
//   pausedMsecs        the pauses that have ended
//   interruptionStart  the open interruption's start, "" when none is open
//   interruptedMsecs   the interruptions that have ended
//   end                "" while the run is in progress, its end once stopped
//   heartbeat          when the journal was written
//   away               the spans the user was away and has not answered
//                      yet, oldest first: objects of begin, end ("" while
//                      the user is still away), pausedMsecs and
//                      interruptedMsecs (as in awayspan.h); a journal
//                      without it has none
//
// Moments are ISO 8601 local times with their offset from UTC, to the
// millisecond, so an hour the autumn change repeats reads back right.
namespace RunJournal {

struct Entry
{
    TRunRecord record;
    TTimerRun run;
    QDateTime heartbeat;
    QList<TAwaySpan> away;
};

QString FilePath(const QString &folder, const QString &key);
// Every journal in the folder, by file name.
QStringList Files(const QString &folder);

// Writes the journal; false with the reason in error when it cannot.
bool Write(const QString &path, const Entry &entry, QString *error);
// Throws AppError when the file cannot be read or holds no journal.
Entry Read(const QString &path);
// Removes the journal of the record with this key, if there is one.
void Remove(const QString &folder, const QString &key);
// Removes the journal at this path and its lock file.
void RemoveFile(const QString &path);

// The lock of a run's journal, held for as long as the run lives in this
// program: the journal's name with ".lock" added, locked by the operating
// system, so that the lock ends with the program however it ends. Two copies
// of the program may share one program folder; a journal whose lock is held
// belongs to a run going on in the other copy, and is not offered as left
// over (InUse).
class Lock
{
public:
    Lock(const QString &folder, const QString &key);
    ~Lock();
    Lock(const Lock &) = delete;
    Lock &operator=(const Lock &) = delete;

private:
    QString m_path;
    int m_fd = -1;
};

// True while a living program holds the lock of the journal at this path.
bool InUse(const QString &journalPath);

} // namespace RunJournal
