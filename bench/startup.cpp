// Times start-up to the main window shown (offscreen), on an empty database
// and on one with 100 000 timesheet records; each run is a fresh process.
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

int child(int argc, char *argv[], const QString &folder)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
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
    const QString empty = dir.filePath("empty"), full = dir.filePath("full");
    QElapsedTimer seeding;
    seeding.start();
    if (!SeedData::PrepareProgramFolder(empty, 0) || !SeedData::PrepareProgramFolder(full, records))
        return 1;
    std::printf("prepared in %.1f s\n", seeding.elapsed() / 1000.0);

    const QString program = QCoreApplication::applicationFilePath();
    timedRun(program, empty); // warm the file cache once
    timedRun(program, full);
    QList<double> emptyRuns, fullRuns;
    for (int i = 0; i < runs; ++i) {
        emptyRuns << timedRun(program, empty);
        fullRuns << timedRun(program, full);
    }
    const double e = median(emptyRuns), f = median(fullRuns);
    std::printf("start-up to main window shown, median of %d runs:\n", runs);
    std::printf("  empty database:          %7.1f ms\n", e);
    std::printf("  %6d timesheet records: %7.1f ms\n", records, f);
    std::printf("  ratio:                   %7.2f\n", f / e);
    return 0;
}
