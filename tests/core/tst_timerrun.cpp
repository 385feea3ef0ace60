/*
 * Table-driven checks of TTimerRun. Each row replays start, pause, resume, interruption and stop
 * events at offsets from a base in the Europe/Berlin zone. It then compares the stored start and
 * end moments, as local clock text, and the net duration and pause total in minutes. A second test
 * samples Elapsed while the run goes on, checks the longest-run limit, and checks that a new Start
 * drops the state of the last run. Durations come back as day fractions, and minutes() converts
 * them back with llround.
 */
#include "core/timerrun.h"

#include <QTimeZone>
#include <QtTest>

// A run is told what happens and when, as seconds after a starting moment in
// a time zone; the table reads the stored start, end, duration and pause.
class TestTimerRun : public QObject
{
    Q_OBJECT

    static int minutes(double days) { return int(std::llround(days * 24 * 60)); }

private slots:
    void run_data()
    {
        QTest::addColumn<QDateTime>("base");
        // "S" start, "P" pause, "R" resume, "I" interruption begins, "E" it
        // ends, "X" stop; each followed by seconds after the base.
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("start"); // local clock, as stored
        QTest::addColumn<QString>("end");
        QTest::addColumn<int>("duration"); // minutes
        QTest::addColumn<int>("pause");

        // A zone with daylight-saving changes, so the spring and autumn rows can show clock jumps.
        const QTimeZone berlin("Europe/Berlin");
        const QDateTime morning(QDate(2026, 3, 2), QTime(10, 0), berlin);
        // Gives the offset as a count of seconds in text, to follow the step letter.
        auto at = [](int h, int m, int s = 0) { return QString::number(h * 3600 + m * 60 + s); };

        // A start at 10:00:20 is stored as 10:00 and a stop at 10:42:10 as 10:42, giving 42
        // minutes.
        QTest::newRow("times round to the minute")
            << morning << QStringList{"S 20", "X " + at(0, 42, 10)} << "2026-03-02 10:00"
            << "2026-03-02 10:42" << 42 << 0;
        // The moments are rounded to the minute before they count. The pause runs from 10:05 to
        // 10:15, 10 minutes. The interruption runs from 15:40 and 29:10, taken as 10:16 and 10:29,
        // so 13 minutes. The pause total is 23, not 23.5, and the net is 60 - 23 = 37.
        QTest::newRow("pause and interruption are deducted")
            << morning
            << QStringList{"S 0", "P " + at(0, 5), "R " + at(0, 15), "I " + at(0, 15, 40),
                           "E " + at(0, 29, 10), "X " + at(1, 0)}
            << "2026-03-02 10:00" << "2026-03-02 11:00" << 37 << 23;
        QTest::newRow("across midnight the end is the next day")
            << QDateTime(QDate(2026, 3, 2), QTime(23, 50), berlin) << QStringList{"S 0", "X " + at(0, 30)}
            << "2026-03-02 23:50" << "2026-03-03 00:20" << 30 << 0;
        QTest::newRow("23:59:30 rounds to the next day")
            << QDateTime(QDate(2026, 3, 2), QTime(23, 59, 30), berlin) << QStringList{"S 0", "X 60"}
            << "2026-03-03 00:00" << "2026-03-03 00:01" << 1 << 0;
        // A stop 26:58:30 after the start is cut back to 23:59 after it, at 09:59 the next day.
        QTest::newRow("a run ends 23:59 after its start at the latest")
            << morning << QStringList{"S 0", "X " + at(26, 58, 30)} << "2026-03-02 10:00"
            << "2026-03-03 09:59" << 23 * 60 + 59 << 0;
        // The pause opened at 16:40 is closed by the stop at 17:00:01, stored as 17:00: 20 minutes
        // of pause and 40 of work.
        QTest::newRow("a pause open at the stop ends with the run")
            << QDateTime(QDate(2026, 3, 2), QTime(16, 0), berlin)
            << QStringList{"S 0", "P " + at(0, 40), "X " + at(1, 0, 1)} << "2026-03-02 16:00"
            << "2026-03-02 17:00" << 40 << 20;
        QTest::newRow("an interruption open at the stop ends with the run")
            << QDateTime(QDate(2026, 3, 2), QTime(16, 0), berlin)
            << QStringList{"S 0", "I " + at(0, 30), "X " + at(1, 0, 1)} << "2026-03-02 16:00"
            << "2026-03-02 17:00" << 30 << 30;
        // Spring: the clock jumps from 02:00 to 03:00.
        const QDateTime spring(QDate(2026, 3, 29), QTime(1, 30), berlin);
        // One real hour from 01:30 ends at 03:30 on the clock, yet the duration is 60 minutes.
        QTest::newRow("spring change: the clock moves, not the work")
            << spring << QStringList{"S 0", "X " + at(1, 0)} << "2026-03-29 01:30" << "2026-03-29 03:30"
            << 60 << 0;
        QTest::newRow("spring change inside a pause")
            << spring << QStringList{"S 0", "P " + at(0, 20), "R " + at(0, 40), "X " + at(1, 0)}
            << "2026-03-29 01:30" << "2026-03-29 03:30" << 40 << 20;
        // Autumn: the clock goes back from 03:00 to 02:00 and repeats an hour.
        const QDateTime autumn(QDate(2026, 10, 25), QTime(1, 30), berlin);
        // The pause starts at 02:40 summer time. The resume comes 20 real minutes later, at 02:00
        // winter time, earlier on the clock than the pause began. The pause still counts 20
        // minutes, and the net is 120 - 20 = 100.
        QTest::newRow("autumn change inside a pause")
            << autumn << QStringList{"S 0", "P " + at(1, 10), "R " + at(1, 30), "X " + at(2, 0)}
            << "2026-10-25 01:30" << "2026-10-25 02:30" << 100 << 20;
        QTest::newRow("autumn change inside an interruption")
            << autumn << QStringList{"S 0", "I " + at(1, 10), "E " + at(1, 30), "X " + at(2, 0)}
            << "2026-10-25 01:30" << "2026-10-25 02:30" << 100 << 20;
    }

    void run()
    {
        QFETCH(QDateTime, base);
        QFETCH(QStringList, steps);
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(int, duration);
        QFETCH(int, pause);

        TTimerRun run;
        for (const QString &step : steps) {
            // addSecs adds elapsed seconds, so an offset crosses a clock change as real time.
            const QDateTime now = base.addSecs(step.mid(2).toLongLong());
            switch (step[0].toLatin1()) {
            case 'S': run.Start(now); break;
            case 'P': run.Pause(now); break;
            case 'R': run.Resume(now); break;
            case 'I': run.BeginInterruption(now); break;
            case 'E': run.EndInterruption(now); break;
            case 'X': run.Stop(now); break;
            }
        }
        // After the stop no pause or interruption is left open.
        QVERIFY(!run.InProgress() && !run.Paused() && !run.Interrupted());
        // The stored moments print in the base's zone, so the expected text is Berlin local time.
        QCOMPARE(run.StartMoment().toString("yyyy-MM-dd hh:mm"), start);
        QCOMPARE(run.EndMoment().toString("yyyy-MM-dd hh:mm"), end);
        QCOMPARE(minutes(run.NetDuration()), duration);
        QCOMPARE(minutes(run.PauseTotal()), pause);
    }

    void elapsedWhileTheRunGoesOn()
    {
        const QDateTime base(QDate(2026, 3, 2), QTime(10, 0, 20));
        TTimerRun run;
        run.Start(base);
        // Elapsed uses minute-rounded moments: the start 10:00:20 counts as 10:00, 10:00:29 still
        // as 10:00 and 10:00:30 as 10:01.
        QCOMPARE(minutes(run.Elapsed(base.addSecs(9))), 0);  // 10:00:29
        QCOMPARE(minutes(run.Elapsed(base.addSecs(10))), 1); // 10:00:30
        // An open pause is deducted only once it ends.
        run.Pause(base.addSecs(5 * 60));
        // The pause opened at 10:05:20 is still open, so all 15 minutes count. After the resume
        // the 10 paused minutes come off, leaving 5.
        QCOMPARE(minutes(run.Elapsed(base.addSecs(15 * 60))), 15);
        run.Resume(base.addSecs(15 * 60));
        QCOMPARE(minutes(run.Elapsed(base.addSecs(15 * 60))), 5);
        // The longest run is 23:59 after the start, the same cap that Stop applies.
        QVERIFY(!run.ReachedLongestRun(base.addSecs((23 * 60 + 58) * 60)));
        QVERIFY(run.ReachedLongestRun(base.addSecs((23 * 60 + 59) * 60)));
        // A new start forgets the last run.
        run.Stop(base.addSecs(3600));
        run.Start(base.addSecs(7200));
        // The pause total of the last run is gone, and no end moment remains.
        QCOMPARE(minutes(run.PauseTotal()), 0);
        QVERIFY(!run.EndMoment().isValid());
    }
};

QTEST_GUILESS_MAIN(TestTimerRun)
#include "tst_timerrun.moc"
