/*
 * Drives the timesheet detail dialog through scripted sessions and checks what it shows and what
 * reaches the TIMESHEET table. Each test gets a fresh AppFixture from init, with one client, three
 * projects and two categories. It queues closures on the fixture's prompter and then opens the
 * dialog with AddRecord or EditRecord. The prompter runs the queued closures in order as each
 * dialog appears, so the script for a project picker must sit right behind the dialog script whose
 * button opens it. Once the dialog closes, stored reads single columns back by record key.
 */
#include "common/appfixture.h"
#include "common/typing.h"
#include "core/messages.h"
#include "data/clientdataset.h"
#include "framework/datetimelabel.h"
#include "framework/dbpositivefloatedit.h"
#include "framework/editbutton.h"
#include "framework/presetcombobox.h"
#include "framework/timeedit.h"
#include "framework/dateedit.h"
#include "framework/listgridmodel.h"
#include "framework/recordbuffer.h"
#include "framework/validators.h"
#include "framework/valuelabel.h"
#include "screens/category.h"
#include "screens/listtimesheets.h"
#include "screens/selectclientproject.h"
#include "screens/timesheet.h"
#include "settings/optionsclass.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAbstractButton>
#include <QAction>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimeEdit>
#include <QToolButton>
#include <QtTest>

using Form = TTimesheetDetailForm;
using Script = std::function<void(QDialog &)>;

// Acme with the project Alpha (rate 40), its sub-project Alpha Sub (rate 60)
// and the project Beta (rate 0); the categories Design and Build. The clock
// stands on 2 March 2026, 09:00.
class TestTimesheetDetail : public QObject
{
    Q_OBJECT

    AppFixture *f = nullptr;

    // The picker's answer, queued behind the dialog's own script.
    Script pick(const QStringList &path)
    {
        // The path is copied into the closure, so the script stays valid after pick returns and
        // until the prompter runs it.
        return [path](QDialog &d) {
            // The prompter hands the script the dialog it is showing; the cast holds only because
            // this script is queued for the moment the picker opens.
            auto &picker = static_cast<TSelectClientProjectForm &>(d);
            // The timesheet dialog must open the picker with sub-projects listed, or the path to
            // Alpha Sub could not be selected.
            QVERIFY(picker.IncludeSubProjects);
            QVERIFY(picker.SelectNode(path));
            // Triggering Select is what closes the picker and returns the node to the detail form.
            picker.SelectAction->trigger();
        };
    }

    static void chooseCategory(Form &form, const QString &name)
    {
        // findText gives -1 for a name that is not listed, which leaves the combo with no category
        // rather than failing here.
        form.JvDBLookupCombo1->setCurrentIndex(form.JvDBLookupCombo1->findText(name));
    }

    // Opens a preset list and picks an entry from it, as a click would.
    static void choosePreset(TPresetComboBox *list, const QString &text)
    {
        // Opening the popup first matters: presets apply only when the open list closes on a
        // choice, so setting the index on the closed box would change nothing.
        list->showPopup();
        QAbstractItemView *view = list->view();
        view->setCurrentIndex(view->model()->index(list->findText(text), 0));
        // Return in the view commits the highlighted row and closes the list, as a mouse click on
        // it would.
        QTest::keyClick(view, Qt::Key_Return);
    }

    // A record of Alpha (picked next), Design, one hour, in the shown dialog.
    static void startRecord(Form &form)
    {
        // The form must be shown before clicking its buttons, so that the picker and focus behave
        // as they would for a user.
        form.show();
        // This click opens the project picker; the caller must already have queued a pick script
        // behind its own script.
        form.ClientName->Button()->click();
        chooseCategory(form, "Design");
        TypeInto(form.Duration, "1:00");
    }

    QVariant stored(const QString &column, const QString &key)
    {
        // The column and key come only from the tests' own constants and are pasted into the SQL
        // text as they are.
        return f->value(QString("SELECT %1 FROM TIMESHEET WHERE TS_PK = '%2'").arg(column, key));
    }

    // Runs the dialog on a new record with the script, the picker's answers
    // queued after it; the key of the stored record, or empty.
    QString add(const Script &script, const QList<Script> &nested = {})
    {
        // The dialog's script goes first because the dialog opens first; the nested scripts follow
        // in the order their pickers or sub-dialogs will open.
        f->prompter.dialogScripts.enqueue(script);
        for (const Script &s : nested)
            f->prompter.dialogScripts.enqueue(s);
        auto form = TBaseDetailForm::Create<Form>(f->prompter, f->clock);
        // An empty string means AddRecord returned false, that is, the dialog closed without
        // saving.
        return form->AddRecord() ? form->RecordKey : QString();
    }

    // Works like add, but opens an existing record by key and reports whether EditRecord saved it.
    bool edit(const QString &key, const Script &script, const QList<Script> &nested = {})
    {
        f->prompter.dialogScripts.enqueue(script);
        for (const Script &s : nested)
            f->prompter.dialogScripts.enqueue(s);
        auto form = TBaseDetailForm::Create<Form>(f->prompter, f->clock);
        return form->EditRecord(key);
    }

private slots:
    // A new fixture for each test keeps records, clock and prompter queues from one test out of
    // the next.
    void init()
    {
        f = new AppFixture;
        // The client's default rate of 45 never shows up in the expectations: once a project is
        // picked, the project's own rate is used.
        f->exec("INSERT INTO CLIENT (CL_PK, CL_NAME, CL_DEFAULTRATE) VALUES ('{C1}', 'Acme', 45)");
        f->exec("INSERT INTO PROJECT (PR_PK, PR_CL, PR_NAME, PR_RATE) VALUES ('{P1}', '{C1}', 'Alpha', 40)");
        // PR_PR makes Alpha Sub a child of Alpha, so the picker reaches it through the path Acme,
        // Alpha, Alpha Sub.
        f->exec("INSERT INTO PROJECT (PR_PK, PR_CL, PR_PR, PR_NAME, PR_RATE) "
                "VALUES ('{P1S}', '{C1}', '{P1}', 'Alpha Sub', 60)");
        // Beta's rate of 0 is what turns Billable off when it is picked.
        f->exec("INSERT INTO PROJECT (PR_PK, PR_CL, PR_NAME, PR_RATE) VALUES ('{P2}', '{C1}', 'Beta', 0)");
        f->exec("INSERT INTO CATEGORIES (CA_PK, CA_NAME, CA_ACTIVE) VALUES ('{K1}', 'Design', 'Y')");
        f->exec("INSERT INTO CATEGORIES (CA_PK, CA_NAME, CA_ACTIVE) VALUES ('{K2}', 'Build', 'Y')");
    }

    // init and cleanup run around every test slot, so the fixture deleted here is always the one
    // init created.
    void cleanup() { delete f; }

    // Each row gives the typed inputs and then the expected end, the shown amount and the stored
    // amount. The amount bills the duration only, never the pause.
    void endAndAmount_data()
    {
        QTest::addColumn<QTime>("start");
        QTest::addColumn<QTime>("duration");
        QTest::addColumn<QTime>("pause");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<bool>("billable");
        QTest::addColumn<QDate>("endDate");
        QTest::addColumn<QTime>("endTime");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<double>("amount");
        const QDate today(2026, 3, 2);
        // 1:30 at 50 is 1.5 × 50 = 75; the end is 9:00 plus 1:30.
        QTest::newRow("same day") << QTime(9, 0) << QTime(1, 30) << QTime(0, 0) << "50" << true << today
                                  << QTime(10, 30) << "75.00" << 75.0;
        // 9:00 + 2:00 + 0:30 pause ends at 11:30, while the amount is still 2 × 50 = 100.
        QTest::newRow("a pause lengthens the span, not the work")
            << QTime(9, 0) << QTime(2, 0) << QTime(0, 30) << "50" << true << today << QTime(11, 30)
            << "100.00" << 100.0;
        // 23:00 + 2:00 + 0:30 gives 25:30, so the end moves to the next day at 01:30.
        QTest::newRow("across midnight") << QTime(23, 0) << QTime(2, 0) << QTime(0, 30) << "50" << true
                                         << today.addDays(1) << QTime(1, 30) << "100.00" << 100.0;
        QTest::newRow("billable off") << QTime(9, 0) << QTime(1, 30) << QTime(0, 0) << "50" << false
                                      << today << QTime(10, 30) << "0.00" << 0.0;
        QTest::newRow("rate 0") << QTime(9, 0) << QTime(1, 30) << QTime(0, 0) << "0" << true << today
                                << QTime(10, 30) << "0.00" << 0.0;
        // 0:45 at 37.5 is 0.75 × 37.5 = 28.125; both the label and the stored amount expect 28.13.
        QTest::newRow("half a cent shows and stores rounded up")
            << QTime(9, 0) << QTime(0, 45) << QTime(0, 0) << "37.5" << true << today << QTime(9, 45)
            << "28.13" << 28.13;
        // One hour at 300000000 checks that a nine-digit amount is shown and stored without losing
        // digits.
        QTest::newRow("a huge rate") << QTime(9, 0) << QTime(1, 0) << QTime(0, 0) << "300000000" << true
                                     << today << QTime(10, 0) << "300000000.00" << 300000000.0;
    }

    void endAndAmount()
    {
        QFETCH(QTime, start);
        QFETCH(QTime, duration);
        QFETCH(QTime, pause);
        QFETCH(QString, rate);
        QFETCH(bool, billable);
        QFETCH(QDate, endDate);
        QFETCH(QTime, endTime);
        QFETCH(QString, shown);
        QFETCH(double, amount);
        // The lambda captures the fetched row values by reference; this is sound because add runs
        // the dialog to its end before returning.
        const QString key = add(
            [&](QDialog &d) {
                auto &form = static_cast<Form &>(d);
                // The project is picked before the rate is typed, because picking Alpha writes its
                // rate of 40 into BillingRate and would overwrite a typed rate.
                form.ClientName->Button()->click();
                chooseCategory(form, "Design");
                form.StartTime->setTime(start);
                form.Duration->setTime(duration);
                form.PauseTime->setTime(pause);
                // selectAll makes the typed keys replace the rate already in the box instead of
                // adding to it.
                form.BillingRate->selectAll();
                QTest::keyClicks(form.BillingRate, rate);
                // The box is clicked only when its state differs from the row, because each click
                // toggles it.
                if (form.Billable->isChecked() != billable)
                    form.Billable->click();
                QCOMPARE(form.BillAmount->text(), shown);
                // Only the time part of the end label is compared, which leaves the shown date out
                // of the check.
                QVERIFY(form.EndDate->text().endsWith(endTime.toString("HH:mm:ss")));
                form.SaveAction()->trigger();
            },
            {pick({"Acme", "Alpha"})});
        // On failure, every text the prompter was asked to show is printed, which explains why the
        // save was refused.
        QVERIFY2(!key.isEmpty(), qPrintable(f->prompter.texts().join('\n')));
        QCOMPARE(stored("TS_STARTDATE", key).toDate(), QDate(2026, 3, 2));
        QCOMPARE(stored("TS_ENDDATE", key).toDate(), endDate);
        QCOMPARE(stored("TS_ENDTIME", key).toTime(), endTime);
        QCOMPARE(stored("TS_AMOUNT", key).toDouble(), amount);
        QCOMPARE(stored("TS_BILLABLE", key).toInt(), int(billable));
        QCOMPARE(stored("TS_RATE", key).toDouble(), rate.toDouble());
        QCOMPARE(stored("TS_CL", key).toString(), QString("{C1}"));
        QCOMPARE(stored("TS_PR", key).toString(), QString("{P1}"));
        QCOMPARE(stored("TS_CA", key).toString(), QString("{K1}"));
        // New records are expected to carry an empty user and a creation stamp equal to the
        // fixture clock's current time.
        QCOMPARE(stored("TS_USER", key).toString(), QString(""));
        QCOMPARE(stored("TS_CREATEDATE", key).toDateTime(), f->clock.now());
    }

    // Three boxes times three spellings give nine rows; each spelling must come out as 02:30.
    void typedTimesAreStored_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("keys");
        const QList<QPair<QString, QString>> boxes = {
            {"StartTime", "TS_STARTTIME"}, {"Duration", "TS_DURATION"}, {"PauseTime", "TS_PAUSE"}};
        // The row name joins the box and the keys, for example "Duration 230".
        for (const auto &[box, column] : boxes)
            for (const QString keys : {"02:30", "2:30", "230"})
                QTest::addRow("%s %s", qPrintable(box), qPrintable(keys)) << box << column << keys;
    }

    void typedTimesAreStored()
    {
        QFETCH(QString, box);
        QFETCH(QString, column);
        QFETCH(QString, keys);
        const QString key = add(
            [&](QDialog &d) {
                auto &form = static_cast<Form &>(d);
                startRecord(form);
                // The box is found by object name, so each row's box string must match a
                // TTimeEdit's object name.
                TypeInto(form.findChild<TTimeEdit *>(box), keys);
                QCOMPARE(form.findChild<TTimeEdit *>(box)->text(), QString("02:30"));
                form.SaveAction()->trigger();
            },
            {pick({"Acme", "Alpha"})});
        QVERIFY2(!key.isEmpty(), qPrintable(f->prompter.texts().join('\n')));
        // Whichever box got 2:30, the other time fields keep what startRecord gave them, so only
        // this one column is checked.
        QCOMPARE(stored(column, key).toTime(), QTime(2, 30));
    }

    // Each row types text that cannot be read as a time or date and expects the error message word
    // for word.
    void anImpossibleTimeOrDateIsRefusedUntilCorrected_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("message");
        QTest::newRow("duration") << "Duration" << "25:00"
                                  << "Duration: \"25:00\" is not a time. Type hours and minutes, such as 02:30.";
        QTest::newRow("pause") << "PauseTime" << "1:75"
                               << "Pause: \"1:75\" is not a time. Type hours and minutes, such as 02:30.";
        QTest::newRow("start") << "StartTime" << "9 o'clock"
                               << "Start time: \"9 o'clock\" is not a time. Type hours and minutes, such as 02:30.";
        // The expected date hint is built from the running locale's short format, so this row
        // holds in any locale.
        QTest::newRow("start date") << "StartDate" << "32/13/2026"
                                    << "Start Date: \"32/13/2026\" is not a date. Type it as "
                                           + QLocale().toString(QDate(2026, 12, 31), QLocale::ShortFormat) + ".";
    }

    void anImpossibleTimeOrDateIsRefusedUntilCorrected()
    {
        QFETCH(QString, box);
        QFETCH(QString, keys);
        QFETCH(QString, message);
        // With the summary on, the prompter receives the validators' messages themselves, and that
        // is what the test compares.
        ProgramOptions->ShowErrorSummary = true;
        // This session saves twice in one dialog: first it is refused and stays open, then the
        // same form saves once the box is corrected.
        const QString key = add(
            [&](QDialog &d) {
                auto &form = static_cast<Form &>(d);
                startRecord(form);
                auto *edit = form.findChild<QLineEdit *>(box);
                TypeInto(edit, keys);
                // The refused text stays in the box as typed, so the user can see and correct it.
                QCOMPARE(edit->text(), keys);
                form.SaveAction()->trigger();
                QCOMPARE(form.result(), int(FakePrompter::StillOpen));
                QCOMPARE(f->prompter.texts(), QStringList{message});
                QVERIFY(form.Validators()->ErrorProvider()->IconFor(edit));
                // The mark goes as soon as the box holds what it should.
                TypeInto(edit, box == "StartDate" ? "2026-03-02" : "0:30");
                QVERIFY(!form.Validators()->ErrorProvider()->IconFor(edit));
                form.SaveAction()->trigger();
            },
            {pick({"Acme", "Alpha"})});
        QVERIFY(!key.isEmpty());
        QCOMPARE(stored("TS_STARTDATE", key).toDate(), QDate(2026, 3, 2));
        // Only the duration row changes TS_DURATION; the other rows keep the 1:00 from
        // startRecord.
        QCOMPARE(stored("TS_DURATION", key).toTime(), box == "Duration" ? QTime(0, 30) : QTime(1, 0));
    }

    // Amount multiplies the rate by the duration in hours and keeps four decimals, rounding a half
    // to the even digit.
    void amountsKeepFourDecimalsWithTiesToEven()
    {
        using namespace TimesheetArithmetic;
        // 37.5 × 0.75 h = 28.125, already within four decimals.
        QCOMPARE(Amount(37.5, QTime(0, 45)), 28.125);
        // 0.0001 × 0.5 h = 0.00005, exactly halfway between 0.0000 and 0.0001, so the even one,
        // 0.0000, is kept.
        QCOMPARE(Amount(0.0001, QTime(0, 30)), 0.0);    // half of the last decimal: down to even
        // 0.0003 × 0.5 h = 0.00015, halfway between 0.0001 and 0.0002, so the even 0.0002 is kept.
        QCOMPARE(Amount(0.0003, QTime(0, 30)), 0.0002); // and up to even
        QCOMPARE(Amount(40, QTime(1, 0, 0, 999)), 40.0); // milliseconds do not count
        // MoneyText rounds to two decimals and pads on the left to the given width: 12.35 is five
        // characters, so one space pads it to six.
        QCOMPARE(MoneyText(12.3457, 6), QString(" 12.35"));
    }

    // DefaultDuration is a fraction of a day: 1/96 is 15 minutes, and 20/1440 is 20 minutes, which
    // is not one of the presets.
    void newRecordDefaults_data()
    {
        QTest::addColumn<double>("defaultDuration");
        QTest::addColumn<QTime>("duration");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("amount");
        // The clock stands at 09:12:40, and the start drops the seconds to 09:12, so 15 minutes
        // later ends at 09:27:00.
        QTest::newRow("a preset") << 1.0 / 96 << QTime(0, 15) << "09:27:00" << "0.00";
        // A default that matches no preset leaves the duration at zero, with an empty end and
        // amount, just as no default does.
        QTest::newRow("no preset matches") << 20.0 / 1440 << QTime(0, 0) << "" << "";
        QTest::newRow("none") << 0.0 << QTime(0, 0) << "" << "";
    }

    void newRecordDefaults()
    {
        QFETCH(double, defaultDuration);
        QFETCH(QTime, duration);
        QFETCH(QString, end);
        QFETCH(QString, amount);
        ProgramOptions->DefaultDuration = defaultDuration;
        // The seconds on the clock are there to show that the start time is cut to whole minutes.
        f->clock.set(QDateTime(QDate(2026, 3, 2), QTime(9, 12, 40)));
        add([&](QDialog &d) {
            auto &form = static_cast<Form &>(d);
            QCOMPARE(form.windowTitle(), QString("Add Record"));
            QCOMPARE(form.StartDate->Date(), QDate(2026, 3, 2));
            QCOMPARE(form.StartTime->time(), QTime(9, 12));
            QCOMPARE(form.Duration->time(), duration);
            QCOMPARE(form.PauseTime->time(), QTime(0, 0));
            // Comparing only the last end.size() characters ignores the date part; with an empty
            // end this compares two empty strings.
            QCOMPARE(form.EndDate->text().right(end.size()), end);
            QCOMPARE(form.BillAmount->text(), amount);
            QVERIFY(!form.Billable->isChecked());
            QCOMPARE(form.JvDBLookupCombo1->currentIndex(), -1);
            // The defaults count as changes: Cancel asks.
            f->prompter.answer({Prompter::Answer::Yes});
            form.CancelAction()->trigger();
        });
        // Exactly one prompt, the cancel confirmation, must have been shown during the whole
        // session.
        QCOMPARE(f->prompter.texts(), QStringList{Messages::text(Msg::ConfirmCancelChanges)});
        QCOMPARE(f->value("SELECT COUNT(*) FROM TIMESHEET").toInt(), 0);
    }

    // The preset boxes fill Duration and PauseTime only when a choice closes their popup, not
    // while the current index moves.
    void presetsApplyOnlyWhenTheirListCloses()
    {
        ProgramOptions->DefaultDuration = 0;
        add([](QDialog &d) {
            auto &form = static_cast<Form &>(d);
            // Both lists are expected to hold eight presets; the pause list's last entry is 03:00.
            QCOMPARE(form.SelectDuration->count(), 8);
            QCOMPARE(form.SelectPause->itemText(7), QString("03:00"));
            QCOMPARE(form.SelectDuration->toolTip(), QString("Select a preset duration value."));
            // Moving through the closed list shows other presets, applies none.
            QTest::keyClick(form.SelectDuration, Qt::Key_Down);
            QTest::keyClick(form.SelectDuration, Qt::Key_Down);
            QCOMPARE(form.SelectDuration->currentText(), QString("00:30"));
            QCOMPARE(form.Duration->time(), QTime(0, 0));
            choosePreset(form.SelectDuration, "01:30");
            QCOMPARE(form.Duration->time(), QTime(1, 30));
            // The fixture clock starts the record at 09:00, so a duration of 1:30 ends at 10:30.
            QVERIFY(form.EndDate->text().endsWith("10:30:00"));
            choosePreset(form.SelectPause, "00:15");
            QCOMPARE(form.PauseTime->time(), QTime(0, 15));
            // A 15-minute pause pushes the end from 10:30 to 10:45 while the duration stays at
            // 1:30.
            QVERIFY(form.EndDate->text().endsWith("10:45:00"));
            // Closing the open list without a choice changes nothing.
            form.SelectPause->showPopup();
            QTest::keyClick(form.SelectPause->view(), Qt::Key_Escape);
            // After the list closes without a choice, Up on the closed box must not apply a preset
            // either.
            QTest::keyClick(form.SelectPause, Qt::Key_Up);
            QCOMPARE(form.PauseTime->time(), QTime(0, 15));
            // The record buffer, not only the box, keeps the duration from the chosen preset.
            QCOMPARE(form.DetailDataset()->Value("TS_DURATION").toTime(), QTime(1, 30));
            form.CancelAction()->trigger();
        });
    }

    // A duration of 1/24 of a day, one hour, makes each shown amount equal the picked project's
    // rate.
    void pickingProjectsSetsRateBillableAndAmount()
    {
        ProgramOptions->DefaultDuration = 1.0 / 24;
        // The Ok answer is for the message refusing a client picked on its own.
        f->prompter.answer({Prompter::Answer::Ok});
        add(
            [&](QDialog &d) {
                auto &form = static_cast<Form &>(d);
                // A client alone is refused; the picker stays open for a project.
                form.ClientName->Button()->click();
                // The refusal message is shown once, and the picker then accepts a project.
                QCOMPARE(f->prompter.texts(), QStringList{Messages::text(Msg::ClientAloneForTimesheet)});
                QCOMPARE(form.ClientName->text(), QString("Acme"));
                QCOMPARE(form.ParentProject->text(), QString("Alpha"));
                QCOMPARE(form.BillingRate->text(), QString("40.00"));
                QVERIFY(form.Billable->isChecked());
                QCOMPARE(form.BillAmount->text(), QString("40.00"));
                // A second pick replaces the first: Alpha Sub brings its own rate of 60.
                form.ClientName->Button()->click();
                QCOMPARE(form.ParentProject->text(), QString("Alpha Sub"));
                QCOMPARE(form.BillAmount->text(), QString("60.00"));
                // Beta's rate of 0 switches Billable off, so the amount falls to zero.
                form.ClientName->Button()->click();
                QCOMPARE(form.ParentProject->text(), QString("Beta"));
                QVERIFY(!form.Billable->isChecked());
                QCOMPARE(form.BillAmount->text(), QString("0.00"));
                form.CancelAction()->trigger();
            },
            {[](QDialog &d) {
                 auto &picker = static_cast<TSelectClientProjectForm &>(d);
                 QVERIFY(picker.SelectNode({"Acme"}));
                 picker.SelectAction->trigger();
                 // The picker is still open after the refused choice, so the script can go on and
                 // select Alpha in the same run.
                 QCOMPARE(picker.result(), int(FakePrompter::StillOpen));
                 QVERIFY(picker.SelectNode({"Acme", "Alpha"}));
                 picker.SelectAction->trigger();
             },
             pick({"Acme", "Alpha", "Alpha Sub"}), pick({"Acme", "Beta"})});
    }

    void saveIsRefusedUntilEverythingIsGiven()
    {
        ProgramOptions->DefaultDuration = 0;
        ProgramOptions->ShowErrorSummary = true;
        // The form is created before its script is queued, so the script can reach it through the
        // captured pointer.
        auto form = TBaseDetailForm::Create<Form>(f->prompter, f->clock);
        f->prompter.dialogScripts.enqueue([&](QDialog &) {
            // Showing the form inside the script makes focus checks meaningful while AddRecord
            // runs the dialog.
            form->show();
            form->SaveAction()->trigger();
            QCOMPARE(form->result(), int(FakePrompter::StillOpen));
            // All four required controls get an error mark from a single refused save.
            for (QWidget *control : QList<QWidget *>{form->ClientName, form->ParentProject, form->Duration,
                                                     form->JvDBLookupCombo1})
                QVERIFY(form->Validators()->ErrorProvider()->IconFor(control));
            QCOMPARE(form->focusWidget(), form->JvDBLookupCombo1);
            // With the summary on, the four messages come as one text, in the order the fields are
            // validated.
            QCOMPARE(f->prompter.texts(), QStringList{"Client must be specified.\nProject must be specified.\n"
                                                      "Duration must be specified.\nCategory must be specified."});

            // Only the duration left: its message alone, the focus on it.
            f->prompter.clear();
            // With the summary off, a refused save shows only the general message, which the test
            // checks after AddRecord returns.
            ProgramOptions->ShowErrorSummary = false;
            // The picker's script is queued from within the running dialog, right before the
            // button that opens the picker.
            f->prompter.dialogScripts.enqueue(pick({"Acme", "Alpha"}));
            form->ClientName->Button()->click();
            chooseCategory(*form, "Build");
            form->SaveAction()->trigger();
            QCOMPARE(form->Validators()->ErrorMessages(), QStringList{"Duration must be specified."});
            // After a refused save, focus lands on the one control still in error.
            QCOMPARE(form->focusWidget(), form->Duration);
            form->Duration->setTime(QTime(0, 45));
            form->SaveAction()->trigger();
        });
        QVERIFY(form->AddRecord());
        // The prompter was cleared inside the session, so the only text left is the one from the
        // second refused save.
        QCOMPARE(f->prompter.texts(), QStringList{Messages::text(Msg::CannotSaveWithErrors)});
        QCOMPARE(stored("TS_DURATION", form->RecordKey).toTime(), QTime(0, 45));
        QCOMPARE(stored("TS_CA", form->RecordKey).toString(), QString("{K2}"));
    }

    // A category added through the category button shows up in the list at once but does not
    // replace the current choice.
    void aNewCategoryCanBeChosenAtOnce()
    {
        add([&](QDialog &d) {
            auto &form = static_cast<Form &>(d);
            chooseCategory(form, "Design");
            // The category dialog's script is queued only now, because that dialog opens from
            // inside this one.
            f->prompter.dialogScripts.enqueue([](QDialog &c) {
                auto &category = static_cast<TCategoryDetailForm &>(c);
                QTest::keyClicks(category.NameEdit, "Analysis");
                category.SaveAction()->trigger();
            });
            form.CategoryButton->click();
            // After the new category is saved, the chosen category stays Design.
            QCOMPARE(form.JvDBLookupCombo1->currentText(), QString("Design"));
            QVERIFY(form.JvDBLookupCombo1->findText("Analysis") >= 0);
            chooseCategory(form, "Analysis");
            QCOMPARE(form.JvDBLookupCombo1->currentText(), QString("Analysis"));
            form.CancelAction()->trigger();
        });
        // Both dialogs opened, in order, and no picker was needed in between.
        QCOMPARE(f->prompter.dialogsShown, (QStringList{"TimesheetDetailForm", "CategoryDetailForm"}));
    }

    // A stored duration of zero is kept when other fields are edited, but a zero typed by the user
    // is refused.
    void aTimerRecordOfNoMinuteCanBeReassigned()
    {
        // A run started and stopped within one minute.
        f->exec("INSERT INTO TIMESHEET (TS_PK, TS_CL, TS_PR, TS_CA, TS_USER, TS_STARTDATE, TS_STARTTIME, "
                "TS_ENDDATE, TS_ENDTIME, TS_DURATION, TS_PAUSE, TS_RATE, TS_BILLABLE, TS_AMOUNT) "
                "VALUES ('{T}', '{C1}', '{P2}', '{K2}', '', '2026-02-27', '09:10', '2026-02-27', '09:10', "
                "'00:00', '00:00', 0, 0, 0)");
        QVERIFY(edit("{T}", [](QDialog &d) {
            auto &form = static_cast<Form &>(d);
            form.ClientName->Button()->click();
            // Only the project changes; the zero duration is written back as it was loaded.
            form.SaveAction()->trigger();
        }, {pick({"Acme", "Alpha"})}));
        QCOMPARE(stored("TS_PR", "{T}").toString(), QString("{P1}"));
        QCOMPARE(stored("TS_DURATION", "{T}").toTime(), QTime(0, 0));
        // Typed as 00:00 it is refused, as in a new record.
        f->prompter.clear();
        QVERIFY(!edit("{T}", [](QDialog &d) {
            auto &form = static_cast<Form &>(d);
            // Typing 0:10 first makes the field change, so the later 0:00 counts as a typed value
            // and is checked.
            TypeInto(form.Duration, "0:10");
            TypeInto(form.Duration, "0:00");
            form.SaveAction()->trigger();
            QCOMPARE(form.Validators()->ErrorMessages(), QStringList{"Duration must be specified."});
            // Rejecting closes the dialog without saving, which is why this edit is expected to
            // return false.
            form.reject();
        }));
    }

    // The amount bills the duration rounded by the options' billing
    // increment; the duration is stored as worked. A record stored before
    // bills its duration until it is changed.
    void billedTimeFollowsTheBillingIncrement()
    {
        // The billed time is the duration rounded up to the next 15 minutes.
        ProgramOptions->Billing = {15, BillingRounding::Direction::Up};
        const QString key = add(
            [](QDialog &d) {
                auto &form = static_cast<Form &>(d);
                startRecord(form);
                // 1:07 rounds up to 1:15, and 1.25 h × 40 = 50.
                TypeInto(form.Duration, "1:07");
                QCOMPARE(form.BilledTime->text(), QString("Billed: 01:15"));
                QCOMPARE(form.BillAmount->text(), QString("50.00"));
                form.SaveAction()->trigger();
            },
            {pick({"Acme", "Alpha"})});
        QVERIFY2(!key.isEmpty(), qPrintable(f->prompter.texts().join('\n')));
        QCOMPARE(stored("TS_DURATION", key).toTime(), QTime(1, 7));
        QCOMPARE(stored("TS_BILLED", key).toTime(), QTime(1, 15));
        QCOMPARE(stored("TS_AMOUNT", key).toDouble(), 50.0);

        // A record inserted without TS_BILLED, as records stored before billed time existed.
        f->exec("INSERT INTO TIMESHEET (TS_PK, TS_CL, TS_PR, TS_CA, TS_STARTDATE, TS_STARTTIME, "
                "TS_DURATION, TS_PAUSE, TS_RATE, TS_BILLABLE, TS_AMOUNT) "
                "VALUES ('{OLD}', '{C1}', '{P1}', '{K1}', '2026-02-02', '09:00', '00:40', '00:00', 40, 1, 26.6667)");
        QVERIFY(edit("{OLD}", [](QDialog &d) {
            auto &form = static_cast<Form &>(d);
            // With no billed time stored, the label shows the duration itself, 00:40.
            QCOMPARE(form.BilledTime->text(), QString("Billed: 00:40"));
            form.SaveAction()->trigger();
        }));
        // Saving without changes leaves TS_BILLED null, so the old record keeps billing its raw
        // duration.
        QVERIFY(stored("TS_BILLED", "{OLD}").isNull());
        QVERIFY(edit("{OLD}", [](QDialog &d) {
            auto &form = static_cast<Form &>(d);
            // Changing the duration fills the billed time: 0:41 rounds up to 0:45, and 0.75 h × 40
            // = 30.
            TypeInto(form.Duration, "0:41");
            QCOMPARE(form.BilledTime->text(), QString("Billed: 00:45"));
            QCOMPARE(form.BillAmount->text(), QString("30.00"));
            form.SaveAction()->trigger();
        }));
        QCOMPARE(stored("TS_BILLED", "{OLD}").toTime(), QTime(0, 45));
        QCOMPARE(stored("TS_AMOUNT", "{OLD}").toDouble(), 30.0);
    }

    void timerRecordsEditLikeAnyOther()
    {
        // As the project timer stores a run: an end date and an end time of
        // their own, the amount with four decimals.
        f->exec("INSERT INTO TIMESHEET (TS_PK, TS_CL, TS_PR, TS_CA, TS_USER, TS_STARTDATE, TS_STARTTIME, "
                "TS_ENDDATE, TS_ENDTIME, TS_DURATION, TS_PAUSE, TS_RATE, TS_BILLABLE, TS_AMOUNT, TS_NOTES) "
                "VALUES ('{T}', '{C1}', '{P1S}', '{K2}', '', '2026-02-27', '23:10', '2026-02-28', '00:32', "
                "'01:14:07', '00:08', 10.01, 1, 12.3457, 'Night run')");
        // The clock is moved so the update stamp of this save can be told apart from later ones.
        f->clock.set(QDateTime(QDate(2026, 3, 2), QTime(10, 0)));
        QVERIFY(edit("{T}", [](QDialog &d) {
            auto &form = static_cast<Form &>(d);
            QCOMPARE(form.windowTitle(), QString("Edit Record"));
            QCOMPARE(form.ClientName->text(), QString("Acme"));
            QCOMPARE(form.ParentProject->text(), QString("Alpha Sub"));
            QCOMPARE(form.JvDBLookupCombo1->currentText(), QString("Build"));
            QVERIFY(form.EndDate->text().endsWith("00:32:00"));
            // The stored 12.3457 is shown through MoneyText as " 12.35", padded to six characters.
            QCOMPARE(form.BillAmount->text(), QString(" 12.35"));
            QCOMPARE(form.BillingRate->text(), QString("10.01"));
            QVERIFY(form.Billable->isChecked());
            QCOMPARE(form.TS_Notes->toPlainText(), QString("Night run"));
            form.SaveAction()->trigger();
        }));
        // Only the amount as shown, and the stamp.
        QCOMPARE(stored("TS_AMOUNT", "{T}").toDouble(), 12.35);
        QCOMPARE(stored("TS_UPDATEDATE", "{T}").toDateTime(), f->clock.now());
        QCOMPARE(stored("TS_ENDDATE", "{T}").toDate(), QDate(2026, 2, 28));
        QCOMPARE(stored("TS_DURATION", "{T}").toTime(), QTime(1, 14, 7));

        // Saved again unchanged, nothing is written, not even the stamp.
        f->clock.set(QDateTime(QDate(2026, 3, 2), QTime(11, 0)));
        // An unchanged record is not written at all, so TS_UPDATEDATE keeps 10:00 though the clock
        // now says 11:00.
        QVERIFY(edit("{T}", [](QDialog &d) { static_cast<Form &>(d).SaveAction()->trigger(); }));
        QCOMPARE(stored("TS_UPDATEDATE", "{T}").toDateTime(), QDateTime(QDate(2026, 3, 2), QTime(10, 0)));

        // Another start date moves the end by as many days; another project
        // is stored at once with its rate, and the amount follows.
        QVERIFY(edit(
            "{T}",
            [](QDialog &d) {
                auto &form = static_cast<Form &>(d);
                // SetDate alone does not count as a user edit; emitting edited is what makes the
                // form recompute the end.
                form.StartDate->SetDate(QDate(2026, 3, 1));
                emit form.StartDate->edited();
                // 23:10 + 1:14:07 + 0:08 pause gives 24:32:07, so the end shows 00:32:07, now with
                // its seconds.
                QVERIFY(form.EndDate->text().endsWith("00:32:07"));
                form.ClientName->Button()->click();
                // Alpha's rate of 40 over 1:14:07 ≈ 1.2353 h gives ≈ 49.41.
                QCOMPARE(form.BillAmount->text(), QString("49.41"));
                form.SaveAction()->trigger();
            },
            {pick({"Acme", "Alpha"})}));
        // Moving the start from 27 February to 1 March, two days in 2026, moves the end from 28
        // February to 2 March.
        QCOMPARE(stored("TS_ENDDATE", "{T}").toDate(), QDate(2026, 3, 2));
        QCOMPARE(stored("TS_ENDTIME", "{T}").toTime(), QTime(0, 32, 7));
        QCOMPARE(stored("TS_PR", "{T}").toString(), QString("{P1}"));
        QCOMPARE(stored("TS_RATE", "{T}").toDouble(), 40.0);
        QCOMPARE(stored("TS_AMOUNT", "{T}").toDouble(), 49.41);
    }

    void notesOpenInTheEditorOnADoubleClick()
    {
        add([&](QDialog &d) {
            auto &form = static_cast<Form &>(d);
            form.TS_Notes->setPlainText("First");
            f->prompter.dialogScripts.enqueue([](QDialog &editor) {
                QCOMPARE(editor.windowTitle(), QString("Edit Notes"));
                editor.findChild<QPlainTextEdit *>()->setPlainText("First\nSecond");
                editor.accept();
            });
            // A double click inside the notes group box opens the notes editor, whose script is
            // queued just above.
            QTest::mouseDClick(form.GroupBox4, Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
            QCOMPARE(form.TS_Notes->toPlainText(), QString("First\nSecond"));
            f->prompter.answer({Prompter::Answer::Yes});
            form.CancelAction()->trigger();
        });
    }

    // The list frame opens the same detail dialog for both its Edit and New actions and refreshes
    // its grid after a save.
    void openedFromTheList()
    {
        f->exec("INSERT INTO TIMESHEET (TS_PK, TS_CL, TS_PR, TS_CA, TS_STARTDATE, TS_STARTTIME, TS_ENDDATE, "
                "TS_ENDTIME, TS_DURATION, TS_PAUSE, TS_RATE, TS_BILLABLE, TS_AMOUNT) VALUES ('{T}', '{C1}', "
                "'{P1}', '{K1}', '2026-02-27', '09:00', '2026-02-27', '10:00', '01:00', '00:00', 40, 1, 40)");
        // The host widget parents the frame, so the frame is destroyed along with it when the test
        // returns.
        QWidget host;
        auto *frame = TBaseListFrame::Create<TListTimesheetsFrame>(f->prompter, f->clock, &host);
        f->prompter.dialogScripts.enqueue([](QDialog &d) {
            auto &form = static_cast<Form &>(d);
            QCOMPARE(form.RecordKey, QString("{T}"));
            form.Duration->setTime(QTime(2, 0));
            form.SaveAction()->trigger();
        });
        // Edit opens the record selected in the grid, here the only one, {T}.
        frame->EditAction->trigger();
        // Column 6 of the grid shows the duration; it reads 02:00 right after the save.
        QCOMPARE(frame->GridModel->index(0, 6).data().toString(), QString("02:00"));
        // The amount follows the new duration: 2 h × 40 = 80.
        QCOMPARE(stored("TS_AMOUNT", "{T}").toDouble(), 80.0);
        f->prompter.dialogScripts.enqueue([](QDialog &d) { static_cast<Form &>(d).CancelAction()->trigger(); });
        // Yes is queued for the confirmation in case Cancel asks before the new record closes.
        f->prompter.answer({Prompter::Answer::Yes});
        frame->NewAction->trigger();
        QCOMPARE(f->prompter.dialogsShown, (QStringList{"TimesheetDetailForm", "TimesheetDetailForm"}));
    }

    // Every label ending in a colon needs a buddy, and every control a user can reach needs an
    // accessible name.
    void labelsAndButtonsAreNamed()
    {
        auto form = TBaseDetailForm::Create<Form>(f->prompter, f->clock);
        for (QLabel *label : form->findChildren<QLabel *>())
            if (label->text().endsWith(':'))
                QVERIFY2(label->buddy(), qPrintable(label->text()));
        QList<QWidget *> named;
        for (QAbstractButton *button : form->findChildren<QAbstractButton *>())
            if (!button->objectName().startsWith("qt_") && !qobject_cast<QCalendarWidget *>(button->parentWidget())
                && !button->inherits("QTableCornerButton"))
                named << button;
        // These controls are checked for names as well, though they are not buttons.
        named << form->StartTime << form->SelectDuration << form->SelectPause << form->TS_Notes;
        for (QWidget *widget : named) {
            QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(widget);
            QVERIFY(accessible);
            QVERIFY2(!accessible->text(QAccessible::Name).isEmpty(), qPrintable(widget->objectName()));
        }
        // The tab order runs through the groups from top to bottom.
        QList<QWidget *> order;
        const QList<QWidget *> expected = {form->ClientName->Button(), form->JvDBLookupCombo1,
                                           form->StartDate, form->StartTime, form->Duration,
                                           form->SelectDuration, form->PauseTime, form->SelectPause,
                                           form->BillingRate, form->Billable, form->TS_Notes};
        // The walk starts at the first expected widget, follows the focus chain and keeps only
        // expected widgets, in the order they are met, until it has as many as the list.
        for (QWidget *w = expected.first(); order.size() < expected.size(); w = w->nextInFocusChain())
            if (expected.contains(w))
                order << w;
        QCOMPARE(order, expected);
    }
};

// QTEST_MAIN creates the application and runs every private slot, with init and cleanup around
// each test.
QTEST_MAIN(TestTimesheetDetail)
#include "tst_timesheetdetail.moc"
