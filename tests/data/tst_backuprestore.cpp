#include "common/apperror.h"
#include "common/dbaccount.h"
#include "common/fakeclock.h"
#include "common/fakeprompter.h"
#include "common/messages.h"
#include "common/programfolder.h"
#include "data/backuprestore.h"
#include "data/data.h"
#include "data/sqlquery.h"
#include "settings/optionsclass.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QtTest>

namespace {

// A program folder with its backup tool, the data module on its fresh
// database, and the backup and restore wired to both.
struct Program
{
    explicit Program(bool withTool = true) : options(folder.path()), data(prompter, options)
    {
        if (withTool)
            QFile::link(QStandardPaths::findExecutable("gbak"), folder.filePath("gbak"));
        folder.enter();
        data.DataModuleCreate();
    }

    void run(const QString &command)
    {
        TBackupRestore tool(prompter, clock, options, [this] { data.CloseConnection(); });
        guarded(prompter, [&] { tool.BackupOrRestore(command); });
    }

    QString backupFile(const QString &stamp) const
    {
        return options.BackupLocation + stamp + "_zorvantdb.fbk";
    }

    void addCategory(const QString &name)
    {
        ExecuteStatement(data, "INSERT INTO CATEGORIES (CA_PK, CA_NAME) VALUES (:K, :K)", {{"K", name}});
    }

    void deleteCategory(const QString &name)
    {
        ExecuteStatement(data, "DELETE FROM CATEGORIES WHERE CA_PK = :K", {{"K", name}});
    }

    QStringList categories()
    {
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
};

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
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void backupWritesTheStampedFileIntoANewFolder_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("no command") << QString();
        QTest::newRow("BackupAction") << "BackupAction";
    }

    void backupWritesTheStampedFileIntoANewFolder()
    {
        QFETCH(QString, command);
        Program program;
        program.options.BackupLocation = program.folder.filePath("saved/daily/backup/");
        program.clock.set(QDateTime(QDate(2008, 2, 1), QTime(9, 5, 7)));

        program.run(command);

        QCOMPARE(program.prompter.texts(), QStringList{"Database successfully backed up."});
        QVERIFY(QFileInfo(program.backupFile("20080201090507")).size() > 0);
        QCOMPARE(program.prompter.busyTexts.size(), 1);
        QCOMPARE(program.prompter.busyOpen, 0);
        QVERIFY(program.categories().isEmpty());
    }

    void restoreReplacesTheDatabaseAndKeepsTheFormerOne()
    {
        Program program;
        program.addCategory("KEPT");
        program.addCategory("DELETED");
        program.clock.set(QDateTime(QDate(2007, 3, 15), QTime(14, 30, 5)));
        program.run("BackupAction");
        program.deleteCategory("DELETED");
        program.addCategory("LATER");
        program.prompter.clear();
        program.clock.set(QDateTime(QDate(2007, 3, 16), QTime(8, 0, 0)));
        program.prompter.fileNames << program.backupFile("20070315143005");

        program.run("RestoreAction");

        QCOMPARE(program.prompter.fileDialogs,
                 QStringList{"Select Zorvant Database|" + program.options.BackupLocation
                             + "|Zorvant Database Backup (*.fbk)"});
        const QString kept = program.options.BackupLocation
                             + "20070316080000_zorvantdb_before_restore.fdb";
        QCOMPARE(program.prompter.texts().value(1),
                 "Database successfully restored.\n"
                 "The database as it was before the restore is kept in\n"
                     + QDir::toNativeSeparators(kept));
        QCOMPARE(program.categories(), (QStringList{"DELETED", "KEPT"}));
        QCOMPARE(categoriesIn(kept), (QStringList{"KEPT", "LATER"}));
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
        QTest::newRow("midnight leaves the time out")
            << QLocale(QLocale::German, QLocale::Germany)
            << "/elsewhere/20070315000000 weekly.fbk" << "15.03.07";
    }

    void confirmationShowsTheBackupDateAndNoRestoresNothing()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, file);
        QFETCH(QString, date);
        QLocale::setDefault(locale);
        Program program;
        program.addCategory("AFTER");
        program.prompter.fileNames << file;
        program.prompter.answers << Prompter::Answer::No;

        program.run("RestoreAction");

        QCOMPARE(program.prompter.messages.size(), 1);
        QCOMPARE(program.prompter.messages[0].text, Messages::format(Msg::ConfirmRestore, {date}));
        QCOMPARE(program.prompter.messages[0].buttons, Prompter::Buttons::YesNo);
        QVERIFY(program.prompter.busyTexts.isEmpty());
        QCOMPARE(program.categories(), QStringList{"AFTER"});
    }

    void fileNameWithoutStampIsRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("too short") << "2007031514_x.fbk";
        QTest::newRow("letters") << "zorvantdb_20070315143005.fbk";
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
        QVERIFY2(shown.text.startsWith(failure + "\n") && shown.text.contains(toolText),
                 qPrintable(shown.text));
        QCOMPARE(program.prompter.busyOpen, 0);
        QCOMPARE(QDir(program.options.BackupLocation).entryList(QDir::Files),
                 QStringList{QFileInfo(corrupt).fileName()});
        QCOMPARE(QDir(program.options.DataLocation).entryList(QDir::Files),
                 QStringList{"zorvantdb.fdb"});
        QCOMPARE(program.categories(), QStringList{"CURRENT"});
    }
};

QTEST_MAIN(TestBackupRestore)
#include "tst_backuprestore.moc"
