// How the program ends with runs in progress, tried on a real process
// (session_child): the signals of a session's end store the runs and end
// the program; a killed program's run is offered at the next start.
#include "app/main.h"
#include "common/fakeclock.h"
#include "common/fakeprompter.h"
#include "common/programfolder.h"
#include "data/data.h"
#include "data/sqlquery.h"
#include "settings/optionsclass.h"
#include "timer/runjournal.h"
#include "timer/runrecovery.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtTest>
#include <csignal>

class TestSessionEnd : public QObject
{
    Q_OBJECT

    // Starts the program on the folder and waits until its runs are in
    // progress; the lines it wrote until then are in output.
    static bool startChild(QProcess &child, const ProgramFolder &folder, const QString &mode,
                           QStringList &output)
    {
        child.start(SESSION_CHILD_PROGRAM, {folder.path(), mode});
        while (child.waitForReadyRead(30000)) {
            while (child.canReadLine()) {
                output << QString::fromLocal8Bit(child.readLine()).trimmed();
                if (output.last() == QLatin1String("ready"))
                    return true;
            }
        }
        return false;
    }

    static QStringList remainingOutput(QProcess &child)
    {
        return QString::fromLocal8Bit(child.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    }

    // The first column of every row, the program objects made on the
    // folder for as long as it takes.
    static QVariantList values(const ProgramFolder &folder, const QString &sql)
    {
        FakePrompter prompter;
        TProgramOptions options(folder.path());
        options.Create();
        TdmData data(prompter, options);
        TSQLQuery query(data);
        query.SetSQL(sql);
        query.Open();
        QVariantList result;
        while (query.Next())
            result << query.query().value(0);
        return result;
    }

private slots:
    void cleanup()
    {
        QVERIFY(!ProgramOptions && !dmData);
    }

    void theSessionsEndStoresTheRunsAndEndsTheProgram_data()
    {
        QTest::addColumn<int>("signalNumber"); // 0: the command instead
        QTest::addColumn<QByteArray>("command");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("runs");
        QTest::newRow("SIGTERM (logout, shutdown)") << int(SIGTERM) << QByteArray() << "run" << 1;
        QTest::newRow("SIGINT") << int(SIGINT) << QByteArray() << "run" << 1;
        QTest::newRow("SIGHUP") << int(SIGHUP) << QByteArray() << "run" << 1;
        QTest::newRow("SIGTERM during an interruption") << int(SIGTERM) << QByteArray() << "interrupted" << 2;
        QTest::newRow("the session manager's quit") << 0 << QByteArray("quit\n") << "interrupted" << 2;
        QTest::newRow("the event loop ends") << 0 << QByteArray("exit\n") << "run" << 1;
    }

    void theSessionsEndStoresTheRunsAndEndsTheProgram()
    {
        QFETCH(int, signalNumber);
        QFETCH(QByteArray, command);
        QFETCH(QString, mode);
        QFETCH(int, runs);
        ProgramFolder folder;
        QProcess child;
        QStringList output;
        QVERIFY2(startChild(child, folder, mode, output), qPrintable(output.join('\n')));
        QCOMPARE(RunJournal::Files(folder.path()).size(), runs);

        if (signalNumber)
            QCOMPARE(::kill(pid_t(child.processId()), signalNumber), 0);
        else
            child.write(command);
        QVERIFY2(child.waitForFinished(5000), "the program did not end within 5 seconds");
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
        output << remainingOutput(child);

        // Nothing asked, no backup, no unclassified-records warning; the
        // interruption dialog closed; the data files closed.
        QCOMPARE(output.filter("message:"), QStringList());
        QVERIFY(!QFile::exists(folder.filePath("backup")));
        QCOMPARE(output.contains("interruption closed"), mode == "interrupted");
        QVERIFY(output.contains("busy: Zorvant is closing its data files."));
        QVERIFY(QFile::exists(folder.filePath("mainform.xml")));
        QVERIFY(QFile::exists(folder.filePath("columnwidths.ini")));

        // The signal left the database engine working: the runs are stored,
        // ended, and their journals gone.
        QCOMPARE(values(folder, "SELECT TS_PR FROM TIMESHEET WHERE TS_ENDTIME IS NOT NULL"),
                 QVariantList(runs, TempProjectKey));
        QCOMPARE(RunJournal::Files(folder.path()), QStringList());
    }

    void theSessionsEndWhileStartUpAsks()
    {
        // No database: start-up reports it and waits for the answer.
        ProgramFolder folder(false);
        QProcess child;
        QStringList output;
        QVERIFY2(startChild(child, folder, "asking", output), qPrintable(output.join('\n')));
        QVERIFY2(output.first().contains("zorvantdb.fdb"), qPrintable(output.first()));
        QCOMPARE(::kill(pid_t(child.processId()), SIGTERM), 0);
        QVERIFY2(child.waitForFinished(5000), "the program did not end within 5 seconds");
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
        // The window was never shown: its stored placement stays as it was.
        QVERIFY(!QFile::exists(folder.filePath("mainform.xml")));
    }

    // A backup under way when the session ends: its tool is stopped, its
    // unfinished file removed, never reported as a success, and a delete
    // that waited for it does not go ahead.
    void theSessionsEndCutsABackupShort_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::newRow("File > Backup") << "backup";
        QTest::newRow("the backup on exit") << "exitbackup";
        QTest::newRow("the backup before a delete") << "deletebackup";
    }

    void theSessionsEndCutsABackupShort()
    {
        QFETCH(QString, mode);
        ProgramFolder folder;
        QVERIFY(folder.addSlowBackupTool());
        QProcess child;
        QStringList output;
        QVERIFY2(startChild(child, folder, mode, output), qPrintable(output.join('\n')));
        QVERIFY(folder.slowBackupToolRunning());

        QCOMPARE(::kill(pid_t(child.processId()), SIGTERM), 0);
        QVERIFY2(child.waitForFinished(5000), "the program did not end within 5 seconds");
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
        output << remainingOutput(child);

        QVERIFY2(!output.join('\n').contains("successfully"), qPrintable(output.join('\n')));
        QVERIFY(!folder.slowBackupToolRunning());
        QCOMPARE(QDir(folder.filePath("backup")).entryList(QDir::Files), QStringList());
        QCOMPARE(values(folder, "SELECT CA_NAME FROM CATEGORIES"), QVariantList{"Work"});
    }

    void aKilledProgramsRunIsOfferedAtTheNextStart_data()
    {
        QTest::addColumn<QString>("answer"); // "garbled": the journal is cut in half first
        QTest::newRow("Yes stores it up to its heartbeat") << "Yes";
        QTest::newRow("No discards it") << "No";
        QTest::newRow("a garbled journal is reported and kept aside") << "garbled";
    }

    void aKilledProgramsRunIsOfferedAtTheNextStart()
    {
        QFETCH(QString, answer);
        ProgramFolder folder;
        QProcess child;
        QStringList output;
        QVERIFY2(startChild(child, folder, "run", output), qPrintable(output.join('\n')));
        child.kill(); // SIGKILL: nothing of the program runs any more
        QVERIFY(child.waitForFinished(10000));
        const QStringList journals = RunJournal::Files(folder.path());
        QCOMPARE(journals.size(), 1);
        const RunJournal::Entry left = RunJournal::Read(journals[0]);
        QCOMPARE(values(folder, "SELECT COUNT(*) FROM TIMESHEET"), QVariantList{0});
        if (answer == "garbled") {
            QFile file(journals[0]);
            QVERIFY(file.open(QIODevice::ReadWrite));
            file.resize(file.size() / 2);
        }

        folder.enter();
        FakePrompter prompter;
        FakeClock clock(left.heartbeat.addSecs(3600));
        prompter.answer({answer == "Yes" ? Prompter::Answer::Yes : Prompter::Answer::No});
        {
            TMainForm form(prompter, clock, folder.path());
            QVERIFY(!prompter.messages.isEmpty());
            const QString text = prompter.messages[0].text;
            if (answer == "garbled") {
                QCOMPARE(prompter.messages.size(), 1);
                QCOMPARE(prompter.messages[0].icon, Prompter::Icon::Warning);
                QVERIFY2(text.contains("cannot be read") && text.endsWith(journals[0] + ".damaged."),
                         qPrintable(text));
            } else {
                QCOMPARE(prompter.messages[0].icon, Prompter::Icon::Question);
                QCOMPARE(prompter.messages[0].buttons, Prompter::Buttons::YesNo);
                QVERIFY2(text.startsWith("A timer run on TEMP PROJECT from ")
                             && text.contains(" was not stopped when the program ended.\nStore it up to "),
                         qPrintable(text));
                // The recovered record is one more unclassified record, reported after.
                QCOMPARE(prompter.messages.size(), answer == "Yes" ? 2 : 1);
            }
            QVERIFY(form.close());
        }
        QCOMPARE(RunJournal::Files(folder.path()), QStringList());
        QCOMPARE(QFile::exists(journals[0] + ".damaged"), answer == "garbled");
        const QVariantList ends = values(folder, "SELECT TS_ENDTIME FROM TIMESHEET");
        if (answer != "Yes") {
            QVERIFY(ends.isEmpty());
            return;
        }
        QCOMPARE(ends, QVariantList{TTimerRun::RoundedMinute(left.heartbeat).time()});
        QCOMPARE(values(folder, "SELECT TS_PK FROM TIMESHEET"), QVariantList{left.record.key});
        QCOMPARE(QString::fromUtf8(values(folder, "SELECT TS_NOTES FROM TIMESHEET")[0].toByteArray()),
                 RecoveredRunNote());
    }
};

QTEST_MAIN(TestSessionEnd)
#include "tst_sessionend.moc"
