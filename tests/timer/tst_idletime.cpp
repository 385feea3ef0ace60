// Time away while the timer runs: the idle source and the clock are the
// test's, the question "Idle Time" is answered through its own buttons, and
// what the database gets is read back.
#include "common/appfixture.h"
#include "common/fakeidlesource.h"
#include "screens/idletime.h"
#include "screens/selectclientproject.h"
#include "timer/interrupt.h"
#include "timer/projecttimer.h"
#include "timer/runjournal.h"
#include "timer/runrecovery.h"

#include <QAccessible>
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

namespace {
// Tests how the project timer frame handles time away reported by a fake idle source. Each test
// gets a fresh fixture whose database holds client Acme, projects Alpha and Beta, and category
// Coding. play drives the frame with timed script lines. queueAnswer answers the "Idle Time"
// question by keyboard through scripts on the fixture's prompter. Checks cover what was asked, the
// TIMESHEET rows as formatted by records(), note lines naming unconfirmed spans, and that no run
// journal is left behind. Further tests cover a run started inside an interruption, the automatic
// stop passing while the question is open, crash recovery from left-over journals, and a journal
// without spans.
const QDate Day(2026, 3, 2);
// The category every run is started with; records() marks rows with any other category.
const QString Coding = QStringLiteral("{CA-CODING}");
} // namespace

class TestIdleTime : public QObject
{
    Q_OBJECT

    AppFixture *f = nullptr;
    // Parent of every frame opened, so deleting it in cleanup deletes them before the source they
    // use.
    QWidget *host = nullptr;
    // The frames don't own it: cleanup deletes it after host, and the inner frame of an
    // interruption shares it.
    FakeIdleSource *source = nullptr;
    QStringList asked; // the question's text, each time it was shown

    // Every frame uses the fixture's prompter and clock, so dialogs are scripted and time is set
    // by play.
    TProjectTimerFrame *open()
    {
        auto *frame = new TProjectTimerFrame(f->prompter, f->clock, host);
        frame->SetIdleSource(source);
        return frame;
    }

    // Returns -1 when no row shows the project.
    static int rowOf(TProjectTimerFrame *frame, const QString &project)
    {
        for (int row = 0; row < frame->ProjectGrid->rowCount(); ++row)
            if (frame->ProjectGrid->item(row, TProjectTimerFrame::ProjectNameColumn)->text() == project)
                return row;
        return -1;
    }

    // The answer through the question's own button, by keyboard; "escape"
    // closes it without one, "book" picks Beta in the picker.
    void queueAnswer(const QString &answer)
    {
        // The script runs when the prompter next shows a dialog. Before answering, it checks every
        // button can take keyboard focus and has an accessible name.
        f->prompter.dialogScripts.enqueue([this, answer](QDialog &d) {
            auto &form = dynamic_cast<TIdleTimeForm &>(d);
            QCOMPARE(form.windowTitle(), QString("Idle Time"));
            asked << form.MessageLabel->text();
            form.show();
            QVERIFY(QTest::qWaitForWindowExposed(&form));
            for (QPushButton *b : {form.KeepButton, form.DiscardButton, form.BookButton, form.StopButton}) {
                QVERIFY(b->focusPolicy() & Qt::TabFocus);
                QVERIFY(!QAccessible::queryAccessibleInterface(b)->text(QAccessible::Name).isEmpty());
            }
            if (answer == "escape") {
                QTest::keyClick(&form, Qt::Key_Escape);
                return;
            }
            // Pressing Book opens the project picker. Prepending puts its script ahead of any
            // other queued script, so the picker takes it next.
            if (answer == "book")
                f->prompter.dialogScripts.prepend([](QDialog &p) {
                    auto &picker = dynamic_cast<TSelectClientProjectForm &>(p);
                    QVERIFY(picker.SelectNode({"Acme", "Beta"}));
                    picker.SelectButton->click();
                });
            // Any answer other than keep, discard or book presses Stop.
            QPushButton *button = answer == "keep" ? form.KeepButton
                                  : answer == "discard" ? form.DiscardButton
                                  : answer == "book" ? form.BookButton
                                                     : form.StopButton;
            button->setFocus();
            QTest::keyClick(button, Qt::Key_Space);
            // Every answer button must close the question.
            QVERIFY(!form.isVisible());
        });
    }

    // Lines such as "10:52 idle 10" (no input for ten minutes), "11:15
    // input", "sleep", "wake", "lock", "unlock", "start", "pause", "resume",
    // "stop", "answer keep|discard|book|stop|escape" (the question shows
    // when the program next gets to its event loop) and "end" (the session
    // ends).
    void play(TProjectTimerFrame *frame, const QStringList &lines)
    {
        for (const QString &line : lines) {
            const QStringList words = line.split(' ');
            // Every line first sets the clock, answer lines included. For "10:52 idle 10", away
            // gets 10 × 60 × 1000 = 600000 ms, and the question reports the span as starting at
            // 10:42.
            f->clock.set(QDateTime(Day, QTime::fromString(words[0], "HH:mm")));
            const QString command = words.value(1);
            if (command == "idle")
                source->away(TAwayKind::NoInput, words[2].toLongLong() * 60 * 1000);
            else if (command == "input")
                source->back(TAwayKind::NoInput);
            else if (command == "sleep")
                source->away(TAwayKind::Sleep);
            else if (command == "wake")
                source->back(TAwayKind::Sleep);
            else if (command == "lock")
                source->away(TAwayKind::Lock);
            else if (command == "unlock")
                source->back(TAwayKind::Lock);
            else if (command == "start") {
                // A run needs a category and a project chosen before StartTimeAction.
                frame->JvDBLookupCombo1->setCurrentIndex(frame->JvDBLookupCombo1->findText("Coding"));
                frame->ProjectGrid->setCurrentCell(rowOf(frame, "Alpha"), TProjectTimerFrame::ProjectNameColumn);
                frame->StartTimeAction->trigger();
            } else if (command == "pause" || command == "resume")
                frame->PauseAction->trigger();
            else if (command == "stop")
                frame->StopTimerAction->trigger();
            else if (command == "end")
                frame->EndSession();
            else if (command == "answer") {
                // The question waits for the event loop, so processEvents gives it the chance to
                // show and be answered by the script just queued.
                queueAnswer(words[2]);
                QCoreApplication::processEvents();
            } else
                QFAIL(qPrintable("unknown step " + line));
        }
    }

    // Durations are stored as times of day, so minutes are counted from midnight; for example,
    // 03:00 gives 10800 seconds, which is 180.
    static int minutes(const QVariant &time) { return QTime(0, 0).secsTo(time.toTime()) / 60; }

    // The stored records, one line each: project, start-end, worked and
    // paused minutes, category.
    QStringList records()
    {
        // Each row comes out as, for example, "Alpha 09:00-12:00 147/33": worked and paused
        // minutes, ordered by start time.
        TSQLQuery query(*dmData);
        query.SetSQL("SELECT PR_NAME, TS_STARTTIME, TS_ENDTIME, TS_DURATION, TS_PAUSE, TS_CA FROM TIMESHEET "
                     "JOIN PROJECT ON PR_PK = TS_PR ORDER BY TS_STARTTIME");
        query.Open();
        QStringList lines;
        while (query.Next()) {
            const QSqlQuery &q = query.query();
            lines << QString("%1 %2-%3 %4/%5%6")
                         .arg(q.value(0).toString(), q.value(1).toTime().toString("HH:mm"),
                              q.value(2).toTime().toString("HH:mm"))
                         .arg(minutes(q.value(3)))
                         .arg(minutes(q.value(4)))
                         .arg(q.value(5).toString() == Coding ? QString() : QString(" no category"));
        }
        return lines;
    }

    // The project key is put into the SQL text directly; callers only pass fixed keys from init.
    QString notes(const QString &project = "{PR-ALPHA}")
    {
        return QString::fromUtf8(
            f->value(QString("SELECT TS_NOTES FROM TIMESHEET WHERE TS_PR = '%1'").arg(project)).toByteArray());
    }

private slots:
    void init()
    {
        f = new AppFixture;
        host = new QWidget;
        source = new FakeIdleSource;
        asked.clear();
        f->exec("INSERT INTO CLIENT (CL_PK, CL_NAME) VALUES ('{CL-ACME}', 'Acme')");
        f->exec("INSERT INTO PROJECT (PR_PK, PR_CL, PR_NAME, PR_STATUS, PR_RATE) "
                "VALUES ('{PR-ALPHA}', '{CL-ACME}', 'Alpha', 'IN PROGRESS', 40)");
        f->exec("INSERT INTO PROJECT (PR_PK, PR_CL, PR_NAME, PR_STATUS, PR_RATE) "
                "VALUES ('{PR-BETA}', '{CL-ACME}', 'Beta', 'IN PROGRESS', 60)");
        f->exec("INSERT INTO CATEGORIES (CA_PK, CA_NAME, CA_ACTIVE) VALUES (:PK, 'Coding', 'Y')", {{"PK", Coding}});
        // The expected texts are compared under the C locale.
        QLocale::setDefault(QLocale::c());
    }

    void cleanup()
    {
        // The host goes first, taking its frames with it, then the source and fixture they use.
        delete host;
        delete source;
        delete f;
    }

    void timeAway_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("questions");
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QString>("noteLines"); // the unconfirmed spans the notes name

        // A 10-minute idle reported at 10:52 begins the span at 10:42; input at 11:15 ends it, 33
        // minutes later.
        const QStringList awayAndBack{"09:00 start", "10:52 idle 10", "11:15 input"};
        const QString once = "You were away from 10:42 to 11:15 (33 minutes).";
        // The run from 09:00 to 12:00 is 180 minutes. Keeping the span stores all 180 as work,
        // while discarding it stores 180 − 33 = 147 worked and 33 paused.
        QTest::newRow("keep") << awayAndBack + QStringList{"11:15 answer keep", "12:00 stop"} << QStringList{once}
                              << QStringList{"Alpha 09:00-12:00 180/0"} << "";
        QTest::newRow("discard") << awayAndBack + QStringList{"11:15 answer discard", "12:00 stop"}
                                 << QStringList{once} << QStringList{"Alpha 09:00-12:00 147/33"} << "";
        QTest::newRow("book to another project")
            << awayAndBack + QStringList{"11:15 answer book", "12:00 stop"} << QStringList{once}
            << QStringList{"Alpha 09:00-12:00 147/33", "Beta 10:42-11:15 33/0"} << "";
        // Stopping ends the run where the span began: 09:00 to 10:42 is 102 minutes.
        QTest::newRow("stop where the user left")
            << awayAndBack + QStringList{"11:15 answer stop", "12:00 stop"} << QStringList{once}
            << QStringList{"Alpha 09:00-10:42 102/0"} << "";
        QTest::newRow("sleep") << QStringList{"09:00 start", "11:00 sleep", "11:30 wake", "11:30 answer discard",
                                              "12:00 stop"}
                               << QStringList{"You were away from 11:00 to 11:30 (30 minutes)."}
                               << QStringList{"Alpha 09:00-12:00 150/30"} << "";
        QTest::newRow("lock") << QStringList{"09:00 start", "11:00 lock", "11:20 unlock", "11:20 answer discard",
                                             "12:00 stop"}
                              << QStringList{"You were away from 11:00 to 11:20 (20 minutes)."}
                              << QStringList{"Alpha 09:00-12:00 160/20"} << "";
        // The second span runs from 11:20 (11:30 minus 10) to 11:45, 25 minutes. Both spans are
        // asked in one question, and discarding both pauses 33 + 25 = 58, leaving 122.
        QTest::newRow("several spans answered together")
            << awayAndBack + QStringList{"11:30 idle 10", "11:45 input", "11:45 answer discard", "12:00 stop"}
            << QStringList{once + "\nYou were away from 11:20 to 11:45 (25 minutes)."}
            << QStringList{"Alpha 09:00-12:00 122/58"} << "";
        // Pausing from 10:00 until resuming at 11:20 gives 80 paused minutes and 100 worked, and
        // nothing is asked while paused.
        QTest::newRow("a paused run is left alone")
            << QStringList{"09:00 start", "10:00 pause", "10:52 idle 10", "11:15 input", "11:15 answer keep",
                           "11:20 resume", "12:00 stop"}
            << QStringList{} << QStringList{"Alpha 09:00-12:00 100/80"} << "";
        QTest::newRow("closed without an answer: stored as work, with a note")
            << awayAndBack + QStringList{"11:15 answer escape", "12:00 stop"} << QStringList{once}
            << QStringList{"Alpha 09:00-12:00 180/0"} << "10:42-11:15";
        // The lock at 11:30 is still open when the session ends at 12:00. The notes name it with
        // 12:00 as its end, next to the earlier span.
        QTest::newRow("unanswered at the session's end, one still open")
            << awayAndBack + QStringList{"11:30 lock", "12:00 end"} << QStringList{}
            << QStringList{"Alpha 09:00-12:00 180/0"} << "10:42-11:15;11:30-12:00";
        // The " off" step is removed before play and sets IdleMinutes to 0, after which no
        // question comes.
        QTest::newRow("0 minutes watches nothing")
            << QStringList{"08:59 off"} + awayAndBack + QStringList{"11:15 answer keep", "12:00 stop"}
            << QStringList{} << QStringList{"Alpha 09:00-12:00 180/0"} << "";
    }

    void timeAway()
    {
        QFETCH(QStringList, steps);
        TProjectTimerFrame *frame = open();
        if (steps.first().endsWith(" off")) {
            ProgramOptions->IdleMinutes = 0;
            frame->ApplyIdleOption();
            steps.removeFirst();
        }
        play(frame, steps);
        // Questions not asked leave their scripts unused.
        f->prompter.dialogScripts.clear();
        QTEST(asked, "questions");
        QTEST(records(), "stored");
        QFETCH(QString, noteLines);
        QStringList named;
        for (const QString &line : notes().split('\n', Qt::SkipEmptyParts)) {
            // Only note lines of exactly this form count; each yields its span as "HH:mm-HH:mm",
            // and the spans are joined with ';' for the comparison.
            const QRegularExpressionMatch m =
                QRegularExpression(R"(^\*\*\* Time away from (\d\d:\d\d) to (\d\d:\d\d) \(\d+ minutes?\) was not confirmed and is counted as work \*\*\*$)")
                    .match(line);
            if (m.hasMatch())
                named << m.captured(1) + '-' + m.captured(2);
        }
        QCOMPARE(named.join(';'), noteLines);
        QVERIFY(!frame->TimerRunning());
        // No run journal may remain once the run is stored.
        QVERIFY(RunJournal::Files(f->folder.path()).isEmpty());
    }

    void theInterruptingRunTakesTheSpan()
    {
        TProjectTimerFrame *frame = open();
        play(frame, {"09:00 start"});
        f->clock.set(QDateTime(Day, QTime(10, 0)));
        f->prompter.dialogScripts.enqueue([this](QDialog &d) {
            // The interrupt form's inner frame gets the same idle source, so the span away reaches
            // the run started inside it.
            TProjectTimerFrame *inner = dynamic_cast<TInterruptForm &>(d).TimerFrame();
            QCOMPARE(inner->IdleSource(), static_cast<TIdleSource *>(source));
            f->clock.set(QDateTime(Day, QTime(10, 1)));
            inner->JvDBLookupCombo1->setCurrentIndex(inner->JvDBLookupCombo1->findText("Coding"));
            inner->ProjectGrid->setCurrentCell(rowOf(inner, "Beta"), TProjectTimerFrame::ProjectNameColumn);
            inner->StartTimeAction->trigger();
            // The inner Beta run lasts from 10:01 to 11:30, 89 minutes, and discarding the
            // 33-minute span leaves 56 worked.
            play(inner, {"10:52 idle 10", "11:15 input", "11:15 answer discard", "11:30 stop"});
            d.reject();
        });
        frame->InterruptAction->trigger();
        play(frame, {"12:00 stop"});
        QCOMPARE(asked, QStringList{"You were away from 10:42 to 11:15 (33 minutes)."});
        // The question is asked only once. The outer Alpha run counts the 90 minutes of the
        // interruption, 10:00 to 11:30, as paused.
        QCOMPARE(records(), (QStringList{"Alpha 09:00-12:00 90/90", "Beta 10:01-11:30 56/33"}));
    }

    void theTimerCountsOnWhileTheQuestionIsOpen()
    {
        // The automatic stop passes while the question waits: the run is
        // stored with the span as unconfirmed work, and the late answer
        // changes nothing.
        ProgramOptions->AutoStop = true;
        // The option holds a fraction of a day: 11:30 is 41400000 / 86400000 ≈ 0.479.
        ProgramOptions->AutoStopTime = QTime(11, 30).msecsSinceStartOfDay() / 86400000.0;
        TProjectTimerFrame *frame = open();
        play(frame, {"09:00 start", "10:52 idle 10", "11:15 input"});
        f->prompter.dialogScripts.enqueue([this, frame](QDialog &d) {
            // The script runs while the question is open: the timer tick at 11:31 stops and stores
            // the run, and only then is Discard clicked.
            f->clock.set(QDateTime(Day, QTime(11, 31)));
            frame->TimerTimer();
            dynamic_cast<TIdleTimeForm &>(d).DiscardButton->click();
        });
        QCoreApplication::processEvents();
        QVERIFY(f->prompter.dialogScripts.isEmpty());
        // 09:00 to 11:31 is 151 minutes, all stored as work despite the late Discard.
        QCOMPARE(records(), QStringList{"Alpha 09:00-11:31 151/0"});
        QVERIFY(notes().contains("Time away from 10:42 to 11:15 (33 minutes) was not confirmed"));
    }

    void crashRecoveryOffersTheSpans_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<bool>("unconfirmed");

        // From 09:00, away 10:42-11:15 unanswered and again from 12:00 when
        // the program died; the last heartbeat was at 12:20.
        QTest::newRow("keep") << "keep" << QStringList{"Alpha 09:00-12:20 200/0"} << false;
        QTest::newRow("discard") << "discard" << QStringList{"Alpha 09:00-12:20 147/53"} << false;
        QTest::newRow("book") << "book" << QStringList{"Alpha 09:00-12:20 147/53", "Beta 10:42-11:15 33/0",
                                                       "Beta 12:00-12:20 20/0"}
                              << false;
        QTest::newRow("stop") << "stop" << QStringList{"Alpha 09:00-10:42 102/0"} << false;
        QTest::newRow("no answer") << "escape" << QStringList{"Alpha 09:00-12:20 200/0"} << true;
    }

    void crashRecoveryOffersTheSpans()
    {
        QFETCH(QString, answer);
        TProjectTimerFrame *frame = open();
        // The question is still waiting for the event loop when the program dies.
        play(frame, {"09:00 start", "10:52 idle 10", "11:15 input", "12:10 idle 10"});
        f->clock.set(QDateTime(Day, QTime(12, 20)));
        frame->TimerTimer(); // the heartbeat
        // The heartbeat has written both open spans into the journal.
        QCOMPARE(RunJournal::Read(RunJournal::Files(f->folder.path()).value(0)).away.size(), 2);
        const QStringList files = RunJournal::Files(f->folder.path());
        // The journal files are saved before the frame is deleted and written back afterwards, so
        // recovery finds them as they were at the heartbeat.
        QMap<QString, QByteArray> left;
        for (const QString &path : files) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            left[path] = file.readAll();
        }
        delete frame; // the program dies
        for (auto it = left.cbegin(); it != left.cend(); ++it) {
            QFile file(it.key());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(it.value());
        }

        f->clock.set(QDateTime(Day, QTime(14, 0)));
        // The Yes answers the prompter's recovery question. The idle question follows, with both
        // spans, and is answered by queueAnswer.
        f->prompter.answer({Prompter::Answer::Yes});
        queueAnswer(answer);
        RecoverLeftOverRuns(f->prompter, f->clock, f->folder.path());
        QCOMPARE(asked, QStringList{"You were away from 10:42 to 11:15 (33 minutes).\n"
                                    "You were away from 12:00 to 12:20 (20 minutes)."});
        QTEST(records(), "stored");
        QFETCH(bool, unconfirmed);
        QCOMPARE(notes().contains("was not confirmed and is counted as work"), unconfirmed);
        // Recovered runs end their notes with the recovery note, whatever the answer.
        QVERIFY(notes().endsWith(RecoveredRunNote()));
        QVERIFY(RunJournal::Files(f->folder.path()).isEmpty());
    }

    void anOldJournalWithoutSpansStillReads()
    {
        const QString path = RunJournal::FilePath(f->folder.path(), "{11111111-2222-3333-4444-555555555555}");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // A journal written without an "away" entry must still read, with no spans.
        file.write(R"({"format": "zorvant-timer-run/1", "key": "{11111111-2222-3333-4444-555555555555}",
            "projectKey": "{PR-ALPHA}", "projectName": "Alpha", "clientKey": "{CL-ACME}",
            "categoryKey": "{CA-CODING}", "rate": 40, "billable": true, "notes": "",
            "start": "2026-03-02T09:00:00.000+00:00", "pauseStart": "", "pausedMsecs": 0,
            "interruptionStart": "", "interruptedMsecs": 0, "end": "",
            "heartbeat": "2026-03-02T10:00:00.000+00:00"})");
        file.close();
        QVERIFY(RunJournal::Read(path).away.isEmpty());
    }
};

// The frames and dialogs are widgets, so a GUI application is needed, unlike the idle sources
// test.
QTEST_MAIN(TestIdleTime)
#include "tst_idletime.moc"
