/*
 * Turns the program's command line into an exit status without opening a window. Requested looks
 * at the raw arguments to choose this path. Run parses them, answers help and version, and checks
 * which options go together. It then passes an ImportRequest to import. import refuses while
 * another instance runs, then opens the options and the database of the program's folder through a
 * prompter that only writes to err. It prints the plan's summary and stores the records only when
 * every row could be read and it is not a dry run.
 */
#include "app/commandline.h"

#include "app/singleinstance.h"
#include "app/userfolder.h"
#include "core/apperror.h"
#include "core/prompter.h"
#include "core/version.h"
#include "data/data.h"
#include "data/import/importplan.h"
#include "data/import/importreader.h"
#include "data/import/importstore.h"
#include "data/import/importsummary.h"
#include "settings/optionsclass.h"

#include <QCommandLineParser>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>

namespace {

// Messages of the layers below go to the error output; nothing is asked.
class ConsolePrompter : public Prompter
{
public:
    explicit ConsolePrompter(QTextStream &err) : m_err(err) {}
    // Each question from the layers below is answered Cancel, and each pick or dialog gets an
    // empty or failing answer, so nothing waits for input.
    Answer message(const QString &, const QString &text, Icon, Buttons) override
    {
        m_err << text << Qt::endl;
        return Answer::Cancel;
    }
    QString openFileName(const QString &, const QString &, const QString &) override { return {}; }
    QString saveFileName(const QString &, const QString &, const QString &) override { return {}; }
    QString folderName(const QString &, const QString &) override { return {}; }
    bool openDocument(const QString &) override { return false; }
    std::unique_ptr<BusyNotice> busy(const QString &) override { return std::make_unique<BusyNotice>(); }
    int runDialog(QDialog &) override { return 0; }

private:
    QTextStream &m_err;
};

struct ImportRequest
{
    QString file;
    bool dryRun = false;
    TImportChoices choices;
};

int import(const ImportRequest &request, const QString &programFile, QTextStream &out, QTextStream &err)
{
    // The guard lives until import returns, so the instance check holds for the whole import.
    const TSingleInstance guard(programFile);
    if (guard.AnotherInstanceRunning()) {
        err << "Zorvant Time Tracker is running and has the database in use. Close it and run the import "
               "again; nothing was stored." << Qt::endl;
        return CommandLine::Refused;
    }
    // A file named from the caller's folder, before the program's folder
    // becomes the working one (the temporary-row scripts lie there).
    const QString file = QFileInfo(request.file).absoluteFilePath();
    try {
        const TProgramFolders folders = ChooseProgramFolders(QFileInfo(programFile).absolutePath());
        // A FIREBIRD_LOCK the caller set already is kept; it is only added for per-user folders.
        if (folders.PerUser() && qEnvironmentVariableIsEmpty("FIREBIRD_LOCK"))
            qputenv("FIREBIRD_LOCK", QFile::encodeName(EngineLockFolder(folders)));
        // Changed only after the file name was made absolute above; a relative name would
        // otherwise be read from the program's folder.
        QDir::setCurrent(folders.BaseDir);
        TProgramOptions options(folders.BaseDir, folders.ProgramDir);
        // The options are read before TdmData is built, since the data module is given these
        // options.
        options.Create();
        ConsolePrompter prompter(err);
        TdmData data(prompter, options);
        data.DataModuleCreate();

        // The summary is printed before any check, so a refused file and a dry run both show what
        // was read.
        const TImportPlan plan = MakeImportPlan(data, ImportFormats::ReadFile(file, request.choices),
                                                options.DefaultRate, options.Billing);
        out << ImportSummary::Text(plan) << Qt::endl;
        // Each unreadable row is written as file:line: reason, for example "/tmp/a.csv:12: …".
        // StoreImportPlan is never reached, so nothing is stored.
        if (!plan.unreadable.empty()) {
            for (const TImportProblem &problem : plan.unreadable)
                err << QStringLiteral("%1:%2: %3").arg(file).arg(problem.line).arg(problem.reason) << Qt::endl;
            err << QStringLiteral("The file is refused: %1 rows cannot be read; nothing was stored.")
                       .arg(plan.unreadable.size())
                << Qt::endl;
            return CommandLine::Refused;
        }
        // A dry run ends here with Done, after the same checks a real import passes.
        if (request.dryRun) {
            out << QStringLiteral("Dry run: %1 records would be stored; nothing was stored.")
                       .arg(plan.records.size())
                << Qt::endl;
            return CommandLine::Done;
        }
        StoreImportPlan(data, plan, QDateTime::currentDateTime());
        out << QStringLiteral("%1 records stored.").arg(plan.records.size()) << Qt::endl;
        return CommandLine::Done;
    } catch (const AppError &e) {
        err << QStringLiteral("%1: %2").arg(file, e.message()) << Qt::endl << "Nothing was stored." << Qt::endl;
        return CommandLine::Refused;
    }
}

} // namespace

bool CommandLine::Requested(int argc, char *argv[])
{
    // Starts at 1 to skip the program's name. For example, "-platform xcb" gives false and
    // "--import a.csv" gives true.
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        if (argument.startsWith("--") || argument == "-h" || argument == "-?" || argument == "-v")
            return true;
    }
    return false;
}

int CommandLine::Run(const QStringList &arguments, const QString &programFile, QTextStream &out,
                     QTextStream &err)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Zorvant Time Tracker keeps clients, projects and timesheet records. Started without options it "
        "opens its window; with --import it imports a file of time records without one."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption importFile(
        QStringLiteral("import"),
        QStringLiteral("Imports the time records of FILE (the CSV exports of Toggl Track, Clockify, Harvest, "
                       "Kimai and Zorvant Time Tracker, or Timewarrior's JSON export) into the program's "
                       "database: all of them, or none when a row cannot be read."),
        QStringLiteral("FILE"));
    const QCommandLineOption dryRun(QStringLiteral("dry-run"),
                                    QStringLiteral("With --import: prints what would be imported and stores "
                                                   "nothing."));
    const QCommandLineOption dayFirst(QStringLiteral("day-first"),
                                      QStringLiteral("With --import: dates that could be read either way "
                                                     "are day/month/year."));
    const QCommandLineOption monthFirst(QStringLiteral("month-first"),
                                        QStringLiteral("With --import: dates that could be read either way "
                                                       "are month/day/year."));
    parser.addOptions({importFile, dryRun, dayFirst, monthFirst});

    // Every argument error is written with the same hint line and gives exit status 2.
    const auto wrong = [&](const QString &text) {
        err << text << Qt::endl << "Try: zorvant --help" << Qt::endl;
        return WrongArguments;
    };
    if (!parser.parse(arguments))
        return wrong(parser.errorText());
    // A file named without --import, as in "zorvant a.csv", is refused with status 2.
    if (!parser.positionalArguments().isEmpty())
        return wrong(QStringLiteral("Unexpected argument: %1").arg(parser.positionalArguments().join(u' ')));
    if (parser.isSet(help)) {
        // The help text names the program by its file name. A binary file "zorvant-bin" is
        // therefore shown as "zorvant".
        out << parser.helpText().replace(QFileInfo(arguments.value(0)).fileName(), QStringLiteral("zorvant"));
        out << "\nExit status: 0 when the records were stored (or would be, with --dry-run), 1 when the file "
               "or the database was refused (nothing is stored), 2 for wrong arguments.\n";
        return Done;
    }
    if (parser.isSet(version)) {
        out << "Zorvant Time Tracker " << ProgramVersion << Qt::endl;
        return Done;
    }
    // Help and version are checked first, so "--help --dry-run" prints the help instead of asking
    // for --import.
    if (!parser.isSet(importFile))
        return wrong(QStringLiteral("Nothing to do: --import FILE is missing."));
    if (parser.isSet(dayFirst) && parser.isSet(monthFirst))
        return wrong(QStringLiteral("--day-first and --month-first exclude each other."));
    ImportRequest request;
    request.file = parser.value(importFile);
    request.dryRun = parser.isSet(dryRun);
    // With neither option set, dateOrder keeps the default of TImportChoices.
    if (parser.isSet(dayFirst))
        request.choices.dateOrder = TDateOrder::DayFirst;
    else if (parser.isSet(monthFirst))
        request.choices.dateOrder = TDateOrder::MonthFirst;
    return import(request, programFile, out, err);
}
