/*
 * Tests start-up and shutdown around the main window: the first start, a damaged options file, a
 * database that cannot be opened, a program folder that cannot be created, and the single-instance
 * guard. Each window test builds a TMainForm over a FakePrompter, which records every message, and
 * a FakeClock, inside a ProgramFolder it has entered. The form creates the global ProgramOptions
 * and dmData, and they are gone again once it closes or is destroyed. cleanup insists that both
 * are null after every test, so a test that leaves either one set fails there.
 */
#include "app/main.h"
#include "app/singleinstance.h"
#include "common/fakeclock.h"
#include "common/fakeprompter.h"
#include "core/durationformats.h"
#include "common/programfolder.h"
#include "data/data.h"
#include "data/sqlquery.h"
#include "settings/optionsclass.h"
#include "timer/projecttimer.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QGuiApplication>
#include <QScreen>
#include <QtTest>

class TestMain : public QObject
{
    Q_OBJECT

private:
    // Any test can use this helper. A failed open ends only this helper and records a failure, and
    // the calling test carries on from there.
    static void writeFile(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

private slots:
    // Resets the runtime-folder variables that the single-instance test sets, so later tests see
    // the real environment again.
    void cleanup()
    {
        qunsetenv("TMPDIR");
        qunsetenv("XDG_RUNTIME_DIR");
        QVERIFY(!ProgramOptions);
        QVERIFY(!dmData);
    }

    void firstStartOpensTheWindowAndWritesTheOptions()
    {
        ProgramFolder folder;
        folder.enter();
        FakePrompter prompter;
        FakeClock clock;
        {
            TMainForm form(prompter, clock, folder.path());
            QVERIFY(prompter.messages.isEmpty());
            QCOMPARE(form.windowTitle(), QString("Zorvant Time Tracker 5"));
            // Four fifths of the screen, at least the minimum.
            const QSize available = QGuiApplication::primaryScreen()->availableGeometry().size();
            // For example, an available area of 1920x1040 gives 1536x832. That is above the
            // 620x540 minimum and inside the screen, so it is the size. On a 700x600 area, 560x480
            // grows to 620x540.
            QCOMPARE(form.size(),
                     (QSizeF(available) * 0.8).toSize().expandedTo(QSize(620, 540)).boundedTo(available));
            QCOMPARE(form.minimumSize(), QSize(620, 540));
            QVERIFY(QFile::exists(folder.filePath("zorvant.xml")));
            QVERIFY(ProgramOptions && dmData);
            QCOMPARE(ProgramOptions->BaseDir(), folder.path());
            QCOMPARE(LongDurationFormat, QString("hh:mm:ss"));
            QCOMPARE(ShortDurationFormat, QString("hh:mm"));

            form.show();
            QVERIFY(QTest::qWaitForWindowExposed(&form));
            // Asking for less than the minimum is clamped back up to 620x540.
            form.resize(300, 200);
            QCOMPARE(form.size(), QSize(620, 540));
            // With no run timed and default options, close succeeds at once and frees both
            // globals.
            QVERIFY(form.close());
            QVERIFY(!dmData && !ProgramOptions);
        }
        // Exactly one busy notice was raised over the whole start and close.
        QCOMPARE(prompter.busyTexts, QStringList{"Zorvant is closing its data files."});
    }

    void unclassifiedRecordsAreReportedLast()
    {
        ProgramFolder folder;
        folder.enter();
        FakePrompter prompter;
        FakeClock clock;
        {
            TMainForm first(prompter, clock, folder.path());
            // The record goes in after start-up's check for temporary records. Leaving the scope
            // destroys the form without a close, so nothing has been reported yet.
            ExecuteStatement(*dmData, "INSERT INTO TIMESHEET (TS_PK, TS_CL) VALUES ('{X}', :CL)",
                             {{"CL", TempClientKey}});
        }
        QVERIFY(prompter.messages.isEmpty());
        // An options error is shown once; start-up goes on with what was read.
        QFile::remove(folder.filePath("zorvant.xml"));
        // AutoStop comes before the bad BackupOnExit value in the file, which is why it still
        // reads as set below.
        writeFile(folder.filePath("zorvant.xml"),
                  "<data><TProgramOptions><AutoStop>1</AutoStop><BackupOnExit>maybe</BackupOnExit>"
                  "</TProgramOptions></data>");
        TMainForm form(prompter, clock, folder.path());
        // There are two messages, in this order: the options error, then the warning about the
        // temporary record left by the first run.
        QCOMPARE(prompter.texts().size(), 2);
        QCOMPARE(prompter.messages[0].text, QString("Invalid boolean value (maybe)."));
        QCOMPARE(prompter.messages[0].caption, QString("Zorvant Time Tracker"));
        QCOMPARE(prompter.messages[0].icon, Prompter::Icon::Error);
        QVERIFY(ProgramOptions->AutoStop);
        QCOMPARE(prompter.messages[1].caption, QString("Unclassified Temp Project Time Records"));
        QVERIFY(prompter.messages[1].text.startsWith("There is (are) 1 temporary timesheet records"));
    }

    void aDatabaseThatCannotBeOpenedIsReportedOnceAndTheWindowStillOpens_data()
    {
        // An empty array means no file is written.
        QTest::addColumn<QByteArray>("contents"); // of the database file; none: missing
        QTest::newRow("missing") << QByteArray();
        // 20000 'x' bytes make a file that exists but is not a database.
        QTest::newRow("damaged") << QByteArray(20000, 'x');
    }

    void aDatabaseThatCannotBeOpenedIsReportedOnceAndTheWindowStillOpens()
    {
        QFETCH(QByteArray, contents);
        ProgramFolder folder(false, true);
        folder.enter();
        if (!contents.isEmpty())
            writeFile(folder.databasePath(), contents);
        FakePrompter prompter;
        FakeClock clock;
        TMainForm form(prompter, clock, folder.path());
        // The connection error, once: the timer's project list and the
        // unclassified check fail with the same.
        QCOMPARE(prompter.messages.size(), 1);
        QCOMPARE(prompter.messages[0].icon, Prompter::Icon::Error);
        QVERIFY2(prompter.messages[0].text.contains("zorvantdb.fdb"), qPrintable(prompter.messages[0].text));
        QCOMPARE(form.windowTitle(), QString("Zorvant Time Tracker 5"));
        // Opening leaves the file as it was. A missing file stays missing (size 0, the empty
        // contents' size), and the damaged one keeps its 20000 bytes.
        QCOMPARE(QFileInfo(folder.databasePath()).size(), contents.size());
        // What the user does later reports it again.
        form.ProjectTimerFrame()->ReloadAction->trigger();
        // The reload fails again with the very same text.
        QCOMPARE(prompter.messages.size(), 2);
        QCOMPARE(prompter.messages[1].text, prompter.messages[0].text);
    }

    void anUnwritableProgramFolderRunsOnDefaults()
    {
        QTemporaryDir dir;
        writeFile(dir.filePath("plainfile"), "x");
        FakePrompter prompter;
        FakeClock clock;
        // The program folder lies below a plain file, so it can never be created and writing the
        // options fails. The form still comes up on defaults such as LoadProjects "ALL".
        TMainForm form(prompter, clock, dir.filePath("plainfile/program"));
        QVERIFY(!prompter.messages.isEmpty());
        QVERIFY(prompter.messages[0].text.startsWith("Cannot create file"));
        QCOMPARE(ProgramOptions->LoadProjects, QString("ALL"));
        QCOMPARE(form.windowTitle(), QString("Zorvant Time Tracker 5"));
    }

    void aSecondCopyIsRefusedAndADeadOneBlocksNothing()
    {
        // The guard lives in the user's runtime folder, whatever TMPDIR says.
        QTemporaryDir temp, runtime;
        // TMPDIR points elsewhere so that the check on LockFilePath below proves the runtime
        // folder wins.
        qputenv("TMPDIR", temp.path().toUtf8());
        qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
        // The process id in the name keeps parallel runs of this test from sharing a guard.
        const QString name = "zorvant-test-" + QString::number(QCoreApplication::applicationPid());
        // The guard name depends only on the file name, upper-cased. So copies started from
        // /opt/zorvant and from /usr/local/bin share one guard.
        QCOMPARE(TSingleInstance::GuardName("/opt/zorvant/" + name), name.toUpper());

        QProcess holder;
        // The helper takes the guard and prints "locked" once it holds it. Waiting for that line
        // makes sure the guard is taken before the second instance checks.
        holder.start(HOLDER_PROGRAM, {"/opt/zorvant/" + name});
        QVERIFY(holder.waitForReadyRead(10000));
        QCOMPARE(holder.readLine().trimmed(), QByteArray("locked"));
        {
            const TSingleInstance second("/usr/local/bin/" + name);
            QVERIFY(second.AnotherInstanceRunning());
            // The lock file is under XDG_RUNTIME_DIR, not under TMPDIR.
            QVERIFY(second.LockFilePath().startsWith(runtime.path()));
        }
        QCOMPARE(holder.state(), QProcess::Running); // the running copy is untouched

        // Killing the helper leaves its guard file on disk with no living holder.
        holder.kill(); // as a crash would: the guard's file stays behind
        QVERIFY(holder.waitForFinished(10000));
        // A leftover file whose holder is gone does not count as a running instance.
        const TSingleInstance next("/opt/zorvant/" + name);
        QVERIFY(!next.AnotherInstanceRunning());

        FakePrompter prompter;
        // The already-running notice is checked on its own: one information message with the
        // program's caption.
        ShowAlreadyRunning(prompter);
        QCOMPARE(prompter.messages.size(), 1);
        QCOMPARE(prompter.messages[0].caption, QString("Zorvant Time Tracker"));
        QCOMPARE(prompter.messages[0].text,
                 QString("An instance of Zorvant Time Tracker is already running."));
        QCOMPARE(prompter.messages[0].icon, Prompter::Icon::Information);
    }
};

QTEST_MAIN(TestMain)
#include "tst_main.moc"
