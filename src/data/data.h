#pragma once

#include "core/reporttotals.h"
#include "core/version.h"
#include "data/fileidentity.h"
#include "data/sqlfilterclass.h"

#include <QHash>
#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QVariantMap>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

class Prompter;
class TProgramOptions;
class TClientDataset;
class TReadTransaction;

// The key of the client that holds timer records not yet assigned to a project.
inline const QString TempClientKey = QStringLiteral("{3E709036-D176-4557-BCA3-985BB55CE435}");
inline const QString TempProjectKey = QStringLiteral("{46C286EB-92C7-40B3-9012-C05AE5E5A2B0}");

// The one-line product footer of the printed reports.
inline const QString ReportPageFooter = QStringLiteral("Zorvant Time Tracker %1 - time tracking and billing")
                                            .arg(QLatin1String(ProgramMajorVersion));

// The shared data module: the one database connection, the shared datasets
// and the operations several screens call.
//
// It is the one place that opens, closes and names the connection; what
// runs on it goes two ways. Statements (TSQLQuery, ExecuteStatement,
// InsertRow, the record buffers) go through the Qt driver, each committed on
// its own or inside InTransaction. Datasets that hold whole results read them
// through the client library on the same connection, in read transactions
// that this module starts and ends (StartReadTransaction), some on threads
// of their own (RetireReader). Whether the database is a file or lies on a
// server ("host/port:/path/") concerns only the connection's name.
class TdmData : public QObject
{
    Q_OBJECT
public:
    // The connection of the first data module; another one alive at the
    // same time (as a second machine would be) gets a name of its own.
    static constexpr const char *ConnectionName = "SQLConnection";

    TdmData(Prompter &prompter, const TProgramOptions &options, QObject *parent = nullptr);
    ~TdmData() override;

    // Opens the database and makes sure the temporary rows exist. Throws the
    // database layer's error; the module stays usable and later operations
    // try to open the connection again.
    void DataModuleCreate();

    // The connection, opened again when it was closed, or when it lies on a
    // server and was lost (the server restarted, the network failed).
    QSqlDatabase Connection();

    // A read-only snapshot on the connection (opened again when it was
    // closed) for results read through the client library itself and their
    // text blobs. Every one still held is ended before the connection
    // closes, after its owner had its say (TReadTransaction::SetBeforeEnd).
    std::shared_ptr<TReadTransaction> StartReadTransaction();
    // Counts the connections closed: a statement prepared while it read
    // the same number still has its connection.
    quint64 ConnectionGeneration() const { return m_connectionGeneration; }
    // Takes over a thread that reads on the connection and was told to stop;
    // done is set when it has. Such threads end before the connection
    // closes.
    void RetireReader(std::thread thread, std::shared_ptr<std::atomic<bool>> done);

    void CloseData();
    void CheckUnclassifiedRecords();
    void EnsureTempRecord(const QString &scriptFile);
    void RefreshCategories();

    TClientDataset *CategoriesDataset() const { return m_categoriesDataset; }
    TClientDataset *MasterDataset() const { return m_masterDataset; }

    // Report queries: MasterDataset holds the matching rows afterwards. An
    // empty name matches every row, a name with % is a LIKE pattern, any
    // other must match exactly; dates are days, 0 when not given.
    void PrepareClientReport(const QString &clientName);
    void PrepareProjectReport(const QString &clientName, const QString &projectName);
    void PrepareTimesheetReport(const QString &clientName, const QString &projectName,
                                double fromDate, double toDate, bool groupByCategory,
                                bool billableOnly, bool notInvoicedOnly = false);
    // The search of that report, ordered as it prints.
    static TSQLFilter TimesheetReportFilter(const QString &clientName, const QString &projectName,
                                            double fromDate, double toDate, bool groupByCategory,
                                            bool billableOnly, bool notInvoicedOnly);

    // Carries a project's move to another client over to its direct
    // sub-projects and to the records booked directly on it.
    void MoveSubProjects(const QString &projectKey, const QString &clientKey);
    void MoveProjectTimesheets(const QString &projectKey, const QString &clientKey);
    // And the records booked on those sub-projects, so they stay with the
    // client their project belongs to.
    void MoveSubProjectTimesheets(const QString &projectKey, const QString &clientKey);
    bool IsCategoryUsed(const QString &categoryKey);
    // Deletes every row of the table whose column equals the value.
    void DeleteWhere(const QString &table, const QString &column, const QString &value);

    // Runs work in one transaction: every statement it runs on the
    // connection is stored, or none is when one fails (the failure is
    // thrown on).
    void InTransaction(const std::function<void()> &work);

    // The most characters a text column holds; 0 for other columns.
    int ColumnLength(const QString &table, const QString &column);

    // The value of a report variable, as text, for the row the report stands
    // on (field reads a column of that row). Durations and pauses add to the
    // running totals, so the order and number of requests count. A name it
    // does not know leaves value as it was.
    void ReporterGetValue(const QString &name, QString &value,
                          const std::function<QVariant(const QString &)> &field);

    // The running totals of the timesheet report being prepared.
    const TReportTotals &ReportTotals() const { return m_reportTotals; }

    // Backs the database up (no command) or restores it from a backup.
    void BackupOrRestore(const QString &command);
    // True while a backup or restore is at work (the window must not close).
    bool BackupRunning() const { return m_backupRunning; }

    // Closes the connection; the next access opens it again. Datasets read
    // the texts they still lack first.
    void CloseConnection();

    // Tells the user once that the database was upgraded when it was
    // opened (start-up and a restore do).
    void ReportUpgrade();

    Prompter &prompter() const { return m_prompter; }

    // A statement changed rows of the database (a record stored, edited,
    // deleted or imported). DataChanged follows once the program is back in
    // its event loop, once for all the changes made until then.
    void NoteDataChanged();

signals:
    void DataChanged();

private:
    int count(const QString &sql);
    void noteUpgrade(const QString &text);
    static bool attachmentAnswers(const QSqlDatabase &db);
    void loadMaster(const QString &sql);
    // Ends every read transaction (keepValues: see TReadTransaction), then
    // closes the connection.
    void closeConnection(bool keepValues);

    Prompter &m_prompter;
    const TProgramOptions &m_options;
    QString m_connectionName;
    TFileIdentity m_openedFile; // the database file the connection opened
    TClientDataset *m_categoriesDataset;
    TClientDataset *m_masterDataset;
    bool m_backupRunning = false;
    QString m_upgradeNotice; // what the last upgrade did, until the user was told
    bool m_dataChangePending = false;
    TReportTotals m_reportTotals;
    QHash<QString, QHash<QString, int>> m_columnLengths; // by table, then column
    std::vector<std::weak_ptr<TReadTransaction>> m_readTransactions;
    quint64 m_connectionGeneration = 0;
    struct RetiredReader
    {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    std::vector<RetiredReader> m_retiredReaders;
    void joinRetiredReaders(bool all);
};

// The program-wide data module, created at start-up after the options and
// freed before them (the same rule as ProgramOptions).
inline TdmData *dmData = nullptr;
