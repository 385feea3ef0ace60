/*
 * Collects the spans a counting run's user was away, from the idle source's signals. RunChanged
 * decides whether the source is watched and records when counting began. began opens the single
 * open span or moves its begin earlier. ended closes it once no kind of absence remains and keeps
 * it only if it lasts the threshold. Kept spans wait for Answered or TakeAll, and each change
 * emits SpansChanged.
 */
#include "timer/awaytracker.h"

#include "core/clock.h"
#include "core/timerrun.h"

#include <algorithm>

TAwayTracker::TAwayTracker(Clock &clock, TIdleSource &source, const TTimerRun &run, QObject *parent)
    : QObject(parent), m_clock(clock), m_source(source), m_run(run)
{
    connect(&m_source, &TIdleSource::AwayBegan, this, &TAwayTracker::began);
    connect(&m_source, &TIdleSource::AwayEnded, this, &TAwayTracker::ended);
}

TAwayTracker::~TAwayTracker()
{
    watch(false);
}

void TAwayTracker::SetThreshold(qint64 msecs)
{
    // A negative threshold becomes 0, and RunChanged then stops watching; a source already
    // watching gets a new positive threshold at once.
    m_threshold = std::max<qint64>(0, msecs);
    if (m_watching && m_threshold > 0)
        m_source.Start(m_threshold);
    RunChanged();
}

bool TAwayTracker::counts() const
{
    return m_run.InProgress() && !m_run.Paused() && !m_run.Interrupted();
}

void TAwayTracker::RunChanged()
{
    const bool counting = counts() && m_threshold > 0;
    // Stamped only when watching starts, so a span never begins before the run last began
    // counting: input idle since ten minutes before a resume gives a span from the resume on.
    if (counting && !m_watching)
        m_countingSince = m_clock.now();
    // A run that stops counting while its user is away (it stopped by
    // itself) has the span end there.
    if (!counting && Away())
        ended(TAwayKind::NoInput, 0);
    watch(counting);
}

void TAwayTracker::watch(bool on)
{
    if (on == m_watching)
        return;
    m_watching = on;
    // Kinds heard before are dropped on either change, since a restarted source begins with the
    // user present.
    m_kinds.clear();
    if (on)
        m_source.Start(m_threshold);
    else
        m_source.Stop();
}

QList<TAwaySpan> TAwayTracker::Spans() const
{
    QList<TAwaySpan> spans = m_returned;
    if (Away())
        spans << m_open;
    return spans;
}

void TAwayTracker::Answered(int count)
{
    // The count is clamped, so a negative count removes nothing and one past the size empties the
    // list.
    m_returned.remove(0, std::clamp<qsizetype>(count, 0, m_returned.size()));
    emit SpansChanged();
}

QList<TAwaySpan> TAwayTracker::TakeAll(const QDateTime &end)
{
    const QList<TAwaySpan> spans = AwaySpans::ClosedAt(Spans(), end);
    m_returned.clear();
    m_open = TAwaySpan();
    m_kinds.clear();
    return spans;
}

void TAwayTracker::began(TAwayKind kind, qint64 msecsAgo)
{
    if (!m_watching || !counts() || m_kinds.contains(kind))
        return;
    m_kinds << kind;
    const QDateTime since = std::max(m_clock.now().addMSecs(-msecsAgo), m_countingSince);
    if (Away()) {
        // The screen locked a while after the last input: the user left at
        // that input.
        m_open.begin = std::min(m_open.begin, since);
        emit SpansChanged();
        return;
    }
    const TTimerRun::State state = m_run.SavedState();
    m_open.begin = since;
    m_open.pausedMsecs = state.pausedMsecs;
    m_open.interruptedMsecs = state.interruptedMsecs;
    emit SpansChanged();
}

void TAwayTracker::ended(TAwayKind kind, qint64 msecsAgo)
{
    if (kind == TAwayKind::NoInput)
        m_kinds.clear();
    else
        m_kinds.removeAll(kind);
    if (!m_kinds.isEmpty() || !Away())
        return;
    TAwaySpan span = m_open;
    m_open = TAwaySpan();
    // The end never comes before the begin. With a five-minute threshold, a four-minute span is
    // dropped, still emitting SpansChanged but not UserReturned.
    span.end = std::max(span.begin, m_clock.now().addMSecs(-msecsAgo));
    if (span.begin.msecsTo(span.end) < m_threshold) {
        emit SpansChanged();
        return;
    }
    m_returned << span;
    emit SpansChanged();
    emit UserReturned();
}
