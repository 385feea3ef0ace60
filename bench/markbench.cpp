// Marking records as invoiced: a seeded database, every record made
// billable, then the summary and the mark of all the records the custom
// timesheet report finds with no choices made, in one transaction as "Mark
// as Invoiced..." does, and the unmark of that invoice; beside them one plain
// UPDATE of the same rows in one transaction as the yardstick.
//   zorvant-bench-mark [records]
#include "data/data.h"
#include "data/invoicing.h"
#include "data/sqlquery.h"
#include "seeddata.h"
#include "settings/optionsclass.h"
#include "silentprompter.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

namespace {

double seconds(const QElapsedTimer &timer)
{
    return timer.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int records = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    QTemporaryDir dir;
    const QString folder = dir.path();
    if (!SeedData::PrepareProgramFolder(folder, records))
        return 1;
    QDir::setCurrent(folder);
    SilentPrompter prompter;
    TProgramOptions options(folder + QLatin1Char('/'));
    TdmData data(prompter, options);
    data.DataModuleCreate();
    ExecuteStatement(data, QStringLiteral("UPDATE TIMESHEET SET TS_BILLABLE = 1"));
    const QDateTime now(QDate(2026, 3, 2), QTime(9, 0));
    // Every page read once, so that no figure pays for the first reading.
    {
        TSQLQuery warm(data);
        warm.SetSQL(QStringLiteral("SELECT COUNT(*), SUM(TS_AMOUNT) FROM TIMESHEET INNER JOIN PROJECT "
                                   "ON PR_PK = TS_PR"));
        warm.Open();
        warm.Next();
    }

    QElapsedTimer timer;
    timer.start();
    const TSQLFilter report = TdmData::TimesheetReportFilter({}, {}, 0, 0, false, false, false);
    const Invoicing::Summary summary = Invoicing::Summarize(data, &report);
    const double summarized = seconds(timer);
    timer.restart();
    const auto result = Invoicing::Mark(data, summary, QStringLiteral("B-1"), now.date(), now);
    const double marked = seconds(timer);
    timer.restart();
    const auto unmarked = Invoicing::Unmark(data, QStringLiteral("B-1"), QStringLiteral("bench"), now);
    const double unmarkTime = seconds(timer);

    // The yardstick: one plain UPDATE of every row.
    timer.restart();
    int plainRows = 0;
    data.InTransaction([&] {
        plainRows = ExecuteStatement(data, QStringLiteral("UPDATE TIMESHEET SET TS_INVOICE = 'B-2', "
                                                          "TS_INVOICEDATE = '2026-03-02' "
                                                          "WHERE TS_INVOICE IS NULL"));
    });
    const double plain = seconds(timer);

    std::printf("records %d, summarized %d, marked %d, unmarked %d, plain %d\n", records,
                summary.records, result.marked, unmarked.records, plainRows);
    std::printf("%-42s %8.3f s\n", "summary of the report's records", summarized);
    std::printf("%-42s %8.3f s   (mark / plain %.2f)\n", "mark (one transaction, with the log)",
                marked, marked / plain);
    std::printf("%-42s %8.3f s   (unmark / plain %.2f)\n", "unmark (one transaction, with the log)",
                unmarkTime, unmarkTime / plain);
    std::printf("%-42s %8.3f s\n", "plain UPDATE of every row, one statement", plain);
    return result.marked == records && unmarked.records == records ? 0 : 1;
}
