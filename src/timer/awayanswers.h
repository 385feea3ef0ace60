#pragma once

#include "screens/idletime.h"
#include "timer/runjournal.h"

#include <QList>

// What the answer to the question "Idle Time" does, for a running timer and
// for a run recovered after a crash alike.
namespace AwayAnswers {

// Changes the run as the decision says (awayspan.h) and returns what booking
// the spans to another project makes: one record each, with a key of its
// own, on the picked project at its rate, with the run's category, ready to
// be journaled and stored.
QList<RunJournal::Entry> Apply(const TIdleTimeForm::Decision &decision, const QList<TAwaySpan> &spans,
                               TTimerRun &run, const QString &categoryKey, const QDateTime &now);

// The notes with a line for each span nobody answered (it counts as work).
QString WithUnconfirmedNotes(QString notes, const QList<TAwaySpan> &spans);

} // namespace AwayAnswers
