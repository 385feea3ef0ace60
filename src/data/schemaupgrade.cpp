/*
 * Brings a database's tables up to the version the steps lead to. UpgradeFile works on a file
 * before the program opens it: it skips when the note beside the file still matches, reads the
 * version from a copy, refuses a newer one, keeps a copy, runs all missing steps in one
 * transaction and puts the copy back when they fail. UpgradeOpen does the same over an open
 * connection, with the caller making the backup. OwnConnection gives each read or upgrade of a
 * file a named connection of its own, and NoteLatest writes the note UpgradeFile checks.
 */
#include "data/schemaupgrade.h"

#include "core/apperror.h"
#include "core/dbaccount.h"
#include "data/sqlquery.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <filesystem>

#include <sys/stat.h>

namespace {

// A connection of its own to the database at path, closed and removed when
// it goes.
class OwnConnection
{
public:
    // Every instance uses the one name Name, so two must not be alive at once; each caller here
    // holds one only for a single expression.
    explicit OwnConnection(const QString &path)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), Name);
        db.setDatabaseName(path);
        db.setUserName(QLatin1String(DatabaseUser));
        db.setPassword(QLatin1String(DatabasePassword));
        // The client's character set is UTF-8, so texts arrive as UTF-8.
        db.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
        if (!db.open()) {
            const QString error = databaseErrorText(db.lastError());
            // Removed here because the destructor does not run when the constructor throws.
            close();
            throw AppError(error);
        }
    }
    ~OwnConnection() { close(); }
    // Looks the connection up by name without opening it, returning the one this object opened.
    QSqlDatabase db() const { return QSqlDatabase::database(Name, false); }

private:
    static void close()
    {
        QSqlDatabase::database(Name, false).close();
        QSqlDatabase::removeDatabase(Name);
    }
    static constexpr QLatin1String Name{"SchemaUpgrade"};
};

} // namespace

// Steps must be in ascending version: LatestVersion takes the last one's version and apply runs
// them in this order.
const std::vector<TSchemaUpgrade::Step> &TSchemaUpgrade::Steps()
{
    // Each step as src/data/schema.sql has it since that version.
    static const std::vector<Step> steps = {
        {2,
         {QStringLiteral("ALTER TABLE TIMESHEET ADD TS_INVOICE VARCHAR(40), ADD TS_INVOICEDATE DATE"),
          QStringLiteral("CREATE TABLE INVOICELOG (\n"
                         "    IL_PK            VARCHAR(38) NOT NULL PRIMARY KEY,\n"
                         "    IL_WHEN          TIMESTAMP,\n"
                         "    IL_ACTION        VARCHAR(20),\n"
                         "    IL_INVOICE       VARCHAR(40),\n"
                         "    IL_INVOICEDATE   DATE,\n"
                         "    IL_RECORDS       INTEGER,\n"
                         "    IL_HOURS         DOUBLE PRECISION,\n"
                         "    IL_AMOUNT        DOUBLE PRECISION,\n"
                         "    IL_REASON        VARCHAR(200),\n"
                         "    IL_COMPUTER      VARCHAR(100),\n"
                         "    IL_USER          VARCHAR(60)\n"
                         ")"),
          QStringLiteral("CREATE INDEX IDX_TS_INVOICE ON TIMESHEET (TS_INVOICE)"),
          QStringLiteral("CREATE INDEX IDX_IL_WHEN ON INVOICELOG (IL_WHEN)"),
          QStringLiteral("CREATE EXCEPTION E_INVOICED 'This record was invoiced and cannot be changed.'"),
          QStringLiteral("CREATE TRIGGER TS_INVOICED FOR TIMESHEET BEFORE UPDATE OR DELETE AS\n"
                         "BEGIN IF (OLD.TS_INVOICE IS NOT NULL AND (DELETING OR NEW.TS_INVOICE IS "
                         "NOT NULL)) THEN EXCEPTION E_INVOICED; END")}},
        // A record made before holds no billed duration and bills its worked
        // one (the engine cannot fill a column in the transaction that adds
        // it, and invoiced records could not be changed anyway).
        {3, {QStringLiteral("ALTER TABLE TIMESHEET ADD TS_BILLED TIME")}},
    };
    return steps;
}

TSchemaUpgrade::TSchemaUpgrade(std::vector<Step> steps) : m_steps(std::move(steps))
{
}

int TSchemaUpgrade::LatestVersion() const
{
    // No steps gives version 1, the version of a database without SCHEMAVERSION.
    return m_steps.empty() ? 1 : m_steps.back().version;
}

int TSchemaUpgrade::VersionOf(const QSqlDatabase &db)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    // Checks the system table of relations first, so a version-1 database without the view gives 1
    // instead of a failed query.
    if (!query.exec(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS\r\n"
                                   "WHERE RDB$RELATION_NAME = 'SCHEMAVERSION'\r\n")))
        throw AppError(databaseErrorText(query.lastError()));
    if (!query.next() || query.value(0).toInt() == 0)
        return 1;
    if (!query.exec(QStringLiteral("SELECT SV_VERSION FROM SCHEMAVERSION")))
        throw AppError(databaseErrorText(query.lastError()));
    // A view without a row also counts as version 1.
    return query.next() ? query.value(0).toInt() : 1;
}

int TSchemaUpgrade::VersionOfFile(const QString &path)
{
    return VersionOf(OwnConnection(path).db());
}

void TSchemaUpgrade::apply(const QSqlDatabase &connection, int from) const
{
    // A non-const handle is needed for transaction(); the copy refers to the same connection.
    QSqlDatabase db = connection;
    if (!db.transaction())
        throw AppError(databaseErrorText(db.lastError()));
    QStringList statements;
    // From 1 with steps 2 and 3, both run in order; from 2, only step 3.
    for (const Step &step : m_steps)
        if (step.version > from)
            statements << step.statements;
    // The view is set last, in the same transaction, to the latest version, so a commit changes
    // tables and version together.
    statements << QStringLiteral("CREATE OR ALTER VIEW SCHEMAVERSION (SV_VERSION) AS\n"
                                 "SELECT %1 FROM RDB$DATABASE")
                      .arg(LatestVersion());
    for (const QString &statement : std::as_const(statements)) {
        QSqlQuery query(db);
        if (!query.exec(statement)) {
            const QString error = databaseErrorText(query.lastError());
            // The failed statement is released before the rollback.
            query.finish();
            db.rollback();
            throw AppError(error);
        }
    }
    // The engine carries the table changes out now; any of them may fail.
    if (!db.commit()) {
        const QString error = databaseErrorText(db.lastError());
        // The rollback keeps the connection from being left inside the failed transaction.
        db.rollback();
        throw AppError(error);
    }
}

int TSchemaUpgrade::probeVersion(const QString &path)
{
    // Opening a database writes into it (the engine counts attachments and
    // transactions in its header), so the version is read from a copy.
    const QString probe = path + QStringLiteral(".version-check");
    // A leftover probe from an earlier run is removed, since QFile::copy does not overwrite an
    // existing file.
    QFile::remove(probe);
    if (!QFile::copy(path, probe)) {
        // No room for the copy: the version is read from the file itself,
        // which then is no longer untouched to the byte if it is refused.
        return VersionOfFile(path);
    }
    // Removes the probe however the function leaves, including by a throw from either read.
    const auto removeProbe = qScopeGuard([&] { QFile::remove(probe); });
    try {
        return VersionOfFile(probe);
    } catch (const AppError &) {
        // Another program may have been writing the file as it was copied;
        // the file itself tells, or gives the reason it cannot be opened.
        return VersionOfFile(path);
    }
}

QString TSchemaUpgrade::keepCopy(const QString &path, int version)
{
    // For version 2 this tries "path.before-upgrade-2", then "path.before-upgrade-2-2", "-3" and
    // so on until a name is free, so no earlier copy is overwritten.
    const QString base = path + QStringLiteral(".before-upgrade-%1").arg(version);
    QString kept = base;
    for (int n = 2; QFile::exists(kept); ++n)
        kept = base + QStringLiteral("-%1").arg(n);
    QFile source(path);
    if (!source.copy(kept)) {
        const QString error = source.errorString();
        // Removes whatever part of the copy was written.
        QFile::remove(kept);
        throw AppError(QStringLiteral("The database %1 was made by an earlier version of Zorvant "
                                      "and must be upgraded, but no copy of it could be kept in "
                                      "%2: %3\nThe database was left as it was.")
                           .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(kept), error));
    }
    return kept;
}

// Always throws; its callers go on as if it cannot return.
void TSchemaUpgrade::refuseNewer(const QString &name, int version) const
{
    throw AppError(QStringLiteral("The database %1 was made by a newer version of Zorvant "
                                  "(its tables are of version %2, this program knows them up to "
                                  "version %3).\nInstall that newer version to work with it. "
                                  "The database was left as it was.")
                       .arg(QDir::toNativeSeparators(name))
                       .arg(version)
                       .arg(LatestVersion()));
}

QString TSchemaUpgrade::upgradedText(const QString &name, int from, const QString &kept) const
{
    return QStringLiteral("The database %1 was made by an earlier version of Zorvant and was "
                          "upgraded to this version (its tables from version %2 to %3). Its "
                          "data stay as they were.\nThe database as it was before is kept in\n%4")
        .arg(QDir::toNativeSeparators(name))
        .arg(from)
        .arg(LatestVersion())
        .arg(QDir::toNativeSeparators(kept));
}

// For "/data/db.fdb" this gives "/data/.db.fdb.version".
QString TSchemaUpgrade::notePath(const QString &path)
{
    // Hidden: a note of the program's, not a file of the user's.
    const QFileInfo file(path);
    return file.dir().filePath(QStringLiteral(".%1.version").arg(file.fileName()));
}

// Empty when the file cannot be stat'd, which makes NoteLatest drop the note. The time is in
// nanoseconds (seconds * 1000000000 plus the nanoseconds), and device and file number make another
// file at the same path, even of the same size and time, fail to match.
QString TSchemaUpgrade::noteText(const QString &path, int version)
{
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return {};
    return QStringLiteral("%1 %2 %3 %4 %5\n")
        .arg(version)
        .arg(qint64(status.st_size))
        .arg(qint64(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec)
        .arg(quint64(status.st_dev))
        .arg(quint64(status.st_ino));
}

void TSchemaUpgrade::NoteLatest(const QString &path)
{
    // Notes CurrentVersion, not LatestVersion; the caller has let go of a file of that version.
    const QString text = noteText(path, CurrentVersion);
    QSaveFile note(notePath(path));
    // Any failure removes the note, so an old or half-written note never makes UpgradeFile skip
    // the version read. The text is Latin-1, so its byte count equals its length.
    if (text.isEmpty() || !note.open(QIODevice::WriteOnly) || note.write(text.toLatin1()) != text.size()
        || !note.commit())
        QFile::remove(notePath(path));
}

QString TSchemaUpgrade::UpgradeFile(const QString &path) const
{
    if (!QFile::exists(path))
        return {};
    // Unchanged since this version let go of it: nothing to read or do.
    QFile note(notePath(path));
    // Skips only when the steps lead to CurrentVersion, so an instance built with other steps
    // always reads the version, and when the note equals what the file looks like now.
    if (LatestVersion() == CurrentVersion && note.open(QIODevice::ReadOnly)
        && QString::fromLatin1(note.read(256)) == noteText(path, CurrentVersion))
        return {};
    // Released before the probe, which may take long on a large file.
    note.close();
    const int version = probeVersion(path);
    if (version == LatestVersion())
        return {};
    if (version > LatestVersion())
        refuseNewer(path, version);
    // The copy is made before any change; if it cannot be made this throws and the file is
    // untouched.
    const QString kept = keepCopy(path, version);
    try {
        apply(OwnConnection(path).db(), version);
    } catch (const AppError &e) {
        // The transaction left the tables as they were; the copy makes the
        // file so to the byte.
        std::error_code error;
        // Renaming the copy back makes the file the same to the byte; the error_code form does not
        // throw, and a failed rename makes the message name where the copy is.
        std::filesystem::rename(kept.toStdU16String(), path.toStdU16String(), error);
        const QString left = error
            ? QStringLiteral("The database was left as it was; a copy of it as it was before "
                             "is kept in\n%1").arg(QDir::toNativeSeparators(kept))
            : QStringLiteral("The database was left as it was.");
        throw AppError(QStringLiteral("The database %1 was made by an earlier version of Zorvant "
                                      "and could not be upgraded:\n%2\n%3")
                           .arg(QDir::toNativeSeparators(path), e.message(), left));
    }
    return upgradedText(path, version, kept);
}

QString TSchemaUpgrade::UpgradeOpen(const QSqlDatabase &db,
                                    const std::function<QString(int)> &backup) const
{
    const int version = VersionOf(db);
    if (version == LatestVersion())
        return {};
    if (version > LatestVersion())
        refuseNewer(db.databaseName(), version);
    // The backup is made before anything changes; if it throws, apply never runs.
    const QString kept = backup(version);
    try {
        apply(db, version);
    } catch (const AppError &e) {
        throw AppError(QStringLiteral("The database %1 was made by an earlier version of Zorvant "
                                      "and could not be upgraded:\n%2\nThe database was left as "
                                      "it was; a backup of it is kept in\n%3")
                           .arg(QDir::toNativeSeparators(db.databaseName()), e.message(), QDir::toNativeSeparators(kept)));
    }
    return upgradedText(db.databaseName(), version, kept);
}
