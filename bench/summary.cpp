// The Summary page over a seeded database: opening it (This Year), changing
// the period to all seven years the records span and to one month, and the
// status bar's minute tick while a run is in progress, each the median of
// runs; then the peak memory of the process.
//   zorvant-bench-summary [timesheet records to seed] [runs]
#include "app/main.h"
#include "common/fakeclock.h"
#include "common/fakeprompter.h"
#include "common/programfolder.h"
#include "framework/dateedit.h"
#include "peakmemory.h"
#include "screens/summary.h"
#include "seeddata.h"
#include "timer/projecttimer.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QTableWidget>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

struct Figure
{
    double median, fastest, slowest;
};

Figure measure(int runs, const std::function<void()> &step)
{
    QList<double> times;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        step();
        times << timer.nsecsElapsed() / 1e6;
    }
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], times.first(), times.last()};
}

void print(const char *what, const Figure &f)
{
    std::printf("%-58s %8.1f ms (fastest %.1f, slowest %.1f)\n", what, f.median, f.fastest, f.slowest);
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int records = argc > 1 ? QByteArray(argv[1]).toInt() : 100000;
    const int runs = argc > 2 ? QByteArray(argv[2]).toInt() : 7;

    ProgramFolder folder;
    folder.enter();
    QString error;
    SeedData::Counts counts;
    if (!SeedData::seed(folder.databasePath(), records, &counts, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    std::printf("seeded: %d clients, %d projects, %d records (2020 to 2026)\n", counts.clients,
                counts.projects, counts.timesheets);
    FakePrompter prompter;
    FakeClock clock(QDateTime(QDate(2026, 11, 5), QTime(10, 0)));
    TMainForm form(prompter, clock, folder.path());
    form.resize(1024, 768);
    form.show();
    if (!QTest::qWaitForWindowExposed(&form))
        return 1;

    // Opening: the page built, its records read and its charts drawn.
    const Figure open = measure(runs, [&] {
        form.OpenListPage(QStringLiteral("Summary"));
        form.SummaryFrame()->repaint();
        form.ClosePage();
    });
    form.OpenListPage(QStringLiteral("Summary"));
    TSummaryFrame *summary = form.SummaryFrame();
    print("open the Summary page on This Year", open);

    // A change of period reads and draws the period's figures again: the
    // same as a refresh after a change of the records.
    const auto period = [&](const char *what, const std::function<void()> &choose) {
        choose();
        print(what, measure(runs, [&] {
            summary->Refresh();
            summary->repaint();
        }));
    };
    period("period: This Month", [&] { summary->PeriodCombo->setCurrentIndex(SummaryPeriod::ThisMonth); });
    period("period: 2020-2026 (every record, 84 monthly bars)", [&] {
        // The days first: choosing the period of chosen days reads them.
        summary->FromDate->SetDate(QDate(2020, 1, 1));
        summary->ToDate->SetDate(QDate(2026, 12, 31));
        summary->PeriodCombo->setCurrentIndex(SummaryPeriod::Custom);
    });
    std::printf("records on the page for 2020-2026: %s\n",
                qPrintable(summary->RecordsLabel->text().remove("<b>").remove("</b>")));

    // The minute tick with a run in progress: the stored totals are not
    // read again, only the run is counted anew.
    TProjectTimerFrame *timer = form.ProjectTimerFrame();
    timer->JvDBLookupCombo1->setCurrentIndex(0);
    timer->ProjectGrid->setCurrentCell(0, TProjectTimerFrame::ProjectNameColumn);
    timer->StartTimeAction->trigger();
    const Figure tick = measure(runs * 10, [&] {
        clock.advance(60 * 1000);
        form.UpdateRunningTotals(false);
    });
    print("status bar minute tick (run in progress)", tick);
    const Figure requery = measure(runs, [&] { form.UpdateRunningTotals(true); });
    print("status bar totals read again (after a change)", requery);
    timer->StopTimerAction->trigger();
    std::printf("peak memory: %.0f MB\n", peakMegabytes());
    return 0;
}
