#include "timer/runrecovery.h"

#include "core/apperror.h"
#include "core/clock.h"
#include "core/localeformats.h"
#include "core/prompter.h"
#include "data/data.h"
#include "data/sqlquery.h"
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

QString question(const RunJournal::Entry &entry)
{
    const TTimerRun &run = entry.run;
    if (run.InProgress())
        return QStringLiteral("A timer run on %1 from %2 was not stopped when the program ended.\n"
                              "Store it up to %3?")
            .arg(entry.record.projectName, momentText(run.StartMoment()),
                 momentText(TTimerRun::RoundedMinute(entry.heartbeat)));
    return QStringLiteral("A timer run on %1 from %2 to %3 could not be stored before the program "
                          "ended.\nStore it now?")
        .arg(entry.record.projectName, momentText(run.StartMoment()), momentText(run.EndMoment()));
}

void store(RunJournal::Entry entry, const QDateTime &now)
{
    if (entry.run.InProgress()) {
        entry.run.Stop(entry.heartbeat);
        QString &notes = entry.record.notes;
        if (!notes.isEmpty())
            notes += QStringLiteral("\n\n");
        notes += RecoveredRunNote();
    }
    InsertRow(*dmData, QStringLiteral("TIMESHEET"), TimesheetValues(entry.record, entry.run, now));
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
        if (isStored(entry.record.key)) {
            QFile::remove(path);
            continue;
        }
        const Prompter::Answer answer = prompter.message(Prompter::applicationTitle(), question(entry),
                                                         Prompter::Icon::Question,
                                                         Prompter::Buttons::YesNo);
        if (answer == Prompter::Answer::No
            || (answer == Prompter::Answer::Yes
                && guarded(prompter, [&, &entry = entry] { store(entry, clock.now()); })))
            QFile::remove(path);
    }
}
