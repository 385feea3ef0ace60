// What a project timer costs while it waits and while it times a run, first
// without and then with the program's idle watcher (the X server's screen
// saver extension when DISPLAY names one, the desktop's D-Bus services, sleep
// and lock): the process's CPU time over each stretch and its peak memory, in
// an offscreen application with the system clock. The run is stored at the
// end.
//   zorvant-bench-timercpu [seconds per stretch] [timesheet records to seed]
#include "common/appfixture.h"
#include "seeddata.h"
#include "settings/optionsclass.h"
#include "timer/idlewatcher.h"
#include "timer/projecttimer.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTableWidget>
#include <QTimer>

#include <cstdio>
#include <sys/resource.h>

namespace {

double cpuMilliseconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval &t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

long peakRssKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Runs the event loop for the given time; returns the CPU time it used.
double idleFor(int seconds)
{
    const double before = cpuMilliseconds();
    QEventLoop loop;
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    loop.exec();
    return cpuMilliseconds() - before;
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? QByteArray(argv[1]).toInt() : 60;
    const int records = argc > 2 ? QByteArray(argv[2]).toInt() : 0;

    AppFixture fixture;
    if (records > 0) {
        QString error;
        SeedData::Counts counts;
        if (!SeedData::seed(fixture.folder.databasePath(), records, &counts, &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
    }
    fixture.exec("INSERT INTO CATEGORIES (CA_PK, CA_NAME, CA_ACTIVE) VALUES ('{BENCH}', 'Bench', 'Y')");
    SystemClock clock;
    auto *frame = new TProjectTimerFrame(fixture.prompter, clock, nullptr);
    TIdleWatcher watcher;
    ProgramOptions->IdleMinutes = 0; // the first stretches watch nothing
    frame->SetIdleSource(&watcher);
    frame->resize(800, 500);
    frame->show();
    int ticks = 0;
    QObject::connect(frame->Timer, &QTimer::timeout, [&ticks] { ++ticks; });

    // Each stretch starts once the window has painted what changed.
    idleFor(1);
    const double idle = idleFor(seconds);
    frame->JvDBLookupCombo1->setCurrentIndex(frame->JvDBLookupCombo1->findText("Bench"));
    frame->TempTimerAction->trigger();
    if (!frame->TimerRunning()) {
        std::fprintf(stderr, "the timer did not start: %s\n", qPrintable(fixture.prompter.texts().join('\n')));
        return 1;
    }
    idleFor(1);
    const double timing = idleFor(seconds);
    ProgramOptions->IdleMinutes = 10;
    frame->ApplyIdleOption();
    idleFor(1);
    const double watching = idleFor(seconds);
    QElapsedTimer store;
    store.start();
    frame->StopTimerAction->trigger();
    const double storeMs = store.nsecsElapsed() / 1e6;

    std::printf("database: %d seeded timesheet records\n", records);
    std::printf("idle,   %3d s: %8.1f ms CPU (%.3f %%)\n", seconds, idle, idle / (seconds * 10.0));
    std::printf("timing, %3d s: %8.1f ms CPU (%.3f %%), %d ticks\n", seconds, timing,
                timing / (seconds * 10.0), ticks);
    std::printf("timing with the idle watcher, %3d s: %8.1f ms CPU (%.3f %%), %.2f times without it\n", seconds,
                watching, watching / (seconds * 10.0), timing > 0 ? watching / timing : 0.0);
    std::printf("input idle time: %s\n", watcher.InputUnavailableReason().isEmpty()
                                              ? "read"
                                              : qPrintable("unavailable: " + watcher.InputUnavailableReason()));
    std::printf("storing the run: %.1f ms (%s)\n", storeMs,
                fixture.prompter.messages.isEmpty() ? "stored" : "refused");
    std::printf("peak RSS: %.1f MiB\n", peakRssKiB() / 1024.0);
    delete frame;
    return 0;
}
