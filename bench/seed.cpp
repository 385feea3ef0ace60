// Fills a database with deterministic sample data:
//   zorvant-seed <database file> <number of timesheet records> [clients]
// The database is created from the schema when the file is absent.
#include "createdatabase.h"
#include "seeddata.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    bool ok = false;
    const int records = args.value(2).toInt(&ok);
    bool clientsOk = true;
    const int clients = args.size() > 3 ? args[3].toInt(&clientsOk) : 0;
    if (args.size() < 3 || args.size() > 4 || !ok || records < 0 || !clientsOk || clients < 0) {
        std::fprintf(stderr, "usage: zorvant-seed <database file> <number of timesheet records> [clients]\n");
        return 2;
    }
    QString error;
    if (!QFileInfo::exists(args[1]) && !CreateDatabase::create(args[1], &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    QElapsedTimer timer;
    timer.start();
    SeedData::Counts counts;
    if (!SeedData::seed(args[1], records, &counts, &error, clients)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    std::printf("%d clients, %d projects, %d categories, %d timesheet records in %.1f s\n",
                counts.clients, counts.projects, counts.categories, counts.timesheets,
                timer.elapsed() / 1000.0);
    return 0;
}
