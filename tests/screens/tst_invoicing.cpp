/*
 * Tests marking timesheet records as invoiced, the lock this puts on them, unmarking, the invoice
 * log and history, and two data modules marking the same records. init builds the data the class
 * comment describes and marks R4 as invoice 2026-001 of 31 January. Helpers open the Timesheets
 * list over every project, answer the Mark as Invoiced dialog with a number, and mark all the
 * list's billable records under one invoice. Each action is triggered on a list frame or detail
 * form, and the fixture's prompter runs the queued script when a dialog shows. Tests compare the
 * recorded messages with the TIMESHEET and INVOICELOG rows.
 */
#include "common/appfixture.h"
#include "common/typing.h"
#include "core/localeformats.h"
#include "core/apperror.h"
#include "data/clientdataset.h"
#include "data/invoicing.h"
#include "data/sqlfilterclass.h"
#include "framework/dateedit.h"
#include "framework/editbutton.h"
#include "framework/listgridmodel.h"
#include "framework/recordbuffer.h"
#include "screens/listclients.h"
#include "screens/listprojects.h"
#include "screens/listtimesheets.h"
#include "screens/invoicehistory.h"
#include "screens/markinvoiced.h"
#include "screens/unmarkinvoice.h"
#include "screens/project.h"
#include "screens/selectclientproject.h"
#include "screens/timesheet.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QSysInfo>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

// ACME with the projects ALPHA and its sub-project Alpha Sub, Bravo with
// Gamma; four records: R1 and R2 billable on ALPHA (1:30, 60.00 and 2:00,
// 80.00), R3 not billable on Alpha Sub, R4 billable on Gamma (0:45, 30.00).
// The clock stands on 2 March 2026, 09:00.
class TestInvoicing : public QObject
{
    Q_OBJECT

    AppFixture *f = nullptr;
    // Parent of the list frames the tests create; cleanup deletes it, and with it every frame not
    // deleted earlier.
    QWidget *host = nullptr;

    // Every record gets category K1, 2 Feb 2026 at 09:00, no pause and rate 40. The duration is
    // parsed as hh:mm, so "01:30" is stored as 1:30:00.
    void record(const QString &key, const QString &client, const QString &project,
                const QString &duration, int billable, double amount)
    {
        f->exec("INSERT INTO TIMESHEET (TS_PK, TS_CL, TS_PR, TS_CA, TS_STARTDATE, TS_STARTTIME, "
                "TS_DURATION, TS_PAUSE, TS_RATE, TS_BILLABLE, TS_AMOUNT) "
                "VALUES (:K, :CL, :PR, '{K1}', '2026-02-02', '09:00', :D, '00:00', 40, :B, :A)",
                {{"K", key}, {"CL", client}, {"PR", project},
                 {"D", QTime::fromString(duration, "hh:mm")}, {"B", billable}, {"A", amount}});
    }

    // FetchAll loads every row, so RecordCount covers the whole search and not only the first
    // fetch.
    TListTimesheetsFrame *openList()
    {
        auto *frame = TBaseListFrame::Create<TListTimesheetsFrame>(f->prompter, f->clock, host);
        // Every project: the list wants a criterion.
        QTest::keyClicks(frame->ProjectName, "%");
        frame->FindAction->trigger();
        frame->ListDataset->FetchAll();
        return frame;
    }

    // Gives an empty string when the record has no invoice, because a null value converts to an
    // empty QString.
    QString invoiceOf(const QString &key)
    {
        return f->value("SELECT TS_INVOICE FROM TIMESHEET WHERE TS_PK = '" + key + "'").toString();
    }

    // The dialog's answer: the number typed, then OK pressed.
    static std::function<void(QDialog &)> typeAndPressOk(const QString &number)
    {
        // The returned script copies the number, so it stays valid after the caller's string is
        // gone.
        return [number](QDialog &d) {
            auto &form = static_cast<TMarkInvoicedForm &>(d);
            QTest::keyClicks(form.InvoiceNumber, number);
            QTest::mouseClick(form.Buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
        };
    }

    // Marks R1 and R2, since R3 is not billable and R4 is invoiced already. The prompter is
    // cleared afterwards, so later checks see only their own messages.
    void markAll(const QString &invoice)
    {
        TListTimesheetsFrame *frame = openList();
        f->prompter.dialogScripts.enqueue(typeAndPressOk(invoice));
        frame->MarkInvoicedAction->trigger();
        delete frame;
        f->prompter.clear();
    }

private slots:
    void init()
    {
        f = new AppFixture;
        host = new QWidget;
        f->clock.set(QDateTime(QDate(2026, 3, 2), QTime(9, 0)));
        f->exec("INSERT INTO CLIENT (CL_PK, CL_NAME, CL_CONTACT) VALUES ('{C1}', 'ACME', 'Ann')");
        f->exec("INSERT INTO CLIENT (CL_PK, CL_NAME) VALUES ('{C2}', 'Bravo')");
        f->exec("INSERT INTO PROJECT (PR_PK, PR_CL, PR_NAME, PR_STATUS, PR_STARTDATE) "
                "VALUES ('{P1}', '{C1}', 'ALPHA', 'IN PROGRESS', '2026-01-01')");
        f->exec("INSERT INTO PROJECT (PR_PK, PR_CL, PR_PR, PR_NAME) VALUES ('{P2}', '{C1}', '{P1}', 'Alpha Sub')");
        f->exec("INSERT INTO PROJECT (PR_PK, PR_CL, PR_NAME) VALUES ('{P3}', '{C2}', 'Gamma')");
        f->exec("INSERT INTO CATEGORIES (CA_PK, CA_NAME) VALUES ('{K1}', 'Design')");
        record("{R1}", "{C1}", "{P1}", "01:30", 1, 60);
        record("{R2}", "{C1}", "{P1}", "02:00", 1, 80);
        record("{R3}", "{C1}", "{P2}", "01:00", 0, 0);
        record("{R4}", "{C2}", "{P3}", "00:45", 1, 30);
        f->exec("UPDATE TIMESHEET SET TS_INVOICE = '2026-001', TS_INVOICEDATE = '2026-01-31' "
                "WHERE TS_PK = '{R4}'");
    }

    void cleanup()
    {
        delete host;
        delete f;
        f = nullptr;
    }

    // The dialog's summary counts R1 and R2: 1:30 + 2:00 = 3:30 and 60 + 80 = 140.00. It leaves
    // out R4 as invoiced and R3 as not billable. The invoice date defaults to the clock's day.
    void marksTheShownRecordsInOneGoAndWritesTheLog()
    {
        TListTimesheetsFrame *frame = openList();
        QString summary;
        f->prompter.dialogScripts.enqueue([&summary](QDialog &d) {
            auto &form = static_cast<TMarkInvoicedForm &>(d);
            QCOMPARE(form.windowTitle(), QString("Mark as Invoiced"));
            QCOMPARE(form.InvoiceDate->Date(), QDate(2026, 3, 2));
            summary = form.SummaryLabel->text();
            typeAndPressOk("2026-014")(d);
        });

        frame->MarkInvoicedAction->trigger();

        QCOMPARE(summary, "To be marked: 2 billable records not yet invoiced, 03:30:00 hours, amount "
                          "140.00.\nLeft out: 1 already invoiced, 1 not billable.");
        QCOMPARE(f->prompter.texts(),
                 QStringList{"2 records were marked as invoiced with invoice 2026-014: 03:30:00 hours, "
                             "amount 140.00."});
        QCOMPARE(invoiceOf("{R1}"), QString("2026-014"));
        QCOMPARE(invoiceOf("{R2}"), QString("2026-014"));
        QCOMPARE(invoiceOf("{R3}"), QString());
        QCOMPARE(invoiceOf("{R4}"), QString("2026-001"));
        QCOMPARE(f->value("SELECT TS_INVOICEDATE FROM TIMESHEET WHERE TS_PK = '{R1}'").toDate(),
                 QDate(2026, 3, 2));
        QCOMPARE(f->value("SELECT COUNT(*) FROM INVOICELOG").toInt(), 1);
        // One log row holds the action, invoice, date, record count, hours as a decimal (3:30 is
        // 3.5), amount and the clock time of the mark.
        QCOMPARE(f->value("SELECT IL_ACTION || '|' || IL_INVOICE || '|' || IL_INVOICEDATE || '|' "
                          "|| IL_RECORDS || '|' || IL_HOURS || '|' || IL_AMOUNT || '|' || IL_WHEN "
                          "FROM INVOICELOG").toString(),
                 QString("Mark|2026-014|2026-03-02|2|3.500000000000000|140.0000000000000|"
                         "2026-03-02 09:00:00.0000"));
        // The log also names the machine by its host name.
        QCOMPARE(f->value("SELECT IL_COMPUTER FROM INVOICELOG").toString(), QSysInfo::machineHostName());
        // The list was read again and shows the invoice.
        frame->ListDataset->FetchAll();
        // Finds the TS_INVOICE column in the grid model, to check its title and the cell shown for
        // R1.
        const auto &columns = frame->GridModel->Columns();
        const auto column = std::find_if(columns.begin(), columns.end(),
                                         [](const auto &c) { return c.field == "TS_INVOICE"; });
        QVERIFY(column != columns.end());
        QCOMPARE(column->title, QString("Invoice"));
        // The row of R1 in the reread list, or -1 when it is missing.
        const int row = [&] {
            for (int r = 0; r < frame->ListDataset->RecordCount(); ++r)
                if (frame->ListDataset->Value(r, "TS_PK").toString() == "{R1}")
                    return r;
            return -1;
        }();
        QCOMPARE(frame->GridModel->index(row, int(column - columns.begin())).data().toString(),
                 QString("2026-014"));
        // The action is also offered in the list's context menu.
        QVERIFY(frame->PopupMenu1->actions().contains(frame->MarkInvoicedAction));
    }

    // The mark takes what the list's search finds, not what else is
    // billable; a record added since the list was read is taken too.
    void marksWhatTheSearchFinds()
    {
        // R5 is billable but on Gamma, which the search for "alpha" does not find. R6 is added to
        // ALPHA after the search ran.
        record("{R5}", "{C2}", "{P3}", "01:00", 1, 40);
        auto *frame = TBaseListFrame::Create<TListTimesheetsFrame>(f->prompter, f->clock, host);
        QTest::keyClicks(frame->ProjectName, "alpha");
        frame->FindAction->trigger();
        record("{R6}", "{C1}", "{P1}", "00:15", 1, 10);
        f->prompter.dialogScripts.enqueue(typeAndPressOk("2026-015"));

        frame->MarkInvoicedAction->trigger();

        // R1, R2 and R6 are marked: 1:30 + 2:00 + 0:15 = 3:45 and 60 + 80 + 10 = 150.00. R6 counts
        // even though it was added after the list was read.
        QCOMPARE(f->prompter.texts(),
                 QStringList{"3 records were marked as invoiced with invoice 2026-015: 03:45:00 hours, "
                             "amount 150.00."});
        // LIST over an ordered subquery gives the marked keys in key order.
        QCOMPARE(f->value("SELECT LIST(TS_PK, ',') FROM (SELECT TS_PK FROM TIMESHEET "
                          "WHERE TS_INVOICE = '2026-015' ORDER BY TS_PK)").toString(),
                 QString("{R1},{R2},{R6}"));
        QCOMPARE(invoiceOf("{R5}"), QString());
    }

    void badInputIsRefusedAndNothingChanges_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("date"); // typed over today's date, unless empty
        QTest::addColumn<QString>("message");
        // Whitespace alone counts as no number. 60 characters exceed the 40 allowed. A date a year
        // ahead is beyond the 31-day limit. An unreadable date is quoted back with the locale's
        // short format.
        QTest::newRow("empty") << "" << "" << "Enter the invoice number.\nNothing was marked.";
        QTest::newRow("blank") << "   " << "" << "Enter the invoice number.\nNothing was marked.";
        QTest::newRow("60 characters") << QString(60, 'x') << ""
                                       << "An invoice number holds at most 40 characters; this one "
                                          "has 60.\nNothing was marked.";
        QTest::newRow("date a year ahead") << "2026-014" << "2027-03-02"
                                           << "The invoice date lies more than 31 days ahead.\n"
                                              "Nothing was marked.";
        QTest::newRow("not a date") << "2026-014" << "2 Mrch"
                                    << "Invoice date: \"2 Mrch\" is not a date. Type it as "
                                       + QLocale().toString(QDate(2026, 12, 31), LocaleFormats::shortDateFormat())
                                       + ".\nNothing was marked.";
    }

    void badInputIsRefusedAndNothingChanges()
    {
        QFETCH(QString, number);
        QFETCH(QString, date);
        QFETCH(QString, message);
        TListTimesheetsFrame *frame = openList();
        bool stillOpen = false;
        // Presses OK, records whether the dialog stayed open after the refusal, then presses
        // Cancel to close it.
        f->prompter.dialogScripts.enqueue([&](QDialog &d) {
            auto &form = static_cast<TMarkInvoicedForm &>(d);
            QTest::keyClicks(form.InvoiceNumber, number);
            if (!date.isEmpty())
                TypeInto(form.InvoiceDate, date);
            QTest::mouseClick(form.Buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
            stillOpen = d.result() != QDialog::Accepted;
            form.Buttons->button(QDialogButtonBox::Cancel)->click();
        });

        frame->MarkInvoicedAction->trigger();

        QVERIFY(stillOpen);
        QCOMPARE(f->prompter.texts(), QStringList{message});
        // Only R4's earlier invoice remains, and no log row was written.
        QCOMPARE(f->value("SELECT COUNT(*) FROM TIMESHEET WHERE TS_INVOICE IS NOT NULL").toInt(), 1);
        QCOMPARE(f->value("SELECT COUNT(*) FROM INVOICELOG").toInt(), 0);
    }

    // After markAll, R1, R2 and R4 are invoiced and R3 is not billable, so nothing is left to
    // mark.
    void nothingToMarkSaysSoWithoutTheDialog()
    {
        markAll("2026-014");
        TListTimesheetsFrame *frame = openList();
        const qsizetype dialogs = f->prompter.dialogsShown.size();

        frame->MarkInvoicedAction->trigger();

        // The number of dialogs shown is unchanged: the message comes without opening the dialog.
        QCOMPARE(f->prompter.dialogsShown.size(), dialogs);
        QCOMPARE(f->prompter.texts(),
                 QStringList{"None of the records shown is billable and not yet invoiced (3 "
                             "already invoiced, 1 not billable).\nNothing was marked."});
        QCOMPARE(f->value("SELECT COUNT(*) FROM INVOICELOG").toInt(), 1);
    }

    // Every way the program changes a record leaves an invoiced one as it is.
    void invoicedRecordsAreLocked_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("message");
        // The invoice date in the message is 2 Mar 2026 because markAll ran with the clock on that
        // day.
        const QString locked = "This record was invoiced on 2 Mar 2026 with invoice 2026-014 and "
                               "cannot be changed.";
        QTest::newRow("edit") << "edit" << locked;
        QTest::newRow("delete") << "delete" << locked;
        QTest::newRow("delete client") << "delete client"
                                       << "The client ACME holds 2 invoiced records and cannot be deleted.";
        QTest::newRow("delete project") << "delete project"
                                        << "The project ALPHA holds 2 invoiced records and cannot be deleted.";
        // ALPHA with its sub-project still counts 2 invoiced records, because Alpha Sub's only
        // record is not billable and so was never marked.
        QTest::newRow("move project") << "move project"
                                      << "The project ALPHA holds 2 invoiced records (with its "
                                         "sub-projects) and cannot move to another client.";
        QTest::newRow("another program") << "statement"
                                         << "This record was invoiced and cannot be changed.";
    }

    void invoicedRecordsAreLocked()
    {
        QFETCH(QString, path);
        QFETCH(QString, message);
        markAll("2026-014");
        // Key fields of R1 joined into one string, compared afterwards to show that nothing in the
        // record changed.
        const QString before = f->value("SELECT TS_CL || TS_PR || TS_DURATION || TS_AMOUNT || "
                                        "TS_INVOICE FROM TIMESHEET WHERE TS_PK = '{R1}'").toString();

        QString shown;
        // The edit form shows the lock in its status bar with Save disabled. Return is pressed as
        // a save attempt before Cancel, and EditRecord reports no change.
        if (path == "edit") {
            f->prompter.dialogScripts.enqueue([&shown](QDialog &d) {
                auto &form = static_cast<TTimesheetDetailForm &>(d);
                shown = form.StatusBar()->currentMessage();
                QVERIFY(!form.SaveAction()->isEnabled());
                QTest::keyClick(&form, Qt::Key_Return);
                form.CancelAction()->trigger();
            });
            auto form = TBaseDetailForm::Create<TTimesheetDetailForm>(f->prompter, f->clock);
            QVERIFY(!form->EditRecord("{R1}"));
        } else if (path.startsWith("delete")) {
            // Chooses the list by path; the client and project lists are then searched by name so
            // the target row is present.
            TBaseListFrame *frame = path == "delete"
                ? static_cast<TBaseListFrame *>(openList())
                : path == "delete client"
                ? static_cast<TBaseListFrame *>(TBaseListFrame::Create<TListClientsFrame>(f->prompter, f->clock, host))
                : TBaseListFrame::Create<TListProjectsFrame>(f->prompter, f->clock, host);
            if (auto *clients = qobject_cast<TListClientsFrame *>(frame))
                QTest::keyClicks(clients->ClientName, "ACME");
            if (auto *projects = qobject_cast<TListProjectsFrame *>(frame))
                QTest::keyClicks(projects->ProjectName, "ALPHA");
            frame->FindAction->trigger();
            frame->ListDataset->FetchAll();
            const QString key = path == "delete" ? "{R1}" : path == "delete client" ? "{C1}" : "{P1}";
            // Makes the row holding the key current, so Delete acts on that record.
            for (int row = 0; row < frame->ListDataset->RecordCount(); ++row)
                if (frame->ListDataset->Value(row, frame->GetKeyFieldName()).toString() == key)
                    frame->ListGrid->setCurrentIndex(frame->ListGrid->model()->index(row, 0));
            // Cleared so that the delete's own message is the only one counted.
            f->prompter.clear();
            frame->DeleteAction->trigger();
            QVERIFY2(f->prompter.texts().size() == 1, qPrintable(f->prompter.texts().join('|')));
            shown = f->prompter.texts().value(0);
        } else if (path == "move project") {
            // The picker script is queued from inside the project form's script, so it runs when
            // the client button opens the picker. Save is then tried and the form cancelled.
            f->prompter.dialogScripts.enqueue([this](QDialog &d) {
                auto &form = static_cast<TProjectDetailForm &>(d);
                f->prompter.dialogScripts.enqueue([](QDialog &picker) {
                    QVERIFY(static_cast<TSelectClientProjectForm &>(picker).SelectNode({"Bravo"}));
                    static_cast<TSelectClientProjectForm &>(picker).SelectAction->trigger();
                });
                form.ClientName->Button()->click();
                QCOMPARE(form.ClientName->text(), QString("Bravo"));
                form.SaveAction()->trigger();
                form.CancelAction()->trigger();
            });
            auto form = TBaseDetailForm::Create<TProjectDetailForm>(f->prompter, f->clock);
            QVERIFY(!form->EditRecord("{P1}"));
            shown = f->prompter.texts().join('|');
            // The project still belongs to ACME.
            QCOMPARE(f->value("SELECT PR_CL FROM PROJECT WHERE PR_PK = '{P1}'").toString(), QString("{C1}"));
        } else {
            // A direct UPDATE is refused by the database itself; exec throws AppError carrying
            // that message.
            try {
                f->exec("UPDATE TIMESHEET SET TS_AMOUNT = 1 WHERE TS_PK = '{R1}'");
            } catch (const AppError &e) {
                shown = e.message();
            }
        }

        QVERIFY2(shown.contains(message), qPrintable(shown));
        QCOMPARE(f->value("SELECT TS_CL || TS_PR || TS_DURATION || TS_AMOUNT || TS_INVOICE "
                          "FROM TIMESHEET WHERE TS_PK = '{R1}'").toString(),
                 before);
        // All four records remain, so no delete path removed anything.
        QCOMPARE(f->value("SELECT COUNT(*) FROM TIMESHEET").toInt(), 4);
    }

    void unmarkUnlocksAfterTheConfirmationAndTheHistoryShowsItFirst()
    {
        markAll("2026-014");
        // The clock moves a day on, so the unmark is logged at a later time than the mark.
        f->clock.set(QDateTime(QDate(2026, 3, 3), QTime(10, 0)));
        TListTimesheetsFrame *frame = openList();
        f->prompter.dialogScripts.enqueue([](QDialog &d) {
            auto &form = static_cast<TUnmarkInvoiceForm &>(d);
            QTest::keyClicks(form.InvoiceNumber, "2026-014");
            QTest::keyClicks(form.Reason, "Wrong client");
            QTest::mouseClick(form.Buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
        });

        frame->UnmarkInvoiceAction->trigger();

        // The prompter records the confirmation question and then the result; the records were
        // unlocked, so the confirmation was accepted.
        QCOMPARE(f->prompter.texts(),
                 (QStringList{"Unmark invoice 2026-014? Its 2 records, 03:30:00 hours, amount 140.00 "
                              "will be unlocked and can be changed again.",
                              "Invoice 2026-014 was unmarked: 2 records, 03:30:00 hours, amount "
                              "140.00 unlocked."}));
        QCOMPARE(invoiceOf("{R1}"), QString());
        QCOMPARE(invoiceOf("{R4}"), QString("2026-001"));
        // This update must now succeed where the locked record refused it.
        f->exec("UPDATE TIMESHEET SET TS_AMOUNT = 1 WHERE TS_PK = '{R1}'");

        QStringList rows;
        f->prompter.dialogScripts.enqueue([&rows](QDialog &d) {
            auto &history = static_cast<TInvoiceHistoryForm &>(d);
            for (int row = 0; row < history.GridModel->rowCount(); ++row) {
                QStringList cells;
                // The chosen cells give action, invoice, records, hours, amount and reason, with
                // the newest entry, the unmark, first.
                for (int column : {1, 2, 4, 5, 6, 7})
                    cells << history.GridModel->index(row, column).data().toString();
                rows << cells.join('|');
            }
        });
        frame->InvoiceHistoryAction->trigger();
        QCOMPARE(rows, (QStringList{"Unmark|2026-014|2|03:30:00|140.00|Wrong client",
                                    "Mark|2026-014|2|03:30:00|140.00|"}));
    }

    void unmarkRefusesBadInput_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("message");
        // Each row is refused with "Nothing was unmarked." Reasons made of spaces count as no
        // reason.
        QTest::newRow("no number") << "" << "Typo" << "Enter the invoice number.\nNothing was unmarked.";
        QTest::newRow("unknown invoice") << "2099-1" << "Typo"
                                         << "No record holds the invoice 2099-1.\nNothing was unmarked.";
        QTest::newRow("no reason") << "2026-014" << "  " << "Enter the reason.\nNothing was unmarked.";
    }

    void unmarkRefusesBadInput()
    {
        QFETCH(QString, number);
        QFETCH(QString, reason);
        QFETCH(QString, message);
        markAll("2026-014");
        TListTimesheetsFrame *frame = openList();
        // Presses OK, then Cancel to close the dialog once the refusal is shown.
        f->prompter.dialogScripts.enqueue([&](QDialog &d) {
            auto &form = static_cast<TUnmarkInvoiceForm &>(d);
            QTest::keyClicks(form.InvoiceNumber, number);
            QTest::keyClicks(form.Reason, reason);
            QTest::mouseClick(form.Buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
            form.Buttons->button(QDialogButtonBox::Cancel)->click();
        });

        frame->UnmarkInvoiceAction->trigger();

        QCOMPARE(f->prompter.texts(), QStringList{message});
        // R1 keeps its invoice, and only markAll's log row exists.
        QCOMPARE(invoiceOf("{R1}"), QString("2026-014"));
        QCOMPARE(f->value("SELECT COUNT(*) FROM INVOICELOG").toInt(), 1);
    }

    // Two machines with the dialog open on the same records: each record
    // gets one invoice, the second is told how many the first took.
    void twoDataModulesMarkingAtOnce()
    {
        // A filter on TIMESHEET with no conditions, so the summary covers R1 and R2, the billable
        // records not yet invoiced.
        const TSQLFilter everyRecord("TIMESHEET");
        const Invoicing::Summary summary = Invoicing::Summarize(*dmData, &everyRecord);
        QCOMPARE(summary.records, 2);
        // A second data module over the same database, summarized before either marks, as when two
        // dialogs are open at once.
        TdmData other(f->prompter, *ProgramOptions);
        other.DataModuleCreate();
        const Invoicing::Summary otherSummary = Invoicing::Summarize(other, &everyRecord);

        // The second mark finds both records taken by the first: it marks none and reports 2
        // taken. Only the first mark wrote a log row.
        const auto first = Invoicing::Mark(other, otherSummary, "A-1", QDate(2026, 3, 2), f->clock.now());
        const auto second = Invoicing::Mark(*dmData, summary, "B-1", QDate(2026, 3, 2), f->clock.now());

        QCOMPARE(first.marked, 2);
        QCOMPARE(second.marked, 0);
        QCOMPARE(second.taken, 2);
        QCOMPARE(invoiceOf("{R1}"), QString("A-1"));
        QCOMPARE(invoiceOf("{R2}"), QString("A-1"));
        QCOMPARE(f->value("SELECT COUNT(*) FROM INVOICELOG").toInt(), 1);
    }
};

QTEST_MAIN(TestInvoicing)
#include "tst_invoicing.moc"
