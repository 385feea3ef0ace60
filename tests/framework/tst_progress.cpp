/*
 * Tests the delayed progress report of TaskProgress against a FakePrompter and a FakeClock, and
 * then the TProgressWindow widget itself. TaskProgress::update answers whether the task should go
 * on. The prompter records each window it opens and can report a cancel. The fake clock moves only
 * when advance is called, so the half-second delay is crossed to the millisecond.
 */
#include "common/fakeclock.h"
#include "common/fakeprompter.h"
#include "core/taskprogress.h"
#include "framework/progresswindow.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>

class TestProgress : public QObject
{
    Q_OBJECT

private slots:
    // The window appears once the task is half a second old, not before,
    // and then hears of every step; Cancel ends the task for good, unless
    // the task cannot be cancelled.
    void windowAfterHalfASecondAndCancel_data()
    {
        QTest::addColumn<bool>("cancellable");
        QTest::newRow("cancellable") << true;
        QTest::newRow("not cancellable") << false;
    }

    void windowAfterHalfASecondAndCancel()
    {
        QFETCH(bool, cancellable);
        FakePrompter prompter;
        FakeClock clock;
        TaskProgress progress(prompter, clock, "Working...", cancellable);
        // One millisecond short of DelayMsecs, update still answers true and nothing has been
        // opened.
        clock.advance(TaskProgress::DelayMsecs - 1);
        QVERIFY(progress.update(1, 10));
        QVERIFY(prompter.progressTexts.isEmpty());
        QVERIFY(!progress.shown());

        // The extra millisecond reaches the delay exactly, so the next update opens the window
        // once.
        clock.advance(1);
        QVERIFY(progress.update(2, 10));
        QCOMPARE(prompter.progressTexts, QStringList{"Working..."});
        QCOMPARE(prompter.progressOpen, 1);

        prompter.cancelProgress = true;
        QCOMPARE(progress.update(3, 10), !cancellable);
        prompter.cancelProgress = false;
        // Clearing the cancel request does not bring a cancelled task back, so update keeps
        // answering false; a task that cannot be cancelled ignores the request throughout, and the
        // window is never opened a second time.
        QCOMPARE(progress.update(4, 10), !cancellable);
        QCOMPARE(progress.cancelled(), cancellable);
        QCOMPARE(prompter.progressTexts.size(), 1);
    }

    void shortTaskShowsNothing()
    {
        FakePrompter prompter;
        FakeClock clock;
        {
            TaskProgress progress(prompter, clock, "Working...");
            // The clock never moves here, so even 1001 updates stay under the delay and no window
            // appears.
            for (int i = 0; i <= 1000; ++i)
                QVERIFY(progress.update(i, 1000));
            QVERIFY(TaskProgress::AnyRunning());
        }
        QVERIFY(prompter.progressTexts.isEmpty());
        // The end of the block destroys the progress object, and with it AnyRunning turns false.
        QVERIFY(!TaskProgress::AnyRunning());
    }

    // The Qt window: text, a bar in thousandths or moving without an end,
    // the step, and Cancel by the button or Escape from the keyboard.
    void theWindowShowsTheStepsAndCancels_data()
    {
        QTest::addColumn<bool>("byEscape");
        QTest::newRow("Cancel button") << false;
        QTest::newRow("Escape") << true;
    }

    void theWindowShowsTheStepsAndCancels()
    {
        QFETCH(bool, byEscape);
        TProgressWindow window("Backing up...", true);
        QVERIFY(window.isVisible());
        QCOMPARE(window.findChild<QLabel *>("ProgressText")->text(), QString("Backing up..."));
        QCOMPARE(window.findChild<QLabel *>("ProgressText")->buddy(), window.Bar());
        // A total of 0 sets the bar's maximum to 0, so the bar moves without an end.
        QVERIFY(window.update(0, 0, "Table CLIENTS"));
        QCOMPARE(window.Bar()->maximum(), 0);
        QVERIFY(window.update(1, 3, "Table TIMESHEET: 2,000 records"));
        QCOMPARE(window.Bar()->maximum(), 1000);
        // Step 1 of 3 shows as 333 on a bar of 1000.
        QCOMPARE(window.Bar()->value(), 333);
        // An empty detail leaves the previous detail text in place.
        QVERIFY(window.update(2, 3, QString()));
        QCOMPARE(window.findChild<QLabel *>("ProgressDetail")->text(),
                 QString("Table TIMESHEET: 2,000 records"));

        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // Cancel holds the focus once the window is active, so Space on it presses the button.
        QCOMPARE(QApplication::focusWidget(), window.CancelButton());
        if (byEscape)
            QTest::keyClick(&window, Qt::Key_Escape);
        else
            QTest::keyClick(window.CancelButton(), Qt::Key_Space);
        QVERIFY(!window.update(3, 3, QString()));
        QVERIFY(window.isVisible()); // until the task has stopped
    }

    void withoutCancelEscapeDoesNothing()
    {
        TProgressWindow window("Restoring...", false);
        QVERIFY(!window.CancelButton()->isVisible());
        QTest::keyClick(&window, Qt::Key_Escape);
        // Without Cancel, Escape is ignored and the task goes on.
        QVERIFY(window.update(1, 2, QString()));
    }
};

QTEST_MAIN(TestProgress)
#include "tst_progress.moc"
