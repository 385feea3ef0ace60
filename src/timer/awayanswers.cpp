/*
 * Turns the answer to the idle-time question into records to store. Apply lets AwaySpans::Apply
 * change the run, then wraps each run it hands back as a new record on the picked project, stamped
 * with now. WithUnconfirmedNotes appends one note for each span nobody answered.
 */
#include "timer/awayanswers.h"

namespace AwayAnswers {

QList<RunJournal::Entry> Apply(const TIdleTimeForm::Decision &decision, const QList<TAwaySpan> &spans,
                               TTimerRun &run, const QString &categoryKey, const QDateTime &now)
{
    QList<RunJournal::Entry> entries;
    for (const TTimerRun &own : AwaySpans::Apply(decision.answer, spans, run)) {
        TRunRecord record;
        record.key = NewRecordKey();
        record.projectKey = decision.project.ProjectKey;
        record.projectName = decision.project.ProjectName;
        record.clientKey = decision.project.ClientKey;
        record.categoryKey = categoryKey;
        record.rate = decision.project.Rate;
        // As the timer's grid ticks a project with a rate.
        record.billable = decision.project.Rate > 0;
        entries.append({record, own, now, {}});
    }
    return entries;
}

QString WithUnconfirmedNotes(QString notes, const QList<TAwaySpan> &spans)
{
    for (const TAwaySpan &span : spans) {
        // A blank line goes only between notes, so empty notes and one span give just that span's
        // note, with no leading gap.
        if (!notes.isEmpty())
            notes += QStringLiteral("\n\n");
        notes += AwaySpans::UnconfirmedNote(span);
    }
    return notes;
}

} // namespace AwayAnswers
