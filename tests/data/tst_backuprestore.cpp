/*
 * Tests the backup and restore commands end to end, using real database files and the external
 * backup tool, while a fake prompter records every dialog and a fake clock supplies the time
 * stamps. Each test builds a Program, which sets up a folder, the options, the fakes and the data
 * module on a fresh database. Program runs one command through a new TBackupRestore that is handed
 * a way to close the data module's connection. Tests then check the recorded messages, the files
 * left in the backup and data folders, and the categories still in the program's database. Helpers
 * outside Program reach other database files through named QIBASE connections, or run the backup
 * tool directly as another program would. Some cases force failures, time-outs, the program's end
 * or a cancel by swapping the tool for a script or a slow tool, or by placing a named pipe or a
 * tiny mount where the tool reads or writes.
 */
#include "core/apperror.h"
#include "core/dbaccount.h"
#include "common/fakeclock.h"
#include "common/fakeprompter.h"
#include "core/messages.h"
#include "common/programfolder.h"
#include "createdatabase.h"
#include "data/backuprestore.h"
#include "data/backuptooloutput.h"
#include "data/data.h"
#include "data/databasecheck.h"
#include "data/schemaupgrade.h"
#include "data/sqlquery.h"
#include "settings/optionsclass.h"

#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QtTest>

#include <sys/stat.h>

using namespace std::chrono_literals;

namespace {

// The schema of databases made before their version was kept, with rows.
QStringList earliestSchema()
{
    // QFINDTESTDATA looks the file up beside the test's sources or binary, so the test does not
    // depend on the working directory.
    QFile file(QFINDTESTDATA("schema-version-1.sql"));
    // If the file cannot be opened, the result is an empty list. The schema check below would then
    // compare against an empty map, and creating the earlier database would get no statements.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return CreateDatabase::statementsOf(QString::fromUtf8(file.readAll()));
}

// A program folder with its backup tool, the data module on its fresh
// database, and the backup and restore wired to both.
struct Program
{
    // Members are initialised in declaration order (folder, options, prompter, clock, data), so
    // options gets an existing folder path and data gets an already built prompter and options;
    // reordering the fields would break this.
    explicit Program(bool withTool = true) : options(folder.path()), data(prompter, options)
    {
        // With withTool false, no tool is linked into the program folder. Tests use this either to
        // see the tool fail to start or to drop in a script or slow tool of their own.
        if (withTool)
            QFile::link(QStandardPaths::findExecutable("gbak"), folder.filePath("gbak"));
        folder.enter();
        data.DataModuleCreate();
    }

    void run(const QString &command)
    {
        // A fresh TBackupRestore is built for each run, so the current timeLimit applies. It gets
        // a callback that closes the data module's connection, because the tool needs the database
        // file free.
        TBackupRestore tool(prompter, clock, options, [this] { data.CloseConnection(); });
        tool.SetToolTimeLimit(timeLimit);
        guarded(prompter, [&] { tool.BackupOrRestore(command); });
    }

    // The text of the error box shown last.
    QString error() const
    {
        // The result is empty when nothing was shown or when the last message was not an error
        // box, so tests can compare it to a full expected text.
        const bool shown = !prompter.messages.isEmpty()
                           && prompter.messages.constLast().icon == Prompter::Icon::Error;
        return shown ? prompter.messages.constLast().text : QString();
    }

    QStringList files(const QString &folder) const
    {
        // QDir::System makes the listing include named pipes as well as plain files, so the pipe
        // made by the stuck-tool test is still seen when it is left behind.
        return QDir(folder).entryList(QDir::Files | QDir::System);
    }

    QString backupFile(const QString &stamp) const
    {
        // The name is plain concatenation, so BackupLocation must end with a separator; a stamp S
        // gives BackupLocation + "S_zorvantdb.fbk".
        return options.BackupLocation + stamp + "_zorvantdb.fbk";
    }

    void addCategory(const QString &name)
    {
        // The one parameter K is bound to both the key and the name, so each category's name
        // equals its key.
        ExecuteStatement(data, "INSERT INTO CATEGORIES (CA_PK, CA_NAME) VALUES (:K, :K)", {{"K", name}});
    }

    void deleteCategory(const QString &name)
    {
        ExecuteStatement(data, "DELETE FROM CATEGORIES WHERE CA_PK = :K", {{"K", name}});
    }

    QStringList categories()
    {
        // The query goes through the data module, so it also checks that the module's connection
        // works again after a command closed it.
        TSQLQuery query(data);
        query.SetSQL("SELECT CA_PK FROM CATEGORIES ORDER BY CA_PK");
        query.Open();
        QStringList names;
        while (query.Next())
            names << query.FieldByName("CA_PK").toString();
        return names;
    }

    ProgramFolder folder;
    TProgramOptions options;
    FakePrompter prompter;
    FakeClock clock;
    TdmData data;
    // Tests that need the tool stopped sooner, or given more time, overwrite this before calling
    // run.
    std::chrono::milliseconds timeLimit = TBackupRestore::DefaultToolTimeLimit;
};

// Runs statements on a database file with a connection of the test's own,
// closed again afterwards (the backup tool cannot open a file this process holds).
bool runStatements(const QString &databaseFile, const QStringList &statements)
{
    // Once one statement fails, ok stays false and the remaining statements are skipped, while the
    // loop still runs to the end. If the open fails, no statement runs and the result is false.
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QIBASE", "other");
        db.setDatabaseName(databaseFile);
        db.setUserName(DatabaseUser);
        db.setPassword(DatabasePassword);
        ok = db.open();
        for (const QString &statement : statements) {
            QSqlQuery query(db);
            if (ok && !query.exec(statement)) {
                // The warning names the failing statement and the driver's error, since the caller
                // only gets a bool.
                qWarning("%s: %s", qPrintable(statement), qPrintable(query.lastError().text()));
                ok = false;
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase("other");
    return ok;
}

// Backs a database file up with the backup tool, as another program would.
bool backUp(const QString &databaseFile, const QString &backupFile)
{
    QProcess tool;
    // Standard input comes from the null device, so a tool that asks a question reads end of file
    // instead of waiting forever.
    tool.setStandardInputFile(QProcess::nullDevice());
    tool.start(QStandardPaths::findExecutable("gbak"),
               {"-b", "-user", DatabaseUser, "-pas", DatabasePassword, databaseFile, backupFile});
    // waitForFinished uses Qt's default timeout and returns false if the process never started or
    // did not finish in time. Success also needs a normal exit with code 0.
    return tool.waitForFinished() && tool.exitStatus() == QProcess::NormalExit
           && tool.exitCode() == 0;
}

// A file system of a few kilobytes mounted on a folder while the object
// lives; mounting needs root.
class SmallFileSystem
{
public:
    explicit SmallFileSystem(const QString &folder) : m_folder(folder)
    {
        QDir().mkpath(folder);
        QProcess mount;
        mount.setProcessChannelMode(QProcess::MergedChannels);
        // The tmpfs is limited to 8 KiB, so a backup of the fresh database cannot be written to
        // its end on it.
        mount.start("mount", {"-t", "tmpfs", "-o", "size=8k", "tmpfs", folder});
        m_mounted = mount.waitForFinished() && mount.exitStatus() == QProcess::NormalExit
                    && mount.exitCode() == 0;
        // The reason combines Qt's process error with the mount command's merged output, and is
        // shown in the skip message when mounting fails.
        m_reason = mount.errorString() + ' ' + QString::fromLocal8Bit(mount.readAll()).trimmed();
    }
    ~SmallFileSystem()
    {
        // The folder is unmounted only if this object mounted it, so a failed mount is not
        // followed by an unmount of whatever is there.
        if (m_mounted)
            QProcess::execute("umount", {m_folder});
    }
    bool mounted() const { return m_mounted; }
    QString reason() const { return m_reason; }

private:
    QString m_folder;
    bool m_mounted = false;
    QString m_reason;
};

// After QCoreApplication::exit every event loop would return at once; an
// application event loop of its own ends that state.
void endQuitting()
{
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    QCoreApplication::exec();
}

// Reads the category keys of any database file through a connection named "kept", separate from
// the data module's own. The result is empty if the file cannot be opened.
QStringList categoriesIn(const QString &databaseFile)
{
    QStringList names;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QIBASE", "kept");
        db.setDatabaseName(databaseFile);
        db.setUserName(DatabaseUser);
        db.setPassword(DatabasePassword);
        if (db.open()) {
            QSqlQuery query("SELECT CA_PK FROM CATEGORIES ORDER BY CA_PK", db);
            while (query.next())
                names << query.value(0).toString();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase("kept");
    return names;
}

} // namespace

class TestBackupRestore : public QObject
{
    Q_OBJECT

private slots:
    // Some tests change the default locale for date and number formats; restoring C after every
    // test keeps later tests independent of them.
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void backupWritesTheStampedFileIntoANewFolder_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("no command") << QString();
        // An empty command and BackupAction are both expected to back up.
        QTest::newRow("BackupAction") << "BackupAction";
    }

    void backupWritesTheStampedFileIntoANewFolder()
    {
        QFETCH(QString, command);
        Program program;
        // The nested folders do not exist yet, so the test expects the backup to create the whole
        // path.
        program.options.BackupLocation = program.folder.filePath("saved/daily/backup/");
        program.clock.set(QDateTime(QDate(2008, 2, 1), QTime(9, 5, 7)));

        program.run(command);

        QCOMPARE(program.prompter.texts(), QStringList{"Database successfully backed up."});
        // The expected stamp is the fake clock's reading written as YYYYMMDDHHMMSS.
        QVERIFY(QFileInfo(program.backupFile("20080201090507")).size() > 0);
        // Quick work shows no progress window.
        QVERIFY(program.prompter.progressTexts.isEmpty());
        // The fresh database has no categories; reading them checks the data module can query
        // again after the backup closed its connection.
        QVERIFY(program.categories().isEmpty());
    }

    void restoreReplacesTheDatabaseAndKeepsTheFormerOne()
    {
        // The backup holds KEPT and DELETED. Afterwards the live database is changed to KEPT and
        // LATER, so each of the two results can be told apart.
        Program program;
        program.addCategory("KEPT");
        program.addCategory("DELETED");
        program.clock.set(QDateTime(QDate(2007, 3, 15), QTime(14, 30, 5)));
        program.run("BackupAction");
        program.deleteCategory("DELETED");
        program.addCategory("LATER");
        // Messages from the backup are cleared, so the indexes below count only what the restore
        // showed.
        program.prompter.clear();
        // The clock is moved on, so the copy of the former database gets a stamp different from
        // the backup's.
        program.clock.set(QDateTime(QDate(2007, 3, 16), QTime(8, 0, 0)));
        // The fake file dialog will answer with this backup file.
        program.prompter.fileNames << program.backupFile("20070315143005");
        // Left by a restore that the end of the program cut short.
        QFile leftover(program.options.DatabaseFile() + ".restoring");
        QVERIFY(leftover.open(QIODevice::WriteOnly));
        leftover.write("half a database");
        leftover.close();

        program.run("RestoreAction");

        // The fake records each file dialog as title, start folder and filter joined by '|'; the
        // dialog is expected to open in the backup folder.
        QCOMPARE(program.prompter.fileDialogs,
                 QStringList{"Select Zorvant Database|" + program.options.BackupLocation
                             + "|Zorvant Database Backup (*.fbk)"});
        // The former database is expected in the backup folder, named by the restore's clock
        // reading plus "_zorvantdb_before_restore.fdb".
        const QString kept = program.options.BackupLocation
                             + "20070316080000_zorvantdb_before_restore.fdb";
        QCOMPARE(program.prompter.texts().value(1),
                 "Database successfully restored.\n"
                 "The database as it was before the restore is kept in\n"
                     + QDir::toNativeSeparators(kept));
        QCOMPARE(program.categories(), (QStringList{"DELETED", "KEPT"}));
        QCOMPARE(categoriesIn(kept), (QStringList{"KEPT", "LATER"}));
        // Only the database file may remain in the data folder, so the stale ".restoring" file
        // must be gone as well.
        QCOMPARE(QDir(program.options.DataLocation).entryList(QDir::Files),
                 QStringList{"zorvantdb.fdb"});
    }

    void confirmationShowsTheBackupDateAndNoRestoresNothing_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("date");
        QTest::newRow("German")
            << QLocale(QLocale::German, QLocale::Germany)
            << "/elsewhere/20070315143005_zorvantdb.fbk" << "15.03.07 14:30:05";
        QTest::newRow("US")
            << QLocale(QLocale::English, QLocale::UnitedStates)
            << "/elsewhere/20070315143005_zorvantdb.fbk" << "3/15/07 2:30:05 PM";
        // Only the first 14 characters need to be a stamp; the rest of the name is free. A stamp
        // at exactly midnight is expected to be shown as a date without a time.
        QTest::newRow("midnight leaves the time out")
            << QLocale(QLocale::German, QLocale::Germany)
            << "/elsewhere/20070315000000 weekly.fbk" << "15.03.07";
    }

    void confirmationShowsTheBackupDateAndNoRestoresNothing()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, file);
        QFETCH(QString, date);
        // The default locale decides the short date format in the question; cleanup resets it
        // afterwards.
        QLocale::setDefault(locale);
        Program program;
        program.addCategory("AFTER");
        program.prompter.fileNames << file;
        // The fake answers No to the confirmation question.
        program.prompter.answers << Prompter::Answer::No;

        program.run("RestoreAction");

        // Only the question is expected, with no busy indicator and no change, so refusing leaves
        // the AFTER row in place.
        QCOMPARE(program.prompter.messages.size(), 1);
        QCOMPARE(program.prompter.messages[0].text, Messages::format(Msg::ConfirmRestore, {date}));
        QCOMPARE(program.prompter.messages[0].buttons, Prompter::Buttons::YesNo);
        QVERIFY(program.prompter.busyTexts.isEmpty());
        QCOMPARE(program.categories(), QStringList{"AFTER"});
    }

    void fileNameWithoutStampIsRefused_data()
    {
        QTest::addColumn<QString>("name");
        // The error quotes name.left(14); for "2007031514_x.fbk" that is "2007031514_x.f", which
        // is not all digits.
        QTest::newRow("too short") << "2007031514_x.fbk";
        // This name has the digits, but not in the first 14 characters.
        QTest::newRow("letters") << "zorvantdb_20070315143005.fbk";
        // Fourteen digits whose month is 13 are expected to be refused too, so the stamp must also
        // be a valid date and time.
        QTest::newRow("no such month") << "20071315143005_zorvantdb.fbk";
    }

    void fileNameWithoutStampIsRefused()
    {
        QFETCH(QString, name);
        Program program;
        program.addCategory("AFTER");
        program.prompter.fileNames << program.options.BackupLocation + name;

        program.run("RestoreAction");

        QCOMPARE(program.prompter.messages.size(), 1);
        QCOMPARE(program.prompter.messages[0].icon, Prompter::Icon::Error);
        QCOMPARE(program.prompter.messages[0].text,
                 "'" + name.left(14) + "' is not a valid YYYYMMDDHHMMSS date stamp.");
        QVERIFY(program.prompter.busyTexts.isEmpty());
        QCOMPARE(program.categories(), QStringList{"AFTER"});
    }

    void failingToolIsReportedAndTheDatabaseStays_data()
    {
        QTest::addColumn<bool>("withTool");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("toolText");
        QTest::newRow("backup without the tool")
            << false << "BackupAction" << "The database could not be backed up."
            << "could not be started";
        QTest::newRow("restore of a corrupt file")
            << true << "RestoreAction" << "The database could not be restored."
            << "gbak: ERROR:";
    }

    void failingToolIsReportedAndTheDatabaseStays()
    {
        QFETCH(bool, withTool);
        QFETCH(QString, command);
        QFETCH(QString, failure);
        QFETCH(QString, toolText);
        Program program(withTool);
        program.addCategory("CURRENT");
        // The backup folder gets a file that is not a backup, under a stamped name. A restore
        // picks it through the fake dialog; a backup must leave it and add nothing.
        QDir().mkpath(program.options.BackupLocation);
        const QString corrupt = program.backupFile("20070315143005");
        QFile file(corrupt);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a backup");
        file.close();
        program.prompter.fileNames << corrupt;

        program.run(command);

        const FakePrompter::Shown &shown = program.prompter.messages.constLast();
        QCOMPARE(shown.icon, Prompter::Icon::Error);
        // The error is expected to start with the general failure line and to include the tool's
        // or process's own text further on.
        QVERIFY2(shown.text.startsWith(failure + "\n") && shown.text.contains(toolText),
                 qPrintable(shown.text));
        // busyOpen counts busy indicators still open, so 0 means each one shown was also closed on
        // the failure path.
        QCOMPARE(program.prompter.busyOpen, 0);
        // The folder must hold only the prepared file, so a failed backup leaves no new file
        // behind.
        QCOMPARE(QDir(program.options.BackupLocation).entryList(QDir::Files),
                 QStringList{QFileInfo(corrupt).fileName()});
        QCOMPARE(QDir(program.options.DataLocation).entryList(QDir::Files),
                 QStringList{"zorvantdb.fdb"});
        QCOMPARE(program.categories(), QStringList{"CURRENT"});
    }

    // The tool comes to the end of its file (a backup cut short, a full
    // disk) and asks for the next one; with nothing to read it gives up.
    void toolAtTheEndOfItsFileFailsAtOnce_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("explanation");
        QTest::newRow("restore from a truncated backup")
            << "RestoreAction" << "The database could not be restored."
            << "The backup file is incomplete.";
        QTest::newRow("backup onto a full file system")
            << "BackupAction" << "The database could not be backed up."
            << "The backup file could not be written to its end; the disk may be full.";
    }

    void toolAtTheEndOfItsFileFailsAtOnce()
    {
        QFETCH(QString, command);
        QFETCH(QString, failure);
        QFETCH(QString, explanation);
        Program program;
        program.addCategory("CURRENT");
        // Ample for the tool to fail by itself; a tool that waits for input
        // would be stopped here and fail the comparison below.
        program.timeLimit = 60s;
        // Only the backup case uses the small mount. Its lifetime ends with the test, which
        // unmounts it.
        std::unique_ptr<SmallFileSystem> full;
        QString truncated;
        // A backup is sent to the small mount, where it cannot be written to its end; a restore is
        // given a backup cut to half its size.
        if (command == "BackupAction") {
            program.options.BackupLocation = program.folder.filePath("full/");
            full = std::make_unique<SmallFileSystem>(program.options.BackupLocation);
            if (!full->mounted())
                QSKIP(qPrintable("No small file system can be mounted here: " + full->reason()));
        } else {
            program.clock.set(QDateTime(QDate(2007, 3, 15), QTime(14, 30, 5)));
            program.run("BackupAction");
            QFile whole(program.backupFile("20070315143005"));
            QVERIFY(whole.open(QIODevice::ReadOnly));
            // The cut copy gets a stamp different from the whole file's, and the whole file is
            // removed, so the folder afterwards holds only the cut one.
            truncated = program.backupFile("20070316143005");
            QFile cut(truncated);
            QVERIFY(cut.open(QIODevice::WriteOnly));
            cut.write(whole.read(whole.size() / 2));
            cut.close();
            QVERIFY(whole.remove());
            program.prompter.clear();
            program.prompter.fileNames << truncated;
        }

        program.run(command);

        const QString error = program.error();
        // The error is expected to have the general failure line, then an explanation of the
        // end-of-file case, then more text.
        QVERIFY2(error.startsWith(failure + "\n" + explanation + "\n"), qPrintable(error));
        // The tool's own question for another file is none the user can answer.
        QVERIFY2(!error.contains("Press return") && !error.contains("Name:"), qPrintable(error));
        QCOMPARE(program.prompter.busyOpen, 0);
        // After the failed backup, the mount must be empty; after the restore, only the cut file
        // may remain.
        const QStringList backups =
            truncated.isEmpty() ? QStringList() : QStringList{QFileInfo(truncated).fileName()};
        QCOMPARE(program.files(program.options.BackupLocation), backups);
        QCOMPARE(program.files(program.options.DataLocation), QStringList{"zorvantdb.fdb"});
        QCOMPARE(program.categories(), QStringList{"CURRENT"});
    }

    // A tool that is stuck (here waiting to open a pipe that nobody serves)
    // is stopped after the time limit.
    void stuckToolIsStoppedAfterTheTimeLimit_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QStringList>("backupFolder"); // afterwards
        QTest::newRow("backup") << "BackupAction" << "The database could not be backed up."
                                << QStringList();
        QTest::newRow("restore") << "RestoreAction" << "The database could not be restored."
                                 << QStringList{"20070315143005_zorvantdb.fbk"};
    }

    void stuckToolIsStoppedAfterTheTimeLimit()
    {
        QFETCH(QString, command);
        QFETCH(QString, failure);
        QFETCH(QStringList, backupFolder);
        Program program;
        program.addCategory("CURRENT");
        // With a 1 second limit, the expected message reads "within 1 second", so the wording is
        // derived from timeLimit.
        program.timeLimit = 1s;
        program.clock.set(QDateTime(QDate(2007, 3, 15), QTime(14, 30, 5)));
        QDir().mkpath(program.options.BackupLocation);
        const QString pipe = program.backupFile("20070315143005");
        // A named pipe at the backup path blocks the tool's open, since nothing opens the other
        // end. The tool writes into it on backup and reads from it on restore.
        QCOMPARE(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        program.prompter.fileNames << pipe;

        program.run(command);

        const QString error = program.error();
        QVERIFY2(error.startsWith(failure + "\nThe backup tool did not finish within 1 second "
                                            "and was stopped."),
                 qPrintable(error));
        QCOMPARE(program.prompter.busyOpen, 0);
        // After a stopped backup, the pipe is expected to be removed as an unfinished backup file.
        // After a stopped restore, the pipe stays, because it was the input.
        QCOMPARE(program.files(program.options.BackupLocation), backupFolder);
        QCOMPARE(program.files(program.options.DataLocation), QStringList{"zorvantdb.fdb"});
        QCOMPARE(program.categories(), QStringList{"CURRENT"});
    }

    // Every user of the machine may read a command line (ps); the tool's
    // environment only its owner.
    void theToolGetsTheAccountThroughItsEnvironment()
    {
        Program program(false);
        QFile tool(program.folder.filePath("gbak"));
        QVERIFY(tool.open(QIODevice::WriteOnly));
        // The script sets last to its final argument and records its arguments and the two account
        // variables. It then writes "backup" into the last argument, so the backup file exists and
        // is not empty.
        tool.write("#!/bin/sh\n"
                   "for last; do :; done\n"
                   "printf '%s\\n' \"$@\" > arguments.txt\n"
                   "printf '%s\\n' \"$ISC_USER\" \"$ISC_PASSWORD\" > account.txt\n"
                   "printf backup > \"$last\"\n");
        tool.close();
        // The script must be executable by its owner, or the backup would fail to start.
        QVERIFY(tool.setPermissions(tool.permissions() | QFile::ExeOwner));

        program.run("BackupAction");

        QCOMPARE(program.prompter.texts(), QStringList{"Database successfully backed up."});
        QFile arguments(program.folder.filePath("arguments.txt"));
        QVERIFY(arguments.open(QIODevice::ReadOnly));
        const QString line = QString::fromUtf8(arguments.readAll());
        // The password must not appear among the arguments.
        QVERIFY2(!line.contains(DatabasePassword), qPrintable(line));
        QFile account(program.folder.filePath("account.txt"));
        QVERIFY(account.open(QIODevice::ReadOnly));
        // The user name is expected in lower case in ISC_USER, with the password unchanged in
        // ISC_PASSWORD, one per line.
        QCOMPARE(account.readAll(), QByteArray(DatabaseUser).toLower() + '\n' + DatabasePassword + '\n');
    }

    // The end of the program (the session's end) ends every event loop, the
    // wait for the tool too, while the tool still works: the tool is
    // stopped, its unfinished file removed, and the failure reported.
    void theProgramsEndStopsTheTool_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("written"); // by the tool, relative to the program folder
        QTest::newRow("backup") << "BackupAction" << "The database could not be backed up."
                                << "backup/20070315143005_zorvantdb.fbk";
        QTest::newRow("restore") << "RestoreAction" << "The database could not be restored."
                                 << "database/zorvantdb.fdb.restoring";
    }

    void theProgramsEndStopsTheTool()
    {
        QFETCH(QString, command);
        QFETCH(QString, failure);
        QFETCH(QString, written);
        Program program(false);
        program.addCategory("CURRENT");
        program.clock.set(QDateTime(QDate(2007, 3, 15), QTime(14, 30, 5)));
        // The slow tool replaces the linked one and writes its file over time, so the program's
        // end can arrive while it is still working.
        QVERIFY(program.folder.addSlowBackupTool());
        // The file dialog's answer is used only by the restore.
        program.prompter.fileNames << program.backupFile("20070301000000");
        // The program ends once the tool has written its first bytes.
        QTimer watch;
        // Every 10 ms, the test checks whether the tool has written anything yet; at that point
        // QCoreApplication::exit makes the wait for the tool return.
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (QFileInfo(program.folder.filePath(written)).size() > 0)
                QCoreApplication::exit(0);
        });
        watch.start(10);

        program.run(command);
        watch.stop();
        // After exit, every later event loop would return at once; endQuitting is needed before
        // anything else waits.
        endQuitting();

        const QString error = program.error();
        QVERIFY2(error.startsWith(failure + "\nZorvant was ending before the backup tool had "
                                            "finished; the tool was stopped"),
                 qPrintable(program.prompter.texts().join('\n')));
        QVERIFY(!program.prompter.texts().join('\n').contains("successfully"));
        // The tool's pid file shows the slow tool really started. The next check shows it is no
        // longer running.
        QVERIFY(QFile::exists(program.folder.filePath("tool.pid")));
        QVERIFY(!program.folder.slowBackupToolRunning());
        // The tool's unfinished output must be removed: the stamped backup file, or the
        // ".restoring" file beside the database.
        QVERIFY(!QFile::exists(program.folder.filePath(written)));
        QCOMPARE(program.files(program.options.DataLocation), QStringList{"zorvantdb.fdb"});
        QCOMPARE(program.categories(), QStringList{"CURRENT"});
    }

    // Cancel in the progress window stops the tool, removes what it wrote,
    // and leaves the database as it was.
    void cancelLeavesNothingBehind_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("told");
        QTest::addColumn<QString>("written"); // by the tool, relative to the program folder
        QTest::newRow("backup") << "BackupAction" << "Zorvant is backing up the database."
                                << "The backup was cancelled; no backup file was written."
                                << "backup/20070315143005_zorvantdb.fbk";
        QTest::newRow("restore") << "RestoreAction" << "Zorvant is restoring the database."
                                 << "The restore was cancelled; the database was left as it was."
                                 << "database/zorvantdb.fdb.restoring";
    }

    void cancelLeavesNothingBehind()
    {
        QFETCH(QString, command);
        QFETCH(QString, window);
        QFETCH(QString, told);
        QFETCH(QString, written);
        Program program(false);
        program.addCategory("CURRENT");
        program.clock.set(QDateTime(QDate(2007, 3, 15), QTime(14, 30, 5)));
        // The clock is made to advance on its readings. The quick backup test keeps it still and
        // expects no progress window; this test expects one.
        program.clock.stepEachReading(100);
        QVERIFY(program.folder.addSlowBackupTool());
        program.prompter.fileNames << program.backupFile("20070301000000");
        // The user cancels once the tool has written its first bytes.
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (QFileInfo(program.folder.filePath(written)).size() > 0)
                program.prompter.cancelProgress = true;
        });
        watch.start(10);

        program.run(command);

        // Exactly one progress window is expected, with the text for the command, and it must be
        // closed again.
        QCOMPARE(program.prompter.progressTexts, QStringList{window});
        QCOMPARE(program.prompter.progressOpen, 0);
        QCOMPARE(program.prompter.texts().constLast(), told);
        QVERIFY(!program.folder.slowBackupToolRunning());
        QVERIFY(!QFile::exists(program.folder.filePath(written)));
        QCOMPARE(program.files(program.options.DataLocation), QStringList{"zorvantdb.fdb"});
        QCOMPARE(program.categories(), QStringList{"CURRENT"});
    }

    // What the tool reports of its steps, read as it comes in pieces, gives
    // how far it is; the reports are left out of the messages of a failure.
    void toolReportsGiveTheProgress()
    {
        TBackupToolOutput output;
        // Each step is a piece of tool output together with the expected done count, total and
        // detail. The first piece ends in the middle of the "TIMESHEET" line, which the second
        // piece completes, and the total only grows once that line is complete.
        const QList<std::tuple<QByteArray, qint64, qint64, QString>> steps = {
            {"gbak:readied database t.fdb for backup\ngbak:writing tables\n"
             "gbak:    writing table CLIENTS\ngbak:         writing column CL_PK\n"
             "gbak:    writing table TIME", 0, 2, ""},
            {"SHEET\ngbak:writing id generators\ngbak:    writing data for table CLIENTS\n"
             "gbak:0 records written\n", 0, 3, "Table CLIENTS: 0 records"},
            {"gbak:    writing data for table TIMESHEET\ngbak:2000 records written\n", 1, 3,
             "Table TIMESHEET: 2,000 records"},
            {"gbak:4000 records written\ngbak:writing triggers\n", 2, 3, "Finishing"},
        };
        // Record counts are expected with the default locale's group separator, so the US locale
        // makes 2000 read "2,000".
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        for (const auto &[bytes, done, total, detail] : steps) {
            output.Add(bytes);
            QCOMPARE(output.Done(), done);
            QCOMPARE(output.Total(), total);
            QCOMPARE(output.Detail(), detail);
        }
        // When an error is glued to the end of a progress report, only the text from "gbak:
        // ERROR:" on is expected to remain. The plain report lines are dropped, and so is the
        // final newline.
        QCOMPARE(TBackupToolOutput::WithoutReports(
                     "gbak:opened file x.fbk\n"
                     "gbak:creating file /nonexist/x.fbkgbak: ERROR:cannot open backup file\n"
                     "gbak:Exiting before completion due to errors\n"),
                 QString("gbak: ERROR:cannot open backup file\n"
                         "gbak:Exiting before completion due to errors"));
    }

    // A valid backup of a database that is not the program's, made by the
    // backup tool, is refused before it replaces anything.
    void backupOfAnotherDatabaseIsRefused_data()
    {
        // Each row's statements change a freshly made database of the program's schema before it
        // is backed up.
        QTest::addColumn<QStringList>("statements"); // turn the program's database into another
        QTest::addColumn<QString>("lacking");
        QTest::newRow("another program's database")
            << QStringList{"DROP TABLE CLIENT", "DROP TABLE PROJECT", "DROP TABLE TIMESHEET",
                           "DROP TABLE CATEGORIES",
                           "CREATE TABLE ITEMS (ID INTEGER, CA_NAME VARCHAR(10))"}
            << "CATEGORIES, CLIENT, PROJECT, TIMESHEET";
        QTest::newRow("a table missing") << QStringList{"DROP TABLE CATEGORIES"} << "CATEGORIES";
        QTest::newRow("columns missing")
            << QStringList{"ALTER TABLE CATEGORIES DROP CA_ACTIVE",
                           "ALTER TABLE TIMESHEET DROP TS_NOTES"}
            << "CATEGORIES.CA_ACTIVE, TIMESHEET.TS_NOTES";
    }

    void backupOfAnotherDatabaseIsRefused()
    {
        QFETCH(QStringList, statements);
        QFETCH(QString, lacking);
        Program program;
        program.addCategory("CURRENT");
        const QString other = program.folder.filePath("other.fdb");
        QVERIFY(ProgramFolder::makeDatabase(other));
        QVERIFY(runStatements(other, statements));
        QDir().mkpath(program.options.BackupLocation);
        const QString backup = program.backupFile("20070315143005");
        // The backup is made outside the program, so it is a valid file for the tool and only its
        // content can be refused.
        QVERIFY(backUp(other, backup));
        program.prompter.fileNames << backup;

        program.run("RestoreAction");

        QCOMPARE(program.error(), "The database could not be restored.\n"
                                      + QDir::toNativeSeparators(backup)
                                      + " is not a Zorvant database backup.\nIt lacks " + lacking
                                      + ".");
        QCOMPARE(program.prompter.busyOpen, 0);
        QCOMPARE(program.files(program.options.BackupLocation),
                 QStringList{QFileInfo(backup).fileName()});
        QCOMPARE(program.files(program.options.DataLocation), QStringList{"zorvantdb.fdb"});
        QCOMPARE(program.categories(), QStringList{"CURRENT"});
    }

    // The data module restores as the menu does, and opens the result.
    void restoredBackupOfAnEarlierVersionIsUpgraded()
    {
        Program program;
        const QString earlier = program.folder.filePath("earlier.fdb");
        QString error;
        // earliestSchema also holds rows, including the category "{A1}" checked after the restore.
        QVERIFY2(CreateDatabase::create(earlier, &error, earliestSchema()), qPrintable(error));
        const QString backup = program.folder.filePath("20190308090000_zorvantdb.fbk");
        QCOMPARE(QProcess::execute("gbak", {"-b", "-user", DatabaseUser, "-password",
                                            DatabasePassword, earlier, backup}),
                 0);
        program.prompter.fileNames << backup;

        // The data module's own BackupOrRestore is called instead of Program::run, to cover the
        // path the menu takes.
        guarded(program.prompter, [&] { program.data.BackupOrRestore("RestoreAction"); });

        const QStringList texts = program.prompter.texts();
        // Three texts are expected: the restore success is the second and the upgrade note is the
        // third.
        QCOMPARE(texts.size(), 3);
        QVERIFY2(texts[1].startsWith("Database successfully restored."), qPrintable(texts[1]));
        QVERIFY2(texts[2].contains(QString("was upgraded to this version (its tables from version 1 to %1)")
                                       .arg(TSchemaUpgrade::CurrentVersion)),
                 qPrintable(texts[2]));
        QCOMPARE(program.categories(), QStringList{"{A1}"});
        // The restored file itself must now be at the current schema version.
        QCOMPARE(TSchemaUpgrade::VersionOfFile(program.options.DatabaseFile()),
                 TSchemaUpgrade::CurrentVersion);
    }

    void backupOfANewerVersionIsNotRestored()
    {
        Program program;
        program.addCategory("CURRENT");
        ProgramFolder newer;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QIBASE", "newer");
            db.setDatabaseName(newer.databasePath());
            db.setUserName(DatabaseUser);
            db.setPassword(DatabasePassword);
            QVERIFY(db.open());
            // The SCHEMAVERSION view reports one version above the current one; nothing else in
            // the database is changed.
            QVERIFY(QSqlQuery(db).exec(
                QString("CREATE OR ALTER VIEW SCHEMAVERSION (SV_VERSION) AS SELECT %1 FROM RDB$DATABASE")
                    .arg(TSchemaUpgrade::CurrentVersion + 1)));
            db.close();
        }
        QSqlDatabase::removeDatabase("newer");
        const QString backup = program.folder.filePath("20190308090000_zorvantdb.fbk");
        QCOMPARE(QProcess::execute("gbak", {"-b", "-user", DatabaseUser, "-password",
                                            DatabasePassword, newer.databasePath(), backup}),
                 0);
        program.prompter.fileNames << backup;

        program.run("RestoreAction");

        QCOMPARE(program.error(), "The database could not be restored.\n"
                                      + QDir::toNativeSeparators(backup)
                                      + " is the backup of a database of a newer version of "
                                   + QString("Zorvant (its tables are of version %1, this program "
                                             "knows them up to version %2).")
                                         .arg(TSchemaUpgrade::CurrentVersion + 1)
                                         .arg(TSchemaUpgrade::CurrentVersion));
        QCOMPARE(program.categories(), QStringList{"CURRENT"});
    }

    // What a restored database must hold is what the earliest schema
    // created; the rest comes with the upgrade.
    void requiredColumnsAreTheEarliestSchemas()
    {
        QMap<QString, QStringList> schema;
        for (const QString &statement : earliestSchema()) {
            if (!statement.startsWith("CREATE TABLE "))
                continue;
            QStringList lines = statement.split('\n', Qt::SkipEmptyParts);
            // The parse relies on one column per line and on the table name being the third
            // space-separated word of the first line. A following line such as "  CA_NAME …"
            // yields CA_NAME, and the closing ")" line is skipped.
            const QString table = lines.takeFirst().section(' ', 2, 2);
            for (const QString &line : std::as_const(lines))
                if (const QString column = line.trimmed().section(' ', 0, 0); column != ")")
                    schema[table] << column;
        }
        // The required columns must be exactly those created by the earliest schema, table by
        // table and in order.
        QCOMPARE(DatabaseCheck::RequiredColumns(), schema);
    }
};

// Runs every private slot of the class; a slot with a _data companion runs once for each of its
// rows, with cleanup after each.
QTEST_MAIN(TestBackupRestore)
#include "tst_backuprestore.moc"
