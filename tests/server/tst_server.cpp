/*
 * Tests of the program against a Firebird server that several machines share. init starts a server
 * for each test, or skips the test when none can be had, and creates an empty database on it.
 * Machine models one workstation: its own program folder with the backup tool linked in, options
 * pointing at the server, and its own prompter, clock and data module. The tests cover stores from
 * two machines in turn, conflicting edits of one row, backup and restore through the server,
 * upgrading a database of an earlier schema on opening, restores that fail, a refused password,
 * and a server that is down or stops during a timer run.
 */
#include "core/apperror.h"
#include "common/appfixture.h"
#include "core/dbaccount.h"
#include "common/firebirdserver.h"
#include "createdatabase.h"
#include "data/backuprestore.h"
#include "data/clientdataset.h"
#include "data/schemaupgrade.h"
#include "framework/recordbuffer.h"
#include "timer/projecttimer.h"
#include "app/main.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTableWidget>
#include <QtTest>

namespace {

// One machine of several that share the server's database: a program
// folder of its own (with the backup tool), its options and its data module.
struct Machine
{
    // DataLocation is set before the folder is entered and the data module created, so the module
    // connects to the server and not to a database in the program folder.
    explicit Machine(const QString &location)
        : folder(false, true), options(folder.path()), data(prompter, options)
    {
        QFile::link(QStandardPaths::findExecutable("gbak"), folder.filePath("gbak"));
        options.DataLocation = location;
        folder.enter();
        data.DataModuleCreate();
    }

    // An empty command backs up and "RestoreAction" restores. The tool is given a callback that
    // closes the data module's connection. The outcome, success or failure, is read afterwards
    // from lastMessage.
    void run(const QString &command)
    {
        TBackupRestore tool(prompter, clock, options, [this] { data.CloseConnection(); });
        guarded(prompter, [&] { tool.BackupOrRestore(command); });
    }

    // First column of the first row, or an invalid QVariant when the statement returns no row.
    QVariant value(const QString &sql)
    {
        TSQLQuery query(data);
        query.SetSQL(sql);
        query.Open();
        return query.Next() ? query.query().value(0) : QVariant();
    }

    // Category names in alphabetical order, so comparisons do not depend on the order of storing.
    QStringList categories()
    {
        TSQLQuery query(data);
        query.SetSQL("SELECT CA_NAME FROM CATEGORIES ORDER BY CA_NAME");
        query.Open();
        QStringList names;
        while (query.Next())
            names << query.FieldByName("CA_NAME").toString();
        return names;
    }

    // The name doubles as the key.
    void addCategory(const QString &name)
    {
        ExecuteStatement(data, "INSERT INTO CATEGORIES (CA_PK, CA_NAME) VALUES (:K, :K)", {{"K", name}});
    }

    // Backup file names start with a yyyyMMddhhmmss stamp, so name order is the order they were
    // made.
    QStringList backups() const
    {
        return QDir(options.BackupLocation).entryList(QDir::Files, QDir::Name);
    }

    QString lastMessage() const
    {
        return prompter.messages.isEmpty() ? QString() : prompter.messages.constLast().text;
    }

    // Members are built in this order, so folder exists before options reads its path, and
    // prompter and options exist before data is given them.
    ProgramFolder folder;
    TProgramOptions options;
    FakePrompter prompter;
    FakeClock clock;
    TdmData data;
};

} // namespace

// The program on a database that a Firebird server holds, as several
// machines share one.
class TestServer : public QObject
{
    Q_OBJECT

    std::unique_ptr<FirebirdServer> server;

    QStringList serverFiles() const
    {
        return QDir(server->dataFolder()).entryList(QDir::Files, QDir::Name);
    }

private slots:
    // CreateDatabase writes zorvantdb.fdb at the server's location, the name every Machine opens.
    void init()
    {
        server = std::make_unique<FirebirdServer>();
        if (!server->skipReason().isEmpty())
            QSKIP(qPrintable(server->skipReason()));
        QString error;
        QVERIFY2(CreateDatabase::create(server->location() + "zorvantdb.fdb", &error), qPrintable(error));
    }

    void cleanup() { server.reset(); }

    // Both machines use the same location; the database lies in the server's data folder and not
    // in the desk's program folder.
    void twoMachinesWorkOnOneDatabase()
    {
        Machine desk(server->location()), laptop(server->location());
        QVERIFY(QFile::exists(server->dataFolder() + "zorvantdb.fdb"));
        QVERIFY(!QFile::exists(desk.folder.databasePath()));

        // Timer runs stored from both, in turn: every one is kept.
        for (int run = 0; run < 20; ++run)
            InsertRow(run % 2 ? desk.data : laptop.data, "TIMESHEET",
                      {{"TS_PK", QStringLiteral("{RUN-%1}").arg(run)},
                       {"TS_CL", TempClientKey},
                       {"TS_PR", TempProjectKey},
                       {"TS_DURATION", 0.5 / 24}});
        QCOMPARE(desk.value("SELECT COUNT(*) FROM TIMESHEET").toInt(), 20);
        QCOMPARE(laptop.value("SELECT COUNT(*) FROM TIMESHEET").toInt(), 20);
        // The temporary rows were made once, by whichever came first.
        QCOMPARE(desk.value(QString("SELECT COUNT(*) FROM CLIENT WHERE CL_PK = '%1'").arg(TempClientKey)).toInt(), 1);

        // A list shows the other machine's change once it is read again.
        desk.addCategory("Design");
        // The laptop's categories dataset sees the desk's new row only after this reload.
        laptop.data.RefreshCategories();
        QCOMPARE(laptop.data.CategoriesDataset()->RecordCount(), 1);

        // Both edit one client: each stores the columns it changed, the
        // later one winning where both changed the same column.
        ExecuteStatement(desk.data, "INSERT INTO CLIENT (CL_PK, CL_NAME, CL_CONTACT) "
                                    "VALUES ('{CL-1}', 'ACME', 'Nobody')");
        const QString row = "SELECT * FROM CLIENT WHERE CL_PK = '{CL-1}'";
        // Both buffers read the row before either applies, so each holds the original values.
        TRecordBuffer onDesk, onLaptop;
        QVERIFY(onDesk.OpenRow(desk.data, row));
        QVERIFY(onLaptop.OpenRow(laptop.data, row));
        onDesk.SetValue("CL_CONTACT", "Desk");
        onDesk.SetValue("CL_PHONE", "111");
        onLaptop.SetValue("CL_CONTACT", "Laptop");
        onLaptop.SetValue("CL_EMAIL", "laptop@example.com");
        // The desk applies first, so the laptop's contact overwrites it, while the desk's phone
        // and the laptop's email are both kept.
        onDesk.Apply(desk.data, "CLIENT", "CL_PK");
        onLaptop.Apply(laptop.data, "CLIENT", "CL_PK");
        QCOMPARE(desk.value("SELECT CL_CONTACT || '|' || CL_PHONE || '|' || CL_EMAIL FROM CLIENT WHERE CL_PK = '{CL-1}'").toString(),
                 QString("Laptop|111|laptop@example.com"));

        // A client deleted on one machine and then saved on the other: the
        // save says so and brings nothing back.
        ExecuteStatement(desk.data, "DELETE FROM CLIENT WHERE CL_PK = '{CL-1}'");
        onLaptop.SetValue("CL_NOTES", "Call back");
        try {
            onLaptop.Apply(laptop.data, "CLIENT", "CL_PK");
            QFAIL("the save of a deleted row succeeded");
        } catch (const AppError &e) {
            // The failed save throws AppError with DeletedMeanwhileText.
            QCOMPARE(e.message(), DeletedMeanwhileText);
        }
        QCOMPARE(desk.value("SELECT COUNT(*) FROM CLIENT WHERE CL_PK = '{CL-1}'").toInt(), 0);
        // The buffer is still marked modified, so the edit is not lost.
        QVERIFY(onLaptop.Modified());
    }

    void backupAndRestoreThroughTheServer()
    {
        Machine desk(server->location());
        desk.addCategory("Before");
        // The clock gives the backup its stamp: 4 May 2026 10:00:00 becomes 20260504100000.
        desk.clock.set(QDateTime(QDate(2026, 5, 4), QTime(10, 0)));
        desk.run(QString());
        QCOMPARE(desk.lastMessage(), QString("Database successfully backed up."));
        QCOMPARE(desk.backups(), QStringList{"20260504100000_zorvantdb.fbk"});

        desk.addCategory("After");
        desk.clock.set(QDateTime(QDate(2026, 5, 4), QTime(11, 0)));
        // The queued file name answers the restore's file dialog.
        desk.prompter.fileNames << desk.options.BackupLocation + "20260504100000_zorvantdb.fbk";
        desk.run("RestoreAction");
        // The safety copy is stamped with the restore's time, 11:00, and marked before_restore.
        const QString kept = desk.options.BackupLocation + "20260504110000_zorvantdb_before_restore.fbk";
        QCOMPARE(desk.lastMessage(),
                 "Database successfully restored.\nThe database as it was before the restore is kept in\n"
                     + QDir::toNativeSeparators(kept));
        // The backup was taken before "After" was added, so only "Before" returns.
        QCOMPARE(desk.categories(), QStringList{"Before"});
        // No trial database is left on the server.
        QCOMPARE(serverFiles(), QStringList{"zorvantdb.fdb"});

        // The safety backup restores what there was before.
        desk.clock.set(QDateTime(QDate(2026, 5, 4), QTime(12, 0)));
        desk.prompter.fileNames << kept;
        desk.run("RestoreAction");
        QCOMPARE(desk.categories(), (QStringList{"After", "Before"}));
    }

    void databaseOfAnEarlierVersionIsBackedUpAndUpgraded()
    {
        // A database with the version 1 schema and its data is built from the script and put in
        // place of the new one, under the same name.
        QFile file(QFINDTESTDATA("../data/schema-version-1.sql"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString earlier = server->dataFolder() + "/earlier.fdb";
        QString error;
        QVERIFY2(CreateDatabase::create(earlier, &error,
                                        CreateDatabase::statementsOf(QString::fromUtf8(file.readAll()))),
                 qPrintable(error));
        const QString database = server->dataFolder() + "/zorvantdb.fdb";
        QVERIFY(QFile::remove(database));
        QVERIFY(QFile::rename(earlier, database));

        // Opening the database upgrades it, after a backup marked with the old version 1.
        Machine desk(server->location());

        QCOMPARE(desk.backups().size(), 1);
        const QString backup = desk.backups().constFirst();
        QVERIFY2(backup.endsWith("_zorvantdb_before_upgrade-1.fbk"), qPrintable(backup));
        QCOMPARE(desk.prompter.texts(),
                 QStringList{"The database " + server->location() + "zorvantdb.fdb"
                             + " was made by an earlier version of Zorvant and was upgraded to "
                             + QString("this version (its tables from version 1 to %1). Its data stay as "
                                       "they were.\nThe database as it was before is kept in\n")
                                   .arg(TSchemaUpgrade::CurrentVersion)
                             + QDir::toNativeSeparators(desk.options.BackupLocation + backup)});
        QCOMPARE(desk.value("SELECT SV_VERSION FROM SCHEMAVERSION").toInt(), TSchemaUpgrade::CurrentVersion);
        // The data of the script are kept: its one category and three uninvoiced timesheet
        // records.
        QCOMPARE(desk.categories(), QStringList{"Meetings"});
        QCOMPARE(desk.value("SELECT COUNT(*) FROM TIMESHEET WHERE TS_INVOICE IS NULL").toInt(), 3);

        // A second machine finds the current version and has nothing to report.
        Machine laptop(server->location());
        QVERIFY(laptop.prompter.texts().isEmpty());
    }

    // "cut" truncates a real backup to half its size. "other" backs up a database that lacks the
    // CATEGORIES table. reason is the part of the message that names the cause.
    void restoreOfABadBackupKeepsTheServersDatabase_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("cut short") << "cut" << "The backup file is incomplete.";
        QTest::newRow("another database") << "other" << "is not a Zorvant database backup.";
    }

    void restoreOfABadBackupKeepsTheServersDatabase()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        Machine desk(server->location());
        desk.addCategory("Kept");
        desk.clock.set(QDateTime(QDate(2026, 5, 4), QTime(10, 0)));
        const QString backup = desk.options.BackupLocation + "20260504100000_zorvantdb.fbk";
        if (kind == "cut") {
            desk.run(QString());
            QFile file(backup);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.resize(file.size() / 2));
        } else {
            // A database of some other program on the same server.
            const QString other = server->location() + "other.fdb";
            QVERIFY(CreateDatabase::create(other, nullptr));
            {
                // The QSqlDatabase handle is confined to this block, so it is gone before
                // removeDatabase is called for its connection name.
                QSqlDatabase db = QSqlDatabase::addDatabase("QIBASE", "other");
                db.setDatabaseName(other);
                db.setUserName(DatabaseUser);
                db.setPassword(DatabasePassword);
                QVERIFY(db.open());
                QSqlQuery drop(db);
                QVERIFY(drop.exec("DROP TABLE CATEGORIES"));
                db.close();
            }
            QSqlDatabase::removeDatabase("other");
            QDir().mkpath(desk.options.BackupLocation);
            QProcess gbak;
            // gbak gets the null device as its standard input.
            gbak.setStandardInputFile(QProcess::nullDevice());
            gbak.start(QStandardPaths::findExecutable("gbak"),
                       {"-b", "-user", DatabaseUser, "-pas", DatabasePassword, other, backup});
            QVERIFY(gbak.waitForFinished());
            QCOMPARE(gbak.exitCode(), 0);
            // The other database is removed once it is backed up, so only zorvantdb.fdb is left to
            // compare below.
            QVERIFY(QFile::remove(server->dataFolder() + "other.fdb"));
        }
        desk.prompter.fileNames << backup;
        desk.run("RestoreAction");
        QVERIFY2(desk.lastMessage().startsWith("The database could not be restored."),
                 qPrintable(desk.lastMessage()));
        QVERIFY2(desk.lastMessage().contains(reason), qPrintable(desk.lastMessage()));
        QCOMPARE(desk.categories(), QStringList{"Kept"});
        QCOMPARE(serverFiles(), QStringList{"zorvantdb.fdb"});
        // Nothing was replaced, so nothing needed keeping.
        QCOMPARE(desk.backups().filter("before_restore"), QStringList());
    }

    // The laptop keeps its connection open during the desk's restore. The restore fails and names
    // the safety backup it made at 11:00, and both machines still see the database as it was, with
    // both categories.
    void restoreWhileAnotherMachineWorksKeepsTheDatabase()
    {
        Machine desk(server->location()), laptop(server->location());
        desk.addCategory("Before");
        desk.clock.set(QDateTime(QDate(2026, 5, 4), QTime(10, 0)));
        desk.run(QString());
        desk.addCategory("After");
        laptop.data.RefreshCategories(); // the laptop stays connected
        desk.clock.set(QDateTime(QDate(2026, 5, 4), QTime(11, 0)));
        desk.prompter.fileNames << desk.options.BackupLocation + "20260504100000_zorvantdb.fbk";
        desk.run("RestoreAction");
        QVERIFY2(desk.lastMessage().startsWith("The database could not be restored."),
                 qPrintable(desk.lastMessage()));
        QVERIFY(desk.lastMessage().contains("20260504110000_zorvantdb_before_restore.fbk"));
        QCOMPARE(laptop.categories(), (QStringList{"After", "Before"}));
        QCOMPARE(desk.categories(), (QStringList{"After", "Before"}));
    }

    // A server that refuses the program's password: start-up says so once,
    // not once for every step that needs the database.
    void aRefusedPasswordIsReportedOnceAtStartUp()
    {
        {
            // The password is changed from a machine in its own block, whose data module is gone
            // by the time the main form starts.
            Machine desk(server->location());
            ExecuteStatement(desk.data, "ALTER USER SYSDBA PASSWORD 'changed' USING PLUGIN Srp");
        }
        ProgramFolder folder(false, true);
        folder.enter();
        {
            // Options with defaults and the server's location are saved into the new folder, where
            // the main form reads them on start-up.
            TProgramOptions options(folder.path());
            options.SetDefaults();
            options.DataLocation = server->location();
            options.SaveOptions();
        }
        FakePrompter prompter;
        FakeClock clock;
        // Building the main form runs start-up, which should produce exactly one error message
        // that mentions the password.
        TMainForm form(prompter, clock, folder.path());
        QCOMPARE(prompter.messages.size(), 1);
        QCOMPARE(prompter.messages[0].icon, Prompter::Icon::Error);
        QVERIFY2(prompter.messages[0].text.contains("password", Qt::CaseInsensitive),
                 qPrintable(prompter.messages[0].text));
    }

    void aServerThatIsDownIsReportedAtOnce()
    {
        // The server is stopped before the data module is created, so opening fails and throws
        // AppError with a message about the network.
        server->stop();
        ProgramFolder folder(false, true);
        folder.enter();
        FakePrompter prompter;
        TProgramOptions options(folder.path());
        options.DataLocation = server->location();
        TdmData data(prompter, options);
        try {
            data.DataModuleCreate();
            QFAIL("the data module opened a database on a stopped server");
        } catch (const AppError &e) {
            QVERIFY2(e.message().contains("network", Qt::CaseInsensitive), qPrintable(e.message()));
        }
    }

    void aRunInProgressIsKeptWhenTheServerStops()
    {
        ProgramFolder folder(false, true);
        folder.enter();
        FakePrompter prompter;
        FakeClock clock;
        // The timer frame uses the global ProgramOptions and dmData. The scope guard deletes them
        // and clears TimerActive when the test ends, even when a check fails and returns early.
        ProgramOptions = new TProgramOptions(folder.path());
        ProgramOptions->DataLocation = server->location();
        dmData = new TdmData(prompter, *ProgramOptions);
        const auto globals = qScopeGuard([] {
            delete dmData;
            dmData = nullptr;
            delete ProgramOptions;
            ProgramOptions = nullptr;
            TimerActive = false;
        });
        dmData->DataModuleCreate();
        BuildDurationFormats();
        ExecuteStatement(*dmData, "INSERT INTO CLIENT (CL_PK, CL_NAME) VALUES ('{CL-1}', 'Acme')");
        ExecuteStatement(*dmData, "INSERT INTO PROJECT (PR_PK, PR_CL, PR_NAME, PR_STATUS, PR_RATE) "
                                  "VALUES ('{PR-1}', '{CL-1}', 'Alpha', 'IN PROGRESS', 40)");
        ExecuteStatement(*dmData, "INSERT INTO CATEGORIES (CA_PK, CA_NAME, CA_ACTIVE) "
                                  "VALUES ('{CA-1}', 'Coding', 'Y')");

        QWidget host;
        TProjectTimerFrame frame(prompter, clock, &host);
        frame.JvDBLookupCombo1->setCurrentIndex(frame.JvDBLookupCombo1->findText("Coding"));
        frame.ProjectGrid->setCurrentCell(0, TProjectTimerFrame::ProjectNameColumn);
        // The run starts at 9:00 and is stopped at 9:30 with the server down, so 30 minutes must
        // be kept.
        clock.set(QDateTime(QDate(2026, 5, 4), QTime(9, 0)));
        frame.StartTimeAction->trigger();
        QVERIFY(frame.TimerRunning());

        server->stop();
        clock.set(QDateTime(QDate(2026, 5, 4), QTime(9, 30)));
        frame.StopTimerAction->trigger();
        QVERIFY(!frame.TimerRunning());
        // Stopping gives one error message, and the run is kept in memory as unstored rather than
        // dropped.
        QCOMPARE(prompter.messages.size(), 1);
        QCOMPARE(prompter.messages[0].icon, Prompter::Icon::Error);
        QCOMPARE(frame.UnstoredRunCount(), 1);
        QCOMPARE(frame.StatusPanel1->text(), QString("1 timer run is not stored yet; Reload stores it."));
        // The server gone, every action says so once, and nothing is retried.
        frame.ReloadAction->trigger();
        // A reload while the server is still down adds exactly one more message and keeps the run.
        QCOMPARE(prompter.messages.size(), 2);
        QCOMPARE(frame.UnstoredRunCount(), 1);

        // Back again: the program reaches it without a restart.
        QVERIFY(server->start());
        // With the server back, a reload stores the run without any new message, and the stored
        // duration is the 30 minutes.
        frame.ReloadAction->trigger();
        QCOMPARE(prompter.messages.size(), 2);
        QCOMPARE(frame.UnstoredRunCount(), 0);
        TSQLQuery query(*dmData);
        query.SetSQL("SELECT TS_DURATION FROM TIMESHEET");
        query.Open();
        QVERIFY(query.Next());
        QCOMPARE(query.FieldByName("TS_DURATION").toTime(), QTime(0, 30));
    }
};

QTEST_MAIN(TestServer)
#include "tst_server.moc"
