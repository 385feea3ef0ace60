/*
 * Keeps one run as minute-rounded moments plus the ended pauses and interruptions in milliseconds,
 * and rounds every caller's now through RoundedMinute first. An open pause or interruption is
 * marked only by a valid start moment; ending it adds its span to the total and clears the start.
 * Stop caps the end and closes what is open, after which NetDuration and PauseTotal give the
 * record's values. SavedState and FromState copy every field both ways.
 */
#include "core/timerrun.h"

#include "core/datetimevalue.h"
#include "core/durations.h"

#include <algorithm>
#include <cmath>

QDateTime TTimerRun::RoundedMinute(const QDateTime &now)
{
    // The shift that rounds the time of day, applied in real time, so a
    // moment in the hour that the autumn change repeats stays on its side.
    const double timeOfDay = DateTimeValue::fromTime(now.time());
    // Worked out on the day fraction: 10:14:40 gives a shift of +20 seconds, 10:14:20 one of -20
    // seconds.
    double shift = RoundToMinute(timeOfDay) - timeOfDay;
    // At 23:59:40 the rounded value is 0 of the same day, a shift near -1 day; adding a day makes
    // it +20 seconds.
    if (shift < -0.5) // from 23:59:30 on: the next day's 00:00
        shift += 1;
    // Rounded back to whole milliseconds, so the fraction's floating error leaves no stray
    // millisecond.
    return now.addMSecs(std::llround(shift * DateTimeValue::MSecsPerDay));
}

void TTimerRun::Start(const QDateTime &now)
{
    *this = TTimerRun();
    m_start = RoundedMinute(now);
    m_inProgress = true;
}

void TTimerRun::Pause(const QDateTime &now)
{
    // A second Pause keeps the first start, and a Pause outside a run does nothing.
    if (m_inProgress && !Paused())
        m_pauseStart = RoundedMinute(now);
}

void TTimerRun::Resume(const QDateTime &now)
{
    if (!Paused())
        return;
    m_pauseMsecs += m_pauseStart.msecsTo(RoundedMinute(now));
    m_pauseStart = QDateTime();
}

void TTimerRun::BeginInterruption(const QDateTime &now)
{
    if (m_inProgress && !Interrupted())
        m_interruptStart = RoundedMinute(now);
}

void TTimerRun::EndInterruption(const QDateTime &now)
{
    if (!Interrupted())
        return;
    m_interruptMsecs += m_interruptStart.msecsTo(RoundedMinute(now));
    m_interruptStart = QDateTime();
}

double TTimerRun::Elapsed(const QDateTime &now) const
{
    return DateTimeValue::fromMSecs(m_start.msecsTo(RoundedMinute(now)) - m_pauseMsecs - m_interruptMsecs);
}

qint64 TTimerRun::WorkedSoFar(const QDateTime &now) const
{
    if (!m_inProgress)
        return 0;
    const QDateTime moment = RoundedMinute(now);
    // Ended spans come off first; the open one is counted up to now, floored at zero. Start 9:00,
    // ended pauses 15 minutes, a pause open since 11:50, now 12:00: 180 - 15 - 10 = 155 minutes.
    qint64 worked = m_start.msecsTo(moment) - m_pauseMsecs - m_interruptMsecs;
    if (Paused())
        worked -= std::max<qint64>(0, m_pauseStart.msecsTo(moment));
    if (Interrupted())
        worked -= std::max<qint64>(0, m_interruptStart.msecsTo(moment));
    return std::max<qint64>(0, worked);
}

bool TTimerRun::ReachedLongestRun(const QDateTime &now) const
{
    return m_inProgress
           && m_start.msecsTo(RoundedMinute(now)) >= LongestRunMinutes * DateTimeValue::MSecsPerMinute;
}

void TTimerRun::Stop(const QDateTime &now)
{
    if (!m_inProgress)
        return;
    m_end = RoundedMinute(now);
    if (m_start.msecsTo(m_end) > LongestRunMinutes * DateTimeValue::MSecsPerMinute)
        m_end = m_start.addSecs(LongestRunMinutes * 60);
    // Whatever is still open ends with the run, never before its own start.
    if (Paused()) {
        m_pauseMsecs += std::max<qint64>(0, m_pauseStart.msecsTo(m_end));
        m_pauseStart = QDateTime();
    }
    if (Interrupted()) {
        m_interruptMsecs += std::max<qint64>(0, m_interruptStart.msecsTo(m_end));
        m_interruptStart = QDateTime();
    }
    m_inProgress = false;
}

double TTimerRun::NetDuration() const
{
    // Without an end the run was never stopped, so there is no record value yet.
    if (!m_end.isValid())
        return 0;
    // A net run of 7:30 is 0.3125 of a day.
    return DateTimeValue::fromMSecs(std::max<qint64>(0, m_start.msecsTo(m_end) - m_pauseMsecs - m_interruptMsecs));
}

double TTimerRun::PauseTotal() const
{
    return DateTimeValue::fromMSecs(m_pauseMsecs + m_interruptMsecs);
}

TTimerRun::State TTimerRun::SavedState() const
{
    return {m_start, m_end, m_pauseStart, m_interruptStart, m_pauseMsecs, m_interruptMsecs, m_inProgress};
}

TTimerRun TTimerRun::FromState(const State &state)
{
    TTimerRun run;
    run.m_start = state.start;
    run.m_end = state.end;
    run.m_pauseStart = state.pauseStart;
    run.m_interruptStart = state.interruptionStart;
    run.m_pauseMsecs = state.pausedMsecs;
    run.m_interruptMsecs = state.interruptedMsecs;
    run.m_inProgress = state.inProgress;
    return run;
}
