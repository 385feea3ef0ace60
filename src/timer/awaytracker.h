#pragma once

#include "core/awayspan.h"
#include "timer/idlesource.h"

#include <QList>
#include <QObject>

class Clock;
class TTimerRun;

// Keeps the times a timer run's user was away from the computer, as the idle
// source tells them (idlesource.h), until the user answers them.
//
// Only a run that counts time has spans: one in progress that is neither
// paused nor interrupted (the interrupting run, in its own frame, takes the
// time then). The source is watched only while the run counts. The user is
// away from the first kind of absence that begins (no input, sleep, lock)
// until the last one has ended; input after a time without input ends every
// kind, since a session unlocked by some locker says nothing. A span shorter
// than the threshold is forgotten: it counts as work, like any short break.
//
// Spans the user came back from wait together until they are answered or
// the run ends; the open span, while the user is still away, comes last.
class TAwayTracker : public QObject
{
    Q_OBJECT
public:
    // The run is the frame's; the tracker only reads it.
    TAwayTracker(Clock &clock, TIdleSource &source, const TTimerRun &run, QObject *parent = nullptr);
    ~TAwayTracker() override;

    // The time without input after which the user counts as away, and the
    // shortest span kept; 0 watches nothing.
    void SetThreshold(qint64 msecs);
    qint64 Threshold() const { return m_threshold; }

    // To be called after every change of the run: start, pause, resume,
    // interruption and its end, stop.
    void RunChanged();

    bool Away() const { return m_open.begin.isValid(); }
    // Every span not answered yet, oldest first; an open one comes last.
    QList<TAwaySpan> Spans() const;
    // The spans the user came back from, to be answered together.
    QList<TAwaySpan> Returned() const { return m_returned; }
    // The first count spans of Returned() have been answered.
    void Answered(int count);
    // The run ends at end: every span not answered, closed at end, and the
    // tracker starts empty.
    QList<TAwaySpan> TakeAll(const QDateTime &end);

signals:
    // The user is back; Returned() holds what to ask.
    void UserReturned();
    // A span began, ended or was answered: time to write the run's journal.
    void SpansChanged();

private:
    bool counts() const;
    void watch(bool on);
    void began(TAwayKind kind, qint64 msecsAgo);
    void ended(TAwayKind kind, qint64 msecsAgo);

    Clock &m_clock;
    TIdleSource &m_source;
    const TTimerRun &m_run;
    qint64 m_threshold = 0;
    bool m_watching = false;
    QDateTime m_countingSince;  // when the run last began to count
    QList<TAwayKind> m_kinds;   // the kinds of absence going on
    TAwaySpan m_open;           // begin invalid while the user is present
    QList<TAwaySpan> m_returned;
};
