/*
 * Checks that client and project lookups by key find only the matching row of their own table,
 * return its key and name, and change no rows. One fixture serves every test function.
 * initTestCase makes it and adds one client and one project, and cleanupTestCase drops it. The
 * data-driven findByKey runs once for each row of findByKey_data.
 */
#include "common/appfixture.h"
#include "data/clientclass.h"
#include "data/data.h"
#include "data/projectclass.h"
#include "data/sqlquery.h"
#include "settings/optionsclass.h"

#include <QtTest>
#include <memory>

class TestLookups : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<AppFixture> f;

    void exec(const QString &sql) { f->exec(sql); }

    // Counts a table's rows with a query of its own; -1 stands for a query that yields no row.
    int rows(const QString &table)
    {
        TSQLQuery query(*dmData);
        query.SetSQL("SELECT COUNT(*) AS N FROM " + table);
        query.Open();
        return query.Next() ? query.FieldByName("N").toInt() : -1;
    }

private slots:
    void initTestCase()
    {
        f = std::make_unique<AppFixture>();
        // The doubled quote is SQL escaping, so the stored name holds a single quote, which the
        // quote row of findByKey_data reads back.
        exec("INSERT INTO CLIENT (CL_PK, CL_NAME) VALUES ('{C1}', 'O''Brien & Sons')");
        exec("INSERT INTO PROJECT (PR_PK, PR_CL, PR_NAME) VALUES ('{P1}', '{C1}', 'Alpha')");
    }

    void cleanupTestCase()
    {
        f.reset();
    }

    void findByKey_data()
    {
        QTest::addColumn<bool>("project");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("name");

        QTest::newRow("temporary client") << false << TempClientKey << true << "TEMP CLIENT";
        QTest::newRow("client with a quote in its name") << false << "{C1}" << true << "O'Brien & Sons";
        QTest::newRow("temporary project") << true << TempProjectKey << true << "TEMP PROJECT";
        QTest::newRow("project") << true << "{P1}" << true << "Alpha";
        QTest::newRow("project key asked of clients") << false << "{P1}" << false << "";
        QTest::newRow("empty key") << true << "" << false << "";
        QTest::newRow("key with a quote") << false << "{C1}'" << false << "";
        QTest::newRow("key that tries to widen the condition")
            << true << "' OR '1' = '1" << false << "";
    }

    void findByKey()
    {
        QFETCH(bool, project);
        QFETCH(QString, key);
        QFETCH(bool, found);
        QFETCH(QString, name);
        std::unique_ptr<TBusinessObject> lookup;
        if (project)
            lookup = std::make_unique<TProject>(*dmData);
        else
            lookup = std::make_unique<TClient>(*dmData);
        QCOMPARE(lookup->FindByKey(key), found);
        // A failed lookup on a fresh object leaves the key empty, so the expected key is the one
        // asked for only when it was found.
        QCOMPARE(lookup->Key(), found ? key : QString());
        QCOMPARE(lookup->Name(), name);
        // Nothing was changed by the lookup.
        QCOMPARE(rows("CLIENT"), 2);
        // Each table holds two rows: the one from initTestCase and the temporary one that the TEMP
        // rows find.
        QCOMPARE(rows("PROJECT"), 2);
    }

    void aFailedLookupKeepsTheLastRowFound()
    {
        TClient client(*dmData);
        QVERIFY(client.FindByKey("{C1}"));
        // The second, failing lookup must not clear the name the first one loaded.
        QVERIFY(!client.FindByKey("{GONE}"));
        QCOMPARE(client.Name(), QString("O'Brien & Sons"));
    }
};

QTEST_GUILESS_MAIN(TestLookups)
#include "tst_lookups.moc"
