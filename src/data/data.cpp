/*
 * Holds the program's one database connection and the two datasets read through it: the categories
 * and a master list that the report methods reload. Connection() opens the connection when it is
 * first needed, and on every later call it checks that a server attachment still answers, or that
 * a local file is still the one that was opened; the schema is upgraded as part of opening.
 * StartReadTransaction tracks the read transactions it hands out only weakly, so that
 * closeConnection can make their owners finish, join the retired reader threads and end the
 * transactions before the connection goes. NoteDataChanged coalesces DataChanged into one signal
 * per event-loop turn and holds it back while a backup or restore runs.
 */
#include "data/data.h"

#include "core/apperror.h"
#include "data/busycursor.h"
#include "core/clock.h"
#include "core/databasepath.h"
#include "core/dbaccount.h"
#include "core/messages.h"
#include "core/prompter.h"
#include "data/backuprestore.h"
#include "data/clientdataset.h"
#include "data/resultreader.h"
#include "data/schemaupgrade.h"
#include "data/sqlfilterclass.h"
#include "data/sqlquery.h"
#include "core/durations.h"
#include "core/reportvalues.h"
#include "settings/optionsclass.h"

#include "core/datetimevalue.h"
#include "core/localeformats.h"


#include <QDir>
#include <QScopeGuard>
#include <QFile>
#include <QSqlDriver>
#include <QSqlError>
#include <QTimer>

// Only registers the connection and its settings; nothing is opened until Connection() is first
// called.
TdmData::TdmData(Prompter &prompter, const TProgramOptions &options, QObject *parent)
    : QObject(parent), m_prompter(prompter), m_options(options),
      m_categoriesDataset(new TClientDataset(this)), m_masterDataset(new TClientDataset(this))
{
    m_masterDataset->setObjectName(QStringLiteral("MasterDataset"));
    setObjectName(QStringLiteral("dmData"));
    m_categoriesDataset->setObjectName(QStringLiteral("CategoriesDataset"));
    m_categoriesDataset->SetCommandText(QStringLiteral("SELECT * FROM CATEGORIES\r\n"
                                                       "ORDER BY CA_NAME ASC\r\n"));
    m_connectionName = QLatin1String(ConnectionName);
    // Keeps a second data module in the same process from replacing the first one's connection: if
    // ConnectionName is taken, the next tries ConnectionName-2, then -3, and so on.
    for (int n = 2; QSqlDatabase::contains(m_connectionName); ++n)
        m_connectionName = QStringLiteral("%1-%2").arg(QLatin1String(ConnectionName)).arg(n);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), m_connectionName);
    db.setUserName(QLatin1String(DatabaseUser));
    db.setPassword(QLatin1String(DatabasePassword));
    db.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
}

// The datasets close first because they may hold read transactions on the connection. With false,
// no unread values are fetched on the way out. removeDatabase comes last, once this scope holds no
// QSqlDatabase copy.
TdmData::~TdmData()
{
    m_categoriesDataset->Close();
    m_masterDataset->Close();
    closeConnection(false);
    QSqlDatabase::removeDatabase(m_connectionName);
}

// Hands back an open connection, reopening it when the previous one died, and throws AppError when
// it cannot.
QSqlDatabase TdmData::Connection()
{
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    if (db.isOpen()) {
        if (IsServerDatabase(db.databaseName())) {
            // A server's connection dies with the server or the network; the
            // client library only finds out when it is used. One question to
            // the server tells, and a dead connection is opened anew, so the
            // program works again once the server is back, without a restart.
            if (attachmentAnswers(db))
                return db;
            // With false the datasets are not asked to read what they lack, because a dead
            // attachment cannot serve those reads; execution then falls through to open the
            // connection anew.
            closeConnection(false);
        } else {
            // The engine keeps writing into a file deleted (or moved, or
            // replaced) under it, which nobody will ever read.
            if (TFileIdentity::Of(db.databaseName()) == m_openedFile)
                return db;
            // With true, whatever the datasets still lack is read through the old handle before
            // the error stops further writes.
            closeConnection(true);
            throw AppError(QStringLiteral("The database file %1 was deleted, moved or replaced while "
                                          "Zorvant was running.\nNothing more was stored in it.")
                               .arg(QDir::toNativeSeparators(db.databaseName())));
        }
    }
    // A plain file path: the embedded engine opens the file in this process.
    const QString path = m_options.DatabaseFile();
    // The same test decides both the upgrade path and whether later calls probe the server or
    // compare file identities.
    const bool server = IsServerDatabase(path);
    BusyCursor busy;
    // A file is upgraded before it is opened, so it can be copied first.
    if (!server)
        noteUpgrade(TSchemaUpgrade().UpgradeFile(path));
    db.setDatabaseName(path);
    if (!db.open())
        throw AppError(databaseErrorText(db.lastError()));
    // The identity of the file actually opened, which later calls compare against to notice a
    // deleted, moved or replaced file.
    m_openedFile = TFileIdentity::Of(db.databaseName());
    if (server) {
        try {
            // A server database can only be upgraded once it is open; the callback takes a backup
            // at the given version before the upgrade proceeds.
            noteUpgrade(TSchemaUpgrade().UpgradeOpen(db, [this](int version) {
                const SystemClock clock;
                return TBackupRestore(m_prompter, clock, m_options, [] {})
                    .BackupBeforeUpgrade(version);
            }));
        } catch (...) {
            // Closes the half-upgraded connection so that the next call starts over instead of
            // returning it.
            closeConnection(false);
            throw;
        }
    }
    return db;
}

// An empty text leaves an earlier notice in place; a non-empty one replaces it, so only the last
// upgrade is reported.
void TdmData::noteUpgrade(const QString &text)
{
    if (!text.isEmpty())
        m_upgradeNotice = text;
}

// std::exchange clears the notice as it is shown, so each upgrade is reported once.
void TdmData::ReportUpgrade()
{
    if (!m_upgradeNotice.isEmpty())
        m_prompter.information(std::exchange(m_upgradeNotice, QString()));
}

// Any handle that is not an unsigned value counts as an attachment that does not answer, which
// makes Connection() reopen.
bool TdmData::attachmentAnswers(const QSqlDatabase &db)
{
    const QVariant handle = db.driver()->handle();
    if (handle.typeId() != QMetaType::UInt)
        return false;
    return AttachmentAnswers(handle.value<unsigned>());
}

// Goes through Connection(), so it may reopen or upgrade the database first. The caller owns the
// transaction; the list keeps only weak references, cleared of expired ones on each call, so that
// closeConnection can still reach the live ones.
std::shared_ptr<TReadTransaction> TdmData::StartReadTransaction()
{
    const QVariant handle = Connection().driver()->handle();
    if (handle.typeId() != QMetaType::UInt)
        throw AppError(QStringLiteral("The database connection offers no handle to read with."));
    auto transaction = std::make_shared<TReadTransaction>(handle.value<unsigned>());
    std::erase_if(m_readTransactions, [](const auto &held) { return held.expired(); });
    m_readTransactions.push_back(transaction);
    return transaction;
}

// Many calls in one turn of the event loop produce a single DataChanged.
void TdmData::NoteDataChanged()
{
    // Statements of one import or one save come many at a time: those who
    // show the data read it again once, after the last of them.
    if (m_dataChangePending)
        return;
    m_dataChangePending = true;
    // While a backup runs, the pending flag stays set, so later calls return early;
    // BackupOrRestore clears the flag and calls again when it ends.
    QTimer::singleShot(0, this, [this] {
        // Nobody reads while the backup tool has the database: the end of
        // the backup or restore tells (see BackupOrRestore).
        if (m_backupRunning)
            return;
        m_dataChangePending = false;
        emit DataChanged();
    });
}

void TdmData::CloseConnection()
{
    closeConnection(true);
}

// Joins the readers that have already finished first, so the list does not grow with every dataset
// that hands one over.
void TdmData::RetireReader(std::thread thread, std::shared_ptr<std::atomic<bool>> done)
{
    joinRetiredReaders(false);
    m_retiredReaders.push_back({std::move(thread), std::move(done)});
}

// With all false, only readers whose done flag is set are joined, and none of them block; with all
// true, every reader is joined, waiting for the ones still running.
void TdmData::joinRetiredReaders(bool all)
{
    std::erase_if(m_retiredReaders, [all](RetiredReader &reader) {
        if (!all && !reader.done->load())
            return false;
        reader.thread.join();
        return true;
    });
}

// keepValues is passed on to each transaction's Closing, which decides whether its owner reads
// what it still lacks before the connection goes.
void TdmData::closeConnection(bool keepValues)
{
    // The engine refuses to let a connection go while it has transactions
    // open. Their owners finish first (reading what they keep, stopping
    // their readers), then the readers end, then the transactions. An owner
    // may start another transaction meanwhile (an error box lets timers
    // run), hence the loop.
    while (!m_readTransactions.empty()) {
        // Taking the whole list means that transactions started during Closing land in a fresh
        // list, and the while loop handles them in the next round.
        const auto held = std::exchange(m_readTransactions, {});
        std::vector<std::shared_ptr<TReadTransaction>> live;
        for (const auto &weak : held)
            if (auto transaction = weak.lock())
                live.push_back(std::move(transaction));
        for (const auto &transaction : live)
            transaction->Closing(keepValues);
        joinRetiredReaders(true);
        for (const auto &transaction : live)
            transaction->End();
    }
    joinRetiredReaders(true);
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    // Worked out before close(): only an open local file that is still the one this module opened
    // counts as its own.
    const bool ownFile = db.isOpen() && !IsServerDatabase(db.databaseName())
                         && TFileIdentity::Of(db.databaseName()) == m_openedFile;
    // Increases only when an open connection actually closes, so statements prepared on an earlier
    // connection can be told apart.
    if (db.isOpen())
        ++m_connectionGeneration;
    db.close();
    // The file this program opened, upgraded and let go of: the next start
    // need not read its version from a copy.
    if (ownFile)
        TSchemaUpgrade::NoteLatest(db.databaseName());
}

// Opens the database, reports any upgrade, then makes sure the temporary client and project rows
// exist.
void TdmData::DataModuleCreate()
{
    Connection();
    ReportUpgrade();
    EnsureTempRecord(QStringLiteral("TEMPCLIENT.SQL"));
    EnsureTempRecord(QStringLiteral("TEMPPROJECT.SQL"));
}

// The statement must name its count TOTALRECS; an empty result counts as 0.
int TdmData::count(const QString &sql)
{
    TSQLQuery query(*this);
    query.SetSQL(sql);
    query.Open();
    return query.Next() ? query.FieldByName(QStringLiteral("TOTALRECS")).toInt() : 0;
}

void TdmData::EnsureTempRecord(const QString &scriptFile)
{
    // Any script name other than TEMPCLIENT.SQL is treated as the project script.
    const bool client = scriptFile == QLatin1String("TEMPCLIENT.SQL");
    const QString sql = client
        ? QStringLiteral("SELECT COUNT(CL_PK) AS TOTALRECS FROM CLIENT\r\nWHERE CL_PK = '%1'\r\n")
              .arg(TempClientKey)
        : QStringLiteral("SELECT COUNT(PR_PK) AS TOTALRECS FROM PROJECT\r\nWHERE PR_PK = '%1'\r\n")
              .arg(TempProjectKey);
    if (count(sql) != 0)
        return;
    // The script lies in the working folder.
    QFile script(scriptFile);
    // A missing script is not an error: the row simply stays missing.
    if (!script.exists())
        return;
    if (!script.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("Cannot open file \"%1\". %2")
                           .arg(QDir::toNativeSeparators(QFileInfo(script).absoluteFilePath()),
                                script.errorString()));
    QString statement = QString::fromUtf8(script.readAll()).trimmed();
    // One statement; a closing semicolon is a habit of script files, not SQL.
    if (statement.endsWith(QLatin1Char(';')))
        statement.chop(1);
    // The script runs with the rights of the database's owner, from a folder
    // anyone may have written to: what it did is kept only when it was the
    // one row it is for, with the fixed key.
    const QString rows = QStringLiteral("SELECT COUNT(*) AS TOTALRECS FROM %1")
                             .arg(client ? QStringLiteral("CLIENT") : QStringLiteral("PROJECT"));
    const QString undone =
        QStringLiteral("The temporary %1 is still missing: %2 did not create that one row "
                       "alone, so nothing it did was kept.")
            .arg(client ? QStringLiteral("client") : QStringLiteral("project"),
                 QDir::toNativeSeparators(QFileInfo(script).absoluteFilePath()));
    try {
        // For example, with 12 rows counted before, the script must report exactly one changed
        // row, the fixed key must then count 1, and the table must hold 13 rows; anything else
        // throws, and InTransaction rolls it all back.
        InTransaction([&] {
            const int before = count(rows);
            const int changed = ExecuteStatement(*this, statement);
            if (changed != 1 || count(sql) != 1 || count(rows) != before + 1)
                throw AppError(undone);
        });
    } catch (const AppError &) {
        // Another machine on the same server may have made the row since
        // it was counted.
        if (count(sql) == 0)
            throw;
    }
}

// Warns when time records still point at the temporary client.
void TdmData::CheckUnclassifiedRecords()
{
    const int total = count(
        QStringLiteral("SELECT COUNT(TS_PK) AS TOTALRECS FROM TIMESHEET\r\nWHERE TS_CL = '%1'\r\n")
            .arg(TempClientKey));
    if (total > 0)
        m_prompter.message(QStringLiteral("Unclassified Temp Project Time Records"),
                           Messages::format(Msg::UnclassifiedRecords, {total}), Prompter::Icon::Warning,
                           Prompter::Buttons::Ok);
}

void TdmData::CloseData()
{
    BusyCursor busy;
    // The busy notice stays up until the datasets and the connection are closed, when the object
    // goes out of scope.
    const auto notice = m_prompter.busy(Messages::text(Msg::ClosingDataFiles));
    m_categoriesDataset->Close();
    m_masterDataset->Close();
    closeConnection(false);
}

void TdmData::RefreshCategories()
{
    m_categoriesDataset->Close();
    m_categoriesDataset->Open(*this);
}

// Open reads every row before returning, so the master list is complete before any report uses it.
void TdmData::loadMaster(const QString &sql)
{
    m_masterDataset->Close();
    m_masterDataset->SetCommandText(sql);
    m_masterDataset->Open(*this);
}

void TdmData::PrepareClientReport(const QString &clientName)
{
    TSQLFilter filter(QStringLiteral("CLIENT"));
    filter.AddMatch(QStringLiteral("CL_NAME"), clientName);
    filter.AddOrderBy(QStringLiteral("CL_NAME"), QStringLiteral("ASC"));
    loadMaster(filter.GetSelectSQL());
}

void TdmData::PrepareProjectReport(const QString &clientName, const QString &projectName)
{
    TSQLFilter filter(QStringLiteral("PROJECT"));
    filter.AddJoin(QStringLiteral("CLIENT"), QStringLiteral("CL_PK"), QStringLiteral("PR_CL"));
    filter.AddMatch(QStringLiteral("CL_NAME"), clientName);
    filter.AddMatch(QStringLiteral("PR_NAME"), projectName, QStringLiteral("AND"));
    filter.AddOrderBy(QStringLiteral("CL_NAME,PR_NAME"), QStringLiteral("ASC"));
    loadMaster(filter.GetSelectSQL());
}

void TdmData::PrepareTimesheetReport(const QString &clientName, const QString &projectName,
                                     double fromDate, double toDate, bool groupByCategory,
                                     bool billableOnly, bool notInvoicedOnly)
{
    // Totals start again from zero for each timesheet report that is loaded.
    m_reportTotals.Reset();
    loadMaster(TimesheetReportFilter(clientName, projectName, fromDate, toDate, groupByCategory,
                                     billableOnly, notInvoicedOnly)
                   .GetSelectSQL());
}

TSQLFilter TdmData::TimesheetReportFilter(const QString &clientName, const QString &projectName,
                                          double fromDate, double toDate, bool groupByCategory,
                                          bool billableOnly, bool notInvoicedOnly)
{
    TSQLFilter filter(QStringLiteral("TIMESHEET"));
    filter.AddJoin(QStringLiteral("PROJECT"), QStringLiteral("PR_PK"), QStringLiteral("TS_PR"));
    filter.AddJoin(QStringLiteral("CLIENT"), QStringLiteral("CL_PK"), QStringLiteral("TS_CL"));
    filter.AddJoin(QStringLiteral("CATEGORIES"), QStringLiteral("CA_PK"), QStringLiteral("TS_CA"));
    filter.AddMatch(QStringLiteral("CL_NAME"), clientName);
    filter.AddMatch(QStringLiteral("PR_NAME"), projectName, QStringLiteral("AND"));
    if (billableOnly)
        filter.AddBoolean(QStringLiteral("TS_BILLABLE"), true, QStringLiteral("AND"));
    if (notInvoicedOnly)
        filter.AddNull(QStringLiteral("TS_INVOICE"), QStringLiteral("AND"));
    filter.AddDateRange(QStringLiteral("AND"), fromDate, toDate);
    QString order;
    // Grouping by category wins even when a client is named. With a client named and no grouping,
    // the client sorts nothing apart, so the order starts at the project name.
    if (groupByCategory)
        order = QStringLiteral("CA_NAME,CL_NAME,PR_NAME,TS_STARTDATE,TS_STARTTIME");
    else if (clientName.isEmpty())
        order = QStringLiteral("CL_NAME,PR_NAME,TS_STARTDATE,TS_STARTTIME");
    else
        order = QStringLiteral("PR_NAME,TS_STARTDATE,TS_STARTTIME");
    filter.AddOrderBy(order, QStringLiteral("ASC"));
    return filter;
}

void TdmData::MoveSubProjects(const QString &projectKey, const QString &clientKey)
{
    ExecuteStatement(*this, QStringLiteral("UPDATE PROJECT\r\nSET\r\nPR_CL = :PR_CL\r\nWHERE PR_PR = :PR_PR\r\n"),
            {{QStringLiteral("PR_CL"), clientKey}, {QStringLiteral("PR_PR"), projectKey}});
}

void TdmData::MoveProjectTimesheets(const QString &projectKey, const QString &clientKey)
{
    ExecuteStatement(*this, QStringLiteral("UPDATE TIMESHEET\r\nSET\r\nTS_CL = :TS_CL\r\nWHERE TS_PR = :TS_PR\r\n"),
            {{QStringLiteral("TS_CL"), clientKey}, {QStringLiteral("TS_PR"), projectKey}});
}

void TdmData::MoveSubProjectTimesheets(const QString &projectKey, const QString &clientKey)
{
    // Moves the time records of every project whose PR_PR is the given project.
    ExecuteStatement(*this,
                     QStringLiteral("UPDATE TIMESHEET\r\nSET\r\nTS_CL = :TS_CL\r\n"
                                    "WHERE TS_PR IN (SELECT PR_PK FROM PROJECT WHERE PR_PR = :PR_PR)\r\n"),
                     {{QStringLiteral("TS_CL"), clientKey}, {QStringLiteral("PR_PR"), projectKey}});
}

bool TdmData::IsCategoryUsed(const QString &categoryKey)
{
    TSQLQuery query(*this);
    // The count is read back as the column named COUNT; a missing row counts as not used.
    query.SetSQL(QStringLiteral("SELECT COUNT (TS_CA) FROM TIMESHEET\r\nWHERE TS_CA = :TS_CA\r\n"));
    query.ParamByName(QStringLiteral("TS_CA"), categoryKey);
    query.Open();
    return query.Next() && query.FieldByName(QStringLiteral("COUNT")).toInt() != 0;
}

void TdmData::DeleteWhere(const QString &table, const QString &column, const QString &value)
{
    TSQLFilter filter(table);
    filter.AddEquals(column, value);
    ExecuteStatement(*this, filter.GetDeleteSQL());
}

// Any exception thrown by work rolls back and is rethrown unchanged.
void TdmData::InTransaction(const std::function<void()> &work)
{
    QSqlDatabase db = Connection();
    if (!db.transaction())
        throw AppError(databaseErrorText(db.lastError()));
    try {
        work();
    } catch (...) {
        db.rollback();
        throw;
    }
    if (!db.commit()) {
        // The error text is read before rollback, which could replace lastError.
        const QString error = databaseErrorText(db.lastError());
        db.rollback();
        throw AppError(error);
    }
}

// The lengths are cached per table name exactly as given, and read by the column name in upper
// case; an unknown column gives 0.
int TdmData::ColumnLength(const QString &table, const QString &column)
{
    auto found = m_columnLengths.constFind(table);
    if (found == m_columnLengths.constEnd()) {
        // The driver gives lengths in bytes; the catalogue gives characters.
        TSQLQuery query(*this);
        // TRIM strips the blank padding of the catalogue's fixed-length names, so they match the
        // upper-case names used for lookup.
        query.SetSQL(QStringLiteral(
            "SELECT TRIM(RF.RDB$FIELD_NAME) AS NAME, F.RDB$CHARACTER_LENGTH AS CHARS\r\n"
            "FROM RDB$RELATION_FIELDS RF\r\n"
            "INNER JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE\r\n"
            "WHERE RF.RDB$RELATION_NAME = :TABLE_NAME\r\n"));
        query.ParamByName(QStringLiteral("TABLE_NAME"), table.toUpper());
        query.Open();
        QHash<QString, int> lengths;
        while (query.Next())
            lengths.insert(query.FieldByName(QStringLiteral("NAME")).toString(),
                           query.FieldByName(QStringLiteral("CHARS")).toInt());
        found = m_columnLengths.insert(table, lengths);
    }
    return found->value(column.toUpper());
}

void TdmData::BackupOrRestore(const QString &command)
{
    const SystemClock clock;
    m_backupRunning = true;
    // The guard also runs when the backup or restore throws, so held-back changes are announced in
    // every case.
    const auto done = qScopeGuard([this] {
        m_backupRunning = false;
        // A restore replaced every record; changes made just before a
        // backup were held back while it ran.
        m_dataChangePending = false;
        NoteDataChanged();
    });
    TBackupRestore(m_prompter, clock, m_options, [this] { CloseConnection(); })
        .BackupOrRestore(command);
    // A restored backup of an earlier version is upgraded as it is opened.
    if (!command.isEmpty() && command != QLatin1String("BackupAction")) {
        Connection();
        ReportUpgrade();
    }
}


void TdmData::ReporterGetValue(const QString &name, QString &value,
                               const std::function<QVariant(const QString &)> &field)
{
    // Totals answer first; a name that no branch below knows leaves value unchanged.
    if (m_reportTotals.Value(name, field, value))
        return;
    const bool blankZero = m_options.BlankWhenZero;
    if (name == QLatin1String("RATE")) {
        const QVariant rate = field(QStringLiteral("TS_RATE"));
        // With BlankWhenZero set, a zero rate prints as empty text; otherwise it goes through the
        // column number format.
        value = blankZero && rate.toDouble() == 0 ? QString() : ReportValues::ColumnNumber(rate);
    } else if (name == QLatin1String("TOTALAMOUNT")) {
        const QVariant amount = field(QStringLiteral("TS_AMOUNT"));
        value = blankZero && amount.toDouble() == 0 ? QString() : ReportValues::ColumnNumber(amount);
    } else if (name == QLatin1String("ProjectStartDate")) {
        value = ReportValues::ProjectDate(field(QStringLiteral("PR_STARTDATE")));
    } else if (name == QLatin1String("ProjectEndDate")) {
        value = ReportValues::ProjectDate(field(QStringLiteral("PR_ENDDATE")));
    } else if (name == QLatin1String("PercentComplete")) {
        value = ReportValues::FixedTwo(field(QStringLiteral("PR_PCTCOMPLETE")).toDouble());
    } else if (name == QLatin1String("PAGEFOOTER")) {
        value = ReportPageFooter;
    }
}
