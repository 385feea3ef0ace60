#include "common/exportscript.h"
#include "common/appfixture.h"
#include "core/messages.h"
#include "data/clientdataset.h"
#include "data/sqlfilterclass.h"
#include "framework/basedetail.h"
#include "framework/datasource.h"
#include "framework/baselist.h"
#include "framework/listgridmodel.h"
#include "core/durations.h"
#include "screens/listtimesheets.h"

#include <QAbstractItemModelTester>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QtTest>

// A list of clients searched by name; FixedSQL, when set, is its statement.
class TLoadingClientsFrame : public TBaseListFrame
{
public:
    TLoadingClientsFrame(Prompter &prompter, Clock &clock, QWidget *parent)
        : TBaseListFrame(prompter, clock, parent), NameEdit(new QLineEdit(SearchBox))
    {
        setObjectName("LoadingClientsFrame");
    }
    QString GetTableName() const override { return "CLIENT"; }
    QString GetKeyFieldName() const override { return "CL_PK"; }
    void ConfigureList() override { SortField = "CL_NAME"; }
    void CreateColumns() override
    {
        AddColumn("CL_NAME", "Client");
        AddColumn("CL_CONTACT", "Contact");
    }
    void RefreshList() override
    {
        TSQLFilter filter(GetTableName());
        filter.AddMatch("CL_NAME", NameEdit->text());
        filter.AddOrderBy(SortField, SortDirection);
        ListSQL = FixedSQL.isEmpty() ? filter.GetSelectSQL() : FixedSQL;
        TBaseListFrame::RefreshList();
    }
    QLineEdit *NameEdit;
    QString FixedSQL;
};

// The client dialog cut down to a contact to change.
class TLoadingClientForm : public TBaseDetailForm
{
public:
    TLoadingClientForm(Prompter &prompter, Clock &clock) : TBaseDetailForm(prompter, clock)
    {
        Contact = new QLineEdit(Panel());
        Contact->setObjectName("Contact");
        DataSource()->Bind(Contact, "CL_CONTACT");
    }
    void InitForm() override
    {
        TBaseDetailForm::InitForm();
        FieldPrefix = "CL";
    }
    QString GetKeyFieldName() const override { return "CL_PK"; }
    QString GetTableName() const override { return "CLIENT"; }
    QLineEdit *Contact;
};

// A prompter whose questions let the event loop go on while they are open,
// as a message box does: rows keep arriving while the user reads.
class TEventsWhileAskingPrompter : public FakePrompter
{
public:
    Answer message(const QString &caption, const QString &text, Icon icon, Buttons buttons) override
    {
        if (whileAsking)
            whileAsking();
        return FakePrompter::message(caption, text, icon, buttons);
    }
    std::function<void()> whileAsking;
};

// Long lists show their first rows at once and the rest as they come; what
// the user does meanwhile acts on the list as if every row had come at once.
// The datasets here stop waiting after their first lot of rows, so every
// list of a few hundred rows is still loading when its query returns.
class TestListLoading : public QObject
{
    Q_OBJECT

    AppFixture *f = nullptr;
    TLoadingClientsFrame *frame = nullptr;

    // Client 000 to 299; their contacts run the other way.
    void addClients()
    {
        for (int i = 0; i < 300; ++i)
            f->exec("INSERT INTO CLIENT (CL_PK, CL_NAME, CL_CONTACT, CL_NOTES) VALUES (:K, :N, :C, :T)",
                    {{"K", QStringLiteral("{%1}").arg(i)},
                     {"N", QStringLiteral("Client %1").arg(i, 3, 10, QLatin1Char('0'))},
                     {"C", QStringLiteral("Contact %1").arg(299 - i, 3, 10, QLatin1Char('0'))},
                     {"T", QStringLiteral("Notes of client %1").arg(i)}});
    }

    QStringList shown() const
    {
        QStringList names;
        for (int row = 0; row < frame->GridModel->rowCount(); ++row)
            names << frame->GridModel->index(row, 0).data().toString();
        return names;
    }

    // The names the list's statement gives, read on their own.
    QStringList expected() const
    {
        TSQLQuery query(*dmData);
        query.SetSQL(frame->ListSQL);
        query.Open();
        QStringList names;
        while (query.Next())
            names << query.FieldByName("CL_NAME").toString();
        return names;
    }

private slots:
    void init()
    {
        f = new AppFixture;
        addClients();
        TClientDataset::SetBatchSizes(1, 0);
        frame = TBaseListFrame::Create<TLoadingClientsFrame>(f->prompter, f->clock, nullptr);
    }

    void cleanup()
    {
        delete frame;
        delete f;
        TClientDataset::DefaultBatchSizes();
    }

    void aLongListShowsItsFirstRowsAndCountsTheRest()
    {
        QAbstractItemModelTester tester(frame->GridModel, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QVERIFY(frame->ListDataset->Fetching());
        QVERIFY(frame->GridModel->rowCount() > 0);
        QVERIFY(frame->GridModel->rowCount() < 301);
        QCOMPARE(frame->RecordCountLabel->text(),
                 Messages::format(Msg::RecordCount, {frame->GridModel->rowCount()}));
        QTRY_VERIFY(!frame->ListDataset->Fetching());
        QCOMPARE(shown(), expected());
        QCOMPARE(shown().size(), 301);
        QCOMPARE(frame->RecordCountLabel->text(), QString("Total No. of Records: 301"));
        QVERIFY(f->prompter.messages.isEmpty());
    }

    // A title click, Reset or Find while the rows still come: the list ends
    // with exactly the new statement's rows, its count and its status.
    void aNewQueryWhileLoadingShowsOnlyItsRows_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("status");
        QTest::newRow("title click") << "sort" << 301 << "SORTED BY Contact";
        QTest::newRow("second title click") << "sort twice" << 301 << "SORTED BY Contact";
        QTest::newRow("Reset") << "reset" << 301 << "";
        QTest::newRow("Find") << "find" << 100 << "";
    }

    void aNewQueryWhileLoadingShowsOnlyItsRows()
    {
        QFETCH(QString, action);
        QFETCH(int, rows);
        QFETCH(QString, status);
        QAbstractItemModelTester tester(frame->GridModel, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QVERIFY(frame->ListDataset->Fetching());
        if (action.startsWith("sort")) {
            frame->ListGridTitleClick(1);
            if (action == "sort twice") {
                QVERIFY(frame->ListDataset->Fetching());
                frame->ListGridTitleClick(1);
            }
        } else if (action == "reset") {
            frame->ResetAction->trigger();
        } else {
            frame->NameEdit->setText("Client 1%");
            frame->FindAction->trigger();
        }
        QVERIFY(frame->ListDataset->Fetching());
        QTRY_VERIFY(!frame->ListDataset->Fetching());
        QCOMPARE(shown(), expected());
        QCOMPARE(shown().size(), rows);
        QCOMPARE(frame->RecordCountLabel->text(), QStringLiteral("Total No. of Records: %1").arg(rows));
        QCOMPARE(frame->JvStatusBar1->currentMessage(), status);
        QVERIFY(f->prompter.messages.isEmpty());
    }

    // Fetching fails after the first rows are on screen: the database's
    // error in the standard error box, an empty list and no count.
    void aFailureWhileLoadingEmptiesTheList()
    {
        QTRY_VERIFY(!frame->ListDataset->Fetching());
        frame->FixedSQL = "SELECT CL_NAME, 1/(CAST(SUBSTRING(CL_NAME FROM 8) AS INTEGER) - 150) AS N "
                          "FROM CLIENT WHERE CL_NAME STARTING 'Client ' ORDER BY CL_NAME";
        frame->ListGridTitleClick(0);
        QVERIFY(frame->ListDataset->Fetching());
        QVERIFY(frame->GridModel->rowCount() > 0);
        QTRY_VERIFY(!frame->ListDataset->Fetching());
        QCOMPARE(f->prompter.messages.size(), 1);
        QVERIFY2(f->prompter.messages[0].text.contains("divide by zero", Qt::CaseInsensitive),
                 qPrintable(f->prompter.messages[0].text));
        QCOMPARE(f->prompter.messages[0].icon, Prompter::Icon::Error);
        QVERIFY(!frame->ListDataset->Active());
        QCOMPARE(frame->GridModel->rowCount(), 0);
        QCOMPARE(frame->RecordCountLabel->text(), QString());
        QCOMPARE(frame->JvStatusBar1->currentMessage(), QString());
    }

    // Export while the rows still come writes every row, texts included.
    void anExportWhileLoadingWritesEveryRow()
    {
        QVERIFY(frame->ListDataset->Fetching());
        const QString target = f->folder.filePath("clients.csv");
        answerExport(f->prompter, "CSV", target);
        frame->ExportAction->trigger();
        QVERIFY(!frame->ListDataset->Fetching());
        QCOMPARE(frame->RecordCountLabel->text(), QString("Total No. of Records: 301"));
        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        for (int i = 0; i < 300; i += 37)
            QVERIFY2(text.contains(QStringLiteral("Notes of client %1").arg(i)), qPrintable(QString::number(i)));
        QVERIFY(text.contains("Client 299"));
    }

    // After an edit the list is read again in the same way; the edited row
    // is current again once it is in, and the count label keeps the count of
    // the list's query (here one short: a row was added behind its back).
    void anEditReadsTheListAgainAndKeepsItsRow_data()
    {
        QTest::addColumn<bool>("whileLoading");
        QTest::addColumn<int>("row");
        QTest::newRow("loaded list, row still to come") << false << 250;
        QTest::newRow("while loading, row in") << true << 40;
    }

    void anEditReadsTheListAgainAndKeepsItsRow()
    {
        QFETCH(bool, whileLoading);
        QFETCH(int, row);
        frame->DetailFormClass = [this] {
            return TBaseDetailForm::Create<TLoadingClientForm>(f->prompter, f->clock);
        };
        if (!whileLoading)
            QTRY_VERIFY(!frame->ListDataset->Fetching());
        QVERIFY(frame->ListDataset->Fetching() == whileLoading);
        f->exec("INSERT INTO CLIENT (CL_PK, CL_NAME) VALUES ('{new}', 'Zulu')");
        frame->ListGrid->setCurrentIndex(frame->GridModel->index(row, 0));
        const QString name = frame->GridModel->index(row, 0).data().toString();
        f->prompter.dialogScripts.enqueue([](QDialog &d) {
            auto &form = static_cast<TLoadingClientForm &>(d);
            form.Contact->setText("Edited");
            emit form.Contact->textEdited("Edited");
            form.SaveAction()->trigger();
        });
        QAbstractItemModelTester tester(frame->GridModel, QAbstractItemModelTester::FailureReportingMode::QtTest);
        frame->EditAction->trigger();
        QVERIFY(frame->ListDataset->Fetching());
        QTRY_VERIFY(!frame->ListDataset->Fetching());
        QCOMPARE(frame->ListGrid->currentIndex().row(), row);
        QCOMPARE(frame->GridModel->index(row, 0).data().toString(), name);
        QCOMPARE(frame->GridModel->index(row, 1).data().toString(), QString("Edited"));
        QCOMPARE(frame->GridModel->rowCount(), 302);
        QCOMPARE(frame->RecordCountLabel->text(),
                 QStringLiteral("Total No. of Records: %1").arg(whileLoading ? 302 : 301));
    }

    // After an edit the list is read again and the edited row is to be
    // current again once it is in; anything the user does meanwhile (a click
    // on another row, a key even where it moves nothing) ends that wish, and
    // Delete then acts on the record the user chose, not the edited one.
    void theUsersChoiceEndsTheWaitForTheEditedRow_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<int>("chosenRow");
        QTest::newRow("a click on another row") << "click" << 2;
        QTest::newRow("a key") << "key" << 0;
    }

    void theUsersChoiceEndsTheWaitForTheEditedRow()
    {
        QFETCH(QString, choice);
        QFETCH(int, chosenRow);
        frame->DetailFormClass = [this] {
            return TBaseDetailForm::Create<TLoadingClientForm>(f->prompter, f->clock);
        };
        frame->resize(600, 400);
        frame->show();
        QVERIFY(QTest::qWaitForWindowExposed(frame));
        QTRY_VERIFY(!frame->ListDataset->Fetching());
        const int edited = 250;
        frame->ListGrid->setCurrentIndex(frame->GridModel->index(edited, 0));
        const QString editedKey = frame->ListDataset->Value(edited, "CL_PK").toString();
        f->prompter.dialogScripts.enqueue([](QDialog &d) {
            auto &form = static_cast<TLoadingClientForm &>(d);
            form.Contact->setText("Edited");
            emit form.Contact->textEdited("Edited");
            form.SaveAction()->trigger();
        });
        frame->EditAction->trigger();
        QVERIFY(frame->ListDataset->Fetching());
        QVERIFY(frame->GridModel->rowCount() <= edited); // the edited row is still to come
        if (choice == "click") {
            const QRect row = frame->ListGrid->visualRect(frame->GridModel->index(chosenRow, 0));
            QTest::mouseClick(frame->ListGrid->viewport(), Qt::LeftButton, {}, row.center());
        } else {
            QTest::keyClick(frame->ListGrid, Qt::Key_Home);
        }
        QCOMPARE(frame->ListGrid->currentIndex().row(), chosenRow);
        QTRY_VERIFY(!frame->ListDataset->Fetching());
        QCOMPARE(frame->ListGrid->currentIndex().row(), chosenRow);

        const QString chosenKey = frame->ListDataset->Value(chosenRow, "CL_PK").toString();
        QVERIFY(chosenKey != editedKey);
        f->prompter.answer({Prompter::Answer::Yes});
        frame->DeleteAction->trigger();
        QCOMPARE(f->prompter.texts().last(), Messages::text(Msg::RecordsDeleted));
        QCOMPARE(frame->SelectedKey, chosenKey);
    }

    // A command acts on the record that was current when the user chose it:
    // the Timesheets list makes its last row current when its rows are all
    // in, which may happen while Delete asks its question.
    void deleteRemovesTheRecordCurrentWhenChosen()
    {
        f->exec("INSERT INTO CATEGORIES (CA_PK, CA_NAME) VALUES ('{C}', 'Work')");
        for (int i = 0; i < 250; ++i)
            f->exec("INSERT INTO TIMESHEET (TS_PK, TS_CL, TS_PR, TS_CA, TS_STARTDATE, TS_STARTTIME, "
                    "TS_DURATION) VALUES (:K, :CL, :PR, '{C}', :D, '08:00', '01:00')",
                    {{"K", QStringLiteral("{T%1}").arg(i)}, {"CL", TempClientKey}, {"PR", TempProjectKey},
                     {"D", QDate(2025, 1, 1).addDays(i)}});
        TEventsWhileAskingPrompter prompter;
        auto *list = TBaseListFrame::Create<TListTimesheetsFrame>(prompter, f->clock, nullptr);
        const auto freed = qScopeGuard([list] { delete list; });
        QVERIFY(list->ListDataset->Fetching());
        list->ListGrid->setCurrentIndex(list->GridModel->index(2, 0));
        const QString chosen = list->ListDataset->Value(2, "TS_PK").toString();
        prompter.whileAsking = [list] { QTRY_VERIFY(!list->ListDataset->Fetching()); };
        list->DeleteAction->trigger();
        QCOMPARE(prompter.texts().first(), Messages::text(Msg::ConfirmDelete));
        TSQLQuery query(*dmData);
        query.SetSQL("SELECT TS_PK FROM TIMESHEET");
        query.Open();
        QStringList left;
        while (query.Next())
            left << query.FieldByName("TS_PK").toString();
        QCOMPARE(left.size(), 249);
        QVERIFY(!left.contains(chosen));
    }

    // The timesheets page adds the durations up as the rows come; its total
    // and its last row current are those of the whole list.
    void theTimesheetTotalCountsEveryRow()
    {
        f->exec("INSERT INTO CATEGORIES (CA_PK, CA_NAME) VALUES ('{C}', 'Work')");
        for (int i = 0; i < 250; ++i)
            f->exec("INSERT INTO TIMESHEET (TS_PK, TS_CL, TS_PR, TS_CA, TS_STARTDATE, TS_STARTTIME, "
                    "TS_DURATION, TS_NOTES) VALUES (:K, :CL, :PR, '{C}', :D, '08:00', :T, 'note')",
                    {{"K", QStringLiteral("{T%1}").arg(i)}, {"CL", TempClientKey}, {"PR", TempProjectKey},
                     {"D", QDate(2025, 1, 1).addDays(i)},
                     {"T", QTime(0, 0).addSecs(60 * (15 + i % 4 * 15))}});
        auto *list = TBaseListFrame::Create<TListTimesheetsFrame>(f->prompter, f->clock, nullptr);
        const auto freed = qScopeGuard([list] { delete list; });
        QVERIFY(list->ListDataset->Fetching());
        list->ListGridTitleClick(3); // start time, sorted with its date
        QVERIFY(list->ListDataset->Fetching());
        QTRY_VERIFY(!list->ListDataset->Fetching());
        qint64 minutes = 0;
        for (int i = 0; i < 250; ++i)
            minutes += 15 + i % 4 * 15;
        QCOMPARE(list->RecordCountLabel->text(), QString("Total No. of Records: 250"));
        QCOMPARE(list->JvStatusBar1->currentMessage(), QString("SORTED BY Start Time"));
        QCOMPARE(list->ListGrid->currentIndex().row(), 249);
        list->ResetAction->trigger();
        QTRY_VERIFY(!list->ListDataset->Fetching());
        QCOMPARE(list->JvStatusBar1->currentMessage(),
                 Messages::format(Msg::TotalDuration, {DurationText(minutes / (24.0 * 60))}));
    }
};

QTEST_MAIN(TestListLoading)
#include "tst_listloading.moc"
