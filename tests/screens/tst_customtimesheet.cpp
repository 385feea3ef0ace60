/*
 * Tests the custom timesheet report dialog by setting its controls, pressing Print, and reading
 * the SQL and rows that dmData's master dataset holds afterwards. init gives every test a fresh
 * fixture with the clock on 20 May 2026 10:00 and the report layouts copied in. It stores one
 * client, project and category and two records: T1, billable on 1 May, and T2, not billable on 2
 * May. It then creates the form over the fixture's prompter and clock. A refused print shows as a
 * prompter message and no dialog; an accepted one shows as one dialog, the preview. The
 * data-driven tests pair each row with the tooltips, SQL fragments or record keys it must produce.
 */
#include "common/appfixture.h"
#include "common/typing.h"
#include "data/clientdataset.h"
#include "framework/dateedit.h"
#include "framework/editbutton.h"
#include "framework/validators.h"
#include "screens/customtimesheet.h"
#include "screens/markinvoiced.h"
#include "screens/selectclientproject.h"

#include <QAction>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

// The custom timesheet report over a small database: Acme's project WEB with
// a billable and a non-billable record.
class TestCustomTimesheet : public QObject
{
    Q_OBJECT

    AppFixture *f = nullptr;
    TCustomPrintTimesheetForm *form = nullptr;

    // The command text the form left on the master dataset after the last print, so tests can look
    // for the WHERE and ORDER BY fragments it built.
    QString prepared() const { return dmData->MasterDataset()->CommandText(); }

private slots:
    void init()
    {
        f = new AppFixture;
        // Fixing the clock makes "today" in the date checks 20 May 2026, so "tomorrow" is always
        // 21 May whatever day the tests run.
        f->clock.set(QDateTime(QDate(2026, 5, 20), QTime(10, 0)));
        // Copies every .frf layout from the source tree's reports folder into the fixture folder's
        // reports directory, keeping each file name.
        for (const QString &layout : QDir(QStringLiteral(ZORVANT_SOURCE_DIR "/resources/reports")).entryList({"*.frf"}))
            QFile::copy(QStringLiteral(ZORVANT_SOURCE_DIR "/resources/reports/") + layout,
                        f->folder.filePath("reports/" + layout));
        f->exec("INSERT INTO CLIENT (CL_PK, CL_NAME) VALUES ('{A}', 'Acme')");
        f->exec("INSERT INTO PROJECT (PR_PK, PR_CL, PR_NAME) VALUES ('{W}', '{A}', 'WEB')");
        f->exec("INSERT INTO CATEGORIES (CA_PK, CA_NAME) VALUES ('{K}', 'Build')");
        f->exec("INSERT INTO TIMESHEET (TS_PK, TS_CL, TS_PR, TS_CA, TS_STARTDATE, TS_BILLABLE) "
                "VALUES ('{T1}', '{A}', '{W}', '{K}', '2026-05-01', 1)");
        f->exec("INSERT INTO TIMESHEET (TS_PK, TS_CL, TS_PR, TS_CA, TS_STARTDATE, TS_BILLABLE) "
                "VALUES ('{T2}', '{A}', '{W}', '{K}', '2026-05-02', 0)");
        // The form gets the fixture's prompter and clock, so its messages and dialogs are recorded
        // and its idea of today is the fixed date.
        form = new TCustomPrintTimesheetForm(f->prompter, f->clock);
    }

    void cleanup()
    {
        // The form is deleted first because it was built on the fixture's prompter and clock.
        delete form;
        delete f;
    }

    void dateChecks_data()
    {
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("end");
        QTest::addColumn<QString>("startMark");
        QTest::addColumn<QString>("endMark");
        // A default QDate is null and stands for a date field left empty; today is the fixed clock
        // date.
        const QDate none, today(2026, 5, 20);
        QTest::newRow("no dates") << none << none << "" << "";
        QTest::newRow("today is accepted") << today << today << "" << "";
        QTest::newRow("start tomorrow") << today.addDays(1) << none << "Start Date cannot be in the future." << "";
        QTest::newRow("end tomorrow") << none << today.addDays(1) << "" << "End Date cannot be in the future.";
        // Start 10 May after end 1 May is refused on both fields at once, each with its own
        // wording.
        QTest::newRow("end before start fails both")
            << QDate(2026, 5, 10) << QDate(2026, 5, 1) << "Start Date cannot be later than End Date."
            << "End Date cannot be earlier than the start date.";
    }

    void dateChecks()
    {
        QFETCH(QDate, start);
        QFETCH(QDate, end);
        QFETCH(QString, startMark);
        QFETCH(QString, endMark);
        form->StartDate->SetDate(start);
        form->EndDate->SetDate(end);
        form->ButtonPrint->click();
        // Reads the tooltip of the error icon the validators put beside a control; no icon means
        // no error, given as an empty string.
        auto mark = [this](QWidget *control) {
            QLabel *icon = form->Validators->ErrorProvider()->IconFor(control);
            return icon ? icon->toolTip() : QString();
        };
        QCOMPARE(mark(form->StartDate), startMark);
        QCOMPARE(mark(form->EndDate), endMark);
        // Any mark means the print was refused: exactly one message and no dialog. No marks means
        // no message and one dialog, the preview.
        const bool refused = !startMark.isEmpty() || !endMark.isEmpty();
        QCOMPARE(f->prompter.texts(), refused ? QStringList{"Cannot print as errors exist."} : QStringList{});
        QCOMPARE(f->prompter.dialogsShown.size(), refused ? 0 : 1);
    }

    void choicesMakeTheReport_data()
    {
        QTest::addColumn<bool>("byCategory");
        QTest::addColumn<bool>("nonBillable");
        QTest::addColumn<QString>("project");
        QTest::addColumn<QStringList>("conditions");
        QTest::addColumn<QStringList>("records");
        // Unchecked SelectBillable limits the report to billable records (T1 only). Checked, it
        // adds T2 and drops the TS_BILLABLE condition. A name with % is matched with LIKE, one
        // without with =, so "WE" finds no project named WEB and the report is empty.
        QTest::newRow("everything empty: billable records")
            << false << false << "" << QStringList{"AND(TS_BILLABLE = 1)", "ORDER BY CL_NAME,PR_NAME"}
            << QStringList{"{T1}"};
        QTest::newRow("with non-billable entries")
            << false << true << "" << QStringList{"AND(PR_NAME LIKE '%')"} << QStringList{"{T1}", "{T2}"};
        QTest::newRow("grouped by category")
            << true << true << "" << QStringList{"ORDER BY CA_NAME,CL_NAME"} << QStringList{"{T1}", "{T2}"};
        QTest::newRow("a typed project name") << false << true << "WE%" << QStringList{"AND(UPPER(PR_NAME) LIKE UPPER('WE%'))"}
                                              << QStringList{"{T1}", "{T2}"};
        QTest::newRow("a name matching nothing") << false << true << "WE" << QStringList{"AND(UPPER(PR_NAME) = UPPER('WE'))"}
                                                 << QStringList{};
    }

    void choicesMakeTheReport()
    {
        QFETCH(bool, byCategory);
        QFETCH(bool, nonBillable);
        QFETCH(QString, project);
        QFETCH(QStringList, conditions);
        QFETCH(QStringList, records);
        form->GroupByCategories->setChecked(byCategory);
        form->SelectBillable->setChecked(nonBillable);
        form->ProjectName->setText(project);
        form->ButtonPrint->click();
        QVERIFY2(f->prompter.messages.isEmpty(), qPrintable(f->prompter.texts().join('\n')));
        QCOMPARE(f->prompter.dialogsShown.size(), 1); // the preview
        for (const QString &condition : conditions)
            QVERIFY2(prepared().contains(condition), qPrintable(prepared()));
        // TS_BILLABLE appears in the SQL exactly when non-billable records are left out.
        QCOMPARE(prepared().contains("TS_BILLABLE"), !nonBillable);
        QStringList keys;
        // Collects the key of each row the report read, in the report's order.
        for (int row = 0; row < dmData->MasterDataset()->RecordCount(); ++row)
            keys << dmData->MasterDataset()->Value(row, "TS_PK").toString();
        QCOMPARE(keys, records);
        // The dialog stays open to print again.
        QVERIFY(form->result() != QDialog::Accepted);
    }

    void typedDatesMakeTheReport_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("range"); // empty: refused
        QTest::addColumn<QString>("mark");
        // The expected range stops after the end date, so the end time of day is not part of the
        // check.
        QTest::newRow("both") << "2026-05-02" << "2026-05-03"
                              << "BETWEEN CAST ('2026-05-02 00:00:00' AS TIMESTAMP) AND CAST ('2026-05-03 "
                              << "";
        // With only the end date typed, the range still starts at 00:00:00 of that same day.
        QTest::newRow("to alone") << "" << "2026-05-01"
                                  << "BETWEEN CAST ('2026-05-01 00:00:00' AS TIMESTAMP) AND CAST ('2026-05-01 "
                                  << "";
        // The message quotes 31 Dec 2026 in the locale's short format, so the expected text
        // matches under any locale.
        QTest::newRow("no date") << "May the second" << "" << ""
                                 << "From: \"May the second\" is not a date. Type it as "
                                        + QLocale().toString(QDate(2026, 12, 31), QLocale::ShortFormat) + ".";
    }

    void typedDatesMakeTheReport()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, range);
        QFETCH(QString, mark);
        // Typing goes through the field's own text parsing, unlike SetDate in the other tests.
        TypeInto(form->StartDate, from);
        TypeInto(form->EndDate, to);
        form->SelectBillable->setChecked(true);
        form->ButtonPrint->click();
        // An empty range marks a refused row: one error message, the tooltip on StartDate, and the
        // typed text left in the field.
        if (range.isEmpty()) {
            QCOMPARE(f->prompter.texts(), QStringList{"Cannot print as errors exist."});
            QCOMPARE(form->Validators->ErrorProvider()->IconFor(form->StartDate)->toolTip(), mark);
            QCOMPARE(form->StartDate->text(), from);
            return;
        }
        QVERIFY2(prepared().contains(range), qPrintable(prepared()));
    }

    // Mark as Invoiced takes exactly the billable records the report shows;
    // "Only records not yet invoiced" then leaves them out of the report.
    void marksTheReportsRecordsAndLeavesThemOut()
    {
        // APP's record T3 is billable but falls outside the search for "web". T1 gets 2:30 and
        // 100.00, so the summary has real totals to show.
        f->exec("INSERT INTO PROJECT (PR_PK, PR_CL, PR_NAME) VALUES ('{P}', '{A}', 'APP')");
        f->exec("INSERT INTO TIMESHEET (TS_PK, TS_CL, TS_PR, TS_CA, TS_STARTDATE, TS_BILLABLE, "
                "TS_DURATION, TS_AMOUNT) VALUES ('{T3}', '{A}', '{P}', '{K}', '2026-05-03', 1, "
                "'01:00', 50)");
        f->exec("UPDATE TIMESHEET SET TS_DURATION = '02:30', TS_AMOUNT = 100 WHERE TS_PK = '{T1}'");
        // Lowercase "web" still finds WEB because the condition without % compares both sides in
        // upper case.
        QTest::keyClicks(form->ProjectName, "web");
        // Space checks SelectBillable, so the report also shows the non-billable T2, which the
        // mark must leave out.
        QTest::keyClick(form->SelectBillable, Qt::Key_Space);
        QString summary;
        // Runs when the Mark as Invoiced dialog is shown: keeps its summary, types INV-7 and
        // presses OK.
        f->prompter.dialogScripts.enqueue([&summary](QDialog &d) {
            auto &mark = static_cast<TMarkInvoicedForm &>(d);
            summary = mark.SummaryLabel->text();
            QTest::keyClicks(mark.InvoiceNumber, "INV-7");
            QTest::mouseClick(mark.Buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
        });

        QTest::keyClick(form->ButtonMarkInvoiced, Qt::Key_Space);

        // Only T1 is counted (2:30, 100.00); T2 is left out as not billable, and T3 never appears
        // because the report's search excludes it.
        QCOMPARE(summary, "To be marked: 1 billable records not yet invoiced, 02:30:00 hours, amount "
                          "100.00.\nLeft out: 0 already invoiced, 1 not billable.");
        QCOMPARE(f->prompter.texts(),
                 QStringList{"1 records were marked as invoiced with invoice INV-7: 02:30:00 hours, "
                             "amount 100.00."});
        // The LIST aggregate over the invoice shows that T1 is the only record that got it.
        QCOMPARE(f->value("SELECT LIST(TS_PK) FROM TIMESHEET WHERE TS_INVOICE = 'INV-7'").toString(),
                 QString("{T1}"));

        // Prints again and returns the keys of the rows read. The prompter is cleared first, so
        // each call starts with no recorded messages.
        const auto printed = [this] {
            f->prompter.clear();
            form->ButtonPrint->click();
            QStringList keys;
            for (int row = 0; row < dmData->MasterDataset()->RecordCount(); ++row)
                keys << dmData->MasterDataset()->Value(row, "TS_PK").toString();
            return keys;
        };
        // An invoiced record still prints until OnlyNotInvoiced is checked; then T1 drops out and
        // only T2 is left.
        QCOMPARE(printed(), (QStringList{"{T1}", "{T2}"}));
        QTest::keyClick(form->OnlyNotInvoiced, Qt::Key_Space);
        QCOMPARE(printed(), QStringList{"{T2}"});

        // Nothing left to mark.
        f->prompter.clear();
        // No script is queued: T1 is invoiced and T2 is not billable, so the mark reports this and
        // opens no dialog.
        QTest::keyClick(form->ButtonMarkInvoiced, Qt::Key_Space);
        QCOMPARE(f->prompter.texts(),
                 QStringList{"None of the records shown is billable and not yet invoiced (0 already "
                             "invoiced, 1 not billable).\nNothing was marked."});
        // Reset also clears OnlyNotInvoiced, not only the search fields.
        form->ButtonReset->click();
        QVERIFY(!form->OnlyNotInvoiced->isChecked());
    }

    void pickerDatesAndReset()
    {
        // A client alone may be chosen; the report covers one day when one date is set.
        f->prompter.dialogScripts.enqueue([](QDialog &d) {
            // Picks the client node alone and confirms, which fills ClientName and leaves
            // ProjectName empty.
            auto &picker = static_cast<TSelectClientProjectForm &>(d);
            QVERIFY(picker.SelectNode({"Acme"}));
            picker.SelectAction->trigger();
        });
        form->ClientName->Button()->click();
        QCOMPARE(form->ClientName->text(), QString("Acme"));
        QVERIFY(form->ProjectName->text().isEmpty());
        // With only the start date set, the range runs from 00:00:00 to 23:59:59 of 2 May. With
        // non-billable records included, that day holds only T2, hence one row.
        form->StartDate->SetDate(QDate(2026, 5, 2));
        form->SelectBillable->setChecked(true);
        form->ButtonPrint->click();
        QVERIFY(prepared().contains("(UPPER(CL_NAME) = UPPER('Acme'))"));
        QVERIFY(prepared().contains("BETWEEN CAST ('2026-05-02 00:00:00' AS TIMESTAMP) AND CAST "
                                    "('2026-05-02 23:59:59' AS TIMESTAMP)"));
        QCOMPARE(dmData->MasterDataset()->RecordCount(), 1);

        // Reset empties the client and date fields and unchecks SelectBillable.
        form->ButtonReset->click();
        QVERIFY(form->ClientName->text().isEmpty());
        QVERIFY(form->StartDate->IsEmpty());
        QVERIFY(!form->SelectBillable->isChecked());
        // Every label names its control.
        for (QLabel *label : form->findChildren<QLabel *>())
            QVERIFY2(label->buddy(), qPrintable(label->text()));
    }
};

QTEST_MAIN(TestCustomTimesheet)
#include "tst_customtimesheet.moc"
