#pragma once

#include "core/billingrounding.h"
#include "data/import/importrecord.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <vector>

class TdmData;

// What an import will do, worked out against the database before anything
// is stored: the clients, projects and categories it creates and those it
// finds (by name, without regard to case, or by key), the records it stores
// with their keys resolved, those it skips as already present, and the rows
// that cannot be read.
//
// Rules for what a file does not say: a record whose project cannot be told
// goes to the temporary project; a project named without a client goes to
// the one project of that name when there is exactly one, else under the
// temporary client; a record without a task gets the category "No Task"; a
// record's rate is the file's, else its amount (when above 0) divided by
// its hours, else its project's rate (the temporary project's is the
// default rate); a file that does not say whether a record is billable
// makes it not billable; a record bills its hours rounded by the billing
// increment; a billable record's amount is the file's, else its rate times
// its billed hours; a record that is not billable has no amount.
struct TImportPlan
{
    struct Client
    {
        QString key;
        QString name;
        double rate = 0; // CL_DEFAULTRATE
    };
    struct Project
    {
        QString key;
        QString clientKey;
        QString parentKey; // empty for a top-level project
        QString name;
        QString clientName;
        double rate = 0; // PR_RATE
    };
    struct Category
    {
        QString key;
        QString name;
    };
    struct Record
    {
        int line = 0;
        QString key;
        QString clientKey;
        QString projectKey;
        QString categoryKey;
        QDateTime start;
        QDateTime end;
        qint64 durationMs = 0;
        qint64 pauseMs = 0;
        qint64 billedMs = 0;
        double rate = 0;
        bool billable = false;
        double amount = 0;
        bool invoiced = false; // the file marks it invoiced
        QString invoice;       // its invoice's number when invoiced
        QDate invoiceDate;     // its invoice's date; unset: the day of the import
        QString notes;
    };

    QString format;
    TDateOrder dateOrder = TDateOrder::Unknown;
    bool dateOrderAmbiguous = false;
    int recordsInFile = 0; // every record read, stored or skipped

    std::vector<Client> newClients;
    std::vector<Project> newProjects;
    std::vector<Category> newCategories;
    QStringList existingClients;    // as the database names them
    QStringList existingProjects;   // "Client / Project"
    QStringList existingCategories;

    std::vector<Record> records;              // to be stored
    std::vector<TImportProblem> alreadyPresent; // skipped: the database has them
    std::vector<TImportProblem> unreadable;   // cannot be read or stored
    std::vector<TImportProblem> leftOut;      // left out on purpose (a running interval)
    int toTemporaryProject = 0;               // records whose project cannot be told
    int invoiced = 0;                         // records the file marks invoiced
};

// The category of the records whose file names no task.
inline const QString NoTaskCategory = QStringLiteral("No Task");

// Works the plan out for what the reader made of a file. defaultRate is the
// options' DefaultRate: new clients start with it, and the temporary project
// bills at it. billing is the options' billing increment.
TImportPlan MakeImportPlan(TdmData &data, TImportReading reading, double defaultRate,
                           const BillingRounding &billing = {});
