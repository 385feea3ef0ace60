/*
 * Reads the idle time on a single-shot timer and plans each next reading from the last one: while
 * the user is present, for the moment the threshold could first be reached; while away, every
 * pollMsecs. Start and Stop reset the away state, and check emits AwayBegan and AwayEnded.
 */
#include "timer/polledidlesource.h"

#include <algorithm>

TPolledIdleSource::TPolledIdleSource(int pollMsecs, QObject *parent)
    : TIdleSource(parent), m_pollMsecs(pollMsecs)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &TPolledIdleSource::check);
}

void TPolledIdleSource::Start(qint64 thresholdMsecs)
{
    const bool watching = m_timer.isActive();
    m_threshold = thresholdMsecs;
    if (!watching)
        m_away = false;
    check();
}

void TPolledIdleSource::Stop()
{
    m_timer.stop();
    m_away = false;
}

void TPolledIdleSource::check()
{
    // The next reading is planned before anything is told: a receiver may
    // stop the source.
    const auto next = [this](qint64 msecs) {
        m_timer.start(int(std::clamp<qint64>(msecs, m_pollMsecs, 24 * 3600 * 1000)));
    };
    const qint64 idle = IdleMsecs();
    if (idle < 0) {
        next(m_pollMsecs);
        return;
    }
    // A reading below the last one while away means input came in meanwhile; with threshold 300000
    // and idle 2000, the next reading is due in 298000 ms.
    if (m_away && idle < m_lastIdle) {
        m_away = false;
        next(m_threshold - idle);
        emit AwayEnded(TAwayKind::NoInput, idle);
        return;
    }
    if (m_away || idle < m_threshold) {
        m_lastIdle = idle;
        next(m_away ? m_pollMsecs : m_threshold - idle);
        return;
    }
    m_away = true;
    m_lastIdle = idle;
    next(m_pollMsecs);
    emit AwayBegan(TAwayKind::NoInput, idle);
}
