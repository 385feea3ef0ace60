// Times start-up to the main window shown (offscreen), on an empty database
// and on one with 100 000 timesheet records; then on 1 000 records among 99
// projects and among 9 999 projects (a consultancy after ten years). Each run
// is a fresh process.
//   zorvant-bench-startup [records] [runs]
#include "app/main.h"
#include "core/clock.h"
#include "core/prompter.h"
#include "seeddata.h"
#include "silentprompter.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cstdio>

namespace {

// Runs in the process that timedRun starts with --child and a folder. It shows the main window
// offscreen, then prints "shown" and flushes stdout at once, so the parent stops its clock when
// the window is exposed and not when the process exits. It returns 1 if the window is never
// exposed.
int child(int argc, char *argv[], const QString &folder)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Relative paths used during start-up resolve inside the prepared folder.
    QDir::setCurrent(folder);
    SilentPrompter prompter;
    SystemClock clock;
    auto *form = new TMainForm(prompter, clock, folder);
    form->show();
    if (!QTest::qWaitForWindowExposed(form))
        return 1;
    std::printf("shown\n");
    std::fflush(stdout);
    delete form;
    return 0;
}

// Reads the child's output until a chunk contains "shown" or 60 s pass with no new output. The
// time up to that point is returned, and the wait for the child to finish is not counted.
double timedRun(const QString &program, const QString &folder)
{
    QProcess process;
    QElapsedTimer timer;
    timer.start();
    process.start(program, {"--child", folder});
    while (process.waitForReadyRead(60000)) {
        if (process.readAll().contains("shown"))
            break;
    }
    const double ms = timer.nsecsElapsed() / 1e6;
    process.waitForFinished(60000);
    return ms;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    // With 7 runs this is the fourth value in sorted order. With an even count it takes the upper
    // of the two middle values.
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc == 3 && QByteArray(argv[1]) == "--child")
        return child(argc, argv, QString::fromLocal8Bit(argv[2]));

    QCoreApplication app(argc, argv);
    const int records = argc > 1 ? QByteArray(argv[1]).toInt() : 100000;
    const int runs = argc > 2 ? QByteArray(argv[2]).toInt() : 7;
    QTemporaryDir dir;
    // Eleven projects per client.
    const QString empty = dir.filePath("empty"), full = dir.filePath("full"),
                  few = dir.filePath("few"), many = dir.filePath("many");
    QElapsedTimer seeding;
    seeding.start();
    // At eleven projects per client, 9 clients give 99 projects and 909 give 9999. The empty
    // folder gets no records at all.
    if (!SeedData::PrepareProgramFolder(empty, 0) || !SeedData::PrepareProgramFolder(full, records)
        || !SeedData::PrepareProgramFolder(few, 1000, 9) || !SeedData::PrepareProgramFolder(many, 1000, 909))
        return 1;
    std::printf("prepared in %.1f s\n", seeding.elapsed() / 1000.0);

    const QString program = QCoreApplication::applicationFilePath();
    const QStringList folders = {empty, full, few, many};
    for (const QString &folder : folders)
        timedRun(program, folder); // warm the file cache once
    QList<QList<double>> times(folders.size());
    // The folders alternate within each round, so slow spells on the machine fall on all four
    // folders rather than on one.
    for (int i = 0; i < runs; ++i)
        for (qsizetype f = 0; f < folders.size(); ++f)
            times[f] << timedRun(program, folders[f]);
    const double e = median(times[0]), f = median(times[1]), p = median(times[2]), m = median(times[3]);
    std::printf("start-up to main window shown, median of %d runs:\n", runs);
    std::printf("  empty database:          %7.1f ms\n", e);
    std::printf("  %6d timesheet records: %7.1f ms\n", records, f);
    std::printf("  ratio:                   %7.2f\n", f / e);
    std::printf("  1 000 records, 99 projects:    %7.1f ms\n", p);
    std::printf("  1 000 records, 9 999 projects: %7.1f ms\n", m);
    std::printf("  ratio:                         %7.2f\n", m / p);
    return 0;
}
