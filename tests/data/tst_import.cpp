/*
 * Tests importing time records into a fresh database. MakeImportPlan reads a parsed file against
 * the current database and sorts its records into existing and new clients, projects and
 * categories, records sent to the temporary project, records already present and unreadable lines.
 * StoreImportPlan then writes that plan. Because a plan reflects the database at the moment it is
 * made, a plan made after storing sees the stored records as present. The tests also check that a
 * failure or a cancel partway through leaves every table count as it was.
 */
#include "common/appfixture.h"
#include "common/errorof.h"
#include "data/import/importplan.h"
#include "data/import/importreader.h"
#include "data/import/importstore.h"

#include <QSqlRecord>
#include <QtTest>

// The import against a fresh database: what the plan finds and creates,
// what the store writes, the second import of the same file, and the
// all-or-nothing of a failure or a cancel.
class TestImport : public QObject
{
    Q_OBJECT

private:
    // The rate used when neither the file, the project nor the client supplies one; stored TS_RATE
    // values are compared against it.
    static constexpr double DefaultRate = 40;

    // QFINDTESTDATA locates the file under the test data's "import/" folder. Each call reads the
    // database anew.
    static TImportPlan plan(const QString &file)
    {
        return MakeImportPlan(*dmData, ImportFormats::ReadFile(QFINDTESTDATA("import/" + file)), DefaultRate);
    }

    // Accepts any container whose items have a name member, such as newClients, newProjects or
    // newCategories.
    static QStringList names(const auto &items)
    {
        QStringList list;
        for (const auto &item : items)
            list << item.name;
        return list;
    }

    // The table name is pasted into the SQL, so only the fixed table names below are passed in.
    static int count(AppFixture &app, const QString &table)
    {
        return app.value("SELECT COUNT(*) FROM " + table).toInt();
    }

    // The order is CLIENT, PROJECT, CATEGORIES, TIMESHEET, so index 3 is the time record count.
    static QList<int> counts(AppFixture &app)
    {
        return {count(app, "CLIENT"), count(app, "PROJECT"), count(app, "CATEGORIES"), count(app, "TIMESHEET")};
    }

    // The inner joins drop a record whose project or category does not exist, which gives an empty
    // map. Only the first matching row is read.
    static QVariantMap row(const QString &where)
    {
        TSQLQuery query(*dmData);
        query.SetSQL("SELECT * FROM TIMESHEET INNER JOIN PROJECT ON PR_PK = TS_PR "
                     "INNER JOIN CATEGORIES ON CA_PK = TS_CA WHERE " + where);
        query.Open();
        QVariantMap values;
        if (query.Next()) {
            const QSqlRecord record = query.query().record();
            for (int i = 0; i < record.count(); ++i)
                values.insert(record.fieldName(i), record.value(i));
        }
        // The notes blob comes back as bytes and is decoded as UTF-8. On an empty map this yields
        // an empty string.
        values["TS_NOTES"] = QString::fromUtf8(values.value("TS_NOTES").toByteArray());
        return values;
    }

    // A client with default rate 60, its project 'website' at rate 90 and a category 'design'. The
    // file names these, so the plan counts them as existing.
    static void addClientProjectCategory(AppFixture &app)
    {
        app.exec("INSERT INTO CLIENT (CL_PK, CL_NAME, CL_DEFAULTRATE) VALUES ('{C0000000-0000-0000-0000-000000000001}', "
                 "'ACME', 60)");
        app.exec("INSERT INTO PROJECT (PR_PK, PR_CL, PR_PR, PR_NAME, PR_RATE) VALUES "
                 "('{B0000000-0000-0000-0000-000000000001}', '{C0000000-0000-0000-0000-000000000001}', '', "
                 "'website', 90)");
        app.exec("INSERT INTO CATEGORIES (CA_PK, CA_NAME, CA_ACTIVE) VALUES "
                 "('{A0000000-0000-0000-0000-000000000001}', 'design', 'Y')");
    }

private slots:
    // 'TEMP CLIENT' is listed as existing because it is already in the fresh database. Exactly one
    // of the four records lacks a project and goes to the temporary project.
    void planListsWhatIsCreatedFoundAndGoesToTheTemporaryProject()
    {
        AppFixture app;
        addClientProjectCategory(app);
        const TImportPlan p = plan("toggl.csv");
        QCOMPARE(p.format, QString("Toggl Track"));
        QCOMPARE(p.recordsInFile, 4);
        QCOMPARE(int(p.records.size()), 4);
        QCOMPARE(p.existingClients, QStringList({"ACME", "TEMP CLIENT"}));
        QCOMPARE(p.existingProjects, QStringList({"ACME / website"}));
        QCOMPARE(p.existingCategories, QStringList({"design"}));
        QCOMPARE(names(p.newClients), QStringList({"Café Zoë"}));
        QCOMPARE(names(p.newProjects), QStringList({"Ünïcode 🚀"}));
        QCOMPARE(p.newProjects.front().clientName, QString("Café Zoë"));
        QCOMPARE(names(p.newCategories), QStringList({"No Task", "Research"}));
        QCOMPARE(p.toTemporaryProject, 1);
        QVERIFY(p.unreadable.empty());
    }

    void storedRecordsCarryWhatTheFileSaysAndTheRulesForTheRest()
    {
        AppFixture app;
        addClientProjectCategory(app);
        const TImportPlan p = plan("toggl.csv");
        QVERIFY(StoreImportPlan(*dmData, p, app.clock.now()));

        // The file's amount; the rate from it and the hours.
        QVariantMap r = row("TS_NOTES STARTING WITH 'Logo'");
        QCOMPARE(r["TS_STARTDATE"].toDate(), QDate(2024, 3, 4));
        QCOMPARE(r["TS_STARTTIME"].toTime(), QTime(9, 0));
        QCOMPARE(r["TS_ENDTIME"].toTime(), QTime(10, 30));
        QCOMPARE(r["TS_DURATION"].toTime(), QTime(1, 30));
        QCOMPARE(r["TS_PAUSE"].toTime(), QTime(0, 0));
        // An amount of 75 over 1.5 hours gives a rate of 75 / 1.5 = 50.
        QCOMPARE(r["TS_AMOUNT"].toDouble(), 75.0);
        QCOMPARE(r["TS_RATE"].toDouble(), 50.0);
        QCOMPARE(r["TS_BILLABLE"].toInt(), 1);
        QCOMPARE(r["TS_NOTES"].toString(), QString("Logo, first draft #client #urgent"));
        QCOMPARE(r["TS_CL"].toString(), QString("{C0000000-0000-0000-0000-000000000001}"));
        QCOMPARE(r["PR_NAME"].toString(), QString("website"));
        QCOMPARE(r["CA_NAME"].toString(), QString("design"));

        // Not billable: the project's rate, no amount; across midnight.
        r = row("TS_NOTES STARTING WITH 'He said'");
        QCOMPARE(r["TS_RATE"].toDouble(), 90.0);
        QCOMPARE(r["TS_AMOUNT"].toDouble(), 0.0);
        QCOMPARE(r["TS_BILLABLE"].toInt(), 0);
        // It ends after midnight, so the end date is the next day.
        QCOMPARE(r["TS_ENDDATE"].toDate(), QDate(2024, 3, 5));
        QCOMPARE(r["TS_ENDTIME"].toTime(), QTime(0, 45));
        QCOMPARE(r["CA_NAME"].toString(), NoTaskCategory);

        // Billable without an amount: the new project's rate (its new
        // client's default rate) times the hours.
        r = row("TS_NOTES STARTING WITH 'Line one'");
        QCOMPARE(r["TS_NOTES"].toString(), QString("Line one\nline two"));
        QCOMPARE(r["PR_NAME"].toString(), QString("Ünïcode 🚀"));
        QCOMPARE(r["PR_STATUS"].toString(), QString("IN PROGRESS"));
        QCOMPARE(r["TS_RATE"].toDouble(), DefaultRate);
        // The amount is the rate times the hours; 40 equals 40 × 1, so this record spans one hour.
        QCOMPARE(r["TS_AMOUNT"].toDouble(), DefaultRate);

        // No project: the temporary project.
        r = row("TS_NOTES = 'No project'");
        QCOMPARE(r["TS_PR"].toString(), TempProjectKey);
        QCOMPARE(r["TS_CL"].toString(), TempClientKey);
        QCOMPARE(r["TS_RATE"].toDouble(), DefaultRate);
    }

    // One row per import file, each exercising its own format.
    void importingTheSameFileTwiceAddsNothing_data()
    {
        QTest::addColumn<QString>("file");
        for (const char *file : {"toggl.csv", "clockify.csv", "harvest.csv", "kimai.csv", "timewarrior.json",
                                 "zorvant_data.csv", "zorvant_list.csv"})
            QTest::newRow(file) << file;
    }

    // The second plan must match every record in the file against the stored ones. It therefore
    // plans nothing new, and storing it changes no count.
    void importingTheSameFileTwiceAddsNothing()
    {
        QFETCH(QString, file);
        AppFixture app;
        const TImportPlan first = plan(file);
        QVERIFY(StoreImportPlan(*dmData, first, app.clock.now()));
        const QList<int> after = counts(app);
        // Each planned record becomes exactly one time record.
        QCOMPARE(after[3], int(first.records.size()));

        const TImportPlan second = plan(file);
        QCOMPARE(int(second.records.size()), 0);
        QCOMPARE(int(second.alreadyPresent.size()), first.recordsInFile);
        QVERIFY(second.newClients.empty() && second.newProjects.empty() && second.newCategories.empty());
        QVERIFY(StoreImportPlan(*dmData, second, app.clock.now()));
        QCOMPARE(counts(app), after);
    }

    // The application's own export carries its keys, so the stored rows keep them, and a
    // sub-project's PR_PR holds its parent's key. The amount follows from 1:45 = 1.75 hours × 80.5
    // = 140.875.
    void ourDataExportRecreatesKeysAndSubProjects()
    {
        AppFixture app;
        QVERIFY(StoreImportPlan(*dmData, plan("zorvant_data.csv"), app.clock.now()));
        QCOMPARE(app.value("SELECT CL_NAME FROM CLIENT WHERE CL_PK = '{22222222-2222-2222-2222-222222222222}'"),
                 QVariant("Acme"));
        QCOMPARE(app.value("SELECT CL_DEFAULTRATE FROM CLIENT WHERE CL_PK = '{22222222-2222-2222-2222-222222222222}'"),
                 QVariant(75.0));
        QCOMPARE(app.value("SELECT PR_PR FROM PROJECT WHERE PR_PK = '{66666666-6666-6666-6666-666666666666}'"),
                 QVariant("{33333333-3333-3333-3333-333333333333}"));
        const QVariantMap r = row("TS_PK = '{11111111-1111-1111-1111-111111111111}'");
        QCOMPARE(r["TS_DURATION"].toTime(), QTime(1, 45));
        QCOMPARE(r["TS_PAUSE"].toTime(), QTime(0, 15));
        QCOMPARE(r["TS_RATE"].toDouble(), 80.5);
        QCOMPARE(r["TS_AMOUNT"].toDouble(), 140.875);
        QCOMPARE(r["TS_CA"].toString(), QString("{44444444-4444-4444-4444-444444444444}"));
        QCOMPARE(r["TS_NOTES"].toString(), QString("Mock-ups, \"final\""));
    }

    // Tags that name an existing project and category are matched to them, and that record takes
    // the project's rate of 70. A record whose tag matches nothing goes to the temporary project,
    // and one record is left out of the plan.
    void timewarriorTagsNameAProjectAndACategoryOfTheDatabase()
    {
        AppFixture app;
        app.exec("INSERT INTO CLIENT (CL_PK, CL_NAME) VALUES ('{C0000000-0000-0000-0000-000000000001}', 'Acme')");
        app.exec("INSERT INTO PROJECT (PR_PK, PR_CL, PR_PR, PR_NAME, PR_RATE) VALUES "
                 "('{B0000000-0000-0000-0000-000000000001}', '{C0000000-0000-0000-0000-000000000001}', '', "
                 "'Website', 70)");
        app.exec("INSERT INTO CATEGORIES (CA_PK, CA_NAME, CA_ACTIVE) VALUES "
                 "('{A0000000-0000-0000-0000-000000000001}', 'Design', 'Y')");
        const TImportPlan p = plan("timewarrior.json");
        QCOMPARE(p.toTemporaryProject, 1);
        QCOMPARE(p.leftOut.size(), size_t(1));
        QVERIFY(StoreImportPlan(*dmData, p, app.clock.now()));
        QVariantMap r = row("TS_PR = '{B0000000-0000-0000-0000-000000000001}'");
        QCOMPARE(r["CA_NAME"].toString(), QString("Design"));
        QCOMPARE(r["TS_NOTES"].toString(), QString("Logo ✏️ \"v2\" #urgent"));
        QCOMPARE(r["TS_RATE"].toDouble(), 70.0);
        r = row("TS_PR = '" + TempProjectKey + "'");
        QCOMPARE(r["TS_NOTES"].toString(), QString("#night"));
    }

    // Only the first record is marked invoiced. The third carries an amount of 2000 from the file,
    // and the non-billable second carries 0.
    void harvestKeepsItsInvoicedMarks()
    {
        AppFixture app;
        const TImportPlan p = plan("harvest.csv");
        QCOMPARE(p.invoiced, 1);
        QVERIFY(p.records[0].invoiced);
        QCOMPARE(p.records[2].amount, 2000.0);
        QCOMPARE(p.records[1].amount, 0.0);

        // Stored invoiced, so locked, under one invoice for the import, and
        // written to the invoice log.
        const QDateTime now(QDate(2026, 5, 4), QTime(10, 0));
        // A fixed time makes the stored invoice date predictable.
        QVERIFY(StoreImportPlan(*dmData, p, now));
        const QVariantMap r = row("TS_INVOICE IS NOT NULL");
        QCOMPARE(r["TS_INVOICE"].toString(), QString("Imported from Harvest"));
        QCOMPARE(r["TS_INVOICEDATE"].toDate(), now.date());
        QCOMPARE(app.value("SELECT COUNT(*) FROM TIMESHEET WHERE TS_INVOICE IS NULL").toInt(), 2);
        QCOMPARE(app.value("SELECT IL_ACTION || ' ' || IL_INVOICE || ' ' || IL_RECORDS FROM INVOICELOG").toString(),
                 QString("Import Imported from Harvest 1"));
        // The log holds one line for the one invoiced record, with its amount of 150.
        QCOMPARE(app.value("SELECT IL_AMOUNT FROM INVOICELOG").toDouble(), 150.0);
        // An invoiced record is locked, so deleting it must raise.
        QVERIFY(!errorOf([&] { app.exec("DELETE FROM TIMESHEET WHERE TS_INVOICE IS NOT NULL"); }).isEmpty());
    }

    // A project name of 101 characters exceeds its 100-character column. Only that line becomes
    // unreadable; the other record stays in the plan.
    void namesLongerThanTheirColumnsCannotBeStored()
    {
        AppFixture app;
        const QString text = "Date,Client,Project,Task,Notes,Hours,Billable?\n"
                             "2024-03-04,Acme,Web,Design,x,1,Yes\n"
                             "2024-03-04,Acme," + QString(101, 'p') + ",Design,x,1,Yes\n";
        const TImportPlan p = MakeImportPlan(*dmData, ImportFormats::Read(text), DefaultRate);
        QCOMPARE(p.records.size(), size_t(1));
        QCOMPARE(p.unreadable.size(), size_t(1));
        QCOMPARE(p.unreadable.front().line, 3);
        QVERIFY(p.unreadable.front().reason.contains("longer than the 100 characters"));
    }

    // The billing increment rounds what a record bills; the amount the file
    // gives stays, one worked out bills the rounded time.
    void recordsBillTheirTimeRoundedByTheIncrement()
    {
        AppFixture app;
        const QString text = "Date,Client,Project,Task,Notes,Hours,Billable?,Billable Amount\n"
                             "2024-03-04,Acme,Web,Design,worked out,1.1,Yes,\n"
                             "2024-03-04,Acme,Web,Design,from the file,1.1,Yes,44\n";
        // Billing rounds up to 15-minute steps. 1.1 hours is 66 minutes (1:06), which bills as
        // 1:15 = 1.25 hours × 40 = 50. The record whose amount comes from the file keeps 44 but
        // still bills 1:15.
        const TImportPlan p = MakeImportPlan(*dmData, ImportFormats::Read(text), DefaultRate,
                                             {15, BillingRounding::Direction::Up});
        QVERIFY(p.unreadable.empty());
        QVERIFY(StoreImportPlan(*dmData, p, app.clock.now()));
        QVariantMap r = row("TS_NOTES = 'worked out'");
        QCOMPARE(r["TS_DURATION"].toTime(), QTime(1, 6));
        QCOMPARE(r["TS_BILLED"].toTime(), QTime(1, 15));
        QCOMPARE(r["TS_AMOUNT"].toDouble(), 50.0);
        r = row("TS_NOTES = 'from the file'");
        QCOMPARE(r["TS_BILLED"].toTime(), QTime(1, 15));
        QCOMPARE(r["TS_AMOUNT"].toDouble(), 44.0);
    }

    void aFailureHalfwayStoresNothing()
    {
        AppFixture app;
        // The plan is made before the conflicting row exists, so it still schedules that record.
        const TImportPlan p = plan("zorvant_data.csv");
        // Another machine stores a record with the second one's key meanwhile.
        app.exec("INSERT INTO TIMESHEET (TS_PK) VALUES ('{55555555-5555-5555-5555-555555555555}')");
        const QList<int> before = counts(app);
        // Storing fails on the duplicate key. Unchanged counts show that the records and names
        // written before it were undone as well.
        QVERIFY(!errorOf([&] { StoreImportPlan(*dmData, p, app.clock.now()); }).isEmpty());
        QCOMPARE(counts(app), before);
    }

    void aCancelHalfwayStoresNothing()
    {
        AppFixture app;
        const TImportPlan p = plan("toggl.csv");
        const QList<int> before = counts(app);
        int calls = 0;
        // The callback first returns false on a call from the second onward with done equal to
        // total, which is the final report. At that point every record has been written, and the
        // unchanged counts show that even that work is undone.
        QVERIFY(!StoreImportPlan(*dmData, p, app.clock.now(), [&](qint64 done, qint64 total) {
            return ++calls < 2 || done < total;
        }));
        QCOMPARE(counts(app), before);
    }
};

QTEST_MAIN(TestImport)
#include "tst_import.moc"
