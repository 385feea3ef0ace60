#include "common/errorof.h"
#include "common/appfixture.h"
#include "core/apperror.h"
#include "data/clientdataset.h"

#include <QtTest>

// A statement whose rows cannot all be read must fail as a whole: the
// database's error reaches the caller and no part of the rows passes for
// the result.
class TestFetchErrors : public QObject
{
    Q_OBJECT

private:
    // The third row in name order divides by zero when it is fetched; the
    // rows before it are read without fault.
    static inline const QString FailsOnThirdRow = QStringLiteral(
        "SELECT CA_NAME, 1/(CHAR_LENGTH(CA_NAME)-3) AS N FROM CATEGORIES ORDER BY CA_NAME");
    static inline const QString AllRows =
        QStringLiteral("SELECT CA_NAME FROM CATEGORIES ORDER BY CA_NAME");

    static void addCategories(AppFixture &f)
    {
        for (const char *name : {"AAAAA", "BBBB", "CCC", "DDDDDD"})
            f.exec(QStringLiteral("INSERT INTO CATEGORIES (CA_PK, CA_NAME) VALUES (:N, :N)"),
                   {{QStringLiteral("N"), QString::fromLatin1(name)}});
    }


private slots:
    void statementStopsWithTheDatabaseError()
    {
        AppFixture f;
        addCategories(f);
        TSQLQuery query(*dmData);
        query.SetSQL(FailsOnThirdRow);
        query.Open();
        QStringList read;

        const QString error = errorOf([&] {
            while (query.Next())
                read << query.FieldByName(QStringLiteral("CA_NAME")).toString();
        });

        QVERIFY2(error.contains(QLatin1String("divide by zero"), Qt::CaseInsensitive),
                 qPrintable(error));
        QCOMPARE(read, (QStringList{"AAAAA", "BBBB"}));
    }

    // Opened once with every row, then with the failing statement: nothing
    // of either result is left to show.
    void datasetShowsNothingAfterAFailedFetch()
    {
        AppFixture f;
        addCategories(f);
        TClientDataset dataset;
        QAbstractItemModelTester tester(&dataset);
        dataset.SetCommandText(AllRows);
        dataset.Open(*dmData);
        QCOMPARE(dataset.RecordCount(), 4);

        dataset.SetCommandText(FailsOnThirdRow);
        const QString error = errorOf([&] { dataset.Open(*dmData); });

        QVERIFY2(error.contains(QLatin1String("divide by zero"), Qt::CaseInsensitive),
                 qPrintable(error));
        QVERIFY(!dataset.Active());
        QCOMPARE(dataset.RecordCount(), 0);
        QCOMPARE(dataset.rowCount(), 0);
        QCOMPARE(dataset.columnCount(), 0);
    }
};

QTEST_GUILESS_MAIN(TestFetchErrors)
#include "tst_fetcherrors.moc"
