/*
 * Drives the project list frame, the project detail dialog and the date edit through scripted
 * interactions against a fixture database, checking the SQL they build, the cells and report
 * values they show, and the rows they store. Each test gets a fresh AppFixture and host widget
 * from init, seeded with two clients, four projects and three timesheets, and loses them in
 * cleanup. Dialogs never block: a test queues a script on the fixture's prompter before the call
 * that opens a dialog, and the next dialog that opens is handed to that script. So pick must come
 * before the click that opens the picker. Messages the screens show are collected on the prompter
 * and compared afterwards.
 */
#include "common/appfixture.h"
#include "common/typing.h"
#include "core/messages.h"
#include "data/clientdataset.h"
#include "framework/dateedit.h"
#include "framework/dbpositivefloatedit.h"
#include "framework/editbutton.h"
#include "framework/listgridmodel.h"
#include "framework/validators.h"
#include "screens/listprojects.h"
#include "screens/project.h"
#include "screens/selectclientproject.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCalendarWidget>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

// Acme with the top-level project WEB SHOP (records T1, T2), its sub-project
// WEB SHOP API (record T3) and the NOT YET STARTED project DOCS; Bravo with
// nothing.
class TestProjects : public QObject
{
    Q_OBJECT

    AppFixture *f = nullptr;
    // Parent for the list frames made by openList; deleting it in cleanup also deletes them, since
    // a Qt parent owns its children.
    QWidget *host = nullptr;

    TListProjectsFrame *openList()
    {
        // The frame is built on the fixture's prompter and clock, so its messages and its idea of
        // today come from the fixture.
        auto *frame = TBaseListFrame::Create<TListProjectsFrame>(f->prompter, f->clock, host);
        frame->resize(700, 400);
        return frame;
    }

    // Reads one column of the grid model as display strings, row by row in shown order, so a test
    // can compare names or dates with a literal list.
    static QStringList column(TListProjectsFrame *frame, int column)
    {
        QStringList list;
        for (int row = 0; row < frame->GridModel->rowCount(); ++row)
            list << frame->GridModel->index(row, column).data().toString();
        return list;
    }

    // Runs a query through the fixture and gives its first value as text; a count comes back as
    // "0" and an empty PR_PR as an empty string.
    QString one(const QString &sql) { return f->value(sql).toString(); }

    // Picks the node at this path in the next picker that opens.
    void pick(const QStringList &path)
    {
        // The script runs later, when the picker opens; path is captured by value because the
        // caller's temporary list is gone by then. A failing QVERIFY only leaves the lambda, so
        // the failure is recorded but the picker is not confirmed.
        f->prompter.dialogScripts.enqueue([path](QDialog &d) {
            auto &picker = static_cast<TSelectClientProjectForm &>(d);
            QVERIFY(picker.SelectNode(path));
            picker.SelectAction->trigger();
        });
    }

    // Opens the project's dialog for editing and runs the script in it.
    bool edit(const QString &key, const std::function<void(TProjectDetailForm &)> &script)
    {
        auto form = TBaseDetailForm::Create<TProjectDetailForm>(f->prompter, f->clock);
        // The script is captured by reference, which holds because the queued lambda runs inside
        // EditRecord while form and script still exist. The returned bool is EditRecord's result,
        // which these tests expect to be true only when Save went through.
        f->prompter.dialogScripts.enqueue(
            [&](QDialog &d) { script(static_cast<TProjectDetailForm &>(d)); });
        return form->EditRecord(key);
    }

private slots:
    // Qt Test calls init before every test function and every data row, so each row starts from
    // this same seed.
    void init()
    {
        f = new AppFixture;
        host = new QWidget;
        f->exec("INSERT INTO CLIENT (CL_PK, CL_NAME, CL_DEFAULTRATE) VALUES ('{A}', 'Acme', 45)");
        f->exec("INSERT INTO CLIENT (CL_PK, CL_NAME, CL_DEFAULTRATE) VALUES ('{B}', 'Bravo', 30)");
        f->exec("INSERT INTO PROJECT (PR_PK, PR_CL, PR_PR, PR_NAME, PR_CODE, PR_STATUS, PR_STARTDATE, "
                "PR_ENDDATE, PR_RATE, PR_PCTCOMPLETE) VALUES ('{W}', '{A}', '', 'WEB SHOP', 'W1', "
                "'IN PROGRESS', '2026-02-01', '2026-06-30', 60, 37.5)");
        // 1899-12-30 is the date these tests treat as empty: the list shows it as a blank cell,
        // and saves of empty or unneeded dates store it.
        f->exec("INSERT INTO PROJECT (PR_PK, PR_CL, PR_PR, PR_NAME, PR_STATUS, PR_STARTDATE, PR_ENDDATE, "
                "PR_RATE) VALUES ('{WA}', '{A}', '{W}', 'WEB SHOP API', 'IN PROGRESS', '2026-02-01', "
                "'1899-12-30', 70)");
        f->exec("INSERT INTO PROJECT (PR_PK, PR_CL, PR_NAME, PR_STATUS, PR_STARTDATE, PR_ENDDATE) "
                "VALUES ('{D}', '{A}', 'DOCS', 'NOT YET STARTED', '1899-12-30', '1899-12-30')");
        // ORPHAN points at client {GONE}, which has no CLIENT row, so the list's inner join leaves
        // it out while the detail form can still load it.
        f->exec("INSERT INTO PROJECT (PR_PK, PR_CL, PR_NAME) VALUES ('{LOST}', '{GONE}', 'ORPHAN')");
        // T1 and T2 belong to WEB SHOP and T3 to its sub-project; the delete and client-change
        // tests count them.
        for (const auto &[key, project] : {std::pair{"{T1}", "{W}"}, {"{T2}", "{W}"}, {"{T3}", "{WA}"}})
            f->exec("INSERT INTO TIMESHEET (TS_PK, TS_CL, TS_PR) VALUES (:K, '{A}', :P)",
                    {{"K", key}, {"P", project}});
    }

    void cleanup()
    {
        // typedDates and the calendar test switch to US English for the M/d/yy short format;
        // restoring C keeps later tests from inheriting it.
        QLocale::setDefault(QLocale::c());
        delete host;
        delete f;
    }

    void listStatementsCellsAndSearch()
    {
        TListProjectsFrame *frame = openList();
        // The statement uses CRLF line ends and, with empty search fields, LIKE '%' patterns that
        // match every name; the expected text must match byte for byte.
        QCOMPARE(frame->ListSQL, QString("SELECT * FROM PROJECT\r\nINNER JOIN CLIENT ON CL_PK = PR_CL\r\n"
                                         "WHERE\r\n(CL_NAME LIKE '%')\r\nAND(PR_NAME LIKE '%')\r\n"
                                         "ORDER BY CL_NAME,PR_NAME \r\n"));
        QStringList titles;
        for (int c = 0; c < frame->GridModel->columnCount(); ++c)
            titles << frame->GridModel->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(titles, (QStringList{"Name", "Code", "Start Date", "End Date", "Status", "Client"}));
        QCOMPARE(frame->ListGrid->columnWidth(0), 150);
        QCOMPARE(frame->ListGrid->columnWidth(5), 150);
        // The project whose client row is gone is not listed.
        QCOMPARE(column(frame, 0), (QStringList{"DOCS", "WEB SHOP", "WEB SHOP API", "TEMP PROJECT"}));
        // Dates of 0 show empty.
        QCOMPARE(column(frame, 2)[0], QString());
        // Row 2 is WEB SHOP API, whose end date is the empty date, while row 1, WEB SHOP, has a
        // real start date.
        QCOMPARE(column(frame, 3)[2], QString());
        QVERIFY(!column(frame, 2)[1].isEmpty());

        // Typed letters become capitals; a % makes a pattern.
        QTest::keyClicks(frame->ProjectName, "web%");
        QCOMPARE(frame->ProjectName->text(), QString("WEB%"));
        frame->FindAction->trigger();
        // With a % in the field, both sides of LIKE are upper-cased, so the pattern matches
        // regardless of case.
        QVERIFY(frame->ListSQL.contains("AND(UPPER(PR_NAME) LIKE UPPER('WEB%'))"));
        QCOMPARE(column(frame, 0), (QStringList{"WEB SHOP", "WEB SHOP API"}));

        // The picker fills both search fields; a client alone empties the project.
        pick({"Acme", "DOCS"});
        frame->ClientName->Button()->click();
        QCOMPARE(frame->ClientName->text(), QString("Acme"));
        QCOMPARE(frame->ProjectName->text(), QString("DOCS"));
        pick({"Bravo"});
        frame->ClientName->Button()->click();
        QVERIFY(frame->ProjectName->text().isEmpty());
        frame->FindAction->trigger(); // the picked client alone is a criterion
        QVERIFY(f->prompter.messages.isEmpty());
        // A picked client is matched with = rather than LIKE, and Bravo has no projects, so the
        // count label reads 0.
        QVERIFY(frame->ListSQL.contains("(UPPER(CL_NAME) = UPPER('Bravo'))"));
        QCOMPARE(frame->RecordCountLabel->text(), QString("Total No. of Records: 0"));
        // Reset empties the search fields and lists all four joined rows again.
        frame->ResetAction->trigger();
        QVERIFY(frame->ClientName->text().isEmpty());
        QCOMPARE(column(frame, 0).size(), 4);
    }

    void reportValuesAndPrintOrder()
    {
        // A local subclass only to make the protected ReporterGetValue callable; Create still
        // builds it like the real frame.
        struct Frame : TListProjectsFrame
        {
            using TListProjectsFrame::TListProjectsFrame;
            using TListProjectsFrame::ReporterGetValue;
        };
        auto *frame = TBaseListFrame::Create<Frame>(f->prompter, f->clock, host);
        const auto value = [&](int row, const QString &name) {
            // The seed text shows whether ReporterGetValue touched it: an unknown name leaves it
            // as "unchanged".
            QString text = "unchanged";
            // The callback reads fields from the given dataset row, so the test chooses which
            // record the report sees.
            frame->ReporterGetValue(name, text, [&](const QString &field) {
                return frame->ListDataset->Value(row, field);
            });
            return text;
        };
        QCOMPARE(value(0, "ProjectStartDate"), QString()); // DOCS, not yet started
        // DOCS has no PR_PCTCOMPLETE, yet the value comes out with two decimals as 0.00; WEB
        // SHOP's 37.5 becomes 37.50.
        QCOMPARE(value(0, "PercentComplete"), QString("0.00"));
        QCOMPARE(value(1, "PercentComplete"), QString("37.50"));
        // Dates use the current locale's short format, so the expected text is built the same way.
        QCOMPARE(value(1, "ProjectEndDate"), QDate(2026, 6, 30).toString(QLocale().dateFormat(QLocale::ShortFormat)));
        // Names are matched exactly: the lower-case spelling is not recognised.
        QCOMPARE(value(1, "percentcomplete"), QString("unchanged"));

        // Print sorts by client and name; afterwards (here: no layout file)
        // the list shows its statement's order again.
        frame->ListGridTitleClick(4); // by status
        const QStringList byStatus = column(frame, 0);
        frame->PrintAction->trigger();
        QVERIFY(f->prompter.texts().value(0).startsWith("Report file "));
        // After Print no index field names remain set, and the rows are in the order the status
        // click left.
        QCOMPARE(frame->ListDataset->IndexFieldNames(), QString());
        QCOMPARE(column(frame, 0), byStatus);
    }

    void deleteLeavesSubProjects()
    {
        TListProjectsFrame *frame = openList();
        frame->ListGrid->setCurrentIndex(frame->GridModel->index(1, 0)); // WEB SHOP
        frame->DeleteAction->trigger();
        // Exactly two messages: the delete confirmation, then the records-deleted notice.
        QCOMPARE(f->prompter.texts(), (QStringList{Messages::text(Msg::ConfirmDelete),
                                                   Messages::text(Msg::RecordsDeleted)}));
        QCOMPARE(one("SELECT COUNT(*) FROM PROJECT WHERE PR_PK = '{W}'"), QString("0"));
        // Deleting a project removes its own timesheets T1 and T2 but not T3 of its sub-project;
        // LIST joins the remaining keys into one string.
        QCOMPARE(one("SELECT LIST(TS_PK) FROM TIMESHEET"), QString("{T3}"));
        // The sub-project is kept, still names the deleted project as its parent, and still
        // appears in the list.
        QCOMPARE(one("SELECT PR_PR FROM PROJECT WHERE PR_PK = '{WA}'"), QString("{W}"));
        QVERIFY(column(frame, 0).contains("WEB SHOP API"));
    }

    // Each row sets a status and dates on WEB SHOP and lists the expected error lines in order; an
    // empty list means Save must succeed.
    void validators_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("end");
        QTest::addColumn<QStringList>("messages");
        // A null QDate stands for an empty date box.
        const QDate none;
        QTest::newRow("in progress without a start")
            << "IN PROGRESS" << none << none << QStringList{"Start Date must be specified."};
        QTest::newRow("end before start fails both")
            << "IN PROGRESS" << QDate(2026, 6, 10) << QDate(2026, 6, 1)
            << QStringList{"Start Date cannot be later than End Date", "End Date cannot be earlier than Start Date."};
        QTest::newRow("not yet started needs no dates")
            << "NOT YET STARTED" << none << QDate(2026, 6, 1) << QStringList{};
        QTest::newRow("a status of blanks is empty")
            << "   " << QDate(2026, 6, 1) << none << QStringList{"Project Status must be specified."};
        QTest::newRow("all fine") << "ON HOLD" << QDate(2026, 6, 1) << QDate(2026, 6, 1) << QStringList{};
    }

    void validators()
    {
        QFETCH(QString, status);
        QFETCH(QDate, start);
        QFETCH(QDate, end);
        QFETCH(QStringList, messages);
        // With the summary on, all errors reach the prompter as one message whose lines are the
        // field errors joined by newlines.
        ProgramOptions->ShowErrorSummary = true;
        QString savedKey;
        const bool saved = edit("{W}", [&](TProjectDetailForm &form) {
            QCOMPARE(form.ClientName->text(), QString("Acme"));
            // WEB SHOP is top-level, so no parent shows and its client can still be changed.
            QVERIFY(form.ParentProject->text().isEmpty());
            QVERIFY(form.ClientName->isEnabled());
            form.ProjectStatus->setCurrentText(status);
            form.StartDate->SetDate(start);
            form.EndDate->SetDate(end);
            // The test emits edited() itself after each SetDate, so the form's edit handlers run
            // for both dates.
            emit form.StartDate->edited();
            emit form.EndDate->edited();
            form.SaveAction()->trigger();
            // A refused Save leaves the dialog open; Cancel ends it so EditRecord can return.
            if (form.result() == FakePrompter::StillOpen)
                form.CancelAction()->trigger();
        });
        QCOMPARE(saved, messages.isEmpty());
        QCOMPARE(f->prompter.messages.isEmpty(), messages.isEmpty());
        if (!messages.isEmpty())
            QCOMPARE(f->prompter.messages[0].text, messages.join('\n'));
        // NOT YET STARTED stores both dates as the empty date, even the end date that was set.
        if (saved && status == "NOT YET STARTED") {
            QCOMPARE(f->value("SELECT PR_STARTDATE FROM PROJECT WHERE PR_PK = '{W}'").toDate(), QDate(1899, 12, 30));
            QCOMPARE(f->value("SELECT PR_ENDDATE FROM PROJECT WHERE PR_PK = '{W}'").toDate(), QDate(1899, 12, 30));
        }
    }

    // Keystrokes for each date box, the dates expected in the table, and the one expected message;
    // an invalid start means Save must be refused.
    void typedDates_data()
    {
        QTest::addColumn<QString>("startKeys");
        QTest::addColumn<QString>("endKeys");
        QTest::addColumn<QDate>("start"); // stored; none when Save is refused
        QTest::addColumn<QDate>("end");
        QTest::addColumn<QString>("message");
        QTest::newRow("as shown, and with four digits of year")
            << "2/1/26" << "12/12/2026" << QDate(2026, 2, 1) << QDate(2026, 12, 12) << "";
        QTest::newRow("ISO") << "2026-02-03" << "2026-12-12" << QDate(2026, 2, 3) << QDate(2026, 12, 12) << "";
        QTest::newRow("emptied end") << "2/1/26" << "" << QDate(2026, 2, 1) << QDate(1899, 12, 30) << "";
        QTest::newRow("another form is named, not dropped")
            << "2/1/26" << "25 Nov 2026" << QDate() << QDate()
            << "End Date: \"25 Nov 2026\" is not a date. Type it as 12/31/26.";
        QTest::newRow("a typed end before the start is seen")
            << "12/1/26" << "11/25/2026" << QDate() << QDate()
            << "Start Date cannot be later than End Date\nEnd Date cannot be earlier than Start Date.";
    }

    void typedDates()
    {
        QFETCH(QString, startKeys);
        QFETCH(QString, endKeys);
        QFETCH(QDate, start);
        QFETCH(QDate, end);
        QFETCH(QString, message);
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        ProgramOptions->ShowErrorSummary = true;
        const bool saved = edit("{W}", [&](TProjectDetailForm &form) {
            form.show();
            TypeInto(form.StartDate, startKeys);
            TypeInto(form.EndDate, endKeys);
            form.SaveAction()->trigger();
            if (form.result() == FakePrompter::StillOpen)
                form.CancelAction()->trigger();
        });
        // start doubles as the flag for whether Save should have succeeded.
        QCOMPARE(saved, start.isValid());
        QCOMPARE(f->prompter.messages.isEmpty(), message.isEmpty());
        if (!message.isEmpty())
            QCOMPARE(f->prompter.messages[0].text, message);
        if (!saved)
            return;
        QCOMPARE(f->value("SELECT PR_STARTDATE FROM PROJECT WHERE PR_PK = '{W}'").toDate(), start);
        QCOMPARE(f->value("SELECT PR_ENDDATE FROM PROJECT WHERE PR_PK = '{W}'").toDate(), end);
    }

    void theCalendarOpensOnTheTypedDateOrToday()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        TDateEdit box;
        // The clock supplies the box's today, so the calendar opens on the fixture's date and not
        // the machine's.
        box.SetClock(&f->clock);
        box.show();
        // F4 on an empty box opens the calendar on today.
        QTest::keyClick(&box, Qt::Key_F4);
        QVERIFY(box.calendarWidget()->isVisible());
        QCOMPARE(box.calendarWidget()->selectedDate(), f->clock.now().date());
        // Hiding the popup's window closes it before the typing.
        box.calendarWidget()->window()->hide();
        QTest::keyClicks(&box, "12/12/2026");
        // Alt+Down opens the calendar again, now on the typed date, and leaves the typed text as
        // it was.
        QTest::keyClick(&box, Qt::Key_Down, Qt::AltModifier);
        QCOMPARE(box.calendarWidget()->selectedDate(), QDate(2026, 12, 12));
        QCOMPARE(box.text(), QString("12/12/2026"));
        auto *days = box.calendarWidget()->findChild<QAbstractItemView *>();
        // Right moves one day to December 13 and Return picks it and closes the popup; the picked
        // date is then shown in the short format with a two-digit year.
        QTest::keyClick(days, Qt::Key_Right);
        QTest::keyClick(days, Qt::Key_Return);
        QVERIFY(!box.calendarWidget()->isVisible());
        QCOMPARE(box.Date(), QDate(2026, 12, 13));
        QCOMPARE(box.text(), QString("12/13/26"));
    }

    void newProjectsFromThePicker()
    {
        // status.txt in the working directory supplies the status choices; the form lists them
        // sorted and leaves out the blank line.
        QFile status("status.txt");
        QVERIFY(status.open(QIODevice::WriteOnly));
        status.write("ON HOLD\nCOMPLETED\n\nIN PROGRESS\n");
        status.close();
        auto form = TBaseDetailForm::Create<TProjectDetailForm>(f->prompter, f->clock);
        QStringList items;
        for (int i = 0; i < form->ProjectStatus->count(); ++i)
            items << form->ProjectStatus->itemText(i);
        QCOMPARE(items, (QStringList{"COMPLETED", "IN PROGRESS", "ON HOLD"}));

        // A client alone: a top-level project at the client's rate.
        f->prompter.dialogScripts.enqueue([this](QDialog &d) {
            auto &form = static_cast<TProjectDetailForm &>(d);
            // New projects default to IN PROGRESS, which needs a start date, so the empty first
            // Save is refused.
            QCOMPARE(form.ProjectStatus->currentText(), QString("IN PROGRESS"));
            form.SaveAction()->trigger(); // no client, no name, no start
            // The refused Save marks the missing client and name with error icons and shows one
            // CannotSaveWithErrors message, checked after AddRecord.
            QVERIFY(form.Validators()->ErrorProvider()->IconFor(form.ClientName));
            QVERIFY(form.Validators()->ErrorProvider()->IconFor(form.PR_Name));
            pick({"Acme"});
            form.ClientName->Button()->click();
            // Picking only a client copies its default rate of 45, shown with two decimals.
            QCOMPARE(form.ProjectRate->text(), QString("45.00"));
            QVERIFY(form.ParentProject->text().isEmpty());
            QTest::keyClicks(form.PR_Name, "Mobile App");
            form.StartDate->SetDate(QDate(2026, 3, 1));
            emit form.StartDate->edited();
            form.SaveAction()->trigger();
        });
        // AddRecord returns once the script's second Save closes the dialog.
        QVERIFY(form->AddRecord());
        QCOMPARE(f->prompter.texts(), QStringList{Messages::text(Msg::CannotSaveWithErrors)});
        QCOMPARE(one("SELECT PR_CL FROM PROJECT WHERE PR_NAME = 'Mobile App'"), QString("{A}"));
        // A top-level project stores an empty string, not NULL, in PR_PR.
        QCOMPARE(one("SELECT PR_PR FROM PROJECT WHERE PR_NAME = 'Mobile App'"), QString(""));
        QCOMPARE(f->value("SELECT PR_RATE FROM PROJECT WHERE PR_NAME = 'Mobile App'").toDouble(), 45.0);
        QCOMPARE(one("SELECT PR_STATUS FROM PROJECT WHERE PR_NAME = 'Mobile App'"), QString("IN PROGRESS"));

        // A project: a sub-project at that project's rate.
        form = TBaseDetailForm::Create<TProjectDetailForm>(f->prompter, f->clock);
        f->prompter.dialogScripts.enqueue([this](QDialog &d) {
            auto &form = static_cast<TProjectDetailForm &>(d);
            pick({"Acme", "WEB SHOP"});
            form.ClientName->Button()->click();
            QCOMPARE(form.ParentProject->text(), QString("WEB SHOP"));
            // Picking a project makes it the parent and copies its rate, 60, instead of the
            // client's 45.
            QCOMPARE(form.ProjectRate->text(), QString("60.00"));
            QTest::keyClicks(form.PR_Name, "Checkout");
            // NOT YET STARTED needs no start date, so this first Save succeeds.
            form.ProjectStatus->setCurrentText("NOT YET STARTED");
            form.SaveAction()->trigger();
        });
        QVERIFY(form->AddRecord());
        QCOMPARE(one("SELECT PR_PR FROM PROJECT WHERE PR_NAME = 'Checkout'"), QString("{W}"));

        // Editing a sub-project: its client cannot change.
        edit("{WA}", [](TProjectDetailForm &form) {
            QCOMPARE(form.ParentProject->text(), QString("WEB SHOP"));
            // For a sub-project the client field is disabled.
            QVERIFY(!form.ClientName->isEnabled());
            form.CancelAction()->trigger();
        });
    }

    void clientChange_data()
    {
        // answer is the reply to the client-change question; failingSave makes the database reject
        // the save.
        QTest::addColumn<Prompter::Answer>("answer");
        QTest::addColumn<bool>("failingSave");
        QTest::newRow("yes moves the project, its sub-projects and all their records")
            << Prompter::Answer::Yes << false;
        QTest::newRow("no saves the other changes only") << Prompter::Answer::No << false;
        QTest::newRow("a failing save moves nothing") << Prompter::Answer::Yes << true;
    }

    void clientChange()
    {
        QFETCH(Prompter::Answer, answer);
        QFETCH(bool, failingSave);
        // The CHECK rejects the new name, so the save fails in the database after the client
        // question has been answered.
        if (failingSave)
            f->exec("ALTER TABLE PROJECT ADD CONSTRAINT NO_RENAME CHECK (PR_NAME <> 'WEB STORE')");
        // Queues the reply the prompter gives to the next question.
        f->prompter.answer({answer});
        const bool saved = edit("{W}", [&](TProjectDetailForm &form) {
            pick({"Bravo"});
            form.ClientName->Button()->click();
            QCOMPARE(form.ClientName->text(), QString("Bravo"));
            form.PR_Name->setText("WEB STORE");
            // setText does not emit textEdited, so the test emits it to make the form see the
            // rename.
            emit form.PR_Name->textEdited("WEB STORE");
            form.SaveAction()->trigger();
            if (failingSave) {
                // After the failure the dialog stays open with the entered client and name intact.
                QCOMPARE(form.result(), int(FakePrompter::StillOpen));
                QCOMPARE(form.PR_Name->text(), QString("WEB STORE"));
                QCOMPARE(form.ClientName->text(), QString("Bravo"));
                form.CancelAction()->trigger();
            }
        });
        QCOMPARE(saved, !failingSave);
        // The client-change question is asked in every row, before the save is attempted.
        QCOMPARE(f->prompter.messages[0].text, Messages::text(Msg::ConfirmClientChange));
        // Only Yes with a successful save moves anything: then WEB SHOP, its sub-project and all
        // three timesheets carry {B}; otherwise everything stays at {A}.
        const QString client = answer == Prompter::Answer::Yes && !failingSave ? "{B}" : "{A}";
        QCOMPARE(one("SELECT PR_CL FROM PROJECT WHERE PR_PK = '{W}'"), client);
        QCOMPARE(one("SELECT PR_CL FROM PROJECT WHERE PR_PK = '{WA}'"), client);
        QCOMPARE(one("SELECT LIST(DISTINCT TS_CL) FROM TIMESHEET"), client);
        // With No the rename is still saved; only the failing row keeps the old name.
        QCOMPARE(one("SELECT PR_NAME FROM PROJECT WHERE PR_PK = '{W}'"),
                 failingSave ? QString("WEB SHOP") : QString("WEB STORE"));
        // DOCS is not under WEB SHOP, so it keeps its client in every row.
        QCOMPARE(one("SELECT PR_CL FROM PROJECT WHERE PR_PK = '{D}'"), QString("{A}"));
    }

    void orphanProjectStillSaves()
    {
        const bool saved = edit("{LOST}", [](TProjectDetailForm &form) {
            QVERIFY(form.ClientName->text().isEmpty());
            form.StartDate->SetDate(QDate(2026, 1, 1));
            emit form.StartDate->edited();
            form.ProjectStatus->setCurrentText("ON HOLD");
            form.SaveAction()->trigger();
        });
        // The missing client row does not stop the save of the other fields.
        QVERIFY(saved);
        QCOMPARE(one("SELECT PR_STATUS FROM PROJECT WHERE PR_PK = '{LOST}'"), QString("ON HOLD"));
    }

    void descriptionEditorAndLabels()
    {
        const bool saved = edit("{W}", [this](TProjectDetailForm &form) {
            // Queued from inside the first script: double-clicking the label opens the description
            // editor as a further dialog, which this script fills and accepts.
            f->prompter.dialogScripts.enqueue([](QDialog &editor) {
                QCOMPARE(editor.windowTitle(), QString("Edit ProjectDescription"));
                editor.findChild<QPlainTextEdit *>()->setPlainText("Shop with\ncheckout");
                editor.accept();
            });
            QTest::mouseDClick(form.Label5, Qt::LeftButton);
            // Accepting copies the editor's text, newline included, into the form.
            QCOMPARE(form.PR_Description->toPlainText(), QString("Shop with\ncheckout"));
            // Every field label, found as text ending in ':' or the Status label, must have a
            // buddy; the label's text names any failure.
            for (QLabel *label : form.findChildren<QLabel *>())
                if (label->text().endsWith(':') || label->text() == "Status")
                    QVERIFY2(label->buddy(), qPrintable(label->text()));
            form.SaveAction()->trigger();
        });
        QVERIFY(saved);
        // The description comes back as bytes and is read as UTF-8 before comparing.
        QCOMPARE(QString::fromUtf8(f->value("SELECT PR_DESCRIPTION FROM PROJECT WHERE PR_PK = '{W}'").toByteArray()),
                 QString("Shop with\ncheckout"));
    }
};

// QTEST_MAIN provides main, creates the application object and runs each private slot, with init
// and cleanup around every test and data row.
QTEST_MAIN(TestProjects)
#include "tst_projects.moc"
