// The import of a Toggl Track detailed CSV of the given number of rows
// (100 000 by default) into an empty database: the preview (reading the file
// and working out the plan) and the whole import (preview and store, in one
// transaction), each in a fresh process with its peak memory; beside them,
// in the same run, the same number of records inserted with one prepared
// statement in one transaction, the floor of the store.
//   zorvant-bench-import [rows]
#include "peakmemory.h"
#include "core/datetimevalue.h"
#include "data/data.h"
#include "data/import/importplan.h"
#include "data/import/importreader.h"
#include "data/import/importstore.h"
#include "data/sqlquery.h"
#include "seeddata.h"
#include "settings/optionsclass.h"
#include "silentprompter.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>

#include <cstdio>
#include <sys/resource.h>

namespace {

// A Toggl Track export: 20 clients of 5 projects each, 10 tasks, quoted
// descriptions with commas and doubled quotes, tags, one record an hour.
bool writeTogglFile(const QString &path, int rows)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Header row of the export, with lines ending in CR LF as in the rows below.
    QByteArray out = "User,Email,Client,Project,Task,Description,Billable,Start date,Start time,End date,"
                     "End time,Duration,Tags,Amount (EUR)\r\n";
    const QDateTime first(QDate(2015, 1, 1), QTime(8, 0));
    for (int row = 0; row < rows; ++row) {
        // Each record starts one hour after the one before it. Row 25, for example, starts at
        // 2015-01-02 09:00.
        const QDateTime start = first.addSecs(qint64(row) * 3600);
        // Lengths run from 15 to 54 minutes, so the Duration column "00:MM:00" never reaches an
        // hour. Row 45, for example, gives 15 + 5 = 20 minutes.
        const int minutes = 15 + row % 40;
        const QDateTime end = start.addSecs(minutes * 60);
        // The client is row % 20 and the project suffix is row % 5.
        const int client = row % 20;
        // The arguments fill the lowest remaining markers in order, so the four-string arg fills
        // %7 to %10 with the start and end dates and times. Row 12, for example, gives the
        // description "Work item 12, part ""5""", billable Yes, tags "tag0, tag3" and amount 21.00
        // (27 minutes × 1.5). Rows divisible by 3 are No with 0.00.
        out += QStringLiteral("Ana,ana@example.com,Client %1,Project %1-%2,Task %3,\"Work item %4, part \"\"%5\"\"\","
                              "%6,%7,%8,%9,%10,00:%11:00,\"tag%12, tag%13\",%14\r\n")
                   .arg(client)
                   .arg(row % 5)
                   .arg(row % 10)
                   .arg(row)
                   .arg(row % 7)
                   .arg(row % 3 ? QStringLiteral("Yes") : QStringLiteral("No"))
                   .arg(start.date().toString(Qt::ISODate), start.time().toString(Qt::ISODate),
                        end.date().toString(Qt::ISODate), end.time().toString(Qt::ISODate))
                   .arg(minutes, 2, 10, QLatin1Char('0'))
                   .arg(row % 4)
                   .arg(row % 9)
                   .arg(row % 3 ? QString::number(minutes * 1.5, 'f', 2) : QStringLiteral("0.00"))
                   .toUtf8();
        // The buffer goes to the file once it passes 1 MiB, so memory stays bounded whatever the
        // row count. Only the last write's length is checked.
        if (out.size() > (1 << 20)) {
            file.write(out);
            out.clear();
        }
    }
    // With zero rows only the header is written. The function reports success when that whole
    // final chunk is written.
    return file.write(out) == out.size();
}

// Nanoseconds since the timer started, as seconds.
double seconds(const QElapsedTimer &timer)
{
    return timer.nsecsElapsed() / 1e9;
}

// The processor time of the process so far (user and system): on a busy
// machine the wall clock also counts the others' work.
double processorSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Whole seconds and microseconds of user and system time are summed separately, then the
    // microseconds are scaled.
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec
           + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Stores rows records of fixed values through one prepared statement.
void plainInserts(TdmData &data, int rows)
{
    // All inserts share one transaction and one statement prepared once, so the figure is the
    // floor the import's store is set against.
    data.InTransaction([&data, rows] {
        TSQLQuery insert(data);
        // :D and :T are each bound once and used in several columns. Every row gets the same
        // values apart from its key.
        insert.SetSQL(QStringLiteral(
            "INSERT INTO TIMESHEET (TS_PK, TS_CL, TS_PR, TS_CA, TS_USER, TS_STARTDATE, TS_STARTTIME, "
            "TS_ENDDATE, TS_ENDTIME, TS_DURATION, TS_PAUSE, TS_RATE, TS_BILLABLE, TS_AMOUNT, TS_NOTES, "
            "TS_CREATEDATE, TS_UPDATEDATE) VALUES (:TS_PK, :TS_CL, :TS_PR, :TS_CA, '', :D, :T, :D, :T, "
            ":T, :T, 1.5, 1, 2.5, :TS_NOTES, :S, :S)"));
        const QDateTime now = QDateTime::currentDateTime();
        for (int row = 0; row < rows; ++row) {
            // Each row's key is a fresh braced, upper-case UUID.
            insert.ParamsByName({{QStringLiteral("TS_PK"), QUuid::createUuid().toString(QUuid::WithBraces).toUpper()},
                                 {QStringLiteral("TS_CL"), TempClientKey},
                                 {QStringLiteral("TS_PR"), TempProjectKey},
                                 {QStringLiteral("TS_CA"), TempProjectKey},
                                 {QStringLiteral("D"), now.date()},
                                 {QStringLiteral("T"), QTime(1, 0)},
                                 {QStringLiteral("TS_NOTES"), QStringLiteral("Work item, part \"1\" #tag1 #tag2")},
                                 {QStringLiteral("S"), now}});
            insert.ExecSQL();
        }
    });
}

int child(const QString &mode, const QString &folder, const QString &file, int rows)
{
    // Runs in the child process. The working folder and the options both point at the folder
    // prepared for this mode.
    QDir::setCurrent(folder);
    SilentPrompter prompter;
    TProgramOptions options(folder + QLatin1Char('/'));
    options.Create();
    TdmData data(prompter, options);
    data.DataModuleCreate();
    QElapsedTimer timer;
    // The timers start only after the data module is created, so opening the database is not
    // counted.
    timer.start();
    const double processorStart = processorSeconds();
    if (mode == QLatin1String("plain")) {
        plainInserts(data, rows);
        std::printf("plain %.3f\nplaincpu %.3f\n", seconds(timer), processorSeconds() - processorStart);
    } else {
        // Preview and import both time the reading of the file and the making of the plan.
        const TImportPlan plan = MakeImportPlan(data, ImportFormats::ReadFile(file), 50);
        std::printf("preview %.3f\npreviewcpu %.3f\n", seconds(timer), processorSeconds() - processorStart);
        // A plan that lost rows or found unreadable ones ends the child with status 1 before any
        // store.
        if (int(plan.records.size()) != rows || !plan.unreadable.empty()) {
            std::fprintf(stderr, "the plan holds %zu records, %zu unreadable\n", plan.records.size(),
                         plan.unreadable.size());
            return 1;
        }
        // The timer is not restarted, so "import" covers preview and store together. main
        // subtracts "preview" to get the store alone.
        if (mode == QLatin1String("import")) {
            StoreImportPlan(data, plan, QDateTime::currentDateTime());
            std::printf("import %.3f\nimportcpu %.3f\n", seconds(timer), processorSeconds() - processorStart);
        }
    }
    // Printed last as "peak", the process's peak memory in megabytes.
    std::printf("peak %.1f\n", peakMegabytes());
    return 0;
}

// The figures a child printed, by name.
QMap<QString, double> run(const QString &mode, const QString &folder, const QString &file, int rows)
{
    QProcess process;
    // The child's errors go straight to this terminal, while its standard output is captured for
    // the figures.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QCoreApplication::applicationFilePath(),
                  {QStringLiteral("--child"), mode, folder, file, QString::number(rows)});
    // There is no timeout: a child that hangs holds the run.
    process.waitForFinished(-1);
    QMap<QString, double> figures;
    for (const QByteArray &line : process.readAllStandardOutput().split('\n')) {
        // Each line is "name value". Lines with no space, or starting with one, are skipped, so a
        // figure never printed reads as 0 from the map.
        const qsizetype space = line.indexOf(' ');
        if (space > 0)
            figures[QString::fromUtf8(line.left(space))] = line.mid(space + 1).toDouble();
    }
    return figures;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // Exactly five arguments after "--child" run one measurement in this process.
    if (argc == 6 && QByteArray(argv[1]) == "--child")
        return child(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                     QString::fromLocal8Bit(argv[4]), QByteArray(argv[5]).toInt());
    // The row count defaults to 100 000. Text that is not a number gives 0 rows.
    const int rows = argc > 1 ? QByteArray(argv[1]).toInt() : 100000;
    // The CSV and the three program folders live in one temporary directory, removed on exit.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("toggl.csv"));
    if (!writeTogglFile(file, rows))
        return 1;
    // Each mode gets a fresh folder prepared with 0 as its count and a fresh process, so peak
    // memory is per mode.
    QMap<QString, double> figures[3];
    const char *modes[] = {"preview", "import", "plain"};
    for (int i = 0; i < 3; ++i) {
        const QString folder = dir.filePath(QLatin1String(modes[i]));
        if (!SeedData::PrepareProgramFolder(folder, 0))
            return 1;
        figures[i] = run(QLatin1String(modes[i]), folder, file, rows);
        // A child that printed no figure at all ends the run with status 1.
        if (figures[i].isEmpty())
            return 1;
    }
    std::printf("Import of a Toggl Track CSV of %d rows (%.1f MB) into an empty database\n", rows,
                QFileInfo(file).size() / 1048576.0);
    std::printf("                                    wall      processor  peak memory\n");
    std::printf("  preview (read and plan):        %6.2f s   %6.2f s   %6.1f MB   (goal 3 s)\n",
                figures[0]["preview"], figures[0]["previewcpu"], figures[0]["peak"]);
    std::printf("  import (preview and store):     %6.2f s   %6.2f s   %6.1f MB   (goal 10 s, 250 MB)\n",
                figures[1]["import"], figures[1]["importcpu"], figures[1]["peak"]);
    std::printf("  as many plain inserts:          %6.2f s   %6.2f s   %6.1f MB\n", figures[2]["plain"],
                figures[2]["plaincpu"], figures[2]["peak"]);
    // The store alone against the plain inserts. With import 8 s, preview 2 s and plain 3 s, for
    // example, this prints 2.00 x.
    std::printf("  the store beside the plain inserts: %.2f x\n",
                (figures[1]["import"] - figures[1]["preview"]) / figures[2]["plain"]);
    return 0;
}
