// The client and project picker with sub-projects over a seeded database:
// the time from its creation to its tree shown (offscreen), median of runs.
//   zorvant-bench-picker [timesheet records to seed] [runs] [clients, eleven projects each]
#include "common/appfixture.h"
#include "screens/selectclientproject.h"
#include "seeddata.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int records = argc > 1 ? QByteArray(argv[1]).toInt() : 100000;
    const int runs = argc > 2 ? QByteArray(argv[2]).toInt() : 9;
    const int clients = argc > 3 ? QByteArray(argv[3]).toInt() : 0;

    AppFixture fixture;
    QString error;
    SeedData::Counts counts;
    if (!SeedData::seed(fixture.folder.databasePath(), records, &counts, &error, clients)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    std::printf("seeded: %d clients, %d projects, %d records\n", counts.clients, counts.projects,
                counts.timesheets);

    QList<double> times;
    int nodes = 0;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        TSelectClientProjectForm form(fixture.prompter, true);
        form.show();
        if (!QTest::qWaitForWindowExposed(&form))
            return 1;
        times << timer.nsecsElapsed() / 1e6;
        nodes = 0;
        for (QTreeWidgetItemIterator it(form.ProjectTree); *it; ++it)
            ++nodes;
    }
    std::sort(times.begin(), times.end());
    std::printf("picker with sub-projects, %d nodes: creation to tree shown, median of %d runs: "
                "%.1f ms (fastest %.1f, slowest %.1f)\n",
                nodes, runs, times[times.size() / 2], times.first(), times.last());
    return 0;
}
