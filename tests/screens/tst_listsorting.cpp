#include "common/appfixture.h"
#include "data/clientdataset.h"
#include "data/engineorder.h"
#include "framework/listgridmodel.h"
#include "screens/listcategories.h"
#include "screens/listclients.h"
#include "screens/listprojects.h"
#include "screens/listtimesheets.h"

#include <QLineEdit>
#include <QTableView>
#include <QtTest>

// A click on a column title of a list whose rows are all in puts them in
// order where they are, in the order the database gives: each column of
// each list, both ways, against the database's own ORDER BY of the same
// statement, over texts that differ only in case, accents, trailing blanks
// or characters beyond the basic plane, and over nulls and ties.
class TestListSorting : public QObject
{
    Q_OBJECT

    AppFixture *f = nullptr;
    QWidget *host = nullptr;

    // Texts whose order a comparison of characters as the screen shows them
    // would get wrong: case, accents, a tab below the blank, trailing blanks
    // (which the database leaves out), U+FFFD above the surrogates of an
    // emoji.
    const QStringList texts = {"apple", "Apple", "äpfel", "Zebra", "zebra ", "zebra", "a\tb", "a", "a ",
                               "😀 smile", "\uFFFD", "", "Ångström", "10", "9"};

    static QString key(int n) { return QString("{K%1}").arg(n, 3, 10, QChar('0')); }
    QVariant text(int n) const { return n % 5 == 4 ? QVariant(QMetaType::fromType<QString>()) : QVariant(texts[n % texts.size()]); }
    static QVariant date(int n)
    {
        return n % 6 == 5 ? QVariant(QMetaType::fromType<QDate>()) : QVariant(QDate(2026, 1 + n % 3, 1 + n % 4));
    }

    // The values of the order's fields, row by row.
    static QStringList orderValues(const TClientDataset &rows, const QList<EngineOrder::Key> &keys)
    {
        QStringList list;
        for (int row = 0; row < rows.RecordCount(); ++row) {
            QStringList values;
            for (const EngineOrder::Key &k : keys) {
                const QVariant v = rows.Value(row, k.field);
                // Trailing blanks make no difference: such texts are ties.
                QString text = v.toString();
                while (text.endsWith(' '))
                    text.chop(1);
                values << (v.isNull() ? QString("<null>") : text);
            }
            list << values.join('|');
        }
        return list;
    }

    static QStringList sortedKeys(const TClientDataset &rows, const QString &field)
    {
        QStringList list;
        for (int row = 0; row < rows.RecordCount(); ++row)
            list << rows.Value(row, field).toString();
        list.sort();
        return list;
    }

    // Every title of the list clicked twice; the rows against the
    // database's order of the statement the list shows.
    void checkEveryColumn(TBaseListFrame *frame, const QString &keyField)
    {
        QVERIFY(frame->ListDataset->RecordCount() > 5);
        for (int column = 0; column < frame->GridModel->Columns().size(); ++column) {
            for (int click = 0; click < 2; ++click) {
                // Sorted in memory only once every row is in: wait for them,
                // then the click must not read the rows again.
                QTRY_VERIFY(!frame->ListDataset->Fetching());
                frame->ListGridTitleClick(column);
                QVERIFY(!frame->ListDataset->Fetching());
                const auto keys = EngineOrder::OrderOf(frame->ListSQL);
                QVERIFY2(keys, qPrintable(frame->ListSQL));
                TClientDataset engine;
                engine.SetCommandText(frame->ListSQL);
                engine.Open(*dmData);
                const QString what = frame->GridModel->Columns()[column].field + (click ? " DESC" : " ASC");
                QVERIFY2(orderValues(*frame->ListDataset, *keys) == orderValues(engine, *keys),
                         qPrintable(what + "\nlist:   " + orderValues(*frame->ListDataset, *keys).join(" / ")
                                    + "\nengine: " + orderValues(engine, *keys).join(" / ")));
                QCOMPARE(sortedKeys(*frame->ListDataset, keyField), sortedKeys(engine, keyField));
                QCOMPARE(frame->ListGrid->currentIndex().isValid(), true);
            }
        }
    }

    template <typename Frame> Frame *openList()
    {
        auto *frame = TBaseListFrame::Create<Frame>(f->prompter, f->clock, host);
        frame->resize(900, 500);
        return frame;
    }

private slots:
    void init()
    {
        f = new AppFixture;
        host = new QWidget;
        for (int n = 0; n < 20; ++n) {
            f->exec("INSERT INTO CLIENT (CL_PK, CL_NAME, CL_CONTACT, CL_SUBURB, CL_EMAIL, CL_DEFAULTRATE) "
                    "VALUES (:K, :N, :C, :S, :E, :R)",
                    {{"K", key(n)}, {"N", text(n + 1)}, {"C", text(n * 7)}, {"S", text(n % 3)},
                     {"E", text(n * 3 + 2)}, {"R", n % 4 == 0 ? QVariant(QMetaType::fromType<double>()) : QVariant(n % 3 * 12.5)}});
            f->exec("INSERT INTO PROJECT (PR_PK, PR_CL, PR_NAME, PR_CODE, PR_STATUS, PR_STARTDATE, PR_ENDDATE, PR_RATE) "
                    "VALUES (:K, :C, :N, :D, :S, :SD, :ED, :R)",
                    {{"K", key(100 + n)}, {"C", key(n % 7)}, {"N", text(n * 2)}, {"D", text(n * 5 + 3)},
                     {"S", n % 2 ? "IN PROGRESS" : "ON HOLD"}, {"SD", date(n)}, {"ED", date(n * 5)},
                     {"R", n % 3 * 10.0}});
            f->exec("INSERT INTO CATEGORIES (CA_PK, CA_NAME, CA_ACTIVE) VALUES (:K, :N, :A)",
                    {{"K", key(200 + n)}, {"N", text(n + 3)}, {"A", n % 3 ? "Y" : "N"}});
        }
        for (int n = 0; n < 40; ++n)
            f->exec("INSERT INTO TIMESHEET (TS_PK, TS_CL, TS_PR, TS_CA, TS_STARTDATE, TS_STARTTIME, TS_ENDDATE, "
                    "TS_ENDTIME, TS_DURATION, TS_PAUSE, TS_RATE, TS_BILLABLE, TS_AMOUNT, TS_INVOICE) "
                    "VALUES (:K, :CL, :PR, :CA, :SD, :ST, :ED, :ET, :D, :P, 10, 1, 10, :I)",
                    {{"K", key(300 + n)}, {"CL", key(n % 7)}, {"PR", key(100 + n % 20)}, {"CA", key(200 + n % 20)},
                     {"SD", date(n)}, {"ST", QTime(n % 24, n % 3 * 15)}, {"ED", date(n + 1)},
                     {"ET", n % 9 == 0 ? QVariant(QMetaType::fromType<QTime>()) : QVariant(QTime(n % 5, 0))},
                     {"D", QTime(n % 4, 30)}, {"P", QTime(0, n % 2 * 5)}, {"I", text(n)}});
    }

    void cleanup()
    {
        delete host;
        delete f;
    }

    void everyColumnOfEveryListSortsAsTheDatabaseDoes()
    {
        checkEveryColumn(openList<TListClientsFrame>(), "CL_PK");
        checkEveryColumn(openList<TListProjectsFrame>(), "PR_PK");
        checkEveryColumn(openList<TListCategoriesFrame>(), "CA_PK");
        checkEveryColumn(openList<TListTimesheetsFrame>(), "TS_PK");
    }

    // The rows in are sorted where they are; a search changed since the
    // list was read, or rows still to come, go to the database.
    void onlyTheSameSelectionSortsInMemory()
    {
        // A tab in a name leaves the order to the database.
        f->exec("UPDATE CLIENT SET CL_NAME = 'a b' WHERE CL_NAME STARTING WITH 'a' || ASCII_CHAR(9)");
        auto *frame = openList<TListClientsFrame>();
        QTRY_VERIFY(!frame->ListDataset->Fetching());
        const int listed = frame->ListDataset->RecordCount();
        f->exec("INSERT INTO CLIENT (CL_PK, CL_NAME, CL_CONTACT) VALUES ('{NEW}', 'aardvark', '')");
        frame->ListGridTitleClick(0);
        QTRY_VERIFY(!frame->ListDataset->Fetching());
        QCOMPARE(frame->ListDataset->RecordCount(), listed);
        QVERIFY(frame->ListSQL.contains("ORDER BY CL_NAME ASC"));
        QCOMPARE(frame->ListDataset->CommandText(), frame->ListSQL);

        QTest::keyClicks(frame->findChild<QLineEdit *>("ClientName"), "AARDVARK");
        frame->ListGridTitleClick(0);
        QTRY_VERIFY(!frame->ListDataset->Fetching());
        QVERIFY2(frame->ListDataset->RecordCount() == 1, qPrintable(frame->ListSQL));

        f->exec("UPDATE CLIENT SET CL_NAME = 'a' || ASCII_CHAR(9) || 'b' WHERE CL_PK = '{NEW}'");
        frame->findChild<QLineEdit *>("ClientName")->clear();
        frame->ResetAction->trigger();
        QTRY_VERIFY(!frame->ListDataset->Fetching());
        f->exec("INSERT INTO CLIENT (CL_PK, CL_NAME, CL_CONTACT) VALUES ('{NEWER}', 'b', '')");
        frame->ListGridTitleClick(0);
        QTRY_VERIFY(!frame->ListDataset->Fetching());
        QCOMPARE(frame->ListDataset->RecordCount(), listed + 2);
    }

    // A text column with a collation of its own is left to the database.
    void otherCollationsAreLeftToTheDatabase()
    {
        f->exec("CREATE TABLE SORTCHECK (SC_CI VARCHAR(20) CHARACTER SET UTF8 COLLATE UNICODE_CI, "
                "SC_LATIN VARCHAR(20) CHARACTER SET ISO8859_1, SC_PLAIN VARCHAR(20), SC_NUMBER INTEGER)");
        QVERIFY(EngineOrder::TextsCompareByCodePoint(*dmData, {"SC_PLAIN", "SC_NUMBER", "CL_NAME"}));
        QVERIFY(!EngineOrder::TextsCompareByCodePoint(*dmData, {"SC_PLAIN", "SC_CI"}));
        QVERIFY(!EngineOrder::TextsCompareByCodePoint(*dmData, {"SC_LATIN"}));
    }

    void orderLinesThatAreMoreThanFieldsAreNotFollowed_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("keys");
        QTest::newRow("fields") << "ORDER BY CL_NAME,PR_NAME \r\n" << "CL_NAME+,PR_NAME+";
        QTest::newRow("directions") << "ORDER BY TS_STARTDATE DESC,TS_STARTTIME DESC\r\n"
                                    << "TS_STARTDATE-,TS_STARTTIME-";
        QTest::newRow("expression") << "ORDER BY UPPER(CL_NAME) ASC\r\n" << "<none>";
        QTest::newRow("nulls") << "ORDER BY CL_NAME NULLS LAST\r\n" << "<none>";
        QTest::newRow("collation") << "ORDER BY CL_NAME COLLATE UNICODE\r\n" << "<none>";
        QTest::newRow("position") << "ORDER BY 2\r\n" << "<none>";
        QTest::newRow("no order") << "WHERE CL_NAME = 'ORDER BY X'\r\n" << "<none>";
    }

    void orderLinesThatAreMoreThanFieldsAreNotFollowed()
    {
        QFETCH(QString, line);
        QFETCH(QString, keys);
        const auto order = EngineOrder::OrderOf("SELECT * FROM CLIENT\r\n" + line);
        QStringList found;
        for (const EngineOrder::Key &k : order.value_or(QList<EngineOrder::Key>{}))
            found << k.field + (k.descending ? "-" : "+");
        QCOMPARE(order ? found.join(',') : QString("<none>"), keys);
        QCOMPARE(EngineOrder::WithoutOrder("SELECT * FROM CLIENT\r\n" + line),
                 line.startsWith("ORDER") ? QString("SELECT * FROM CLIENT\r\n") : "SELECT * FROM CLIENT\r\n" + line);
    }
};

QTEST_MAIN(TestListSorting)
#include "tst_listsorting.moc"
