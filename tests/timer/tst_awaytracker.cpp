// The times a run's user was away: the idle source and the clock are the
// test's, each case a small script of what happened when.
#include "common/fakeclock.h"
#include "common/fakeidlesource.h"
#include "timer/awaytracker.h"

#include <QLocale>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Every scripted time falls on this one day, so spans never cross midnight.
const QDate Day(2026, 3, 2);

// Five characters parse as "HH:mm" and longer texts as "HH:mm:ss"; for example, "10:42:10" becomes
// 10:42:10 on Day.
QDateTime at(const QString &time)
{
    return QDateTime(Day, QTime::fromString(time, time.size() > 5 ? "HH:mm:ss" : "HH:mm"));
}

// Each span becomes "begin-end", with the end left blank while the span is open. The spans are
// joined by ';', as in "10:42-11:15;13:00-".
QString spansText(const QList<TAwaySpan> &spans)
{
    QStringList texts;
    for (const TAwaySpan &span : spans)
        texts << AwaySpans::TimeText(span.begin) + '-' + (span.Open() ? QString() : AwaySpans::TimeText(span.end));
    return texts.join(';');
}

// Run durations are fractions of a day. Multiplying by 1440 and rounding gives whole minutes; for
// example, 0.5 days gives 720.
double minutes(double days)
{
    return std::round(days * 24 * 60);
}

// One run with its tracker, driven by lines such as "10:52 idle 10" (no
// input for the last ten minutes), "11:15 input", "12:00 sleep", "13:00
// wake", "lock", "unlock", "start", "pause", "resume", "interrupt",
// "endinterrupt", "stop", and "answer keep|discard|book|stop".
struct Script
{
    // The tracker is initialised from clock, source and run, which are declared before it and so
    // already constructed. The threshold is given in milliseconds, so 10 minutes gives 600000.
    explicit Script(qint64 thresholdMinutes = 10)
        : tracker(clock, source, run)
    {
        tracker.SetThreshold(thresholdMinutes * 60 * 1000);
    }

    void play(const QStringList &lines)
    {
        for (const QString &line : lines)
            step(line);
    }

    // The clock is set before each command, so the source, the run and the tracker all see that
    // moment. "idle N" reports that there has been no input for N minutes, so "10:52 idle 10"
    // opens a span at 10:42.
    void step(const QString &line)
    {
        const QStringList words = line.split(' ');
        clock.set(at(words[0]));
        const QString command = words.value(1);
        const QDateTime now = clock.now();
        if (command == "idle")
            source.away(TAwayKind::NoInput, words[2].toLongLong() * 60 * 1000);
        else if (command == "input")
            source.back(TAwayKind::NoInput);
        else if (command == "sleep")
            source.away(TAwayKind::Sleep);
        else if (command == "wake")
            source.back(TAwayKind::Sleep);
        else if (command == "lock")
            source.away(TAwayKind::Lock);
        else if (command == "unlock")
            source.back(TAwayKind::Lock);
        else if (command == "answer")
            answer(words[2]);
        else
            changeRun(command, now);
    }

    // After every change of the run the tracker is told, so it can start or stop watching the
    // source; an unknown word fails the test.
    void changeRun(const QString &command, const QDateTime &now)
    {
        if (command == "start")
            run.Start(now);
        else if (command == "pause")
            run.Pause(now);
        else if (command == "resume")
            run.Resume(now);
        else if (command == "interrupt")
            run.BeginInterruption(now);
        else if (command == "endinterrupt")
            run.EndInterruption(now);
        else if (command == "stop")
            run.Stop(now);
        else
            QTest::qFail(qPrintable("unknown step " + command), __FILE__, __LINE__);
        tracker.RunChanged();
    }

    // Applies the answer to all pending spans and collects whatever runs Apply returns, the
    // booked-elsewhere ones. The tracker then learns how many spans were answered, and RunChanged
    // follows because Apply may have stopped or changed the run.
    void answer(const QString &word)
    {
        const QMap<QString, TAwayAnswer> answers = {{"keep", TAwayAnswer::Keep},
                                                    {"discard", TAwayAnswer::Discard},
                                                    {"book", TAwayAnswer::BookElsewhere},
                                                    {"stop", TAwayAnswer::StopAtStart}};
        const QList<TAwaySpan> spans = tracker.Returned();
        booked << AwaySpans::Apply(answers.value(word), spans, run);
        tracker.Answered(int(spans.size()));
        tracker.RunChanged();
    }

    FakeClock clock;
    FakeIdleSource source;
    TTimerRun run;
    TAwayTracker tracker;
    // Runs returned by Apply, checked by answers() for the "book" answer.
    QList<TTimerRun> booked;
};

} // namespace

class TestAwayTracker : public QObject
{
    Q_OBJECT

private slots:
    // Set once before all tests, so any locale-dependent formatting follows the C locale.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    void spans_data();
    void spans();
    void interruptingRunTakesTheSpan_data();
    void interruptingRunTakesTheSpan();
    void answers_data();
    void answers();
    void unansweredWhenTheRunEnds();
    void recoveredRun_data();
    void recoveredRun();
    void description_data();
    void description();
};

void TestAwayTracker::spans_data()
{
    QTest::addColumn<int>("threshold");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("returned"); // the spans waiting for an answer
    QTest::addColumn<QString>("away");     // the open span
    // Counted from UserReturned signals, one per return from being away.
    QTest::addColumn<int>("questions");    // how often the user came back
    // Whether the source is watching after the last step.
    QTest::addColumn<bool>("watched");

    QTest::newRow("away and back") << 10 << QStringList{"09:00 start", "10:52 idle 10", "11:15 input"}
                                   << "10:42-11:15" << "" << 1 << true;
    QTest::newRow("still away") << 10 << QStringList{"09:00 start", "10:52 idle 10"} << ""
                                << "10:42-" << 0 << true;
    QTest::newRow("sleep") << 10 << QStringList{"09:00 start", "12:00 sleep", "13:00 wake"}
                           << "12:00-13:00" << "" << 1 << true;
    // Five minutes of sleep is under the ten-minute threshold, so no span is recorded.
    QTest::newRow("a short sleep counts as work")
        << 10 << QStringList{"09:00 start", "12:00 sleep", "12:05 wake"} << "" << "" << 0 << true;
    QTest::newRow("lock") << 10 << QStringList{"09:00 start", "12:00 lock", "12:30 unlock"}
                          << "12:00-12:30" << "" << 1 << true;
    // The span begins at 10:42, which the idle report gives, not at the 10:45 lock. It ends with
    // the 11:16 input, not with the 11:15 unlock.
    QTest::newRow("locked a while after the last input")
        << 10 << QStringList{"09:00 start", "10:45 lock", "10:52 idle 10", "11:15 unlock", "11:16 input"}
        << "10:42-11:16" << "" << 1 << true;
    // The 12:10 report of ten idle minutes points back to the 12:00 lock start, so the span still
    // begins at 12:00 and the input at 12:40 ends it.
    QTest::newRow("unlocked without a word: input ends it")
        << 10 << QStringList{"09:00 start", "12:00 lock", "12:10 idle 10", "12:40 input"}
        << "12:00-12:40" << "" << 1 << true;
    // Sleep inside an idle period does not split it: one span runs from 10:42 to the input at
    // 12:05.
    QTest::newRow("asleep while idle")
        << 10 << QStringList{"09:00 start", "10:52 idle 10", "11:00 sleep", "12:00 wake", "12:05 input"}
        << "10:42-12:05" << "" << 1 << true;
    // Two spans wait for an answer and the 13:00 lock opens a third, so the user returned twice.
    QTest::newRow("several spans")
        << 10 << QStringList{"09:00 start", "10:52 idle 10", "11:15 input", "12:11 idle 10", "12:30 input",
                             "13:00 lock"}
        << "10:42-11:15;12:01-12:30" << "13:00-" << 2 << true;
    // During a pause the source is not watched and nothing is recorded.
    QTest::newRow("a paused run is left alone")
        << 10 << QStringList{"09:00 start", "10:00 pause", "10:52 idle 10", "11:15 input"} << "" << ""
        << 0 << false;
    // Twenty idle minutes at 10:45 would begin at 10:25, but the run resumed only at 10:30, so the
    // span begins there.
    QTest::newRow("no earlier than the run counts again")
        << 10 << QStringList{"09:00 start", "10:00 pause", "10:30 resume", "10:45 idle 20", "11:00 input"}
        << "10:30-11:00" << "" << 1 << true;
    QTest::newRow("no run") << 10 << QStringList{"10:52 idle 10", "11:15 input"} << "" << "" << 0 << false;
    QTest::newRow("threshold 0 watches nothing")
        << 0 << QStringList{"09:00 start", "12:00 sleep", "13:00 wake"} << "" << "" << 0 << false;
    QTest::newRow("stopped: nothing watched")
        << 10 << QStringList{"09:00 start", "10:00 stop"} << "" << "" << 0 << false;
}

void TestAwayTracker::spans()
{
    QFETCH(int, threshold);
    QFETCH(QStringList, steps);
    Script script(threshold);
    QSignalSpy returned(&script.tracker, &TAwayTracker::UserReturned);
    script.play(steps);
    QTEST(spansText(script.tracker.Returned()), "returned");
    const QList<TAwaySpan> all = script.tracker.Spans();
    // Away means the last span is still open, so only that one is rendered.
    QTEST(script.tracker.Away() ? spansText({all.last()}) : QString(), "away");
    QTEST(int(returned.count()), "questions");
    QTEST(script.source.watching, "watched");
    // The source holds the threshold in milliseconds, as the tracker set it.
    if (script.source.watching)
        QCOMPARE(script.source.threshold, threshold * 60 * 1000);
}

void TestAwayTracker::interruptingRunTakesTheSpan_data()
{
    // Each line only gives a time at which the inner run starts; the word after the time is
    // ignored.
    QTest::addColumn<QStringList>("inner"); // what the interruption dialog's run does
    QTest::addColumn<QString>("innerSpans");

    QTest::newRow("a run in the interruption") << QStringList{"10:01 start"} << "10:42-11:15";
    QTest::newRow("no run in the interruption") << QStringList{} << "";
}

void TestAwayTracker::interruptingRunTakesTheSpan()
{
    QFETCH(QStringList, inner);
    // Both frames' trackers hear the one source of the program.
    Script outer;
    TTimerRun innerRun;
    // Both trackers share one clock and one idle source, as two frames of one program do.
    TAwayTracker innerTracker(outer.clock, outer.source, innerRun);
    innerTracker.SetThreshold(10 * 60 * 1000);
    // The outer run is interrupted at 10:00, so the outer tracker records nothing while the
    // interruption lasts.
    outer.play({"09:00 start", "10:00 interrupt"});
    for (const QString &line : inner) {
        outer.clock.set(at(line.section(' ', 0, 0)));
        innerRun.Start(outer.clock.now());
        innerTracker.RunChanged();
    }
    outer.play({"10:52 idle 10", "11:15 input"});
    QTEST(spansText(innerTracker.Returned()), "innerSpans");
    QCOMPARE(spansText(outer.tracker.Spans()), QString());
    // The source is watched only while the inner run is going, so with no inner run the span is
    // lost to both trackers.
    QCOMPARE(outer.source.watching, !inner.isEmpty());
}

void TestAwayTracker::answers_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("end");
    QTest::addColumn<int>("net");   // minutes
    QTest::addColumn<int>("pause"); // minutes
    QTest::addColumn<QString>("booked");

    // From 09:00 to 13:00 with a pause from 11:30 to 11:40 and two spans
    // away, 10:42-11:15 (33 minutes) and 12:01-12:30 (29 minutes).
    QTest::newRow("keep") << "keep" << "13:00" << 230 << 10 << "";
    // Discarding moves both spans into the pause: net 230 - 33 - 29 = 168 minutes, pause 10 + 33 +
    // 29 = 72.
    QTest::newRow("discard") << "discard" << "13:00" << 168 << 72 << "";
    // Booking removes the spans from the run as discarding does, and returns one run for each
    // span.
    QTest::newRow("book to another project") << "book" << "13:00" << 168 << 72 << "10:42-11:15;12:01-12:30";
    // The run ends where the first span begins: 09:00 to 10:42 is 102 minutes. Its pause is 0
    // because the 11:30 pause came later.
    QTest::newRow("stop at the start") << "stop" << "10:42" << 102 << 0 << "";
}

void TestAwayTracker::answers()
{
    QFETCH(QString, answer);
    Script script;
    script.play({"09:00 start", "10:52 idle 10", "11:15 input", "11:30 pause", "11:40 resume", "12:11 idle 10",
                 "12:30 input"});
    QCOMPARE(spansText(script.tracker.Returned()), QString("10:42-11:15;12:01-12:30"));
    // The answer comes at 12:31, after both spans are closed, and the run stops at 13:00.
    script.play({"12:31 answer " + answer, "13:00 stop"});
    QVERIFY(!script.run.InProgress());
    QTEST(AwaySpans::TimeText(script.run.EndMoment()), "end");
    QTEST(int(minutes(script.run.NetDuration())), "net");
    QTEST(int(minutes(script.run.PauseTotal())), "pause");
    QStringList booked;
    for (const TTimerRun &own : script.booked) {
        booked << AwaySpans::TimeText(own.StartMoment()) + '-' + AwaySpans::TimeText(own.EndMoment());
        // Each booked run has no pause, so its net time equals its span: milliseconds divided by
        // 86400000 give days.
        QCOMPARE(minutes(own.NetDuration()), minutes(own.StartMoment().msecsTo(own.EndMoment()) / 86400000.0));
    }
    QTEST(booked.join(';'), "booked");
    // Answered spans are removed from the pending list.
    QVERIFY(script.tracker.Returned().isEmpty());
}

void TestAwayTracker::unansweredWhenTheRunEnds()
{
    // The session ends while the user is away again, one span unanswered.
    Script script;
    script.play({"09:00 start", "10:52 idle 10", "11:15 input", "12:00 lock"});
    // TakeAll closes the open lock span at 12:30 and empties the tracker, as when a session ends.
    const QList<TAwaySpan> spans = script.tracker.TakeAll(at("12:30"));
    QCOMPARE(spansText(spans), QString("10:42-11:15;12:00-12:30"));
    QCOMPARE(AwaySpans::UnconfirmedNote(spans[0]),
             QString("*** Time away from 10:42 to 11:15 (33 minutes) was not confirmed and is counted as work ***"));
    QVERIFY(script.tracker.Spans().isEmpty());
    QVERIFY(!script.tracker.Away());
}

void TestAwayTracker::recoveredRun_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("net");
    QTest::addColumn<int>("pause");

    // The journal of a run from 09:00 holds a span the user came back from
    // and one still open when the program died; its last heartbeat was at
    // 12:20, where the recovered run ends.
    QTest::newRow("keep") << "keep" << 200 << 0;
    // 09:00 to 12:20 is 200 minutes. Discarding the 33 and 20 minutes away leaves 147 net and 53
    // paused.
    QTest::newRow("discard") << "discard" << 147 << 53;
    // Stopping at the start of the first span ends the run at 10:42, and the Stop at 12:20 that
    // follows leaves that end in place.
    QTest::newRow("stop at the start") << "stop" << 102 << 0;
}

void TestAwayTracker::recoveredRun()
{
    QFETCH(QString, answer);
    Script script;
    // The second idle report opens a span at 12:00 that is never closed.
    script.play({"09:00 start", "10:52 idle 10", "11:15 input", "12:10 idle 10"});
    const QList<TAwaySpan> journaled = script.tracker.Spans();
    // The run is rebuilt from its saved state, as on a restart, and so it carries none of the
    // tracker's state.
    TTimerRun recovered = TTimerRun::FromState(script.run.SavedState());

    // The heartbeat time closes the span that was still open, giving 12:00-12:20.
    const QList<TAwaySpan> spans = AwaySpans::ClosedAt(journaled, at("12:20"));
    QCOMPARE(spansText(spans), QString("10:42-11:15;12:00-12:20"));
    const QMap<QString, TAwayAnswer> answers = {
        {"keep", TAwayAnswer::Keep}, {"discard", TAwayAnswer::Discard}, {"stop", TAwayAnswer::StopAtStart}};
    AwaySpans::Apply(answers.value(answer), spans, recovered);
    recovered.Stop(at("12:20"));
    QTEST(int(minutes(recovered.NetDuration())), "net");
    QTEST(int(minutes(recovered.PauseTotal())), "pause");
}

void TestAwayTracker::description_data()
{
    QTest::addColumn<QStringList>("spans");
    QTest::addColumn<QString>("text");

    // Seconds are dropped: 10:42:10 to 11:15:20 shows as 33 minutes.
    QTest::newRow("one") << QStringList{"10:42:10", "11:15:20"} << "You were away from 10:42 to 11:15 (33 minutes).";
    QTest::newRow("one minute") << QStringList{"10:42", "10:43"} << "You were away from 10:42 to 10:43 (1 minute).";
    QTest::newRow("two") << QStringList{"10:42", "11:15", "12:01", "12:30"}
                         << "You were away from 10:42 to 11:15 (33 minutes).\nYou were away from 12:01 to 12:30 (29 minutes).";
    QTest::newRow("three") << QStringList{"09:10", "09:30", "10:42", "11:15", "12:01", "12:30"}
                           << "You were away from 09:10 to 09:30 (20 minutes).\nYou were away from 10:42 to 11:15 "
                              "(33 minutes).\nYou were away from 12:01 to 12:30 (29 minutes).";
}

void TestAwayTracker::description()
{
    QFETCH(QStringList, spans);
    QList<TAwaySpan> list;
    // Times are paired into begin and end; an odd last time would be ignored.
    for (int i = 0; i + 1 < spans.size(); i += 2)
        list << TAwaySpan{at(spans[i]), at(spans[i + 1])};
    QTEST(AwaySpans::Description(list), "text");
}

QTEST_GUILESS_MAIN(TestAwayTracker)
#include "tst_awaytracker.moc"
