#include "common/errorof.h"
#include "common/appfixture.h"
#include "core/apperror.h"
#include "common/firebirdserver.h"
#include "createdatabase.h"
#include "data/clientdataset.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QSqlRecord>
#include <QtTest>

// A dataset reads its rows through the client library and a text blob only
// when its value is asked for. What it gives must be what the Qt driver
// reads, value for value and type for type, whenever the blob is read.
class TestDatasetReading : public QObject
{
    Q_OBJECT

private:
    // A column of every type the engine has, and a text blob of more than
    // one segment's worth.
    static inline const QString CreateTypes = QStringLiteral(
        "CREATE TABLE TYPES (ID INTEGER NOT NULL PRIMARY KEY, S SMALLINT, I INTEGER, B BIGINT, "
        "N92 NUMERIC(9,2), N184 NUMERIC(18,4), N41 NUMERIC(4,1), F FLOAT, D DOUBLE PRECISION, "
        "C CHAR(3), V VARCHAR(20), DT DATE, TM TIME, TS TIMESTAMP, BO BOOLEAN, "
        "T BLOB SUB_TYPE TEXT, BIN BLOB SUB_TYPE BINARY)");
    static inline const QString AllTypes = QStringLiteral("SELECT * FROM TYPES ORDER BY ID");

    // What the Qt driver gives, in the types a dataset keeps: text blobs
    // and bytes as UTF-8 text, integers as 64 bits, truth values as text.
    static QVariant asKept(const QVariant &value)
    {
        const int type = value.metaType().id();
        switch (type) {
        case QMetaType::QByteArray:
            return value.isNull() ? QVariant(QMetaType(QMetaType::QString))
                                  : QVariant(QString::fromUtf8(value.toByteArray()));
        case QMetaType::Short:
        case QMetaType::Int:
        case QMetaType::Long:
            return value.isNull() ? QVariant(QMetaType(QMetaType::LongLong)) : QVariant(value.toLongLong());
        case QMetaType::Float:
            return value.isNull() ? QVariant(QMetaType(QMetaType::Double)) : QVariant(value.toDouble());
        case QMetaType::Bool:
            return value.isNull() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(value.toString());
        default:
            return value;
        }
    }

    // Every row of the statement as the Qt driver reads it.
    static QList<QVariantList> eagerRows(const QString &sql, QStringList *fields)
    {
        TSQLQuery query(*dmData);
        query.SetSQL(sql);
        query.Open();
        const QSqlRecord record = query.query().record();
        for (int i = 0; i < record.count(); ++i)
            *fields << record.fieldName(i);
        QList<QVariantList> rows;
        while (query.Next()) {
            QVariantList row;
            for (int i = 0; i < record.count(); ++i)
                row << asKept(query.query().value(i));
            rows << row;
        }
        return rows;
    }

    static void compareRows(const TClientDataset &dataset, const QString &sql)
    {
        QStringList fields;
        const QList<QVariantList> expected = eagerRows(sql, &fields);
        QCOMPARE(dataset.FieldNames(), fields);
        QCOMPARE(dataset.RecordCount(), expected.size());
        for (int row = 0; row < expected.size(); ++row) {
            for (int column = 0; column < fields.size(); ++column) {
                const QVariant lazy = dataset.Value(row, column);
                const QVariant eager = expected[row][column];
                const QByteArray where = QStringLiteral("row %1, %2").arg(row).arg(fields[column]).toUtf8();
                QVERIFY2(lazy.metaType() == eager.metaType(), where + " " + lazy.typeName() + " " + eager.typeName());
                QVERIFY2(lazy.isNull() == eager.isNull(), where);
                QVERIFY2(lazy == eager, where + ": " + lazy.toString().left(40).toUtf8() + " / "
                                            + eager.toString().left(40).toUtf8());
            }
        }
    }


    static void addCategories(AppFixture &f, int count, const QString &notes = QStringLiteral("note %1"))
    {
        for (int i = 0; i < count; ++i)
            f.exec(QStringLiteral("INSERT INTO CATEGORIES (CA_PK, CA_NAME, CA_DESCRIPTION) VALUES (:K, :N, :D)"),
                   {{QStringLiteral("K"), QStringLiteral("{%1}").arg(i, 5, 10, QLatin1Char('0'))},
                    {QStringLiteral("N"), QStringLiteral("Category %1").arg(i, 5, 10, QLatin1Char('0'))},
                    {QStringLiteral("D"), notes.arg(i)}});
    }

private slots:
    void cleanup() { TClientDataset::DefaultBatchSizes(); }

    void valuesEqualTheDriversWhenEverTheBlobIsRead_data()
    {
        QTest::addColumn<QString>("values");
        QTest::newRow("all null") << "NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL";
        QTest::newRow("empty texts and blobs") << "0, 0, 0, 0, 0, 0, 0, 0, '', '', '1858-11-17', '00:00:00', '1858-11-17 00:00:00', FALSE, '', ''";
        QTest::newRow("ordinary") << "7, 123456, 9876543210, 12.34, 1234.5678, -1.5, 3.25, 0.1, 'ab', 'Acme Pty Ltd', '2024-02-29', '13:45:07.123', '2024-02-29 13:45:07.123', TRUE, 'Worked on the harbour', 'bytes'";
        QTest::newRow("limits") << "-32768, -2147483648, -9223372036854775807, -9999999.99, 99999999999999.9999, 999.9, -1e30, -1.7976931348623157e308, 'xyz', 'x', '0001-01-01', '23:59:59.999', '9999-12-31 23:59:59.999', FALSE, 'z', 'y'";
        QTest::newRow("beyond ASCII") << "1, 1, 1, 1, 1, 1, 1, 1, 'äö€', 'Zoë & Søren €😀', '2000-01-01', '12:00', '2000-01-01 12:00', TRUE, 'Ünïcode € 😀 in a blob', 'ä'";
        // Longer than a literal may be: bound.
        QTest::newRow("100 kB blobs") << "1, 1, 1, 1, 1, 1, 1, 1, 'a', 'b', '2000-01-01', '12:00', '2000-01-01 12:00', TRUE, :BIG, :BIG";
    }

    // Read at once, or after every row was fetched and the statement ended,
    // and read in batches: the same values as the driver's.
    void valuesEqualTheDriversWhenEverTheBlobIsRead()
    {
        QFETCH(QString, values);
        AppFixture f;
        f.exec(CreateTypes);
        const QString big = QString(QStringLiteral("0123456789abcdé\n")).repeated(6000);
        QVariantMap bound;
        if (values.contains(":BIG"))
            bound.insert("BIG", big);
        f.exec("INSERT INTO TYPES VALUES (1, " + values + ")", bound);
        f.exec("INSERT INTO TYPES (ID, T) VALUES (2, 'second')");

        TClientDataset dataset;
        QAbstractItemModelTester tester(&dataset);
        dataset.SetCommandText(AllTypes);
        dataset.Open(*dmData);
        compareRows(dataset, AllTypes);
        compareRows(dataset, AllTypes); // read again from memory

        TClientDataset::SetBatchSizes(1, 0);
        dataset.OpenInBatches(*dmData);
        QVERIFY(dataset.FetchAll());
        compareRows(dataset, AllTypes);
    }

    // A text is read by its row's key when it is first asked for: after the
    // statement ended and other statements ran, the list reads the text the
    // row has then, and nothing for a row deleted since.
    void textsAreReadByTheRowsKey()
    {
        AppFixture f;
        addCategories(f, 300);
        TClientDataset dataset;
        dataset.SetCommandText("SELECT * FROM CATEGORIES ORDER BY CA_NAME");
        dataset.Open(*dmData);
        f.exec("UPDATE CATEGORIES SET CA_DESCRIPTION = 'changed' WHERE CA_PK = '{00000}'");
        f.exec("DELETE FROM CATEGORIES WHERE CA_PK = '{00299}'");
        QCOMPARE(f.value("SELECT COUNT(*) FROM CATEGORIES").toInt(), 299);
        QCOMPARE(dataset.Value(299, "CA_DESCRIPTION").toString(), QString());
        QCOMPARE(dataset.Value(0, "CA_DESCRIPTION").toString(), QString("changed"));
        QCOMPARE(dataset.Value(150, "CA_DESCRIPTION").toString(), QString("note 150"));
        QCOMPARE(dataset.Value(298, "CA_DESCRIPTION").toString(), QString("note 298"));
    }

    // The rows are read in a snapshot that ends with the last row: while
    // another machine changes a row again and again, no list holds back the
    // clean-up of its old versions.
    void noSnapshotOutlivesTheFetch()
    {
        AppFixture f;
        addCategories(f, 300);
        TdmData other(f.prompter, *ProgramOptions);
        other.DataModuleCreate();
        TClientDataset::SetBatchSizes(1, 0);
        TClientDataset dataset;
        dataset.SetCommandText("SELECT * FROM CATEGORIES ORDER BY CA_NAME");
        dataset.OpenInBatches(*dmData);
        QVERIFY(dataset.Fetching());
        QVERIFY(dataset.FetchAll());
        QCOMPARE(dataset.Value(250, "CA_DESCRIPTION").toString(), QString("note 250"));

        for (int i = 1; i <= 50; ++i)
            ExecuteStatement(other, "UPDATE CATEGORIES SET CA_DESCRIPTION = :D WHERE CA_PK = '{00007}'",
                             {{"D", QString("changed %1").arg(i)}});
        TSQLQuery snapshots(other);
        snapshots.SetSQL("SELECT COUNT(*) FROM MON$TRANSACTIONS "
                         "WHERE MON$READ_ONLY = 1 AND MON$ISOLATION_MODE = 1");
        snapshots.Open();
        QVERIFY(snapshots.Next());
        QCOMPARE(snapshots.query().value(0).toInt(), 0);
        QCOMPARE(dataset.Value(7, "CA_DESCRIPTION").toString(), QString("changed 50"));
        QCOMPARE(dataset.Value(8, "CA_DESCRIPTION").toString(), QString("note 8"));
    }

    // A blob the statement makes (not one stored in a table) is read as well.
    void blobsTheStatementMakesAreReadToo()
    {
        AppFixture f;
        addCategories(f, 3);
        TClientDataset dataset;
        dataset.SetCommandText("SELECT CA_NAME, CAST(CA_NAME || ' made' AS BLOB SUB_TYPE TEXT) AS MADE "
                               "FROM CATEGORIES ORDER BY CA_NAME");
        dataset.Open(*dmData);
        f.exec("UPDATE CATEGORIES SET CA_NAME = 'other'");
        QCOMPARE(dataset.Value(2, "MADE").toString(), QString("Category 00002 made"));
        QCOMPARE(dataset.Value(0, "MADE").toString(), QString("Category 00000 made"));
    }

    // Closed for a backup or a restore, the connection takes the rows still
    // to come with it: the dataset reads them first, and its texts after the
    // connection opened again. Closed for good, a text not read says so.
    void closingTheConnection_data()
    {
        QTest::addColumn<bool>("forGood");
        QTest::newRow("for a backup") << false;
        QTest::newRow("for good") << true;
    }

    void closingTheConnection()
    {
        QFETCH(bool, forGood);
        AppFixture f;
        addCategories(f, 300);
        TClientDataset::SetBatchSizes(1, 0);
        TClientDataset dataset;
        QAbstractItemModelTester tester(&dataset);
        QSignalSpy finished(&dataset, &TClientDataset::FetchFinished);
        dataset.SetCommandText("SELECT * FROM CATEGORIES ORDER BY CA_NAME");
        dataset.OpenInBatches(*dmData);
        QVERIFY(dataset.Fetching());
        QCOMPARE(dataset.Value(3, "CA_DESCRIPTION").toString(), QString("note 3"));

        if (forGood)
            dmData->CloseData();
        else
            dmData->CloseConnection();

        QVERIFY(!dataset.Fetching());
        if (forGood) {
            // A list cut short is no list: it is closed.
            QVERIFY(!dataset.Active());
            QCOMPARE(finished.count(), 0);
            return;
        }
        QCOMPARE(finished.count(), 1);
        QCOMPARE(dataset.RecordCount(), 300);
        QCOMPARE(dataset.Value(250, "CA_DESCRIPTION").toString(), QString("note 250"));
        QCOMPARE(dataset.Value(3, "CA_DESCRIPTION").toString(), QString("note 3"));
        // And the connection opens again for the next statement.
        QCOMPARE(f.value("SELECT COUNT(*) FROM CATEGORIES").toInt(), 300);
    }

    void aTextNotReadBeforeTheEndSaysSo()
    {
        AppFixture f;
        addCategories(f, 3);
        TClientDataset dataset;
        dataset.SetCommandText("SELECT * FROM CATEGORIES ORDER BY CA_NAME");
        dataset.Open(*dmData);
        // A text is read with those of the rows after it, not before it.
        QCOMPARE(dataset.Value(2, "CA_DESCRIPTION").toString(), QString("note 2"));
        dmData->CloseData();
        delete dmData;
        dmData = nullptr;
        QCOMPARE(dataset.Value(2, "CA_DESCRIPTION").toString(), QString("note 2"));
        const QString error = errorOf([&] { dataset.Value(1, "CA_DESCRIPTION"); });
        QVERIFY2(error.contains("no longer available"), qPrintable(error));
        QVERIFY(dataset.data(dataset.index(1, dataset.FieldIndex("CA_DESCRIPTION"))).isNull());
        QCOMPARE(dataset.Value(1, "CA_NAME").toString(), QString("Category 00001"));
    }

    // Rows read in batches come as inserted rows; a failure after some of
    // them closes the dataset and tells the database's error.
    void batchesAddRowsAndAFailureClosesTheDataset()
    {
        AppFixture f;
        addCategories(f, 200);
        TClientDataset::SetBatchSizes(1, 0);
        TClientDataset dataset;
        QAbstractItemModelTester tester(&dataset);
        QSignalSpy inserted(&dataset, &QAbstractItemModel::rowsInserted);
        QSignalSpy finished(&dataset, &TClientDataset::FetchFinished);
        QSignalSpy failed(&dataset, &TClientDataset::FetchFailed);
        dataset.SetCommandText("SELECT CA_NAME FROM CATEGORIES ORDER BY CA_NAME");
        dataset.OpenInBatches(*dmData);
        QVERIFY(dataset.Fetching());
        QVERIFY(dataset.RecordCount() < 200);
        QTRY_VERIFY(!dataset.Fetching());
        QCOMPARE(finished.count(), 1);
        QVERIFY(inserted.count() >= 1);
        QCOMPARE(dataset.RecordCount(), 200);
        QCOMPARE(dataset.Value(199, "CA_NAME").toString(), QString("Category 00199"));

        // The 150th row divides by zero.
        dataset.SetCommandText("SELECT CA_NAME, 1/(CAST(SUBSTRING(CA_NAME FROM 10) AS INTEGER) - 150) AS N "
                               "FROM CATEGORIES ORDER BY CA_NAME");
        dataset.OpenInBatches(*dmData);
        QVERIFY(dataset.Fetching());
        QTRY_COMPARE(failed.count(), 1);
        QVERIFY2(failed[0][0].toString().contains("divide by zero", Qt::CaseInsensitive),
                 qPrintable(failed[0][0].toString()));
        QVERIFY(!dataset.Active());
        QCOMPARE(dataset.RecordCount(), 0);
        QCOMPARE(finished.count(), 1);
    }

    // Closed or opened again while its rows still come, a dataset holds
    // exactly the new statement's rows.
    void reopenedWhileReadingHoldsOnlyTheNewRows()
    {
        AppFixture f;
        addCategories(f, 500);
        TClientDataset::SetBatchSizes(1, 0);
        TClientDataset dataset;
        QAbstractItemModelTester tester(&dataset);
        dataset.SetCommandText("SELECT CA_NAME FROM CATEGORIES ORDER BY CA_NAME ASC");
        dataset.OpenInBatches(*dmData);
        QVERIFY(dataset.Fetching());
        dataset.SetCommandText("SELECT CA_NAME FROM CATEGORIES WHERE CA_NAME < 'Category 00100' ORDER BY CA_NAME DESC");
        dataset.OpenInBatches(*dmData);
        QTRY_VERIFY(!dataset.Fetching());
        QCOMPARE(dataset.RecordCount(), 100);
        for (int row = 0; row < 100; ++row)
            QCOMPARE(dataset.Value(row, 0).toString(), QStringLiteral("Category %1").arg(99 - row, 5, 10, QLatin1Char('0')));
    }

    // On a database a server holds, as several machines would share it.
    void readsFromAServerAsFromAFile()
    {
        FirebirdServer server;
        if (!server.skipReason().isEmpty())
            QSKIP(qPrintable(server.skipReason()));
        QString error;
        QVERIFY2(CreateDatabase::create(server.location() + "zorvantdb.fdb", &error), qPrintable(error));
        ProgramFolder folder;
        folder.enter();
        FakePrompter prompter;
        TProgramOptions options(folder.path());
        options.DataLocation = server.location();
        dmData = new TdmData(prompter, options);
        const auto freed = qScopeGuard([] {
            delete dmData;
            dmData = nullptr;
        });
        dmData->DataModuleCreate();
        ExecuteStatement(*dmData, "INSERT INTO CATEGORIES (CA_PK, CA_NAME, CA_DESCRIPTION) "
                                  "SELECT RDB$RELATION_ID, 'Name ' || RDB$RELATION_ID, 'Note ' || RDB$RELATION_ID "
                                  "FROM RDB$RELATIONS");
        TClientDataset::SetBatchSizes(1, 0);
        TClientDataset dataset;
        dataset.SetCommandText("SELECT * FROM CATEGORIES ORDER BY CA_PK");
        dataset.OpenInBatches(*dmData);
        QVERIFY(dataset.FetchAll());
        compareRows(dataset, "SELECT * FROM CATEGORIES ORDER BY CA_PK");
    }
};

QTEST_GUILESS_MAIN(TestDatasetReading)
#include "tst_datasetreading.moc"
