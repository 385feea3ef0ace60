#pragma once

#include <QDateTime>

// The arithmetic of one run of the project timer, without widgets: when it
// started, its pauses and interruptions, and when it stopped. Every operation
// takes the current moment; the run keeps no clock of its own.
//
// Moments are local clock times rounded to the minute (30 seconds round up),
// with their dates, so a run may cross midnight. Spans (the run, each pause,
// each interruption) are measured between the real instants: a change to or
// from summer time during a run moves the clock, not the work.
//
// A record holds less than a day, so a run lasts 23:59 at the most: it ends
// there (ReachedLongestRun tells when), also when the clock jumps past it.
class TTimerRun
{
public:
    static constexpr qint64 LongestRunMinutes = 24 * 60 - 1;

    // The moment rounded to the minute; from 23:59:30 that is the next day's
    // 00:00.
    static QDateTime RoundedMinute(const QDateTime &now);

    // A new run from now; every total back to nothing.
    void Start(const QDateTime &now);
    bool InProgress() const { return m_inProgress; }

    void Pause(const QDateTime &now);
    void Resume(const QDateTime &now);
    bool Paused() const { return m_pauseStart.isValid(); }

    void BeginInterruption(const QDateTime &now);
    void EndInterruption(const QDateTime &now);
    bool Interrupted() const { return m_interruptStart.isValid(); }

    // The net time shown while the run goes on: from the start to now, less
    // the pauses and interruptions that have ended (an open one is deducted
    // once it ends). In days; negative while an open pause ends in the past.
    double Elapsed(const QDateTime &now) const;
    bool ReachedLongestRun(const QDateTime &now) const;
    // The time worked so far, in milliseconds: Elapsed less the pause or
    // interruption still open; never below zero.
    qint64 WorkedSoFar(const QDateTime &now) const;

    // Ends the run at now, at 23:59 after the start at the latest; a pause or
    // an interruption still open ends with it.
    void Stop(const QDateTime &now);

    QDateTime StartMoment() const { return m_start; }
    QDateTime EndMoment() const { return m_end; }   // valid once stopped
    QDateTime PauseStart() const { return m_pauseStart; }
    QDateTime InterruptionStart() const { return m_interruptStart; }

    // The stored record's values once stopped, in days: the worked time and
    // the time away (pauses and interruptions together).
    double NetDuration() const;
    double PauseTotal() const;

    // Everything the run holds, so that it can be kept outside the program
    // (the run's journal) and taken up again.
    struct State
    {
        QDateTime start;
        QDateTime end;               // valid once stopped
        QDateTime pauseStart;        // valid while a pause is open
        QDateTime interruptionStart; // valid while an interruption is open
        qint64 pausedMsecs = 0;      // pauses that have ended
        qint64 interruptedMsecs = 0; // interruptions that have ended
        bool inProgress = false;
    };
    State SavedState() const;
    static TTimerRun FromState(const State &state);

private:
    QDateTime m_start;
    QDateTime m_end;
    QDateTime m_pauseStart;      // invalid while no pause is open
    QDateTime m_interruptStart;  // invalid while no interruption is open
    qint64 m_pauseMsecs = 0;     // pauses that have ended
    qint64 m_interruptMsecs = 0; // interruptions that have ended
    bool m_inProgress = false;
};
