/*
 * Drives the base list frame through a client list with name and contact search edits. Each test
 * starts from a fixture with two inserted clients, Acme and O'Brien, beside a TEMP CLIENT row that
 * the expected lists show the fixture already holds. RefreshList turns the edits into SQL with
 * TSQLFilter and leaves running it to the base. The tests trigger Find, Reset, title clicks, the
 * column chooser and export, and read the outcome from the grid model, ListSQL, the validators and
 * the prompter.
 */
#include "common/exportscript.h"
#include "common/appfixture.h"
#include "data/clientdataset.h"
#include "data/sqlfilterclass.h"
#include "framework/baselist.h"
#include "framework/columnchooser.h"
#include "framework/listgridmodel.h"
#include "framework/validators.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QAbstractItemModelTester>
#include <QtTest>

// A client list with two plain search edits, as a record screen builds one.
class TSearchClientsFrame : public TBaseListFrame
{
public:
    // Both search edits sit in the base's SearchBox and are created before the body runs;
    // RefreshList reads their texts.
    TSearchClientsFrame(Prompter &prompter, Clock &clock, QWidget *parent)
        : TBaseListFrame(prompter, clock, parent), NameEdit(new QLineEdit(SearchBox)),
          ContactEdit(new QLineEdit(SearchBox))
    {
        setObjectName("SearchClientsFrame");
    }
    QString GetTableName() const override { return "CLIENT"; }
    QString GetKeyFieldName() const override { return "CL_PK"; }
    // The list starts sorted by name with no direction, so the first ORDER BY line ends in a
    // blank.
    void ConfigureList() override { SortField = "CL_NAME"; }
    void CreateColumns() override
    {
        // Column 0 is the name and column 1 the contact; these are the indices ListGridTitleClick
        // takes.
        AddColumn("CL_NAME", "Client");
        AddColumn("CL_CONTACT", "Contact");
    }
    // Each edit adds a match, and the second is joined with AND. As the find test expects, plain
    // text gives an upper-case equality with quotes doubled, text with % gives LIKE, and an empty
    // edit gives LIKE '%'. For O'Brien and an empty contact this yields (UPPER(CL_NAME) =
    // UPPER('O''Brien')), then AND(CL_CONTACT LIKE '%'). The ORDER BY comes last.
    void RefreshList() override
    {
        TSQLFilter filter(GetTableName());
        filter.AddMatch("CL_NAME", NameEdit->text());
        filter.AddMatch("CL_CONTACT", ContactEdit->text(), "AND");
        filter.AddOrderBy(SortField, SortDirection);
        ListSQL = filter.GetSelectSQL();
        TBaseListFrame::RefreshList();
    }
    QLineEdit *NameEdit;
    QLineEdit *ContactEdit;
};

class TestBaseList : public QObject
{
    Q_OBJECT

    AppFixture *f = nullptr;
    TSearchClientsFrame *frame = nullptr;

    // Returns the first-column texts of the grid, top to bottom.
    QStringList names() const
    {
        QStringList list;
        for (int row = 0; row < frame->GridModel->rowCount(); ++row)
            list << frame->GridModel->index(row, 0).data().toString();
        return list;
    }

    // ListSQL's lines are split on CRLF; the last non-empty one is the ORDER BY clause that
    // RefreshList adds last.
    QString orderLine() const { return frame->ListSQL.split("\r\n", Qt::SkipEmptyParts).last(); }

private slots:
    void init()
    {
        f = new AppFixture;
        f->exec("INSERT INTO CLIENT (CL_PK, CL_NAME, CL_CONTACT) VALUES ('{A}', 'Acme', 'Zoe')");
        // The apostrophe is doubled inside the SQL literal.
        f->exec("INSERT INTO CLIENT (CL_PK, CL_NAME, CL_CONTACT) VALUES ('{B}', 'O''Brien', 'Al')");
        // Create leaves the frame already listing the rows, as names() shows right after.
        frame = TBaseListFrame::Create<TSearchClientsFrame>(f->prompter, f->clock, nullptr);
    }

    void cleanup()
    {
        delete frame;
        delete f;
    }

    void findNeedsACriterionAndMatchesAsTyped()
    {
        // The grid's model stays sound through every re-query and empty list.
        QAbstractItemModelTester tester(frame->GridModel,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(names(), (QStringList{"Acme", "O'Brien", "TEMP CLIENT"}));
        // With both edits empty, Find warns and keeps the three rows.
        frame->FindAction->trigger();
        QCOMPARE(f->prompter.texts(), QStringList{"At least one search criterion must be specified."});
        QCOMPARE(f->prompter.messages[0].icon, Prompter::Icon::Warning);
        QCOMPARE(names().size(), 3);

        frame->NameEdit->setText("O'Brien");
        frame->FindAction->trigger();
        QCOMPARE(names(), QStringList{"O'Brien"});
        QVERIFY(frame->ListSQL.contains("(UPPER(CL_NAME) = UPPER('O''Brien'))\r\nAND(CL_CONTACT LIKE '%')"));
        frame->NameEdit->setText("A%");
        frame->FindAction->trigger();
        QCOMPARE(names(), QStringList{"Acme"});
        // Acm has no %, so it is an exact match and finds nothing: the count reads 0 and the list
        // dataset is closed.
        frame->NameEdit->setText("Acm");
        frame->FindAction->trigger();
        QCOMPARE(frame->RecordCountLabel->text(), QString("Total No. of Records: 0"));
        QVERIFY(!frame->ListDataset->Active());

        frame->ResetAction->trigger();
        QCOMPARE(frame->NameEdit->text(), QString());
        QCOMPARE(names().size(), 3);
    }

    void aRefusedFindIsOnlyClearedByReset()
    {
        // The validator fails only for the text bad.
        frame->Validators->Add({frame->NameEdit, "Not that one.",
                                [this] { return frame->NameEdit->text() != "bad"; }});
        frame->NameEdit->setText("bad");
        // The refused find marks the edit and sets SearchRefused without a message box.
        frame->FindAction->trigger();
        QVERIFY(frame->SearchRefused);
        QVERIFY(frame->Validators->ErrorProvider()->IconFor(frame->NameEdit));
        QVERIFY(f->prompter.messages.isEmpty());
        const QString before = frame->ListSQL;
        // Reset clears the flag, the text and the mark without querying again.
        frame->ResetAction->trigger();
        QVERIFY(!frame->SearchRefused);
        QCOMPARE(frame->NameEdit->text(), QString());
        QCOMPARE(frame->ListSQL, before); // not queried again
        QVERIFY(!frame->Validators->ErrorProvider()->IconFor(frame->NameEdit));
    }

    void titleClicksSetTheOrder()
    {
        QCOMPARE(orderLine(), QString("ORDER BY CL_NAME "));
        // A click on a new column sorts it ascending, and a second click on the same column turns
        // it descending. O'Brien leads because its contact Al sorts before Zoe.
        frame->ListGridTitleClick(1);
        QCOMPARE(orderLine(), QString("ORDER BY CL_CONTACT ASC"));
        QCOMPARE(names().first(), QString("O'Brien")); // contact Al
        frame->ListGridTitleClick(1);
        QCOMPARE(orderLine(), QString("ORDER BY CL_CONTACT DESC"));
        frame->ListGridTitleClick(0);
        QCOMPARE(orderLine(), QString("ORDER BY CL_NAME ASC"));
        // Text typed but not confirmed with Find applies at the next sort.
        frame->NameEdit->setText("Acme");
        // Column 0 was ascending, so this click turns it descending, and the re-query also applies
        // the typed Acme.
        frame->ListGridTitleClick(0);
        QCOMPARE(orderLine(), QString("ORDER BY CL_NAME DESC"));
        QCOMPARE(names(), QStringList{"Acme"});
    }

    void theCornerChoosesColumnsAndTheChoiceStays()
    {
        // The corner button of the table view opens the column chooser.
        auto *corner = frame->ListGrid->findChild<QAbstractButton *>();
        QVERIFY(corner);
        // The last shown column cannot go.
        f->prompter.dialogScripts.enqueue([this](QDialog &d) {
            auto &chooser = static_cast<TColumnChooser &>(d);
            QCOMPARE(chooser.windowTitle(), QString("Select columns"));
            QCOMPARE(chooser.ColumnList->item(1)->text(), QString("Contact"));
            // With field names on, each entry adds its field in brackets.
            chooser.WithFieldNames->setChecked(true);
            QCOMPARE(chooser.ColumnList->item(1)->text(), QString("Contact [CL_CONTACT]"));
            chooser.ColumnList->item(0)->setCheckState(Qt::Unchecked);
            chooser.ColumnList->item(1)->setCheckState(Qt::Unchecked);
            // With both columns unchecked, OK warns and the chooser stays open until one is
            // checked again.
            chooser.OkButton->click();
            QCOMPARE(chooser.result(), int(FakePrompter::StillOpen));
            QCOMPARE(f->prompter.texts(), QStringList{"At least one column must be visible!"});
            chooser.ColumnList->item(0)->setCheckState(Qt::Checked);
            chooser.OkButton->click();
        });
        corner->click();
        QVERIFY(!frame->ListGrid->isColumnHidden(0));
        QVERIFY(frame->ListGrid->isColumnHidden(1));

        // An export writes the fields of the list but the hidden one.
        const QString target = f->folder.filePath("clients.csv");
        // answerExport queues the dialog answers for a CSV file written to target.
        answerExport(f->prompter, "CSV", target);
        frame->ExportAction->trigger();
        QVERIFY(f->prompter.fileDialogs.last().contains("Save document|" + QDir::homePath()));
        // The suggested name is the frame's object name without its Frame ending.
        QVERIFY(f->prompter.fileDialogs.last().contains("/SearchClients.csv|"));
        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        // The key field CL_PK is written even though it is not a list column, and the hidden
        // contact is left out.
        QVERIFY(text.contains("CL_NAME") && text.contains("CL_PK"));
        QVERIFY(!text.contains("CL_CONTACT"));

        // Hidden columns stay hidden when the list opens again.
        delete frame;
        // A new frame reads the saved column choice.
        frame = TBaseListFrame::Create<TSearchClientsFrame>(f->prompter, f->clock, nullptr);
        QVERIFY(frame->ListGrid->isColumnHidden(1));
        QVERIFY(!frame->ListGrid->isColumnHidden(0));
    }
};

QTEST_MAIN(TestBaseList)
#include "tst_baselist.moc"
