/*
 * Turns the spans of time away during a timer run into text for the user and into changes to the
 * run. Minutes measures a span between its two ends, each rounded by TTimerRun::RoundedMinute.
 * Description and UnconfirmedNote put spans into words. ClosedAt trims spans to the moment a run
 * ended. Apply then rewrites the run's saved state according to the answer, and may return new
 * runs for spans booked elsewhere.
 */
#include "core/awayspan.h"

#include "core/localeformats.h"

#include <QStringList>

qint64 TAwaySpan::Minutes() const
{
    // Both ends are rounded before subtracting, so the difference is whole minutes and the
    // division by 60 is exact.
    return TTimerRun::RoundedMinute(begin).secsTo(TTimerRun::RoundedMinute(end)) / 60;
}

namespace AwaySpans {

namespace {

QString minutesText(qint64 minutes)
{
    return minutes == 1 ? QStringLiteral("1 minute") : QStringLiteral("%1 minutes").arg(minutes);
}

QString fromTo(const TAwaySpan &span)
{
    return QStringLiteral("from %1 to %2 (%3)")
        .arg(TimeText(span.begin), TimeText(span.end), minutesText(span.Minutes()));
}

} // namespace

QString TimeText(const QDateTime &moment)
{
    return TTimerRun::RoundedMinute(moment).time().toString(LocaleFormats::shortTimeFormat());
}

QString Description(const QList<TAwaySpan> &spans)
{
    QStringList lines;
    for (const TAwaySpan &span : spans)
        lines << QStringLiteral("You were away %1.").arg(fromTo(span));
    return lines.join(QLatin1Char('\n'));
}

QString UnconfirmedNote(const TAwaySpan &span)
{
    return QStringLiteral("*** Time away %1 was not confirmed and is counted as work ***").arg(fromTo(span));
}

QList<TAwaySpan> ClosedAt(const QList<TAwaySpan> &spans, const QDateTime &end)
{
    QList<TAwaySpan> closed;
    // Taken by value, so trimming end leaves the caller's list unchanged.
    for (TAwaySpan span : spans) {
        if (span.begin >= end)
            continue;
        // Example with end 11:00: an open span from 10:42 and a span 10:42–11:15 both become
        // 10:42–11:00, and a span beginning at 11:05 was already dropped above.
        if (span.Open() || span.end > end)
            span.end = end;
        closed << span;
    }
    return closed;
}

QList<TTimerRun> Apply(TAwayAnswer answer, const QList<TAwaySpan> &spans, TTimerRun &run)
{
    if (spans.isEmpty() || answer == TAwayAnswer::Keep)
        return {};
    if (answer == TAwayAnswer::StopAtStart) {
        // The run as it was when the user left, ended there: whatever came
        // after (later spans, pauses taken in between) is no longer in it.
        TTimerRun::State state = run.SavedState();
        // Restores the pause and interruption totals recorded when the user first left, and clears
        // the open starts and the end, so the run is rebuilt as it stood then before being stopped
        // at that moment.
        state.pausedMsecs = spans.first().pausedMsecs;
        state.interruptedMsecs = spans.first().interruptedMsecs;
        state.pauseStart = QDateTime();
        state.interruptionStart = QDateTime();
        state.end = QDateTime();
        state.inProgress = true;
        run = TTimerRun::FromState(state);
        run.Stop(spans.first().begin);
        return {};
    }
    TTimerRun::State state = run.SavedState();
    QList<TTimerRun> booked;
    for (const TAwaySpan &span : spans) {
        // Each span adds its rounded minutes as pause; a 33-minute span adds 1,980,000 ms.
        state.pausedMsecs += span.Minutes() * 60 * 1000;
        // Discard ends here for the span; BookElsewhere also makes a separate run from the span's
        // begin to its end.
        if (answer != TAwayAnswer::BookElsewhere)
            continue;
        TTimerRun own;
        own.Start(span.begin);
        own.Stop(span.end);
        booked << own;
    }
    run = TTimerRun::FromState(state);
    return booked;
}

} // namespace AwaySpans
