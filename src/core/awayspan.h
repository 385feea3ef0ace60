#pragma once

#include "core/timerrun.h"

#include <QDateTime>
#include <QList>
#include <QString>

// A stretch of a timer run during which the user was away from the
// computer, with the run's ended pauses and interruptions as they were when
// the user left, so that the run can also be ended there.
struct TAwaySpan
{
    QDateTime begin;             // when the user left
    QDateTime end;               // when the user came back; invalid while still away
    qint64 pausedMsecs = 0;      // the run's pauses that had ended when the user left
    qint64 interruptedMsecs = 0; // the run's interruptions that had ended then

    bool Open() const { return !end.isValid(); }
    // Its whole minutes, measured between its ends rounded as run times are.
    qint64 Minutes() const;
};

// What the user answers to time away, for all the spans offered together.
enum class TAwayAnswer {
    Keep,          // the time counts as work
    Discard,       // each span becomes pause of the run
    BookElsewhere, // each span becomes a record of its own, and pause of the run
    StopAtStart,   // the run ends when the user first left
};

namespace AwaySpans {

// The moment as run times show it: rounded to the minute, in the locale's
// short time.
QString TimeText(const QDateTime &moment);

// "You were away from 10:42 to 11:15 (33 minutes)." - for several spans one
// such line each, oldest first.
QString Description(const QList<TAwaySpan> &spans);

// The line a run's notes get for a span nobody answered: the run counts it
// as work and says so.
QString UnconfirmedNote(const TAwaySpan &span);

// The spans with the open one, if any, ending at end (a run that ended while
// the user was away); spans that begin at or after end are dropped.
QList<TAwaySpan> ClosedAt(const QList<TAwaySpan> &spans, const QDateTime &end);

// Changes the run as the answer says; spans are closed, oldest first, and
// belong to the run. Returns the runs that BookElsewhere makes of the spans,
// one each, to be stored as records of their own.
QList<TTimerRun> Apply(TAwayAnswer answer, const QList<TAwaySpan> &spans, TTimerRun &run);

} // namespace AwaySpans
