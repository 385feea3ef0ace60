// Marking records as invoiced: a seeded database, every record made
// billable, the Timesheets list's rows read, then the summary and the mark
// of all of them in one transaction (as "Mark as Invoiced..." does), beside
// as many plain prepared UPDATEs by key in one transaction.
//   zorvant-bench-mark [records]
#include "data/clientdataset.h"
#include "data/data.h"
#include "data/invoicing.h"
#include "data/sqlquery.h"
#include "seeddata.h"
#include "settings/optionsclass.h"
#include "silentprompter.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>

namespace {

double seconds(const QElapsedTimer &timer)
{
    return timer.nsecsElapsed() / 1e9;
}

// The rows a mark reads, loaded as the list loads them.
void loadRows(TdmData &data, TClientDataset &rows)
{
    rows.SetCommandText(QStringLiteral("SELECT TS_PK, TS_BILLABLE, TS_INVOICE, TS_DURATION, "
                                       "TS_AMOUNT FROM TIMESHEET"));
    rows.Open(data);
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

    TClientDataset rows;
    loadRows(data, rows);
    QElapsedTimer timer;
    timer.start();
    const Invoicing::Summary summary = Invoicing::Summarize(rows);
    const double summarized = seconds(timer);
    timer.restart();
    const auto result = Invoicing::Mark(data, summary, QStringLiteral("B-1"), QDate(2026, 3, 2),
                                        QDateTime(QDate(2026, 3, 2), QTime(9, 0)));
    const double marked = seconds(timer);

    // The yardstick: one prepared UPDATE a key, on records not yet marked.
    ExecuteStatement(data, QStringLiteral("UPDATE TIMESHEET SET TS_INVOICE = NULL"));
    timer.restart();
    data.InTransaction([&] {
        QSqlQuery update(data.Connection());
        update.prepare(QStringLiteral("UPDATE TIMESHEET SET TS_INVOICE = ?, TS_INVOICEDATE = ? "
                                      "WHERE TS_PK = ? AND TS_INVOICE IS NULL"));
        for (const QString &key : summary.keys) {
            update.addBindValue(QStringLiteral("B-2"));
            update.addBindValue(QDate(2026, 3, 2));
            update.addBindValue(key);
            update.exec();
        }
    });
    const double plain = seconds(timer);

    std::printf("records %d, marked %d\n", records, result.marked);
    std::printf("%-40s %8.3f s\n", "summary of the listed rows", summarized);
    std::printf("%-40s %8.3f s\n", "mark (one transaction, with the log)", marked);
    std::printf("%-40s %8.3f s   (mark / plain %.2f)\n", "plain UPDATE a key, one transaction",
                plain, marked / plain);
    return result.marked == records ? 0 : 1;
}
