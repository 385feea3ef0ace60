#pragma once

#include <QString>

// Fills a database with deterministic sample data: the given number of
// timesheet records and, in proportion, clients (one per 1000 records, at
// least 3, or the number given), five projects per client with two
// sub-projects for every second project (eleven per client), and 20
// categories. The same counts always give the same rows.
namespace SeedData {

struct Counts
{
    int clients = 0;
    int projects = 0;
    int categories = 0;
    int timesheets = 0;
};

// Opens the database file with its own connection. Returns false and sets
// error on failure.
bool seed(const QString &databasePath, int timesheets, Counts *counts, QString *error, int clients = 0);

// A program folder for a benchmark: database/zorvantdb.fdb made from the
// schema and seeded with the given number of records (none for 0; clients as
// for seed), an empty
// reports/, and the temporary-row scripts and the status list. Prints what
// failed and returns false.
bool PrepareProgramFolder(const QString &folder, int timesheets, int clients = 0);

} // namespace SeedData
