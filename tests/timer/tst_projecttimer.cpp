/*
 * Drives TProjectTimerFrame through Qt Test slots against a fresh AppFixture per test, moving a
 * fake clock before each action so that starts, ticks, pauses, interruptions and stops give exact
 * times. Each slot then checks grid cells, action states and the TIMESHEET row written at the
 * stop. The helpers are used in a fixed order: init seeds one client, three projects and one
 * active category; open builds a frame under host and records its state reports in states; at sets
 * the clock; start picks the category and row and presses Start; stored reads back one column of a
 * run. Interruptions are scripted by queueing a dialog callback on the fixture's prompter before
 * Interrupt fires, so the nested frame is worked while the outer run is still open. cleanup
 * deletes the host with its frames, then the fixture, and restores the C locale.
 */
#include "common/appfixture.h"
#include "core/messages.h"
#include "framework/baselist.h"
#include "framework/listgridmodel.h"
#include "framework/navigatorbar.h"
#include "framework/validators.h"
#include "screens/category.h"
#include "screens/listcategories.h"
#include "timer/interrupt.h"
#include "timer/projecttimer.h"
#include "timer/runjournal.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTableView>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTimeZone>
#include <QtTest>

namespace {
// Base date for at(); its dayOffset counts from here, so a run that crosses midnight ends on
// Day.addDays(1).
const QDate Day(2026, 3, 2);
const QString Alpha = QStringLiteral("Alpha");
const QString Beta = QStringLiteral("Beta");
const QString Gamma = QStringLiteral("Gamma");
// Name of the temporary project row; its runs are stored under TempProjectKey and TempClientKey,
// not under a seeded key.
const QString TempProject = QStringLiteral("TEMP PROJECT");
// Key of the only category seeded in init, shown as Coding; every run started through start() must
// store it in TS_CA.
const QString CategoryKey = QStringLiteral("{CA-CODING}");

// Converts a clock time to a fraction of a day, the form AutoStopTime takes; 17:00 is 61200000 ms,
// divided by 86400000 gives about 0.7083.
double timeOfDay(int h, int m, int s = 0)
{
    return QTime(h, m, s).msecsSinceStartOfDay() / 86400000.0;
}
} // namespace

class TestProjectTimer : public QObject
{
    Q_OBJECT

    AppFixture *f = nullptr;
    // Parent of every frame made by open(); deleting it in cleanup deletes those frames as well.
    QWidget *host = nullptr;
    QList<bool> states; // what the frames told OnTimerStateChange

    void addProject(const QString &key, const QString &name, double rate,
                    const QString &status = QStringLiteral("IN PROGRESS"))
    {
        // Every seeded project points at the client {CL-ACME}, so init must insert that client
        // first; a project whose client row is missing is not listed in the grid.
        f->exec("INSERT INTO PROJECT (PR_PK, PR_CL, PR_NAME, PR_STATUS, PR_RATE) "
                "VALUES (:PK, '{CL-ACME}', :NAME, :STATUS, :RATE)",
                {{"PK", key}, {"NAME", name}, {"STATUS", status}, {"RATE", rate}});
    }

    TProjectTimerFrame *open()
    {
        // The frame takes the fixture's prompter and clock, so its dialogs and messages go to the
        // fake prompter and every time it reads is the one set by at().
        auto *frame = new TProjectTimerFrame(f->prompter, f->clock, host);
        frame->resize(560, 400);
        // Appends each reported on/off state in order, so a test can compare the whole sequence of
        // starts and stops.
        frame->OnTimerStateChange = [this](bool on) { states << on; };
        return frame;
    }

    // Sets the fake clock to h:m:s on Day plus dayOffset days in the default time zone; the next
    // action or TimerTimer call reads this time.
    void at(int h, int m, int s = 0, int dayOffset = 0)
    {
        f->clock.set(QDateTime(Day.addDays(dayOffset), QTime(h, m, s)));
    }

    // Linear search of the name column; returns -1 when the project is not listed, which tests use
    // to assert a row is absent.
    static int rowOf(TProjectTimerFrame *frame, const QString &project)
    {
        for (int row = 0; row < frame->ProjectGrid->rowCount(); ++row) {
            const QTableWidgetItem *item = frame->ProjectGrid->item(row, TProjectTimerFrame::ProjectNameColumn);
            if (item && item->text() == project)
                return row;
        }
        return -1;
    }

    static QString text(TProjectTimerFrame *frame, const QString &project, int column)
    {
        // The project must be listed: for row -1 the grid returns a null item.
        return frame->ProjectGrid->item(rowOf(frame, project), column)->text();
    }

    // Picks the category and the project row and presses Start.
    static void start(TProjectTimerFrame *frame, const QString &project)
    {
        // Chooses the category by its shown name, so the box must contain the Coding entry seeded
        // in init.
        frame->JvDBLookupCombo1->setCurrentIndex(frame->JvDBLookupCombo1->findText("Coding"));
        frame->ProjectGrid->setCurrentCell(rowOf(frame, project), TProjectTimerFrame::ProjectNameColumn);
        frame->StartTimeAction->trigger();
        // On failure QVERIFY returns only from this helper; the failure is recorded and the caller
        // goes on.
        QVERIFY(frame->TimerRunning());
    }

    // Interrupts the frame's run; the script works the dialog's own frame.
    void interrupt(TProjectTimerFrame *frame, const std::function<void(TProjectTimerFrame *)> &script)
    {
        // The script is queued before the trigger because the prompter runs it when the Interrupt
        // dialog is shown, which happens inside the trigger call.
        f->prompter.dialogScripts.enqueue([script](QDialog &d) {
            // A reference dynamic_cast throws std::bad_cast if the shown dialog is not a
            // TInterruptForm.
            auto &form = dynamic_cast<TInterruptForm &>(d);
            script(form.TimerFrame());
            // The dialog closes on reject only when its own timer is off, so the script must leave
            // the nested run stopped.
            form.reject();
            // Confirms the dialog really closed; while the nested timer runs, reject leaves the
            // result at FakePrompter::StillOpen instead.
            QCOMPARE(form.result(), int(QDialog::Rejected));
        });
        frame->InterruptAction->trigger();
    }

    // A frame in an active main window, Coding and Alpha chosen, the focus
    // in the grid.
    TProjectTimerFrame *inWindow(QMainWindow &window)
    {
        auto *frame = new TProjectTimerFrame(f->prompter, f->clock, &window);
        window.setCentralWidget(frame);
        window.show();
        // QVERIFY returns void on failure, so it is wrapped in a lambda inside this
        // pointer-returning helper. The window must be active for the key clicks later sent to the
        // grid to reach the frame's shortcuts.
        [&] { QVERIFY(QTest::qWaitForWindowActive(&window)); }();
        frame->JvDBLookupCombo1->setCurrentIndex(frame->JvDBLookupCombo1->findText("Coding"));
        frame->ProjectGrid->setCurrentCell(rowOf(frame, Alpha), TProjectTimerFrame::ProjectNameColumn);
        // With focus in the grid, Alt key clicks test the shortcuts from a widget that does not
        // take text.
        frame->ProjectGrid->setFocus();
        return frame;
    }

    // A column of the one stored run of a project.
    QVariant stored(const QString &column, const QString &projectKey = "{PR-ALPHA}")
    {
        // Substitutes the key straight into the SQL text; tests delete earlier runs before
        // starting a new one, so each project has a single row to read.
        return f->value(QString("SELECT %1 FROM TIMESHEET WHERE TS_PR = '%2'").arg(column, projectKey));
    }

    // Durations and pauses are stored as QTime values, so a minute count is turned into a time of
    // day: minutes(42) is 00:42:00, and minutes(60 - 23) is 00:37:00.
    static QTime minutes(int count) { return QTime(0, 0).addSecs(count * 60); }

private slots:
    // Runs before every test slot. Gamma is COMPLETED, so it shows only when all projects are
    // loaded; Beta, with rate 0, loads with its Billable box unticked, unlike Alpha.
    void init()
    {
        f = new AppFixture;
        host = new QWidget;
        states.clear();
        f->exec("INSERT INTO CLIENT (CL_PK, CL_NAME) VALUES ('{CL-ACME}', 'Acme')");
        addProject("{PR-ALPHA}", Alpha, 40);
        addProject("{PR-BETA}", Beta, 0);
        addProject("{PR-GAMMA}", Gamma, 60, "COMPLETED");
        f->exec("INSERT INTO CATEGORIES (CA_PK, CA_NAME, CA_ACTIVE) VALUES (:PK, 'Coding', 'Y')",
                {{"PK", CategoryKey}});
    }

    // Runs after every test slot; host is deleted before f because its frames hold the fixture's
    // prompter and clock.
    void cleanup()
    {
        delete host;
        delete f;
        // ratesUseTheLocalesDecimalSign sets a German default locale; resetting it keeps later
        // tests reading rates like 60.00 with a point.
        QLocale::setDefault(QLocale::c());
    }

    void startShowsRoundedTimesAndStoresTheRun()
    {
        TProjectTimerFrame *frame = open();
        // Times are rounded to the minute: a start at 10:00:20 shows and stores 10:00.
        at(10, 0, 20);
        start(frame, Alpha);
        QCOMPARE(text(frame, Alpha, TProjectTimerFrame::StartTimeColumn), QString("10:00:00"));
        QCOMPARE(text(frame, Alpha, TProjectTimerFrame::DurationColumn), QString("00:00"));
        QCOMPARE(frame->StatusPanel0->text(), QString("TIMER ACTIVE"));
        // TimerActive is a global flag, not a frame member; it stays true while any run is open.
        QVERIFY(TimerActive);
        QCOMPARE(states, QList<bool>{true});
        // The running row's rate cell is highlighted; the stop later resets it to no brush.
        QCOMPARE(frame->ProjectGrid->item(rowOf(frame, Alpha), TProjectTimerFrame::RateColumn)->background().color(),
                 QColor(0, 255, 255));
        // While a run is open, Start and Reload are disabled and Stop and Pause are enabled.
        QVERIFY(!frame->StartTimeAction->isEnabled() && !frame->ReloadAction->isEnabled());
        QVERIFY(frame->StopTimerAction->isEnabled() && frame->PauseAction->isEnabled());
        QVERIFY(frame->ProjectNotes->isEnabled());

        // The shown duration rounds from the unrounded start: 10:00:20 to 10:00:29 is 9 seconds,
        // still 00:00, while 10 seconds at 10:00:30 round up to 00:01.
        at(10, 0, 29);
        frame->TimerTimer();
        QCOMPARE(text(frame, Alpha, TProjectTimerFrame::DurationColumn), QString("00:00"));
        at(10, 0, 30);
        frame->TimerTimer();
        QCOMPARE(text(frame, Alpha, TProjectTimerFrame::DurationColumn), QString("00:01"));
        QCOMPARE(frame->TrayHintText(), QString("Alpha - 00:01"));

        frame->ProjectNotes->setPlainText("Wrote the parser");
        // A stop at 10:42:10 rounds to 10:42, giving 42 minutes from the rounded 10:00 start.
        at(10, 42, 10);
        frame->StopTimerAction->trigger();
        QVERIFY(!frame->TimerRunning());
        QVERIFY(!TimerActive);
        QCOMPARE(states, (QList<bool>{true, false}));
        QCOMPARE(text(frame, Alpha, TProjectTimerFrame::EndTimeColumn), QString("10:42:00"));
        QCOMPARE(text(frame, Alpha, TProjectTimerFrame::DurationColumn), QString("00:42"));
        QCOMPARE(frame->ProjectGrid->item(rowOf(frame, Alpha), TProjectTimerFrame::RateColumn)->background().style(),
                 Qt::NoBrush);
        QVERIFY(frame->StatusPanel0->text().isEmpty());
        // With no run open, the tray hint falls back to the fixed title text instead of project
        // and duration.
        QCOMPARE(frame->TrayHintText(), QString("Zorvant Time Tracker 5.0"));
        QVERIFY(frame->StartTimeAction->isEnabled() && !frame->StopTimerAction->isEnabled());

        QCOMPARE(f->value("SELECT COUNT(*) FROM TIMESHEET").toInt(), 1);
        // TS_PK is a new braced upper-case GUID for each run.
        QVERIFY(QRegularExpression("^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}$")
                    .match(stored("TS_PK").toString()).hasMatch());
        QCOMPARE(stored("TS_STARTDATE").toDate(), Day);
        QCOMPARE(stored("TS_STARTTIME").toTime(), QTime(10, 0));
        QCOMPARE(stored("TS_ENDDATE").toDate(), Day);
        QCOMPARE(stored("TS_ENDTIME").toTime(), QTime(10, 42));
        QCOMPARE(stored("TS_DURATION").toTime(), minutes(42));
        QCOMPARE(stored("TS_PAUSE").toTime(), minutes(0));
        QCOMPARE(stored("TS_CL").toString(), QString("{CL-ACME}"));
        QCOMPARE(stored("TS_CA").toString(), CategoryKey);
        QCOMPARE(stored("TS_USER").toString(), QString(""));
        QCOMPARE(QString::fromUtf8(stored("TS_NOTES").toByteArray()), QString("Wrote the parser"));
        // Both stamps equal the unrounded clock at the stop, since the clock was not moved after
        // 10:42:10.
        QCOMPARE(stored("TS_CREATEDATE").toDateTime(), f->clock.now());
        QCOMPARE(stored("TS_UPDATEDATE").toDateTime(), f->clock.now());
        QVERIFY(f->prompter.messages.isEmpty());
    }

    void pauseAndInterruptionAreDeducted()
    {
        TProjectTimerFrame *frame = open();
        at(10, 0);
        start(frame, Alpha);
        at(10, 5);
        // While paused, Stop and Interrupt are disabled and the action reads Resume; the pause
        // runs 10:05 to 10:15, 10 minutes.
        frame->PauseAction->trigger();
        QCOMPARE(frame->PauseAction->text(), QString("Resume"));
        QVERIFY(!frame->StopTimerAction->isEnabled() && !frame->InterruptAction->isEnabled());
        at(10, 15);
        frame->PauseAction->trigger();
        QCOMPARE(frame->PauseAction->text(), QString("Pause"));
        QVERIFY(frame->StopTimerAction->isEnabled() && frame->InterruptAction->isEnabled());

        // 10:15:40 to 10:29:10 counts as 10:16 to 10:29. The outer clock goes
        // on meanwhile, and its Pause and Interrupt wait for the dialog.
        at(10, 15, 40);
        // The script runs inside the trigger, while the outer frame is still in its open
        // interruption.
        interrupt(frame, [&](TProjectTimerFrame *nested) {
            QCOMPARE(nested->parentWidget()->windowTitle(), QString("Interrupt Project Timer"));
            QCOMPARE(nested->parentWidget()->size(), QSize(560, 420));
            QVERIFY(!frame->PauseAction->isEnabled() && !frame->InterruptAction->isEnabled());
            at(10, 20);
            frame->TimerTimer();
            // At 10:20 the shown duration is 20 minutes less the 10-minute pause; the open
            // interruption is not deducted until it ends.
            QCOMPARE(text(frame, Alpha, TProjectTimerFrame::DurationColumn), QString("00:10"));
            at(10, 29, 10);
        });
        QCOMPARE(f->prompter.dialogsShown, QStringList{"InterruptForm"});
        QVERIFY(TimerActive);
        QVERIFY(frame->PauseAction->isEnabled() && frame->InterruptAction->isEnabled());
        // The nested frame refilled the shared categories; the choice stays.
        QCOMPARE(frame->CategoryKey(), CategoryKey);
        QCOMPARE(frame->JvDBLookupCombo1->currentText(), QString("Coding"));

        at(11, 0);
        frame->StopTimerAction->trigger();
        // Pause total is the 10-minute pause plus the 13-minute interruption; the hour from 10:00
        // to 11:00 less those 23 minutes gives 37 minutes.
        QCOMPARE(stored("TS_PAUSE").toTime(), minutes(10 + 13));
        QCOMPARE(stored("TS_DURATION").toTime(), minutes(60 - 23));
    }

    // The amount is rate times hours for a 90-minute run, or 0 when Billable is unticked at the
    // stop: 40 × 1.5 = 60 and 25.5 × 1.5 = 38.25.
    void amounts_data()
    {
        QTest::addColumn<QString>("project");
        QTest::addColumn<double>("defaultRate");
        QTest::addColumn<bool>("ticked");      // Billable box at the stop
        QTest::addColumn<bool>("tickedAtLoad");
        QTest::addColumn<QString>("rateText");
        QTest::addColumn<double>("rate");
        QTest::addColumn<double>("amount");
        QTest::newRow("billable project") << Alpha << 0.0 << true << true << "40.00" << 40.0 << 60.0;
        QTest::newRow("Billable unticked") << Alpha << 0.0 << false << true << "40.00" << 40.0 << 0.0;
        QTest::newRow("temp project at the default rate")
            << TempProject << 25.5 << true << false << "25.50" << 25.5 << 38.25;
        QTest::newRow("temp project without a default rate")
            << TempProject << 0.0 << true << false << "0.00" << 0.0 << 0.0;
    }

    void amounts()
    {
        QFETCH(QString, project);
        QFETCH(double, defaultRate);
        QFETCH(bool, ticked);
        QFETCH(bool, tickedAtLoad);
        QFETCH(QString, rateText);
        QFETCH(double, rate);
        QFETCH(double, amount);
        // DefaultRate sets the temporary project's rate; Alpha keeps its own 40, so both Alpha
        // rows show 40.00.
        ProgramOptions->DefaultRate = defaultRate;
        TProjectTimerFrame *frame = open();
        QCOMPARE(text(frame, project, TProjectTimerFrame::RateColumn), rateText);
        QTableWidgetItem *billable =
            frame->ProjectGrid->item(rowOf(frame, project), TProjectTimerFrame::BillableColumn);
        QCOMPARE(billable->checkState() == Qt::Checked, tickedAtLoad);

        at(9, 0);
        start(frame, project);
        // The tick is changed during the run; TS_BILLABLE and TS_AMOUNT follow the box at the
        // stop, not its state at load.
        billable->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
        at(10, 30);
        frame->StopTimerAction->trigger();
        // Temporary runs are stored under TempProjectKey with TempClientKey as client, so the
        // lookup key depends on the row.
        const QString key = project == TempProject ? TempProjectKey : QString("{PR-ALPHA}");
        QCOMPARE(stored("TS_DURATION", key).toTime(), minutes(90));
        QCOMPARE(stored("TS_RATE", key).toDouble(), rate);
        QCOMPARE(stored("TS_BILLABLE", key).toInt(), ticked ? 1 : 0);
        QCOMPARE(stored("TS_AMOUNT", key).toDouble(), amount);
        QCOMPARE(stored("TS_CL", key).toString(), project == TempProject ? TempClientKey : QString("{CL-ACME}"));
    }

    // With a pause from 16:40, the stop at 17:00 ends it: 20 minutes of pause, and the hour from
    // 16:00 less 20 gives 40 minutes of work.
    void autoStop_data()
    {
        QTest::addColumn<bool>("pause");
        QTest::addColumn<QTime>("storedPause");
        QTest::addColumn<QTime>("duration");
        QTest::newRow("running") << false << minutes(0) << minutes(60);
        QTest::newRow("paused: the pause ends at the stop") << true << minutes(20) << minutes(40);
    }

    void autoStop()
    {
        QFETCH(bool, pause);
        QFETCH(QTime, storedPause);
        QFETCH(QTime, duration);
        ProgramOptions->AutoStop = true;
        ProgramOptions->AutoStopTime = timeOfDay(17, 0);
        TProjectTimerFrame *frame = open();
        at(16, 0);
        start(frame, Alpha);
        frame->ProjectNotes->setPlainText("Reviewed the plan");
        if (pause) {
            at(16, 40);
            frame->PauseAction->trigger();
        }
        // At exactly 17:00:00 the run goes on; it stops only once the clock is past the stop time.
        at(17, 0, 0);
        frame->TimerTimer();
        QVERIFY(frame->TimerRunning());
        at(17, 0, 1);
        frame->TimerTimer();
        QVERIFY(!frame->TimerRunning());
        // The note gets a blank line and the second-exact stop time, while TS_ENDTIME holds the
        // stop time rounded to 17:00.
        QCOMPARE(QString::fromUtf8(stored("TS_NOTES").toByteArray()),
                 QString("Reviewed the plan\n\n"
                         "*** The project timer was automatically stopped by Zorvant at 17:00:01 ***"));
        QCOMPARE(stored("TS_ENDTIME").toTime(), QTime(17, 0));
        QCOMPARE(stored("TS_PAUSE").toTime(), storedPause);
        QCOMPARE(stored("TS_DURATION").toTime(), duration);
        // A run stopped while paused leaves the action reading Pause again for the next run.
        QCOMPARE(frame->PauseAction->text(), QString("Pause"));

        // Past the stop time a new run stops at its first tick, note alone.
        f->exec("DELETE FROM TIMESHEET");
        // The frame is reused: a run started after 17:00 stops at its first tick, and the status
        // line explains why.
        at(18, 0);
        start(frame, Alpha);
        at(18, 0, 1);
        frame->TimerTimer();
        QVERIFY(!frame->TimerRunning());
        QCOMPARE(QString::fromUtf8(stored("TS_NOTES").toByteArray()),
                 Messages::format(Msg::AutoStopNote, {"18:00:01"}));
        QCOMPARE(frame->StatusPanel1->text(),
                 QString("The automatic stop time 17:00 has passed: the run was stopped."));
    }

    void runsCrossMidnightAndEndBeforeADay()
    {
        // 23:50 on Day to 00:20 the next day is 30 minutes; start and end dates are stored
        // separately.
        TProjectTimerFrame *frame = open();
        at(23, 50);
        start(frame, Alpha);
        at(0, 20, 0, 1);
        frame->TimerTimer();
        QCOMPARE(text(frame, Alpha, TProjectTimerFrame::DurationColumn), QString("00:30"));
        frame->StopTimerAction->trigger();
        QCOMPARE(stored("TS_STARTDATE").toDate(), Day);
        QCOMPARE(stored("TS_ENDDATE").toDate(), Day.addDays(1));
        QCOMPARE(stored("TS_ENDTIME").toTime(), QTime(0, 20));
        QCOMPARE(stored("TS_DURATION").toTime(), minutes(30));

        // A record holds less than a day: the run stops itself at 23:59,
        // also when the clock jumps past that (a machine woken from sleep).
        for (int jump : {0, 1}) {
            f->exec("DELETE FROM TIMESHEET");
            at(10, 0);
            start(frame, Alpha);
            // From 10:00 to 09:58:29 the next day is 23 h 58 min 29 s, which rounds to 23:58, so
            // the run goes on.
            at(9, 58, 29, 1);
            frame->TimerTimer();
            QVERIFY(frame->TimerRunning());
            // At 09:58:30 the elapsed time rounds to 23:59 and the run stops; with jump the clock
            // reads 12:58:30, yet the stored end stays capped at 09:59 and the duration at 23:59.
            at(jump ? 12 : 9, 58, 30, 1);
            frame->TimerTimer();
            QVERIFY(!frame->TimerRunning());
            QCOMPARE(stored("TS_ENDDATE").toDate(), Day.addDays(1));
            QCOMPARE(stored("TS_ENDTIME").toTime(), QTime(9, 59));
            QCOMPARE(stored("TS_DURATION").toTime(), QTime(23, 59));
            QVERIFY(QString::fromUtf8(stored("TS_NOTES").toByteArray())
                        .startsWith("*** The project timer was automatically stopped"));
        }
    }

    void summerTimeChangesTheClockNotTheDuration()
    {
        // In spring the clock goes from 02:00 to 03:00: 01:30 to 03:30 is one hour.
        const QTimeZone berlin("Europe/Berlin");
        // Clocks in Europe/Berlin skip 02:00 to 03:00 on this day, so the run's one real hour
        // spans two hours on the wall clock.
        TProjectTimerFrame *frame = open();
        f->clock.set(QDateTime(QDate(2026, 3, 29), QTime(1, 30), berlin));
        start(frame, Alpha);
        f->clock.set(QDateTime(QDate(2026, 3, 29), QTime(3, 30), berlin));
        frame->TimerTimer();
        QCOMPARE(text(frame, Alpha, TProjectTimerFrame::DurationColumn), QString("01:00"));
        frame->StopTimerAction->trigger();
        // Start and end are stored as wall-clock times, while the duration comes from the seconds
        // that actually passed.
        QCOMPARE(stored("TS_STARTTIME").toTime(), QTime(1, 30));
        QCOMPARE(stored("TS_ENDTIME").toTime(), QTime(3, 30));
        QCOMPARE(stored("TS_DURATION").toTime(), minutes(60));
    }

    void pausesAcrossASummerTimeChangeAreMeasuredLikeTheRun_data()
    {
        // Both rows expect 100 minutes: 120 elapsed minutes less the 20-minute pause, whichever
        // way the clock moves in between.
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<int>("duration");
        const QTimeZone berlin("Europe/Berlin");
        // Autumn: the clock goes back from 03:00 to 02:00 during the pause.
        QTest::newRow("autumn") << QDateTime(QDate(2026, 10, 25), QTime(1, 30), berlin) << 100;
        // Spring: the clock jumps from 02:00 to 03:00 during the pause.
        QTest::newRow("spring") << QDateTime(QDate(2026, 3, 29), QTime(1, 30), berlin) << 100;
    }

    void pausesAcrossASummerTimeChangeAreMeasuredLikeTheRun()
    {
        QFETCH(QDateTime, start);
        QFETCH(int, duration);
        const QDateTime begin = start;
        TProjectTimerFrame *frame = open();
        f->clock.set(begin);
        TestProjectTimer::start(frame, Alpha);
        // addSecs counts real seconds, so the wall clock may jump or repeat an hour within these
        // steps while elapsed minutes stay exact.
        f->clock.set(begin.addSecs(70 * 60)); // 70 minutes of work
        frame->PauseAction->trigger();
        f->clock.set(begin.addSecs(90 * 60)); // 20 minutes away
        frame->PauseAction->trigger();
        f->clock.set(begin.addSecs(120 * 60)); // 30 more minutes of work
        frame->StopTimerAction->trigger();
        QCOMPARE(stored("TS_DURATION").toTime(), minutes(duration));
        QCOMPARE(stored("TS_PAUSE").toTime(), minutes(20));
    }

    void aDeletedCategoryIsNoLongerOffered()
    {
        TProjectTimerFrame *frame = open();
        frame->JvDBLookupCombo1->setCurrentIndex(frame->JvDBLookupCombo1->findText("Coding"));
        f->exec("INSERT INTO CATEGORIES (CA_PK, CA_NAME, CA_ACTIVE) VALUES ('{CA-2}', 'Design', 'Y')");
        // A category list frame shares the category data with the timer frame, so its changes show
        // in the timer's box.
        auto *list = TBaseListFrame::Create<TListCategoriesFrame>(f->prompter, f->clock, host);
        // Deleting the chosen category takes it out of the timer's box.
        list->ListGrid->setCurrentIndex(list->GridModel->index(0, 0)); // Coding
        // Deleting the chosen category removes it from the box and clears the frame's choice;
        // other categories stay offered.
        list->DeleteAction->trigger();
        QCOMPARE(frame->JvDBLookupCombo1->findText("Coding"), -1);
        QVERIFY(frame->CategoryKey().isEmpty());
        QVERIFY(frame->JvDBLookupCombo1->findText("Design") >= 0);
        // Renaming the chosen one keeps the choice under its new name.
        frame->JvDBLookupCombo1->setCurrentIndex(frame->JvDBLookupCombo1->findText("Design"));
        f->prompter.dialogScripts.enqueue([](QDialog &d) {
            // The shown dialog is assumed to be the category detail form; a static_cast does not
            // check this.
            auto &form = static_cast<TCategoryDetailForm &>(d);
            form.NameEdit->setText("Designing");
            // setText alone does not emit textEdited, which fires only on user edits, so the
            // signal is emitted by hand as if typed.
            emit form.NameEdit->textEdited("Designing");
            form.SaveAction()->trigger();
        });
        list->EditAction->trigger();
        QCOMPARE(frame->JvDBLookupCombo1->currentText(), QString("Designing"));
        // The choice is held by key, so after the rename the box shows the new name for the same
        // {CA-2}.
        QCOMPARE(frame->CategoryKey(), QString("{CA-2}"));
    }

    void theFramesKeysWinOverTheMenuBar()
    {
        QMainWindow window;
        // The menu bar holds Tools with its own Alt+T access key, which competes with the frame's
        // Stop shortcut.
        QMenu *tools = window.menuBar()->addMenu("&Tools");
        tools->addAction("&Options...");
        window.menuBar()->addMenu("&Reports")->addAction("List");
        TProjectTimerFrame *frame = inWindow(window);
        // Stop and Temp share Alt+T; only one of them is enabled at a time, depending on whether a
        // run is open.
        const QList<QPair<QAction *, QString>> keys = {
            {frame->StartTimeAction, "Alt+S"}, {frame->StopTimerAction, "Alt+T"},
            {frame->TempTimerAction, "Alt+T"}, {frame->ResetAction, "Alt+R"},
            {frame->ReloadAction, "Alt+L"},    {frame->PopupEditorAction, "Alt+E"},
            {frame->InterruptAction, "Alt+I"}, {frame->CategoriesAction, "Alt+C"},
            {frame->PauseAction, "Alt+P"}};
        for (const auto &[action, key] : keys)
            QCOMPARE(action->shortcut().toString(), key);

        at(9, 0);
        QTest::keyClick(frame->ProjectGrid, Qt::Key_S, Qt::AltModifier);
        QVERIFY(frame->TimerRunning());
        // Pause and resume both at 09:00 add no pause time, so the run from 09:00 to 09:30 stores
        // 30 minutes.
        QTest::keyClick(frame->ProjectGrid, Qt::Key_P, Qt::AltModifier);
        QCOMPARE(frame->PauseAction->text(), QString("Resume"));
        QTest::keyClick(frame->ProjectGrid, Qt::Key_P, Qt::AltModifier);
        // Alt+T is Stop here, not the Tools menu.
        at(9, 30);
        QTest::keyClick(frame->ProjectGrid, Qt::Key_T, Qt::AltModifier);
        QVERIFY(!frame->TimerRunning());
        // The Tools menu stays closed, showing the frame's shortcut took the key instead of the
        // menu bar.
        QVERIFY(!tools->isVisible());
        QCOMPARE(stored("TS_DURATION").toTime(), minutes(30));
        QTest::keyClick(frame->ProjectGrid, Qt::Key_R, Qt::AltModifier); // Reset
        QVERIFY(text(frame, Alpha, TProjectTimerFrame::StartTimeColumn).isEmpty());
    }

    void projectNamesShowWhole_data()
    {
        QTest::addColumn<bool>("narrowWidthStored");
        QTest::newRow("first start") << false;
        QTest::newRow("a narrow width stored by an earlier version") << true;
    }

    void projectNamesShowWhole()
    {
        QFETCH(bool, narrowWidthStored);
        if (narrowWidthStored) {
            // Written before open() so the frame reads these widths when it builds its grid; the
            // name column must still come out wide enough.
            QFile widths(ProgramOptions->BaseDir() + "columnwidths.ini");
            QVERIFY(widths.open(QIODevice::WriteOnly));
            widths.write("[ProjectTimerFrame]\n0=16\n1=80\n2=80\n3=80\n4=80\n5=80\n6=60\n");
        }
        addProject("{PR-LONG}", "PROJECT WITH A RATHER LONG NAME", 10);
        TProjectTimerFrame *frame = open();
        frame->show();
        const int row = rowOf(frame, "PROJECT WITH A RATHER LONG NAME");
        QVERIFY(row >= 0);
        const QTableWidgetItem *item = frame->ProjectGrid->item(row, TProjectTimerFrame::ProjectNameColumn);
        // The column must be wider than the pixel width of the name in the grid's font.
        const int needed = frame->ProjectGrid->fontMetrics().horizontalAdvance(item->text());
        QVERIFY(frame->ProjectGrid->columnWidth(TProjectTimerFrame::ProjectNameColumn) > needed);
    }

    void accessKeysTypeNothingIntoTheTaskDescription()
    {
        QMainWindow window;
        TProjectTimerFrame *frame = inWindow(window);
        at(9, 0);
        // Start is sent while focus is in the grid; the later keys go to the notes edit.
        QTest::keyClick(frame->ProjectGrid, Qt::Key_S, Qt::AltModifier);
        QVERIFY(frame->TimerRunning());
        frame->ProjectNotes->setFocus();
        QTest::keyClicks(frame->ProjectNotes, "abc");
        QTest::keyClick(frame->ProjectNotes, Qt::Key_P, Qt::AltModifier);
        QCOMPARE(frame->PauseAction->text(), QString("Resume"));
        QTest::keyClick(frame->ProjectNotes, Qt::Key_P, Qt::AltModifier);
        // Each shortcut that opens a dialog consumes one queued script; the interruption is
        // rejected with its own timer off, so it closes.
        f->prompter.dialogScripts.enqueue([](QDialog &editor) { editor.reject(); });
        QTest::keyClick(frame->ProjectNotes, Qt::Key_E, Qt::AltModifier);
        f->prompter.dialogScripts.enqueue([](QDialog &interruption) { interruption.reject(); });
        QTest::keyClick(frame->ProjectNotes, Qt::Key_I, Qt::AltModifier);
        QVERIFY(f->prompter.dialogScripts.isEmpty());
        at(9, 30);
        QTest::keyClick(frame->ProjectNotes, Qt::Key_T, Qt::AltModifier);
        QVERIFY(!frame->TimerRunning());
        // Only the typed letters reach the notes; none of the Alt keys added characters.
        QCOMPARE(QString::fromUtf8(stored("TS_NOTES").toByteArray()), QString("abc"));
    }

    void ratesUseTheLocalesDecimalSign()
    {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        ProgramOptions->DefaultRate = 25.5;
        TProjectTimerFrame *frame = open();
        // Rates are shown with the default locale's decimal comma but stored as numbers: one hour
        // at 25.5 gives an amount of 25.5.
        QCOMPARE(text(frame, Alpha, TProjectTimerFrame::RateColumn), QString("40,00"));
        at(9, 0);
        start(frame, TempProject);
        frame->ProjectGrid->item(rowOf(frame, TempProject), TProjectTimerFrame::BillableColumn)
            ->setCheckState(Qt::Checked);
        at(10, 0);
        frame->StopTimerAction->trigger();
        QCOMPARE(stored("TS_RATE", TempProjectKey).toDouble(), 25.5);
        QCOMPARE(stored("TS_AMOUNT", TempProjectKey).toDouble(), 25.5);
    }

    void startIsRefusedWithoutCategoryOrProject()
    {
        TProjectTimerFrame *frame = open();
        frame->ProjectGrid->setCurrentCell(rowOf(frame, Alpha), TProjectTimerFrame::ProjectNameColumn);
        // Without a category the start is refused with an error mark beside the box, not a message
        // box.
        frame->StartTimeAction->trigger();
        QVERIFY(!frame->TimerRunning());
        QLabel *mark = frame->Validators->ErrorProvider()->IconFor(frame->JvDBLookupCombo1);
        QVERIFY(mark);
        QCOMPARE(mark->toolTip(), QString("Category must be specified."));
        // The mark follows its box when the frame is resized.
        host->show();
        frame->resize(900, 400);
        // QTRY_COMPARE retries until the layout has moved the mark to 4 pixels right of the box
        // after the resize.
        QTRY_COMPARE(mark->x(), frame->JvDBLookupCombo1->geometry().right() + 4);
        QVERIFY(f->prompter.messages.isEmpty());
        // Choosing a category from the list takes the mark away.
        frame->JvDBLookupCombo1->setCurrentIndex(0);
        // setCurrentIndex does not emit activated, which the box sends on a user choice, so it is
        // emitted by hand.
        emit frame->JvDBLookupCombo1->activated(0);
        QVERIFY(!frame->Validators->ErrorProvider()->IconFor(frame->JvDBLookupCombo1));

        // No project loaded: one blank row, Start refused, Temp does nothing.
        f->exec("DELETE FROM PROJECT");
        frame->ReloadAction->trigger();
        QCOMPARE(frame->ProjectGrid->rowCount(), 4);
        QCOMPARE(rowOf(frame, Alpha), -1);
        frame->ProjectGrid->setCurrentCell(0, TProjectTimerFrame::ProjectNameColumn);
        frame->StartTimeAction->trigger();
        QVERIFY(!frame->TimerRunning());
        // With no project row, Start shows one message naming the empty project list, and Temp
        // adds none.
        QCOMPARE(f->prompter.messages.size(), 1);
        QVERIFY(f->prompter.messages[0].text.contains("holds no project"));
        frame->TempTimerAction->trigger();
        QVERIFY(!frame->TimerRunning());
        QCOMPARE(f->prompter.messages.size(), 1);
    }

    void interruptionDialogClosesOnlyWhenItsTimerIsOff()
    {
        TProjectTimerFrame *frame = open();
        at(9, 0);
        start(frame, Alpha);
        interrupt(frame, [&](TProjectTimerFrame *nested) {
            auto *form = static_cast<TInterruptForm *>(nested->parentWidget());
            QVERIFY(TimerActive); // the outer run is in progress
            // The nested frame gets its own category and runs the temporary project while the
            // outer run stays open.
            nested->JvDBLookupCombo1->setCurrentIndex(0);
            nested->TempTimerAction->trigger();
            QVERIFY(nested->TimerRunning());
            form->reject();
            // Reject is refused while the nested timer runs or is paused, each time with a
            // warning; two refusals give two identical texts.
            QCOMPARE(form->result(), int(FakePrompter::StillOpen));
            nested->PauseAction->trigger();
            form->reject();
            QCOMPARE(form->result(), int(FakePrompter::StillOpen));
            QCOMPARE(f->prompter.texts(), QStringList(2, Messages::text(Msg::InterruptedTimerActive)));
            QCOMPARE(f->prompter.messages[0].icon, Prompter::Icon::Warning);
            // Resuming and then stopping turns the nested timer off, so the reject in interrupt()
            // now closes the dialog.
            nested->PauseAction->trigger();
            nested->StopTimerAction->trigger();
        });
        QCOMPARE(f->prompter.messages.size(), 2);
        // Only the nested temporary run was stored; the outer run is still going.
        QCOMPARE(f->value("SELECT COUNT(*) FROM TIMESHEET").toInt(), 1);
        QVERIFY(frame->TimerRunning());
    }

    // Each interruption counts as pause for the run above it: Alpha runs 10:00 to 11:00 less 10:10
    // to 10:30; Beta runs 10:10 to 10:30 less 10:20 to 10:25; the temporary run lasts 10:20 to
    // 10:25.
    void nestedInterruptionsDeductEachLevelFromTheOneAbove()
    {
        TProjectTimerFrame *frame = open();
        at(10, 0);
        start(frame, Alpha);
        at(10, 10);
        interrupt(frame, [&](TProjectTimerFrame *second) {
            start(second, Beta);
            at(10, 20);
            interrupt(second, [&](TProjectTimerFrame *third) {
                start(third, TempProject);
                at(10, 25);
                third->StopTimerAction->trigger();
            });
            at(10, 30);
            second->StopTimerAction->trigger();
            QVERIFY(TimerActive); // the outer run goes on
        });
        at(11, 0);
        frame->StopTimerAction->trigger();
        QVERIFY(!TimerActive);
        // Three starts then three stops, one per level, all reported into the same list.
        QCOMPARE(states, (QList<bool>{true, true, true, false, false, false}));
        QCOMPARE(stored("TS_PAUSE").toTime(), minutes(20));
        QCOMPARE(stored("TS_DURATION").toTime(), minutes(40));
        QCOMPARE(stored("TS_PAUSE", "{PR-BETA}").toTime(), minutes(5));
        QCOMPARE(stored("TS_DURATION", "{PR-BETA}").toTime(), minutes(15));
        QCOMPARE(stored("TS_PAUSE", TempProjectKey).toTime(), minutes(0));
        QCOMPARE(stored("TS_DURATION", TempProjectKey).toTime(), minutes(5));
    }

    void autoStopWhileInterruptedDeductsTheOpenInterruption()
    {
        ProgramOptions->AutoStop = true;
        ProgramOptions->AutoStopTime = timeOfDay(17, 0);
        TProjectTimerFrame *frame = open();
        at(16, 0);
        start(frame, Alpha);
        at(16, 30);
        // The outer run is stopped automatically while its interruption is still open.
        interrupt(frame, [&](TProjectTimerFrame *nested) {
            start(nested, Beta);
            at(17, 0, 1);
            frame->TimerTimer();
            QVERIFY(!frame->TimerRunning());
            QVERIFY(TimerActive); // the nested run is still in progress
            // The open interruption from 16:30 to the 17:00 stop counts as 30 minutes of pause,
            // leaving 30 of the hour.
            QCOMPARE(stored("TS_PAUSE").toTime(), minutes(30));
            QCOMPARE(stored("TS_DURATION").toTime(), minutes(30));
            nested->StopTimerAction->trigger();
            QVERIFY(!TimerActive);
        });
        QVERIFY(!TimerActive);
        // After the dialog closes the outer frame is idle: Start is enabled, Pause and Interrupt
        // are not.
        QVERIFY(frame->StartTimeAction->isEnabled());
        QVERIFY(!frame->PauseAction->isEnabled() && !frame->InterruptAction->isEnabled());
        QCOMPARE(f->value("SELECT COUNT(*) FROM TIMESHEET").toInt(), 2);
        QCOMPARE(stored("TS_PAUSE").toTime(), minutes(30));
    }

    void refusedRowIsKeptAndStoredLater()
    {
        TProjectTimerFrame *frame = open();
        // The check accepts only negative rates, so the database refuses any row the stop writes.
        f->exec("ALTER TABLE TIMESHEET ADD CONSTRAINT NO_RUNS CHECK (TS_RATE < 0)");
        at(9, 0);
        start(frame, Alpha);
        at(9, 30);
        frame->StopTimerAction->trigger();
        QVERIFY(!frame->TimerRunning());
        // A refused row still ends the run: states shows the stop, and one error message names the
        // failed constraint.
        QCOMPARE(states, (QList<bool>{true, false}));
        QCOMPARE(f->prompter.messages.size(), 1);
        QCOMPARE(f->prompter.messages[0].icon, Prompter::Icon::Error);
        QVERIFY(f->prompter.messages[0].text.contains("NO_RUNS"));
        // The run is kept in the frame and counted until a later store succeeds.
        QCOMPARE(frame->UnstoredRunCount(), 1);
        QCOMPARE(frame->StatusPanel1->text(), QString("1 timer run is not stored yet; Reload stores it."));
        QCOMPARE(f->value("SELECT COUNT(*) FROM TIMESHEET").toInt(), 0);

        f->exec("ALTER TABLE TIMESHEET DROP CONSTRAINT NO_RUNS");
        // With the constraint gone, Reload stores the kept run with no further message.
        frame->ReloadAction->trigger();
        QCOMPARE(frame->UnstoredRunCount(), 0);
        QVERIFY(frame->StatusPanel1->text().isEmpty());
        QCOMPARE(stored("TS_DURATION").toTime(), minutes(30));
        QCOMPARE(f->prompter.messages.size(), 1);
    }

    // The engine would go on writing into the deleted file, and the run
    // would be gone with it.
    void aRunStoppedAfterTheDatabaseFileWasDeletedIsKept()
    {
        TProjectTimerFrame *frame = open();
        at(9, 0);
        start(frame, Alpha);
        // The database file is removed while the run is open.
        QVERIFY(QFile::remove(f->folder.databasePath()));
        at(9, 30);
        frame->StopTimerAction->trigger();

        QVERIFY(!frame->TimerRunning());
        QCOMPARE(f->prompter.texts(),
                 QStringList{"The database file " + QDir::toNativeSeparators(f->folder.databasePath())
                             + " was deleted, moved or replaced while Zorvant was running.\n"
                               "Nothing more was stored in it."});
        QCOMPARE(frame->UnstoredRunCount(), 1);
        // The kept run is also written to one journal file in the program folder.
        QCOMPARE(RunJournal::Files(f->folder.path()).size(), 1);

        // The file is back (here a fresh one): Reload stores the run in it.
        QVERIFY(ProgramFolder::makeDatabase(f->folder.databasePath()));
        frame->ReloadAction->trigger();
        QCOMPARE(frame->UnstoredRunCount(), 0);
        QCOMPARE(stored("TS_DURATION").toTime(), minutes(30));
        // A successful store removes the journal file.
        QCOMPARE(RunJournal::Files(f->folder.path()), QStringList());
    }

    // Each project with its client's name; a project whose client is gone
    // is not offered; a client key stored with a trailing blank still finds
    // its projects.
    void projectsComeWithTheirClients()
    {
        // The client key has a trailing blank while the project refers to it without one; the
        // project must still be listed with its client.
        f->exec("INSERT INTO CLIENT (CL_PK, CL_NAME) VALUES ('{CL-BOLT} ', 'Bolt')");
        f->exec("INSERT INTO PROJECT (PR_PK, PR_CL, PR_NAME, PR_STATUS, PR_RATE) "
                "VALUES ('{PR-BOLT}', '{CL-BOLT}', 'Bolt site', 'IN PROGRESS', 10)");
        f->exec("INSERT INTO PROJECT (PR_PK, PR_CL, PR_NAME, PR_STATUS, PR_RATE) "
                "VALUES ('{PR-LOST}', '{CL-GONE}', 'Lost project', 'IN PROGRESS', 10)");
        TProjectTimerFrame *frame = open();
        QCOMPARE(text(frame, Alpha, TProjectTimerFrame::ClientNameColumn), QString("Acme"));
        QCOMPARE(text(frame, "Bolt site", TProjectTimerFrame::ClientNameColumn), QString("Bolt"));
        QCOMPARE(rowOf(frame, "Lost project"), -1);
        at(9, 0);
        start(frame, "Bolt site");
        frame->StopTimerAction->trigger();
        // TRIM is used because the stored client key may carry the trailing blank.
        QCOMPARE(f->value("SELECT TRIM(TS_CL) FROM TIMESHEET WHERE TS_PR = '{PR-BOLT}'").toString(),
                 QString("{CL-BOLT}"));
    }

    void reloadResetAndColumnWidths()
    {
        // ACTIVE hides the COMPLETED Gamma; Load all adds it, giving four rows with the temporary
        // project.
        ProgramOptions->LoadProjects = "ACTIVE";
        TProjectTimerFrame *frame = open();
        QCOMPARE(rowOf(frame, Gamma), -1);
        frame->LoadAllProjectsAction->trigger();
        QCOMPARE(frame->ProjectGrid->rowCount(), 4);
        QCOMPARE(text(frame, Gamma, TProjectTimerFrame::RateColumn), QString("60.00"));
        auto billable = [&](const QString &project) {
            return frame->ProjectGrid->item(rowOf(frame, project), TProjectTimerFrame::BillableColumn)->checkState();
        };
        QCOMPARE(billable(Alpha), Qt::Checked);
        QCOMPARE(billable(Beta), Qt::Unchecked);

        at(9, 0);
        start(frame, Alpha);
        frame->StopTimerAction->trigger();
        // Reset clears the run's times, the Billable ticks and the category choice; loading active
        // projects again restores the ticks.
        frame->ResetAction->trigger();
        QVERIFY(text(frame, Alpha, TProjectTimerFrame::StartTimeColumn).isEmpty());
        QCOMPARE(billable(Alpha), Qt::Unchecked);
        QVERIFY(frame->CategoryKey().isEmpty());
        QCOMPARE(frame->JvDBLookupCombo1->currentIndex(), -1);
        frame->LoadActiveProjectsAction->trigger();
        QCOMPARE(billable(Alpha), Qt::Checked);

        // The width set here is saved when the frame is deleted and read back by the next frame.
        frame->ProjectGrid->setColumnWidth(TProjectTimerFrame::ProjectNameColumn, 150);
        delete frame;
        frame = open();
        QCOMPARE(frame->ProjectGrid->columnWidth(TProjectTimerFrame::ProjectNameColumn), 150);
        QVERIFY(frame->ProjectGrid->isColumnHidden(TProjectTimerFrame::ProjectKeyColumn));
        QVERIFY(frame->ProjectGrid->isColumnHidden(TProjectTimerFrame::ClientNameColumn));
    }
};

// Creates the application and runs every private slot, with init before and cleanup after each.
QTEST_MAIN(TestProjectTimer)
#include "tst_projecttimer.moc"
