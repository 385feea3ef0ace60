/*
 * Runs the report, move, category and delete queries of the data module against a small known
 * database, then checks the rows, their order and what is left in the tables. init runs before
 * each test function and builds a fresh fixture with the rows listed below, and cleanup deletes it
 * afterwards, so no test sees another's changes. The helpers insert rows by literal SQL, read one
 * column of the master dataset that the report queries fill, or read the first value of an ad hoc
 * query.
 */
#include "common/appfixture.h"
#include "data/clientdataset.h"
#include "data/data.h"
#include "data/sqlquery.h"
#include "settings/optionsclass.h"

#include <QtTest>

// A small database: two clients with projects and a sub-project, two
// categories, and records of which three lack their category, project or
// client and so never appear in a report.
class TestReportQueries : public QObject
{
    Q_OBJECT

    AppFixture *f = nullptr;

    void exec(const QString &sql) { f->exec(sql); }

    void client(const QString &key, const QString &name)
    {
        // Only the name's quotes are doubled; keys and the values of the other helpers go into the
        // SQL as they are, so they must hold no quote.
        exec(QString("INSERT INTO CLIENT (CL_PK, CL_NAME) VALUES ('%1', '%2')")
                 .arg(key, QString(name).replace("'", "''")));
    }

    void project(const QString &key, const QString &client, const QString &parent, const QString &name)
    {
        // An empty parent is stored as an empty string in PR_PR, not as NULL.
        exec(QString("INSERT INTO PROJECT (PR_PK, PR_CL, PR_PR, PR_NAME) VALUES ('%1', '%2', '%3', '%4')")
                 .arg(key, client, parent, name));
    }

    void record(const QString &key, const QString &client, const QString &project,
                const QString &category, const QString &date, const QString &time, int billable)
    {
        // Every record gets an amount of 10; billable is written as an unquoted number.
        exec(QString("INSERT INTO TIMESHEET (TS_PK, TS_CL, TS_PR, TS_CA, TS_STARTDATE, TS_STARTTIME, "
                     "TS_BILLABLE, TS_AMOUNT) VALUES ('%1', '%2', '%3', '%4', '%5', '%6', %7, 10)")
                 .arg(key, client, project, category, date, time)
                 .arg(billable));
    }

    QStringList column(const QString &field)
    {
        QStringList values;
        TClientDataset *master = dmData->MasterDataset();
        // Reads the current contents of the master dataset, so it reflects only the last Prepare
        // call.
        for (int row = 0; row < master->RecordCount(); ++row)
            values << master->Value(row, field).toString();
        return values;
    }

    QString single(const QString &sql)
    {
        TSQLQuery query(*dmData);
        query.SetSQL(sql);
        query.Open();
        return query.Next() ? query.query().value(0).toString() : QString();
    }

private slots:
    void init()
    {
        f = new AppFixture;
        client("{C1}", "Acme");
        client("{C2}", "O'Brien & Co");
        project("{P1}", "{C1}", "", "Alpha");
        project("{P1A}", "{C1}", "{P1}", "Alpha Sub");
        project("{P2}", "{C2}", "", "Beta");
        project("{P3}", "{C1}", "", "Gamma");
        exec("INSERT INTO CATEGORIES (CA_PK, CA_NAME) VALUES ('{K1}', 'Design')");
        exec("INSERT INTO CATEGORIES (CA_PK, CA_NAME) VALUES ('{K2}', 'Build')");
        exec("INSERT INTO CATEGORIES (CA_PK, CA_NAME) VALUES ('{K3}', 'Unused')");
        record("{T1}", "{C1}", "{P1}", "{K2}", "2005-03-02", "09:00", 1);
        record("{T2}", "{C1}", "{P1}", "{K1}", "2005-03-01", "10:00", 0);
        record("{T3}", "{C2}", "{P2}", "{K1}", "2005-03-31", "23:30", 1);
        record("{T4}", "{C1}", "{P1A}", "{K1}", "2005-04-01", "08:00", 1);
        record("{T5}", "{C1}", "{P1}", "{GONE}", "2005-03-05", "08:00", 1);
        record("{T6}", "{C1}", "{GONE}", "{K1}", "2005-03-05", "08:00", 1);
        record("{T7}", "{GONE}", "{P2}", "{K1}", "2005-03-05", "08:00", 1);
    }

    void cleanup()
    {
        delete f;
    }

    void timesheetReportRowsAndOrder_data()
    {
        QTest::addColumn<QString>("client");
        QTest::addColumn<QString>("project");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<bool>("byCategory");
        QTest::addColumn<bool>("billableOnly");
        QTest::addColumn<QStringList>("keys");

        const QDate none;
        // Only T1 to T4 appear, since the inner joins drop T5 to T7 with their missing category,
        // project or client. The order is client, project, start date, then time. T2 comes before
        // T1 because its date is a day earlier, T4 follows because Alpha Sub sorts after Alpha,
        // and T3 comes last under O'Brien.
        QTest::newRow("everything, by client first")
            << "" << "" << none << none << false << false << QStringList{"{T2}", "{T1}", "{T4}", "{T3}"};
        QTest::newRow("one client, by project first")
            << "Acme" << "" << none << none << false << false << QStringList{"{T2}", "{T1}", "{T4}"};
        // Category leads the order: T1 is the only Build record, then come the Design records in
        // client and project order.
        QTest::newRow("grouped by category")
            << "" << "" << none << none << true << false << QStringList{"{T1}", "{T2}", "{T4}", "{T3}"};
        // T2 is not billable and T4 lies outside March, which leaves T1 and T3.
        QTest::newRow("March, billable only")
            << "" << "" << QDate(2005, 3, 1) << QDate(2005, 3, 31) << false << true
            << QStringList{"{T1}", "{T3}"};
        // With only a from date, the range ends at that day's last second, so T3 at 23:30 is
        // included.
        QTest::newRow("one day covers it to the last second")
            << "" << "" << QDate(2005, 3, 31) << none << false << false << QStringList{"{T3}"};
        // Al% matches both Alpha and Alpha Sub, while Gamma and Beta fall out.
        QTest::newRow("project pattern")
            << "" << "Al%" << none << none << false << false << QStringList{"{T2}", "{T1}", "{T4}"};
        QTest::newRow("exact name with a quote")
            << "O'Brien & Co" << "" << none << none << false << false << QStringList{"{T3}"};
        // A name without % is compared whole, so a prefix of Acme finds nothing.
        QTest::newRow("exact match is not a pattern")
            << "Acm" << "" << none << none << false << false << QStringList{};
    }

    void timesheetReportRowsAndOrder()
    {
        QFETCH(QString, client);
        QFETCH(QString, project);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(bool, byCategory);
        QFETCH(bool, billableOnly);
        QFETCH(QStringList, keys);

        // Totals left over from an earlier print.
        QString value;
        // Each call gets a row reader that yields one hour, so the totals are nonzero before the
        // report is prepared, as the next check confirms.
        const auto row = [](const QString &) -> QVariant { return QTime(1, 0); };
        for (const char *name : {"DURATION", "PAUSE", "TOTALDURATION", "TOTALPAUSE", "DURATION", "PAUSE"})
            dmData->ReporterGetValue(name, value, row);
        QVERIFY(dmData->ReportTotals().GrandDuration() > 0);
        // Turns a date into a day count from the base day, so the day after it gives 1.0. An
        // invalid date gives 0.0, which the rows above pass when they want no bound.
        auto days = [](const QDate &d) { return d.isValid() ? double(QDate(1899, 12, 30).daysTo(d)) : 0.0; };
        dmData->PrepareTimesheetReport(client, project, days(from), days(to), byCategory, billableOnly);
        QCOMPARE(column("TS_PK"), keys);
        const TReportTotals &totals = dmData->ReportTotals();
        // Preparing a report must clear every group and grand total left over from the earlier
        // calls.
        for (double total : {totals.GroupDuration(), totals.GroupPause(), totals.GrandDuration(),
                             totals.GrandPause(), totals.GrandAmount()})
            QCOMPARE(total, 0.0);
        if (!keys.isEmpty()) {
            // Every joined table's columns are there for the layouts.
            QVERIFY(dmData->MasterDataset()->FieldIndex("CA_NAME") >= 0);
            QVERIFY(dmData->MasterDataset()->FieldIndex("PR_NAME") >= 0);
            QVERIFY(dmData->MasterDataset()->FieldIndex("CL_NAME") >= 0);
        }
    }

    void clientAndProjectReports()
    {
        dmData->PrepareClientReport("");
        // TEMP CLIENT is listed too, sorted after the two inserted names.
        QCOMPARE(column("CL_NAME"), (QStringList{"Acme", "O'Brien & Co", "TEMP CLIENT"}));
        dmData->PrepareClientReport("O%");
        QCOMPARE(column("CL_NAME"), QStringList{"O'Brien & Co"});

        dmData->PrepareProjectReport("", "");
        // Projects come ordered by client name and then by project name, so Acme's three come
        // before Beta.
        QCOMPARE(column("PR_NAME"),
                 (QStringList{"Alpha", "Alpha Sub", "Gamma", "Beta", "TEMP PROJECT"}));
        QCOMPARE(column("CL_NAME").first(), QString("Acme"));
        dmData->PrepareProjectReport("Acme", "%mm%");
        // Among Acme's projects, only Gamma contains mm.
        QCOMPARE(column("PR_NAME"), (QStringList{"Gamma"}));
    }

    void movingAProjectTouchesOnlyItsSubProjectsAndItsOwnRecords()
    {
        // Moves P1's sub-project P1A to C2 and leaves P1 itself with C1, as the next two checks
        // show.
        dmData->MoveSubProjects("{P1}", "{C2}");
        dmData->MoveProjectTimesheets("{P1}", "{C2}");
        QCOMPARE(single("SELECT PR_CL FROM PROJECT WHERE PR_PK = '{P1A}'"), QString("{C2}"));
        QCOMPARE(single("SELECT PR_CL FROM PROJECT WHERE PR_PK = '{P1}'"), QString("{C1}"));
        QCOMPARE(single("SELECT COUNT(*) FROM PROJECT WHERE PR_CL = '{C1}'"), QString("2"));
        // P1's records T1, T2 and T5 move to C2, beside T3 which was already there; T5 moves even
        // though its category is missing.
        QCOMPARE(single("SELECT LIST(TS_PK) FROM (SELECT TS_PK FROM TIMESHEET WHERE TS_CL = '{C2}' ORDER BY TS_PK)"),
                 QString("{T1},{T2},{T3},{T5}"));
        // T4 belongs to the sub-project P1A, so moving P1's records leaves it with C1.
        QCOMPARE(single("SELECT TS_CL FROM TIMESHEET WHERE TS_PK = '{T4}'"), QString("{C1}"));

        // Nothing hangs on a project without sub-projects or records.
        dmData->MoveSubProjects("{P3}", "{C2}");
        dmData->MoveProjectTimesheets("{P3}", "{C2}");
        // P3 has neither sub-projects nor records, so both calls change nothing.
        QCOMPARE(single("SELECT PR_CL FROM PROJECT WHERE PR_PK = '{P3}'"), QString("{C1}"));
    }

    void categoryUseAndDeletion()
    {
        QVERIFY(dmData->IsCategoryUsed("{K1}"));
        QVERIFY(!dmData->IsCategoryUsed("{K3}"));
        // The key with quotes in it is compared as one whole value and matches no category.
        QVERIFY(!dmData->IsCategoryUsed("{K1}' OR '1' = '1"));

        dmData->DeleteWhere("CLIENT", "CL_NAME", "O'Brien & Co");
        // Two clients are left: Acme and the temporary client.
        QCOMPARE(single("SELECT COUNT(*) FROM CLIENT"), QString("2"));
        dmData->DeleteWhere("CLIENT", "CL_NAME", "Nobody");
        dmData->DeleteWhere("TIMESHEET", "TS_PR", "{P1}");
        // Deleting by TS_PR removes T1, T2 and T5 and leaves four of the seven records; the
        // unmatched delete before it removed nothing.
        QCOMPARE(single("SELECT COUNT(*) FROM TIMESHEET"), QString("4"));
        // None of these calls raised a message through the fixture's prompter.
        QVERIFY(f->prompter.messages.isEmpty());
    }
};

QTEST_MAIN(TestReportQueries)
#include "tst_reportqueries.moc"
