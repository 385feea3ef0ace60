// The journal a run in progress keeps, what the next start makes of one
// that was left over, and the frame's part in the end of a session.
#include "common/appfixture.h"
#include "common/fulldisk.h"
#include "core/messages.h"
#include "timer/interrupt.h"
#include "timer/projecttimer.h"
#include "timer/runjournal.h"
#include "timer/runrecovery.h"

#include <QAction>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QtTest>

namespace {
// The one day every test runs on: at() sets the clock to a time on it, and the expected message
// texts with "2 Mar 2026" follow from it.
const QDate Day(2026, 3, 2);
const QString Alpha = QStringLiteral("Alpha");
const QString Beta = QStringLiteral("Beta");
} // namespace

// Qt Test calls init before and cleanup after each test function, so each test starts with a new
// fixture, a new database and no journals.
class TestRunJournal : public QObject
{
    Q_OBJECT

    AppFixture *f = nullptr;
    // Parent of every frame open() makes; cleanup deletes it, and with it any frame a test did not
    // delete itself.
    QWidget *host = nullptr;

    // Frames share the fixture's prompter and clock, so their questions go to the test's scripted
    // answers and their times come from at().
    TProjectTimerFrame *open() { return new TProjectTimerFrame(f->prompter, f->clock, host); }

    // Sets the shared clock, e.g. at(10, 0, 20) gives 2 Mar 2026 10:00:20; frames and recovery
    // read this time.
    void at(int h, int m, int s = 0) { f->clock.set(QDateTime(Day, QTime(h, m, s))); }

    // A QVERIFY that fails in this helper returns only from the helper: the failure is recorded,
    // but the calling test goes on.
    static void start(TProjectTimerFrame *frame, const QString &project)
    {
        // The category must be chosen before starting, because the journal's categoryKey comes
        // from it.
        frame->JvDBLookupCombo1->setCurrentIndex(frame->JvDBLookupCombo1->findText("Coding"));
        // Scans every row, so if two rows had the same name, the last one would be selected.
        for (int row = 0; row < frame->ProjectGrid->rowCount(); ++row)
            if (frame->ProjectGrid->item(row, TProjectTimerFrame::ProjectNameColumn)->text() == project)
                frame->ProjectGrid->setCurrentCell(row, TProjectTimerFrame::ProjectNameColumn);
        frame->StartTimeAction->trigger();
        QVERIFY(frame->TimerRunning());
    }

    QStringList journals() const { return RunJournal::Files(f->folder.path()); }

    // Expects exactly one journal and reads it.
    RunJournal::Entry journal()
    {
        // QCOMPARE returns from the function it is in, which a function returning a value cannot
        // do, so it runs in a void lambda; on a mismatch the failure is recorded and Read still
        // gets the first path, or an empty string if there is none.
        [&] { QCOMPARE(journals().size(), 1); }();
        return RunJournal::Read(journals().value(0));
    }

    // The journals as they are now, as a crash would leave them.
    QMap<QString, QByteArray> snapshot() const
    {
        QMap<QString, QByteArray> files;
        for (const QString &path : journals()) {
            QFile file(path);
            file.open(QIODevice::ReadOnly);
            // Keyed by path, so restore writes each file back where it was.
            files[path] = file.readAll();
        }
        return files;
    }

    // Writes each saved journal back, opening it WriteOnly so that a file still there is truncated
    // first; this recreates what the frame or recovery removed.
    static void restore(const QMap<QString, QByteArray> &files)
    {
        for (auto it = files.begin(); it != files.end(); ++it) {
            QFile file(it.key());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(it.value());
        }
    }

    // Clears what the prompter recorded and queues the answers, given in order to the questions
    // asked. It then runs recovery on the fixture folder, so prompter.messages afterwards holds
    // only what this recovery raised.
    void recover(std::initializer_list<Prompter::Answer> answers)
    {
        f->prompter.clear();
        f->prompter.answer(answers);
        RecoverLeftOverRuns(f->prompter, f->clock, f->folder.path());
    }

    // Reads one column of the TIMESHEET row of a project key (Alpha's by default); both go into
    // the SQL text through arg, so only the test's own strings are used.
    QVariant stored(const QString &column, const QString &project = "{PR-ALPHA}")
    {
        return f->value(QString("SELECT %1 FROM TIMESHEET WHERE TS_PR = '%2'").arg(column, project));
    }

    QString storedNotes(const QString &project = "{PR-ALPHA}")
    {
        // TS_NOTES is read as bytes and decoded as UTF-8.
        return QString::fromUtf8(stored("TS_NOTES", project).toByteArray());
    }

    // A count of minutes as a time of day, the form of TS_DURATION and TS_PAUSE: minutes(35) is
    // 00:35:00. QTime wraps at midnight, so 1440 or more would wrap around.
    static QTime minutes(int count) { return QTime(0, 0).addSecs(count * 60); }

    // The run key of hand-written journals; writeJournal and the journal text both use it.
    static constexpr const char *OddKey = "{3F2504E0-4F89-11D3-9A0C-0305E82C3301}";

    // A journal of a run on Alpha in progress.
    static QByteArray journalText(const QString &start, const QString &heartbeat, const QString &paused = "0")
    {
        // An Alpha run for Acme, Coding, rate 40, billable, with no end and no open pause or
        // interruption. The multi-argument arg fills %1 to %4 by number, so %4 can come before %3.
        // %4 has no quotes, so it is read as a JSON number, and "1e300" can test an impossible
        // pause.
        return QString(R"({"format": "zorvant-timer-run/1", "key": "%1", "projectKey": "{PR-ALPHA}",
            "projectName": "Alpha", "clientKey": "{CL-ACME}", "categoryKey": "{CA-CODING}", "rate": 40,
            "billable": true, "notes": "", "start": "%2", "pauseStart": "", "pausedMsecs": %4,
            "interruptionStart": "", "interruptedMsecs": 0, "end": "", "heartbeat": "%3"})")
            .arg(OddKey, start, heartbeat, paused)
            .toUtf8();
    }

    void writeJournal(const QByteArray &content)
    {
        // FilePath gives the name the frame itself would use for OddKey, so recovery finds the
        // file.
        QFile file(RunJournal::FilePath(f->folder.path(), OddKey));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

private slots:
    void init()
    {
        // A new fixture per test; cleanup deletes it after the host.
        f = new AppFixture;
        host = new QWidget;
        f->exec("INSERT INTO CLIENT (CL_PK, CL_NAME) VALUES ('{CL-ACME}', 'Acme')");
        // Alpha has rate 40, which gives the amounts tested, e.g. 35 minutes make 23.3333; Beta
        // has rate 0.
        f->exec("INSERT INTO PROJECT (PR_PK, PR_CL, PR_NAME, PR_STATUS, PR_RATE) "
                "VALUES ('{PR-ALPHA}', '{CL-ACME}', 'Alpha', 'IN PROGRESS', 40)");
        f->exec("INSERT INTO PROJECT (PR_PK, PR_CL, PR_NAME, PR_STATUS, PR_RATE) "
                "VALUES ('{PR-BETA}', '{CL-ACME}', 'Beta', 'IN PROGRESS', 0)");
        f->exec("INSERT INTO CATEGORIES (CA_PK, CA_NAME, CA_ACTIVE) VALUES ('{CA-CODING}', 'Coding', 'Y')");
    }

    void cleanup()
    {
        // The host goes first, so frames still open are destroyed while the prompter, clock and
        // database they use still exist.
        delete host;
        delete f;
    }

    void theJournalFollowsTheRunUntilItIsStored()
    {
        TProjectTimerFrame *frame = open();
        at(10, 0, 20);
        start(frame, Alpha);
        RunJournal::Entry entry = journal();
        // mid(1, 36) takes the 36 characters between the braces of the key, so the file is
        // "timerrun-" followed by the bare GUID and ".json".
        QCOMPARE(QFileInfo(journals()[0]).fileName(),
                 "timerrun-" + entry.record.key.mid(1, 36) + ".json");
        QCOMPARE(entry.record.projectKey, QString("{PR-ALPHA}"));
        QCOMPARE(entry.record.projectName, Alpha);
        QCOMPARE(entry.record.clientKey, QString("{CL-ACME}"));
        QCOMPARE(entry.record.categoryKey, QString("{CA-CODING}"));
        QCOMPARE(entry.record.rate, 40.0);
        QVERIFY(entry.record.billable);
        // Started at 10:00:20, but the start moment is 10:00: seconds are dropped, while the first
        // heartbeat keeps them (10:00:20).
        QCOMPARE(entry.run.StartMoment(), QDateTime(Day, QTime(10, 0)));
        QVERIFY(entry.run.InProgress());
        QCOMPARE(entry.heartbeat, f->clock.now());

        // The heartbeat comes as the minute changes, not at every tick.
        frame->ProjectNotes->setPlainText("Wrote the parser");
        // Same minute as the last heartbeat, so this tick writes nothing and the heartbeat stays
        // at 10:00:20.
        at(10, 0, 59);
        frame->TimerTimer();
        QCOMPARE(journal().heartbeat, QDateTime(Day, QTime(10, 0, 20)));
        // The minute changes, so this tick rewrites the journal: its heartbeat becomes 10:01:00
        // and it now holds the typed notes.
        at(10, 1, 0);
        frame->TimerTimer();
        QCOMPARE(journal().heartbeat, QDateTime(Day, QTime(10, 1)));
        QCOMPARE(journal().record.notes, QString("Wrote the parser"));

        // A change of the run is written at once.
        at(10, 5, 10);
        // A pause at 10:05:10 is written without waiting for a tick, and its start is cut to 10:05
        // like the run's start.
        frame->PauseAction->trigger();
        QCOMPARE(journal().run.PauseStart(), QDateTime(Day, QTime(10, 5)));
        // Unchecking billable in the active row also reaches the journal at once.
        frame->ProjectGrid->item(frame->ActiveRow(), TProjectTimerFrame::BillableColumn)
            ->setCheckState(Qt::Unchecked);
        QVERIFY(!journal().record.billable);

        // The pause is resumed at 10:30 before the stop, so the run stops while running.
        at(10, 30);
        frame->PauseAction->trigger();
        frame->StopTimerAction->trigger();
        QCOMPARE(journals(), QStringList());
        // The stored row's key is the journal's key, which is how a journal left over can be
        // matched to its record later.
        QCOMPARE(stored("TS_PK").toString(), entry.record.key);
    }

    void aRunLeftOverIsOfferedOnce_data()
    {
        QTest::addColumn<bool>("pausedAtTheEnd");
        QTest::addColumn<Prompter::Answer>("answer");
        QTest::addColumn<int>("duration");
        QTest::addColumn<int>("pause");
        QTest::addColumn<double>("amount");
        // Started 10:00, paused 10:10 to 10:20, ended at the heartbeat 10:45: 45 − 10 = 35 minutes
        // worked, 10 paused, and 35/60 × 40 = 23.3333.
        QTest::newRow("running, Yes") << false << Prompter::Answer::Yes << 35 << 10 << 23.3333;
        // The pause opened at 10:40 is closed at 10:45, so the pause is 10 + 5 = 15 minutes, the
        // duration 45 − 15 = 30 and the amount 30/60 × 40 = 20.
        QTest::newRow("paused, Yes: the pause ends at the heartbeat")
            << true << Prompter::Answer::Yes << 30 << 15 << 20.0;
        // With No, nothing is stored, so these numbers are not checked.
        QTest::newRow("running, No") << false << Prompter::Answer::No << 0 << 0 << 0.0;
    }

    void aRunLeftOverIsOfferedOnce()
    {
        QFETCH(bool, pausedAtTheEnd);
        QFETCH(Prompter::Answer, answer);
        QFETCH(int, duration);
        QFETCH(int, pause);
        QFETCH(double, amount);
        TProjectTimerFrame *frame = open();
        at(10, 0);
        start(frame, Alpha);
        frame->ProjectNotes->setPlainText("Wrote the parser");
        at(10, 10);
        frame->PauseAction->trigger();
        at(10, 20);
        frame->PauseAction->trigger();
        if (pausedAtTheEnd) {
            at(10, 40);
            frame->PauseAction->trigger();
        }
        // The last tick sets the heartbeat to 10:45:10; the end offered and stored is that time
        // cut to 10:45:00.
        at(10, 45, 10);
        frame->TimerTimer();
        // Taken while the run is still in progress, so it can be restored after recovery has
        // removed the journal.
        const QMap<QString, QByteArray> left = snapshot();
        delete frame; // the program ends without a stop
        // Recovery happens at 12:00, which becomes TS_CREATEDATE of the recovered row.
        at(12, 0);

        recover({answer});
        QCOMPARE(f->prompter.texts(),
                 QStringList{"A timer run on Alpha from 2 Mar 2026 10:00:00 was not stopped when the "
                             "program ended.\nStore it up to 2 Mar 2026 10:45:00?"});
        QCOMPARE(f->prompter.messages[0].buttons, Prompter::Buttons::YesNo);
        // The journal goes after a Yes or a No alike.
        QCOMPARE(journals(), QStringList());
        if (answer == Prompter::Answer::No) {
            QCOMPARE(f->value("SELECT COUNT(*) FROM TIMESHEET").toInt(), 0);
            return;
        }
        QCOMPARE(stored("TS_STARTTIME").toTime(), QTime(10, 0));
        QCOMPARE(stored("TS_ENDTIME").toTime(), QTime(10, 45));
        QCOMPARE(stored("TS_DURATION").toTime(), minutes(duration));
        QCOMPARE(stored("TS_PAUSE").toTime(), minutes(pause));
        QCOMPARE(stored("TS_AMOUNT").toDouble(), amount);
        QCOMPARE(stored("TS_CA").toString(), QString("{CA-CODING}"));
        // The user's notes come first, then a blank line, then the recovery note.
        QCOMPARE(storedNotes(), "Wrote the parser\n\n" + RecoveredRunNote());
        QCOMPARE(stored("TS_CREATEDATE").toDateTime(), QDateTime(Day, QTime(12, 0)));

        // Offered once: the next start finds nothing; a journal whose record
        // is stored already (the program ended before removing it) goes
        // without a question.
        recover({});
        restore(left);
        recover({});
        QVERIFY(f->prompter.messages.isEmpty());
        QCOMPARE(journals(), QStringList());
        QCOMPARE(f->value("SELECT COUNT(*) FROM TIMESHEET").toInt(), 1);
    }

    void anInterruptionsRunHasAJournalOfItsOwn()
    {
        TProjectTimerFrame *frame = open();
        at(10, 0);
        start(frame, Alpha);
        at(10, 10);
        QMap<QString, QByteArray> left;
        // The queued script runs against the interruption dialog, while InterruptAction is still
        // inside its trigger.
        f->prompter.dialogScripts.enqueue([&](QDialog &d) {
            TProjectTimerFrame *nested = static_cast<TInterruptForm &>(d).TimerFrame();
            start(nested, Beta);
            // Two journals: the outer Alpha run's and the nested Beta run's.
            QCOMPARE(journals().size(), 2);
            at(10, 20, 5);
            // Both frames tick at 10:20:05, so both heartbeats in the snapshot are 10:20:05.
            frame->TimerTimer();
            nested->TimerTimer();
            left = snapshot();
            nested->StopTimerAction->trigger();
            QCOMPARE(journals().size(), 1); // the outer run's
            // Rejecting closes the dialog, so the outer trigger returns and the outer run can be
            // stopped.
            d.reject();
        });
        frame->InterruptAction->trigger();
        frame->StopTimerAction->trigger();
        QCOMPARE(journals(), QStringList());

        // What a crash at 10:20 would have left: the outer run up to then,
        // its open interruption deducted, and the interruption's own run.
        f->exec("DELETE FROM TIMESHEET");
        restore(left);
        recover({Prompter::Answer::Yes, Prompter::Answer::Yes});
        QCOMPARE(f->prompter.texts().size(), 2);
        QVERIFY(f->prompter.texts()[0].startsWith("A timer run on Alpha from 2 Mar 2026 10:00:00"));
        QVERIFY(f->prompter.texts()[1].startsWith("A timer run on Beta from 2 Mar 2026 10:10:00"));
        // Alpha ran 10:00 to 10:20, and the interruption open from 10:10 counts as pause: 10
        // minutes worked, 10 paused. Beta ran 10:10 to 10:20, which also makes 10 minutes.
        QCOMPARE(stored("TS_DURATION").toTime(), minutes(10));
        QCOMPARE(stored("TS_PAUSE").toTime(), minutes(10));
        QCOMPARE(stored("TS_DURATION", "{PR-BETA}").toTime(), minutes(10));
        QCOMPARE(journals(), QStringList());
    }

    void aRunTheDatabaseRefusedKeepsItsJournal()
    {
        TProjectTimerFrame *frame = open();
        // With rate 40, every Alpha row breaks this check, so every store is refused.
        f->exec("ALTER TABLE TIMESHEET ADD CONSTRAINT NO_RUNS CHECK (TS_RATE < 0)");
        // Two runs, 9:00 to 9:20 and 9:30 to 9:50, each refused at its stop; the frame keeps both
        // as unstored, and both journals stay.
        for (int minute : {0, 30}) {
            at(9, minute);
            start(frame, Alpha);
            at(9, minute + 20);
            frame->StopTimerAction->trigger();
        }
        QCOMPARE(frame->UnstoredRunCount(), 2);
        QCOMPARE(journals().size(), 2);
        const RunJournal::Entry first = RunJournal::Read(journals()[0]);
        // The journal of a refused run records it as stopped, with its end.
        QVERIFY(!first.run.InProgress());

        // Stored by the frame, its journal goes; the other run is left when
        // the program ends and the next start offers it with its own end.
        f->exec("ALTER TABLE TIMESHEET DROP CONSTRAINT NO_RUNS");
        // Now only rows starting before 09:30 pass, so the reload stores the 9:00 run and the 9:30
        // run is refused again.
        f->exec("ALTER TABLE TIMESHEET ADD CONSTRAINT NO_LATE_RUNS CHECK (TS_STARTTIME < '09:30')");
        frame->ReloadAction->trigger();
        QCOMPARE(frame->UnstoredRunCount(), 1);
        QCOMPARE(journals().size(), 1);
        delete frame;
        f->exec("ALTER TABLE TIMESHEET DROP CONSTRAINT NO_LATE_RUNS");
        recover({Prompter::Answer::Yes});
        // A stopped run is offered with its own end and a different wording from a run left in
        // progress.
        QCOMPARE(f->prompter.texts(),
                 QStringList{"A timer run on Alpha from 2 Mar 2026 09:30:00 to 2 Mar 2026 09:50:00 "
                             "could not be stored before the program ended.\nStore it now?"});
        QCOMPARE(f->value("SELECT COUNT(*) FROM TIMESHEET").toInt(), 2);
        QCOMPARE(f->value("SELECT TS_DURATION FROM TIMESHEET WHERE TS_STARTTIME = '09:30'").toTime(),
                 minutes(20));
        // Empty notes: unlike the runs left in progress, this run gets no recovery note.
        QCOMPARE(QString::fromUtf8(f->value("SELECT TS_NOTES FROM TIMESHEET WHERE TS_STARTTIME = '09:30'")
                                       .toByteArray()),
                 QString());
        QCOMPARE(journals(), QStringList());
    }

    void aJournalThatCannotBeStoredStaysForTheNextStart()
    {
        TProjectTimerFrame *frame = open();
        at(9, 0);
        start(frame, Alpha);
        delete frame;
        // Added after the frame is deleted, so only the recovery's store fails.
        f->exec("ALTER TABLE TIMESHEET ADD CONSTRAINT NO_RUNS CHECK (TS_RATE < 0)");
        recover({Prompter::Answer::Yes});
        // The question, then an error message for the refused store.
        QCOMPARE(f->prompter.messages.size(), 2);
        QCOMPARE(f->prompter.messages[1].icon, Prompter::Icon::Error);
        QCOMPARE(journals().size(), 1);
        // A question closed without an answer keeps it too.
        recover({Prompter::Answer::Cancel});
        QCOMPARE(journals().size(), 1);
    }

    void aJournalThatCannotBeReadIsKeptAside_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("reason");
        QTest::newRow("empty, as a full disk leaves it")
            << QByteArray() << "It is empty: it was never written whole, perhaps because the disk was full.";
        // 1e300 is valid JSON but no possible number of milliseconds of pause.
        QTest::newRow("a pause no run can have")
            << journalText("2026-03-02T10:00:00.000+01:00", "2026-03-02T11:00:00.000+01:00", "1e300")
            << "\"pausedMsecs\" holds no number of milliseconds that a run can have.";
        // Cut off inside the key string; the reason expected is the text the JSON parser gives.
        QTest::newRow("cut short") << QByteArray("{\"format\": \"zorvant-timer-run/1\", \"key\": \"{")
                                   << "unterminated string at character";
        QTest::newRow("another file") << QByteArray("{\"format\": \"something else\"}")
                                      << "It is no timer run journal of this program.";
        // Every field is present, but "start" is empty.
        QTest::newRow("no start")
            << QByteArray("{\"format\": \"zorvant-timer-run/1\", \"key\": \"{3F2504E0-4F89-11D3-9A0C-0305E82C3301}\","
                          " \"projectKey\": \"\", \"projectName\": \"\", \"clientKey\": \"\", \"categoryKey\": \"\","
                          " \"rate\": 0, \"billable\": false, \"notes\": \"\", \"start\": \"\"}")
            << "\"start\" holds no date and time.";
    }

    void aJournalThatCannotBeReadIsKeptAside()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, reason);
        // The same name that writeJournal gives OddKey's journal.
        const QString path = f->folder.filePath("timerrun-3F2504E0-4F89-11D3-9A0C-0305E82C3301.json");
        // Twice, so the second damaged file finds ".damaged" taken.
        for (int time = 0; time < 2; ++time) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
            file.close();
            // Nothing is asked: a journal that cannot be read only gives a warning.
            recover({});
            QCOMPARE(f->prompter.messages.size(), 1);
            QCOMPARE(f->prompter.messages[0].icon, Prompter::Icon::Warning);
            const QString text = f->prompter.messages[0].text;
            QVERIFY2(text.startsWith("The journal of a timer run, " + path + ", cannot be read: ")
                         && text.contains(reason),
                     qPrintable(text));
            // Never dropped: a second one beside the first gets a number.
            const QString kept = path + (time == 0 ? ".damaged" : ".damaged.2");
            QVERIFY(text.endsWith("It was kept as " + kept + "."));
            QVERIFY(!QFile::exists(path));
            QFile keptFile(kept);
            QVERIFY(keptFile.open(QIODevice::ReadOnly));
            // The file is kept byte for byte.
            QCOMPARE(keptFile.readAll(), content);
        }
        // Both files were moved aside, so a third recovery finds no journal.
        recover({});
        QVERIFY(f->prompter.messages.isEmpty());
    }

    void oddEndsAreNamedAndExplained_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("heartbeat");
        // Local times without offset, as the journal text gets them.
        QTest::addColumn<QString>("end");      // as asked and stored
        QTest::addColumn<int>("duration");     // minutes
        QTest::addColumn<QString>("why");      // the note before the recovery's

        // Heartbeat 36 hours after the start; the stored end is 23:59 after the start, 2 Mar 08:59
        // (1439 minutes), and the automatic-stop note names 08:59:00.
        QTest::newRow("longer than a day: 23:59, with the automatic-stop note")
            << "2026-03-01T09:00:00.000" << "2026-03-02T21:00:00.000" << "2 Mar 2026 08:59:00" << 1439
            << Messages::format(Msg::AutoStopNote, {"08:59:00"});
        // The heartbeat lies 30 minutes before the start, so the end is the start and the duration
        // is 0.
        QTest::newRow("heartbeat before the start: the clock was set back")
            << "2026-03-02T10:00:00.000" << "2026-03-02T09:30:00.000" << "2 Mar 2026 10:00:00" << 0
            << "*** The journal's last sign of the run, 2 Mar 2026 09:30:00, lies before its start (the clock "
               "was set back): it was stored ending at its start ***";
        // The heartbeat 10:45:10 is cut to 10:45, giving 45 minutes and only the recovery note.
        QTest::newRow("an ordinary one") << "2026-03-02T10:00:00.000" << "2026-03-02T10:45:10.000"
                                         << "2 Mar 2026 10:45:00" << 45 << "";
    }

    void oddEndsAreNamedAndExplained()
    {
        QFETCH(QString, start);
        QFETCH(QString, heartbeat);
        QFETCH(QString, end);
        QFETCH(QString, why);
        writeJournal(journalText(start, heartbeat)); // local times
        recover({Prompter::Answer::Yes});
        // The start is formatted from the same ISO text, so the expected question matches whatever
        // zone it is read in.
        QCOMPARE(f->prompter.texts().value(0),
                 QString("A timer run on Alpha from %1 was not stopped when the program ended.\n"
                         "Store it up to %2?")
                     .arg(QDateTime::fromString(start, Qt::ISODateWithMs).toString("d MMM yyyy HH:mm:ss"), end));
        // End date and time are checked apart, because a run can end on a later day than it
        // started, as in the first row.
        const QDateTime stored = QDateTime::fromString(end, "d MMM yyyy HH:mm:ss");
        QCOMPARE(this->stored("TS_ENDDATE").toDate(), stored.date());
        QCOMPARE(this->stored("TS_ENDTIME").toTime(), stored.time());
        QFETCH(int, duration);
        QCOMPARE(this->stored("TS_DURATION").toTime(), minutes(duration));
        QCOMPARE(storedNotes(), why.isEmpty() ? RecoveredRunNote() : why + "\n\n" + RecoveredRunNote());
    }

    void aRunGoingOnInAnotherCopyIsNotOffered()
    {
        // The first copy's run lives; the second copy starts on the same folder.
        TProjectTimerFrame *first = open();
        at(10, 0);
        start(first, Alpha);
        at(10, 5);
        // The first frame's run is still live here: recovery neither asks, stores nor removes its
        // journal.
        recover({Prompter::Answer::Yes});
        QVERIFY(f->prompter.messages.isEmpty());
        QCOMPARE(journals().size(), 1);
        QCOMPARE(f->value("SELECT COUNT(*) FROM TIMESHEET").toInt(), 0);

        // An older copy stored it anyway, as a 0-minute recovered record:
        // the first copy's Stop gives the record its real end, without a word.
        const RunJournal::Entry live = journal();
        TTimerRun early = live.run;
        // Stopped at its own start, this copy is a 0-minute run created at 10:05, inserted under
        // the live key.
        early.Stop(live.run.StartMoment());
        InsertRow(*dmData, "TIMESHEET", TimesheetValues(live.record, early, QDateTime(Day, QTime(10, 5))));
        at(11, 0);
        f->prompter.clear();
        // The stop at 11:00 finds its key already stored and updates that row: end 11:00, 60
        // minutes, creation time kept at 10:05.
        first->StopTimerAction->trigger();
        QVERIFY2(f->prompter.messages.isEmpty(), qPrintable(f->prompter.texts().join('\n')));
        QCOMPARE(first->UnstoredRunCount(), 0);
        QCOMPARE(f->value("SELECT COUNT(*) FROM TIMESHEET").toInt(), 1);
        QCOMPARE(stored("TS_ENDTIME").toTime(), QTime(11, 0));
        QCOMPARE(stored("TS_DURATION").toTime(), minutes(60));
        QCOMPARE(stored("TS_CREATEDATE").toDateTime(), QDateTime(Day, QTime(10, 5)));
        QCOMPARE(journals(), QStringList());
        // No *.lock file is left in the folder after the stop.
        QVERIFY(QDir(f->folder.path()).entryList({"*.lock"}).isEmpty());
    }

    void aStoppedRunWhoseKeyIsStoredGetsItsRealEnd()
    {
        // The next start finds the journal of a stopped run whose key another
        // copy stored with a 0-minute end: the record takes the journal's.
        TProjectTimerFrame *frame = open();
        // Refuses the stop's store, so the journal keeps the stopped run, ending at 9:40.
        f->exec("ALTER TABLE TIMESHEET ADD CONSTRAINT NO_RUNS CHECK (TS_RATE < 0)");
        at(9, 0);
        start(frame, Alpha);
        at(9, 40);
        frame->StopTimerAction->trigger();
        QCOMPARE(frame->UnstoredRunCount(), 1);
        const RunJournal::Entry left = journal();
        delete frame;
        f->exec("ALTER TABLE TIMESHEET DROP CONSTRAINT NO_RUNS");
        // A run started and stopped at 9:00, stored with creation time 9:01.
        TTimerRun early;
        early.Start(left.run.StartMoment());
        early.Stop(left.run.StartMoment());
        InsertRow(*dmData, "TIMESHEET", TimesheetValues(left.record, early, QDateTime(Day, QTime(9, 1))));
        // No question is needed: the stored row takes the journal's end, 9:40, which makes 40
        // minutes, and keeps its creation time.
        recover({});
        QVERIFY(f->prompter.messages.isEmpty());
        QCOMPARE(stored("TS_ENDTIME").toTime(), QTime(9, 40));
        QCOMPARE(stored("TS_DURATION").toTime(), minutes(40));
        QCOMPARE(stored("TS_CREATEDATE").toDateTime(), QDateTime(Day, QTime(9, 1)));
        QCOMPARE(journals(), QStringList());
    }

    void aJournalOnAFullDiskIsReportedOnce()
    {
        TProjectTimerFrame *frame = open();
        at(10, 0);
        {
            // While it is in scope, journal writes fail: first at the start, then at the 10:01:05
            // tick.
            FullDisk full;
            start(frame, Alpha);
            at(10, 1, 5);
            frame->TimerTimer(); // the heartbeat fails the same way
        }
        // Both failures together give one warning.
        QCOMPARE(f->prompter.messages.size(), 1);
        QVERIFY2(f->prompter.messages[0].text.startsWith("The timer cannot keep the journal of its run in "),
                 qPrintable(f->prompter.messages[0].text));
        QCOMPARE(f->prompter.messages[0].icon, Prompter::Icon::Warning);
        QCOMPARE(journals(), QStringList()); // no empty journal
        // Room again: the next heartbeat writes it.
        at(10, 2, 5);
        // Once writing works again, this tick writes the whole journal, with heartbeat 10:02:05.
        frame->TimerTimer();
        QCOMPARE(journal().heartbeat, QDateTime(Day, QTime(10, 2, 5)));
        at(10, 30);
        frame->StopTimerAction->trigger();
        // The run itself went on: 10:00 to 10:30 is stored as 30 minutes, with no further message.
        QCOMPARE(stored("TS_DURATION").toTime(), minutes(30));
        QCOMPARE(f->prompter.messages.size(), 1);
    }

    void theSessionsEndStopsEveryRunWithoutAsking_data()
    {
        QTest::addColumn<bool>("refused");
        QTest::newRow("stored") << false;
        QTest::newRow("refused by the database: the journals stay") << true;
    }

    void theSessionsEndStopsEveryRunWithoutAsking()
    {
        QFETCH(bool, refused);
        TProjectTimerFrame *frame = open();
        at(10, 0);
        start(frame, Alpha);
        at(10, 10);
        // Runs inside the dialog: Beta starts at 10:10 and is paused at once, and the store can be
        // made to fail before the session ends.
        f->prompter.dialogScripts.enqueue([&](QDialog &d) {
            auto &form = static_cast<TInterruptForm &>(d);
            start(form.TimerFrame(), Beta);
            form.TimerFrame()->PauseAction->trigger();
            if (refused)
                f->exec("ALTER TABLE TIMESHEET ADD CONSTRAINT NO_RUNS CHECK (TS_RATE < 0)");
            at(10, 30);
            // Ending the session from the outer frame at 10:30 stops the nested run and closes its
            // dialog as rejected.
            frame->EndSession();
            QVERIFY(!form.TimerFrame()->TimerRunning());
            QCOMPARE(form.result(), int(QDialog::Rejected)); // closed
            QVERIFY(form.isHidden());
        });
        frame->InterruptAction->trigger();
        QVERIFY(!frame->TimerRunning());
        // The shared TimerActive flag is cleared as well.
        QVERIFY(!TimerActive);
        // Not even a refused store asks or warns.
        QVERIFY(f->prompter.messages.isEmpty());
        if (refused) {
            // Both runs are kept as unstored, and both journals stay for the next start.
            QCOMPARE(frame->UnstoredRunCount(), 2);
            QCOMPARE(journals().size(), 2);
            return;
        }
        QCOMPARE(journals(), QStringList());
        // Alpha ran 10:00 to 10:30; the interruption 10:10 to 10:30 counts as pause: 10 minutes
        // worked, 20 paused.
        QCOMPARE(stored("TS_ENDTIME").toTime(), QTime(10, 30));
        QCOMPARE(stored("TS_DURATION").toTime(), minutes(10));
        QCOMPARE(stored("TS_PAUSE").toTime(), minutes(20));
        // Beta was paused from 10:10 to 10:30: 0 minutes worked, 20 paused.
        QCOMPARE(stored("TS_DURATION", "{PR-BETA}").toTime(), minutes(0));
        QCOMPARE(stored("TS_PAUSE", "{PR-BETA}").toTime(), minutes(20));
        // A run ended with the session gets no note.
        QCOMPARE(storedNotes(), QString());
    }
};

QTEST_MAIN(TestRunJournal)
#include "tst_runjournal.moc"
