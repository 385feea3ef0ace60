#include "timer/runrecovery.h"

#include "core/apperror.h"
#include "core/clock.h"
#include "core/localeformats.h"
#include "core/messages.h"
#include "core/prompter.h"
#include "data/data.h"
#include "data/sqlquery.h"
#include "settings/optionsclass.h"
#include "timer/awayanswers.h"
#include "timer/runjournal.h"

#include <QDir>
#include <QFile>
#include <algorithm>

namespace {

QString momentText(const QDateTime &moment)
{
    return moment.toString(LocaleFormats::shortDateFormat() + QLatin1Char(' ')
                           + LocaleFormats::longTimeFormat());
}

void setAside(Prompter &prompter, const QString &path, const QString &reason)
{
    QString kept = path + QStringLiteral(".damaged");
    for (int n = 2; QFile::exists(kept); ++n)
        kept = path + QStringLiteral(".damaged.%1").arg(n);
    const QString native = QDir::toNativeSeparators(path);
    const QString where = QFile::rename(path, kept)
        ? QStringLiteral("It was kept as %1.").arg(QDir::toNativeSeparators(kept))
        : QStringLiteral("It could not be set aside and stays where it is.");
    prompter.warning(QStringLiteral("The journal of a timer run, %1, cannot be read: %2\n%3")
                         .arg(native, reason, where));
}

// An error here (no database) comes again when the run is stored.
bool isStored(const QString &key)
{
    try {
        TSQLQuery query(*dmData);
        query.SetSQL(QStringLiteral("SELECT COUNT(*) FROM TIMESHEET WHERE TS_PK = :PK"));
        query.ParamByName(QStringLiteral("PK"), key);
        query.Open();
        return query.Next() && query.query().value(0).toInt() > 0;
    } catch (const std::exception &) {
        return false;
    }
}

// Ends a run in progress at the journal's last heartbeat, as a Yes stores
// it, and returns the lines its notes get for an end elsewhere: a heartbeat
// before the start (the clock was set back) ends it at its start, and a run
// stops 23:59 after its start at the latest, as the timer would have.
QStringList stopAtHeartbeat(TTimerRun &run, const QDateTime &heartbeat)
{
    QStringList why;
    if (!run.InProgress())
        return why;
    QDateTime end = heartbeat;
    if (TTimerRun::RoundedMinute(end) < run.StartMoment()) {
        end = run.StartMoment();
        why << QStringLiteral("*** The journal's last sign of the run, %1, lies before its start (the clock "
                              "was set back): it was stored ending at its start ***")
                   .arg(momentText(heartbeat));
    }
    run.Stop(end);
    if (run.EndMoment() < TTimerRun::RoundedMinute(end))
        why << Messages::format(Msg::AutoStopNote, {run.EndMoment().time().toString(LocaleFormats::longTimeFormat())});
    return why;
}

QString question(const RunJournal::Entry &entry)
{
    TTimerRun run = entry.run;
    if (run.InProgress()) {
        stopAtHeartbeat(run, entry.heartbeat);
        return QStringLiteral("A timer run on %1 from %2 was not stopped when the program ended.\n"
                              "Store it up to %3?")
            .arg(entry.record.projectName, momentText(run.StartMoment()), momentText(run.EndMoment()));
    }
    return QStringLiteral("A timer run on %1 from %2 to %3 could not be stored before the program "
                          "ended.\nStore it now?")
        .arg(entry.record.projectName, momentText(run.StartMoment()), momentText(run.EndMoment()));
}

void store(Prompter &prompter, RunJournal::Entry entry, const QDateTime &now)
{
    QList<RunJournal::Entry> booked;
    if (entry.run.InProgress()) {
        // Time away the user never answered is asked now, as the timer
        // would have; without an answer it counts as work, and says so.
        const QList<TAwaySpan> spans = AwaySpans::ClosedAt(entry.away, entry.heartbeat);
        if (!spans.isEmpty()) {
            if (const auto decision = TIdleTimeForm::Ask(prompter, spans))
                booked = AwayAnswers::Apply(*decision, spans, entry.run, entry.record.categoryKey, now);
            else
                entry.record.notes = AwayAnswers::WithUnconfirmedNotes(entry.record.notes, spans);
        }
        // Unless it stopped where the user left.
        const QStringList why = stopAtHeartbeat(entry.run, entry.heartbeat);
        QString &notes = entry.record.notes;
        for (const QString &line : why + QStringList{RecoveredRunNote()}) {
            if (!notes.isEmpty())
                notes += QStringLiteral("\n\n");
            notes += line;
        }
    }
    InsertOrUpdateRow(*dmData, QStringLiteral("TIMESHEET"), QStringLiteral("TS_PK"),
                      TimesheetValues(entry.record, entry.run, now, ProgramOptions->Billing), {QStringLiteral("TS_CREATEDATE")});
    for (const RunJournal::Entry &own : booked)
        InsertRow(*dmData, QStringLiteral("TIMESHEET"), TimesheetValues(own.record, own.run, now, ProgramOptions->Billing));
}

} // namespace

QString RecoveredRunNote()
{
    return QStringLiteral("*** Recovered after the program ended unexpectedly ***");
}

void RecoverLeftOverRuns(Prompter &prompter, Clock &clock, const QString &folder)
{
    QList<std::pair<QString, RunJournal::Entry>> runs;
    for (const QString &path : RunJournal::Files(folder)) {
        // Its run goes on in another copy of the program sharing the folder.
        if (RunJournal::InUse(path))
            continue;
        try {
            runs.append({path, RunJournal::Read(path)});
        } catch (const AppError &error) {
            setAside(prompter, path, error.message());
        }
    }
    std::stable_sort(runs.begin(), runs.end(), [](const auto &a, const auto &b) {
        return a.second.run.StartMoment() < b.second.run.StartMoment();
    });
    for (const auto &[path, entry] : runs) {
        // A stopped run whose record is stored already: the program ended
        // between storing it and removing the journal, or another copy
        // stored the run from its journal while it went on; the record
        // gets the journal's end.
        // A run in progress whose record is stored was recovered before.
        if (isStored(entry.record.key)) {
            if (entry.run.InProgress()
                || guarded(prompter, [&, &entry = entry] { store(prompter, entry, clock.now()); }))
                RunJournal::RemoveFile(path);
            continue;
        }
        const Prompter::Answer answer = prompter.message(Prompter::applicationTitle(), question(entry),
                                                         Prompter::Icon::Question,
                                                         Prompter::Buttons::YesNo);
        if (answer == Prompter::Answer::No
            || (answer == Prompter::Answer::Yes
                && guarded(prompter, [&, &entry = entry] { store(prompter, entry, clock.now()); })))
            RunJournal::RemoveFile(path);
    }
}
