/*
 * Tests the data module's start-up and upkeep against a real database file: opening the file that
 * the options name, creating the temporary client and project rows from scripts, undoing scripts
 * that do more than that, reporting unreadable databases, counting unclassified time records,
 * listing categories and closing the data. Most tests build a ProgramFolder and enter it, so a
 * script written with a bare file name such as "TEMPCLIENT.SQL" lands in the folder that the error
 * messages later name. The helpers run plain SQL through TSQLQuery and read back counts aliased N.
 * Tests that need a ready module use AppFixture and the global dmData instead.
 */
#include "common/errorof.h"
#include "common/appfixture.h"
#include "core/apperror.h"
#include "common/fakeprompter.h"
#include "common/programfolder.h"
#include "data/clientdataset.h"
#include "data/data.h"
#include "data/sqlquery.h"
#include "settings/optionsclass.h"

#include <QFile>
#include <QtTest>

class TestData : public QObject
{
    Q_OBJECT

private:
    // Runs a statement whose rows, if it has any, are ignored; tests use it to plant or remove
    // rows behind the module's back.
    static void exec(TdmData &data, const QString &sql) { ExecuteStatement(data, sql); }

    // Reads the column aliased N from the first row. If no row comes back it returns -1, which
    // keeps "no result" apart from a count of 0.
    static int count(TdmData &data, const QString &sql)
    {
        TSQLQuery query(data);
        query.SetSQL(sql);
        query.Open();
        return query.Next() ? query.FieldByName("N").toInt() : -1;
    }

    // Gives 0 or 1, because CL_PK is the key.
    static int tempClients(TdmData &data)
    {
        return count(data, "SELECT COUNT(*) AS N FROM CLIENT WHERE CL_PK = '" + TempClientKey + "'");
    }

    // Matches the key, the name and the owning client together, so a project row that has the
    // right key but a wrong name or client counts as 0.
    static int tempProjects(TdmData &data)
    {
        return count(data, "SELECT COUNT(*) AS N FROM PROJECT WHERE PR_PK = '" + TempProjectKey
                               + "' AND PR_NAME = 'TEMP PROJECT' AND PR_CL = '" + TempClientKey + "'");
    }

    // QVERIFY inside this void helper only returns from the helper on failure, so the calling test
    // carries on. WriteOnly truncates a file that already exists.
    static void writeFile(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }


private slots:
    // Both spellings of the folder must reach the same file.
    void opensTheFileNamedByDataLocationWithOrWithoutSeparator_data()
    {
        QTest::addColumn<bool>("trailing");
        QTest::newRow("with separator") << true;
        QTest::newRow("without separator") << false;
    }

    // Besides the path check, a successful open must leave the connection named "SQLConnection"
    // open, create both temporary rows and show no message at all.
    void opensTheFileNamedByDataLocationWithOrWithoutSeparator()
    {
        QFETCH(bool, trailing);
        ProgramFolder folder;
        QVERIFY(folder.isValid());
        folder.enter();
        TProgramOptions options(folder.path());
        // "…/database/" and "…/database" must both resolve to folder.databasePath().
        options.DataLocation = folder.filePath(trailing ? "database/" : "database");
        FakePrompter prompter;
        TdmData data(prompter, options);
        QCOMPARE(options.DatabaseFile(), folder.databasePath());
        data.DataModuleCreate();
        QVERIFY(data.Connection().isOpen());
        QCOMPARE(data.Connection().connectionName(), QString("SQLConnection"));
        QCOMPARE(tempClients(data), 1);
        QCOMPARE(tempProjects(data), 1);
        QVERIFY(prompter.messages.isEmpty());
    }

    // The scripts are looked up in the working folder, never in the program folder, and each one
    // runs only while its own row is missing.
    void temporaryRowsComeFromTheWorkingFolderOnlyWhenMissing()
    {
        ProgramFolder program(true, false);     // no scripts in the program folder
        ProgramFolder working(false, true);     // scripts where the program starts
        working.enter();
        TProgramOptions options(program.path());
        FakePrompter prompter;
        {
            TdmData data(prompter, options);
            data.DataModuleCreate();
            QCOMPARE(tempClients(data), 1);
            QCOMPARE(tempProjects(data), 1);
            // Present rows: the scripts are not run again (broken ones would fail).
            writeFile("TEMPCLIENT.SQL", "THIS IS NOT SQL");
            writeFile("TEMPPROJECT.SQL", "THIS IS NOT SQL");
            data.DataModuleCreate();
            QCOMPARE(tempClients(data), 1);

            // Client present, project missing: only the project script runs.
            exec(data, "DELETE FROM PROJECT");
            // Valid scripts are restored, and then only the client script is broken again. The
            // project row coming back therefore shows that the project script ran alone.
            ProgramFolder::copyScripts(working.path());
            writeFile("TEMPCLIENT.SQL", "THIS IS NOT SQL");
            data.DataModuleCreate();
            QCOMPARE(tempProjects(data), 1);
        }
        // Scripts only in the program folder: nothing is created, nothing reported.
        ProgramFolder program2(true, true);
        // This working folder has no scripts, while program2 does; those scripts must be ignored.
        ProgramFolder empty(false, false);
        empty.enter();
        TProgramOptions options2(program2.path());
        TdmData data2(prompter, options2);
        data2.DataModuleCreate();
        // Without scripts the rows simply stay absent, and no prompt is raised.
        QCOMPARE(tempClients(data2), 0);
        QCOMPARE(tempProjects(data2), 0);
        QVERIFY(prompter.messages.isEmpty());
    }

    void aFailingScriptRaisesTheDatabaseError()
    {
        ProgramFolder folder;
        folder.enter();
        writeFile("TEMPCLIENT.SQL", "INSERT INTO NO_SUCH_TABLE VALUES (1);\n");
        TProgramOptions options(folder.path());
        FakePrompter prompter;
        TdmData data(prompter, options);
        // The raised text has to carry the database's own message, which names the missing table.
        const QString error = errorOf([&] { data.DataModuleCreate(); });
        QVERIFY2(error.contains("NO_SUCH_TABLE"), qPrintable(error));
    }

    // The scripts run with the owner's rights from a folder anyone may write
    // to: only the one row of the fixed key is kept.
    void aScriptThatDoesMoreOrOtherThanItsRowIsUndone_data()
    {
        // Each row holds a script that could be planted in the working folder. None of them yields
        // exactly the single client row with the fixed key.
        QTest::addColumn<QByteArray>("script");
        QTest::newRow("a planted DELETE") << QByteArray("DELETE FROM CATEGORIES;\n");
        // Creates the right row but also empties another table within one block.
        QTest::newRow("the row and a DELETE")
            << ("EXECUTE BLOCK AS BEGIN INSERT INTO CLIENT (CL_PK, CL_NAME) VALUES ('" + TempClientKey.toLatin1()
                + "', 'TEMP CLIENT'); DELETE FROM CATEGORIES; END");
        // Creates the right row plus a second one in one statement, using the engine's one-row
        // system table.
        QTest::newRow("the row and another")
            << ("INSERT INTO CLIENT (CL_PK, CL_NAME) SELECT '" + TempClientKey.toLatin1()
                + "', 'TEMP CLIENT' FROM RDB$DATABASE UNION ALL SELECT 'OTHER', 'OTHER' FROM RDB$DATABASE");
        // A row, but under a key other than the fixed one.
        QTest::newRow("another key") << QByteArray("INSERT INTO CLIENT (CL_PK, CL_NAME) VALUES ('OTHER', 'X')");
        // Changes another table and creates no client at all.
        QTest::newRow("nothing") << QByteArray("UPDATE CATEGORIES SET CA_NAME = 'Changed'");
    }

    // A category row is stored before the script runs. After the failure it must still read
    // 'Kept', so the undo reaches back over the DELETE and UPDATE variants as well.
    void aScriptThatDoesMoreOrOtherThanItsRowIsUndone()
    {
        QFETCH(QByteArray, script);
        ProgramFolder folder;
        folder.enter();
        writeFile("TEMPCLIENT.SQL", script);
        TProgramOptions options(folder.path());
        FakePrompter prompter;
        TdmData data(prompter, options);
        exec(data, "INSERT INTO CATEGORIES (CA_PK, CA_NAME) VALUES ('KEPT', 'Kept')");

        const QString error = errorOf([&] { data.DataModuleCreate(); });

        // The path is shown with native separators, so it carries backslashes on Windows.
        QCOMPARE(error, "The temporary client is still missing: "
                            + QDir::toNativeSeparators(folder.filePath("TEMPCLIENT.SQL"))
                            + " did not create that one row alone, so nothing it did was kept.");
        QCOMPARE(tempClients(data), 0);
        // An empty CLIENT table shows that the 'OTHER' row was undone too.
        QCOMPARE(count(data, "SELECT COUNT(*) AS N FROM CLIENT"), 0);
        QCOMPARE(count(data, "SELECT COUNT(*) AS N FROM CATEGORIES WHERE CA_NAME = 'Kept'"), 1);
    }

    // The first row leaves the file absent; the second writes 20000 bytes of 'x' where the
    // database should be.
    void unreadableDatabasesRaiseTheLayersOwnText_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::newRow("missing file") << QByteArray();
        QTest::newRow("not a database") << QByteArray(20000, 'x');
    }

    void unreadableDatabasesRaiseTheLayersOwnText()
    {
        QFETCH(QByteArray, contents);
        ProgramFolder folder(false, true);
        folder.enter();
        // An empty QByteArray writes nothing, so the database file does not exist.
        if (!contents.isEmpty())
            writeFile(folder.databasePath(), contents);
        TProgramOptions options(folder.path());
        FakePrompter prompter;
        TdmData data(prompter, options);
        const QString error = errorOf([&] { data.DataModuleCreate(); });
        QVERIFY(!error.isEmpty());
        // The text must come from the database layer rather than Qt's generic open failure.
        QVERIFY2(!error.contains("Unable to open database"), qPrintable(error)); // the layer's text, not Qt's
        // Later operations fail with the layer's error too, and create nothing.
        QVERIFY(!errorOf([&] { data.CheckUnclassifiedRecords(); }).isEmpty());
        QVERIFY(prompter.messages.isEmpty());
        // A failed open must not create the missing file as a side effect.
        if (contents.isEmpty())
            QVERIFY(!QFile::exists(folder.databasePath()));
    }

    // Only a time record on the temporary client and project counts. Record {B} points elsewhere,
    // so the message reports 1 and not 2. With no records nothing is shown.
    void unclassifiedRecordsAreCountedAndReported()
    {
        AppFixture f;
        TdmData &data = *dmData;
        FakePrompter &prompter = f.prompter;
        data.CheckUnclassifiedRecords();
        QVERIFY(prompter.messages.isEmpty());

        exec(data, "INSERT INTO TIMESHEET (TS_PK, TS_CL, TS_PR) VALUES ('{A}', '" + TempClientKey
                       + "', '" + TempProjectKey + "')");
        exec(data, "INSERT INTO TIMESHEET (TS_PK, TS_CL, TS_PR) VALUES ('{B}', '{OTHER}', '{P}')");
        data.CheckUnclassifiedRecords();
        QCOMPARE(prompter.messages.size(), 1);
        const auto shown = prompter.messages.first();
        QCOMPARE(shown.caption, QString("Unclassified Temp Project Time Records"));
        QCOMPARE(shown.text, QString("There is (are) 1 temporary timesheet records that need "
                                     "reclassification.\nPlease make sure that they are "
                                     "assigned to the appropriate client and \nproject."));
        QCOMPARE(shown.icon, Prompter::Icon::Warning);
        QCOMPARE(shown.buttons, Prompter::Buttons::Ok);
    }

    // Rows come sorted by CA_NAME: 'Design' before 'Testing', so row 1 carries 'Long text'. The
    // model tester checks that the change signals stay consistent while refreshing.
    void categoriesAreListedByNameAndRefreshed()
    {
        AppFixture f;
        TdmData &data = *dmData;
        exec(data, "INSERT INTO CATEGORIES (CA_PK, CA_NAME, CA_ACTIVE, CA_DESCRIPTION) "
                   "VALUES ('{1}', 'Testing', 'Y', 'Long text')");
        exec(data, "INSERT INTO CATEGORIES (CA_PK, CA_NAME, CA_ACTIVE) VALUES ('{2}', 'Design', 'N')");
        data.RefreshCategories();
        TClientDataset *categories = data.CategoriesDataset();
        QAbstractItemModelTester tester(categories);
        QCOMPARE(categories->RecordCount(), 2);
        QCOMPARE(categories->Value(0, "CA_NAME").toString(), QString("Design"));
        QCOMPARE(categories->Value(1, "CA_DESCRIPTION").toString(), QString("Long text"));

        exec(data, "INSERT INTO CATEGORIES (CA_PK, CA_NAME, CA_ACTIVE) VALUES ('{3}', 'Admin', 'Y')");
        // The dataset keeps its own copy of the rows, so a row inserted into the table shows up
        // only after RefreshCategories.
        QCOMPARE(categories->RecordCount(), 2);
        data.RefreshCategories();
        QCOMPARE(categories->RecordCount(), 3);
        QCOMPARE(categories->Value(0, "CA_NAME").toString(), QString("Admin"));
    }

    // Closing shows the busy notice once and hides it again (busyOpen back to 0), deactivates the
    // categories dataset and closes the named connection.
    void closeDataShowsItsNoticeAndTheNextAccessReopens()
    {
        AppFixture f;
        TdmData &data = *dmData;
        FakePrompter &prompter = f.prompter;
        data.RefreshCategories();
        data.CloseData();
        QCOMPARE(prompter.busyTexts, QStringList{"Zorvant is closing its data files."});
        QCOMPARE(prompter.busyOpen, 0);
        QVERIFY(!data.CategoriesDataset()->Active());
        // Passing false keeps this lookup from reopening the connection itself.
        QVERIFY(!QSqlDatabase::database("SQLConnection", false).isOpen());
        // A query after closing still works and finds the temporary client, so the next access
        // reopens the data.
        QCOMPARE(tempClients(data), 1);
    }
};

QTEST_MAIN(TestData)
#include "tst_data.moc"
