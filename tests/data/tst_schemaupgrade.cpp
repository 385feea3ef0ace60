/*
 * Tests the schema upgrade of the database file. A fresh file is already at the current version.
 * An earlier file is upgraded once at start, with a kept copy and unchanged rows. A newer file is
 * refused, and a failed upgrade leaves the file byte for byte as it was. Files are compared by
 * SHA-256 hash, rows and catalogue entries are read through a separate Firebird connection, and
 * earlier databases are built from versioned schema scripts in the test data. Each test starts the
 * data module or calls the upgrader directly, then checks the prompter's texts, the messages of
 * thrown AppErrors and the files left in the database folder.
 */
#include "common/fakeprompter.h"
#include "common/programfolder.h"
#include "core/apperror.h"
#include "core/dbaccount.h"
#include "createdatabase.h"
#include "data/data.h"
#include "data/schemaupgrade.h"
#include "settings/optionsclass.h"

#include <QCryptographicHash>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

QByteArray hashOf(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened yields an empty array instead of a hash.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// Every answer of the statements, one line a row, read with a connection
// of the test's own; columns limits each row to its first values.
QStringList rowsOf(const QString &path, const QStringList &statements, int columns = 0)
{
    QStringList rows;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QIBASE", "look");
        db.setDatabaseName(path);
        db.setUserName(DatabaseUser);
        db.setPassword(DatabasePassword);
        db.setConnectOptions("ISC_DPB_LC_CTYPE=UTF8");
        // Failures are added as rows, so a comparison of rows shows them instead of passing
        // silently.
        if (!db.open())
            rows << db.lastError().text();
        for (const QString &sql : statements) {
            QSqlQuery query(db);
            if (!query.exec(sql))
                rows << query.lastError().text();
            while (query.next()) {
                QStringList values;
                // Zero columns means all of them; otherwise only the first ones are read, so 2 on
                // a three-column row gives just its first two FIELD=value pairs.
                const int count = columns ? columns : query.record().count();
                for (int i = 0; i < count; ++i)
                    values << query.record().fieldName(i) + '=' + query.value(i).toString();
                rows << values.join('|');
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase("look");
    return rows;
}

// The tables, their columns with types, the indexes, triggers and exceptions.
QStringList catalogueOf(const QString &path)
{
    // Reads the user tables' columns with their type, length and nullability, the non-system
    // indexes with their fields in order, the triggers with their source, and the exceptions. Each
    // is sorted so that two files can be compared line by line.
    return rowsOf(
        path,
        {"SELECT TRIM(RF.RDB$RELATION_NAME), TRIM(RF.RDB$FIELD_NAME), RF.RDB$FIELD_POSITION,\n"
         "F.RDB$FIELD_TYPE, F.RDB$FIELD_SUB_TYPE, F.RDB$CHARACTER_LENGTH, RF.RDB$NULL_FLAG\n"
         "FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE\n"
         "WHERE COALESCE(RF.RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1, 2",
         "SELECT TRIM(I.RDB$INDEX_NAME), TRIM(I.RDB$RELATION_NAME), I.RDB$UNIQUE_FLAG,\n"
         "TRIM(S.RDB$FIELD_NAME) FROM RDB$INDICES I\n"
         "JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = I.RDB$INDEX_NAME\n"
         "WHERE COALESCE(I.RDB$SYSTEM_FLAG, 0) = 0 AND I.RDB$INDEX_NAME NOT STARTING 'RDB$'\n"
         "ORDER BY 1, S.RDB$FIELD_POSITION",
         "SELECT TRIM(RDB$TRIGGER_NAME), TRIM(RDB$RELATION_NAME), RDB$TRIGGER_TYPE,\n"
         "RDB$TRIGGER_SOURCE FROM RDB$TRIGGERS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1",
         "SELECT TRIM(RDB$EXCEPTION_NAME), RDB$MESSAGE FROM RDB$EXCEPTIONS ORDER BY 1"});
}

// One query per table, ordered by key, so that the rows of two files line up.
const QStringList EarlierTables = {"SELECT * FROM CLIENT ORDER BY CL_PK",
                                   "SELECT * FROM PROJECT ORDER BY PR_PK",
                                   "SELECT * FROM CATEGORIES ORDER BY CA_PK",
                                   "SELECT * FROM TIMESHEET ORDER BY TS_PK"};

} // namespace

class TestSchemaUpgrade : public QObject
{
    Q_OBJECT

    // A database made by the schema of an earlier version, with its rows,
    // at path.
    void makeEarlier(const QString &path, int version = 1)
    {
        // QFINDTESTDATA finds schema-version-N.sql among the test data; a missing file fails at
        // the open.
        QFile file(QFINDTESTDATA(QString("schema-version-%1.sql").arg(version)));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QString error;
        // The script is split into statements and run on a new file at path; the error text is
        // shown on failure.
        QVERIFY2(CreateDatabase::create(path, &error,
                                        CreateDatabase::statementsOf(QString::fromUtf8(file.readAll()))),
                 qPrintable(error));
    }

private slots:
    void creationToolMakesTheLatestVersion()
    {
        ProgramFolder folder;
        // The folder's database is already at the current version, which the upgrader also reports
        // as its latest.
        QCOMPARE(TSchemaUpgrade::VersionOfFile(folder.databasePath()), TSchemaUpgrade::CurrentVersion);
        QCOMPARE(TSchemaUpgrade().LatestVersion(), TSchemaUpgrade::CurrentVersion);
    }

    void earlierDatabaseIsUpgradedOnceWithEveryRowAsItWas_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<int>("rowCount");
        // rowCount is the total number of rows over the four tables of the script's data.
        QTest::newRow("version 1") << 1 << 10;
        QTest::newRow("version 2, an invoiced record") << 2 << 11;
    }

    void earlierDatabaseIsUpgradedOnceWithEveryRowAsItWas()
    {
        QFETCH(int, version);
        QFETCH(int, rowCount);
        ProgramFolder folder(false);
        const QString path = folder.databasePath();
        makeEarlier(path, version);
        QStringList rows;
        for (const QString &table : EarlierTables)
            rows << rowsOf(path, {table});
        // Confirms that the script loaded all of its rows before anything is upgraded.
        QCOMPARE(rows.size(), rowCount);
        const QByteArray before = hashOf(path);
        // A copy of an earlier upgrade is never overwritten.
        const QString copyName = path + QString(".before-upgrade-%1").arg(version);
        // A file already holding the first copy name makes the upgrade pick another, which must be
        // this name with -2 added.
        QFile earlierCopy(copyName);
        QVERIFY(earlierCopy.open(QIODevice::WriteOnly));
        earlierCopy.write("an earlier copy");
        earlierCopy.close();

        folder.enter();
        TProgramOptions options(folder.path());
        FakePrompter prompter;
        {
            // DataModuleCreate upgrades at start; the block ends the data module before the files
            // are checked.
            TdmData data(prompter, options);
            data.DataModuleCreate();
        }

        const QString kept = copyName + "-2";
        QCOMPARE(prompter.texts(),
                 QStringList{"The database " + QDir::toNativeSeparators(path)
                             + " was made by an earlier version of Zorvant and was upgraded to "
                             + QString("this version (its tables from version %1 to %2). Its data stay as "
                                       "they were.\nThe database as it was before is kept in\n")
                                   .arg(version)
                                   .arg(TSchemaUpgrade::CurrentVersion)
                             + QDir::toNativeSeparators(kept)});
        // The kept copy is the pre-upgrade file to the byte, and the copy that was already present
        // is untouched.
        QCOMPARE(hashOf(kept), before);
        QCOMPARE(hashOf(earlierCopy.fileName()), QCryptographicHash::hash("an earlier copy",
                                                                          QCryptographicHash::Sha256));
        QCOMPARE(TSchemaUpgrade::VersionOfFile(path), TSchemaUpgrade::CurrentVersion);
        QStringList after;
        for (const QString &table : EarlierTables) {
            // The earlier table's column count is taken from the kept copy's first row, as one
            // more than its '|' marks, so the upgraded rows are compared only on the earlier
            // columns.
            const int columns = rowsOf(kept, {table}).value(0).count('|') + 1;
            after << rowsOf(path, {table}, columns);
        }
        QCOMPARE(after, rows);
        // Every record bills what it was worked, its amount as it was.
        QCOMPARE(rowsOf(path, {"SELECT COUNT(*) FROM TIMESHEET WHERE TS_BILLED IS NULL"}),
                 QStringList{QString("COUNT=%1").arg(rowCount - 7)});
        // With rowCount 10 the check above expects 3 records without TS_BILLED, and with 11 it
        // expects 4; version 1 records must also have both invoice fields NULL.
        if (version == 1)
            QCOMPARE(rowsOf(path, {"SELECT COUNT(*) FROM TIMESHEET WHERE TS_INVOICE IS NULL "
                                   "AND TS_INVOICEDATE IS NULL"}),
                     QStringList{"COUNT=3"});
        ProgramFolder fresh;
        // The upgraded file's tables, indexes, triggers and exceptions must match those of a newly
        // made database exactly.
        QCOMPARE(catalogueOf(path), catalogueOf(fresh.databasePath()));

        prompter.clear();
        {
            TdmData data(prompter, options);
            data.DataModuleCreate();
        }
        // A second start finds the current version and says nothing.
        QVERIFY(prompter.texts().isEmpty());
        // No further copy is made. The version note starts with a dot, so on this platform
        // QDir::Files without Hidden leaves it out of the list.
        QCOMPARE(QDir(folder.filePath("database")).entryList(QDir::Files),
                 (QStringList{"zorvantdb.fdb", QFileInfo(copyName).fileName(),
                              QFileInfo(kept).fileName()}));
    }

    // A file this version opened and let go of is not copied at the next
    // start to read its version; any change to it since voids that.
    void aFileLeftAtTheLatestVersionIsNotCopiedAgain()
    {
        ProgramFolder folder;
        const QString path = folder.databasePath();
        folder.enter();
        TProgramOptions options(folder.path());
        FakePrompter prompter;
        {
            TdmData data(prompter, options);
            data.DataModuleCreate();
        }
        // The data module leaves a note beside the file with five fields separated by spaces: the
        // version first and, as the third, the noted time of change in nanoseconds.
        QFile note(folder.filePath("database/.zorvantdb.fdb.version"));
        QVERIFY(note.open(QIODevice::ReadOnly));
        const QStringList noted = QString::fromLatin1(note.readAll()).split(' ');
        QCOMPARE(noted.size(), 5);
        QCOMPARE(noted[0].toInt(), TSchemaUpgrade::CurrentVersion);
        // With the note matching, UpgradeFile has nothing to do and returns an empty string.
        QCOMPARE(TSchemaUpgrade().UpgradeFile(path), QString());

        // A newer version changes the file: its version is read again, and
        // the database refused.
        rowsOf(path, {QString("CREATE OR ALTER VIEW SCHEMAVERSION (SV_VERSION) AS SELECT %1 FROM RDB$DATABASE")
                          .arg(TSchemaUpgrade::CurrentVersion + 1)});
        // The view altered just above raises the stored version past the current one and changes
        // the file. The note no longer matches, so the version is read and refused.
        QString error;
        try {
            TSchemaUpgrade().UpgradeFile(path);
        } catch (const AppError &e) {
            error = e.message();
        }
        QVERIFY2(error.contains("made by a newer version"), qPrintable(error));

        // The same change with the noted time of change put back passes for
        // the noted file: proof that the version was not read at all.
        const qint64 ns = noted[2].toLongLong();
        // The noted nanoseconds are split into seconds and a remainder, so 1500000000123 gives
        // 1500 s and 123 ns, and set as both access and modification time.
        const timespec times[2] = {{ns / 1000000000, ns % 1000000000}, {ns / 1000000000, ns % 1000000000}};
        QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
        QCOMPARE(TSchemaUpgrade().UpgradeFile(path), QString());
    }

    void newerDatabaseIsRefusedAndLeftToTheByte()
    {
        ProgramFolder folder;
        const QString path = folder.databasePath();
        rowsOf(path, {QString("CREATE OR ALTER VIEW SCHEMAVERSION (SV_VERSION) AS SELECT %1 FROM RDB$DATABASE")
                          .arg(TSchemaUpgrade::CurrentVersion + 1)});
        // Hashed after the version view is changed, so the check below shows that the refusal
        // wrote nothing.
        const QByteArray before = hashOf(path);
        folder.enter();
        TProgramOptions options(folder.path());
        FakePrompter prompter;
        TdmData data(prompter, options);

        QString error;
        try {
            data.DataModuleCreate();
        } catch (const AppError &e) {
            error = e.message();
        }

        QCOMPARE(error, "The database " + QDir::toNativeSeparators(path)
                            + QString(" was made by a newer version of Zorvant (its tables are of version "
                                      "%1, this program knows them up to version %2).\nInstall that newer "
                                      "version to work with it. The database was left as it was.")
                                  .arg(TSchemaUpgrade::CurrentVersion + 1)
                                  .arg(TSchemaUpgrade::CurrentVersion));
        // The connection is looked up without opening it and must not be open after the refusal.
        QVERIFY(!QSqlDatabase::database(TdmData::ConnectionName, false).isOpen());
        QCOMPARE(hashOf(path), before);
        // No copy is made of a refused file.
        QCOMPARE(QDir(folder.filePath("database")).entryList(QDir::Files), QStringList{"zorvantdb.fdb"});
    }

    void failedUpgradeLeavesTheFileAsItWas_data()
    {
        QTest::addColumn<QStringList>("statements");
        // A missing table makes the second statement fail after the first one succeeded.
        QTest::newRow("a statement fails")
            << QStringList{"ALTER TABLE TIMESHEET ADD TS_EXTRA INTEGER", "ALTER TABLE NOSUCH ADD X INTEGER"};
        // The engine builds the index as the transaction commits.
        QTest::newRow("the commit fails")
            << QStringList{"ALTER TABLE TIMESHEET ADD TS_EXTRA INTEGER",
                           "CREATE UNIQUE INDEX IDX_BROKEN ON TIMESHEET (TS_CL)"};
    }

    void failedUpgradeLeavesTheFileAsItWas()
    {
        QFETCH(QStringList, statements);
        ProgramFolder folder(false);
        const QString path = folder.databasePath();
        makeEarlier(path);
        const QByteArray before = hashOf(path);

        QString error;
        try {
            // An upgrader whose only step, to version 2, runs this row's statements.
            TSchemaUpgrade({{2, statements}}).UpgradeFile(path);
        } catch (const AppError &e) {
            error = e.message();
        }

        QVERIFY2(error.startsWith("The database " + QDir::toNativeSeparators(path)
                                  + " was made by an earlier version of Zorvant and could not be "
                                    "upgraded:\n"),
                 qPrintable(error));
        QVERIFY(error.endsWith("\nThe database was left as it was."));
        // The column added by the first statement was undone too, as the hash and the version
        // show.
        QCOMPARE(hashOf(path), before);
        // No copy of the file is left behind.
        QCOMPARE(QDir(folder.filePath("database")).entryList(QDir::Files), QStringList{"zorvantdb.fdb"});
        QCOMPARE(TSchemaUpgrade::VersionOfFile(path), 1);
    }
};

QTEST_GUILESS_MAIN(TestSchemaUpgrade)
#include "tst_schemaupgrade.moc"
