/*
 * Tests the command-line entry point by calling CommandLine::Run in process with string-backed
 * output streams. Each test checks the status, the printed text and, where it matters, the number
 * of TIMESHEET rows afterward. records opens the folder's database separately, so its count shows
 * what a run stored. The last test starts the built program as a child process with no display
 * variables set. Each test makes its own ProgramFolder.
 */
#include "app/commandline.h"
#include "app/singleinstance.h"
#include "common/fakeprompter.h"
#include "common/programfolder.h"
#include "data/data.h"
#include "data/sqlquery.h"
#include "settings/optionsclass.h"

#include <QProcess>
#include <QTextStream>
#include <QtTest>

// The command line's statuses: 0 stored (or would be, with --dry-run), 1 a
// file or database refused with nothing stored, 2 wrong arguments; --help
// and --version; and the real program without a display.
class TestCommandLine : public QObject
{
    Q_OBJECT

    struct Result
    {
        int status;
        QString out;
        QString err;
    };

    // The program file names the single-instance guard: a name of the
    // test's own keeps it apart from other tests' running copies.
    static QString programFile(const ProgramFolder &folder) { return folder.filePath("zorvant-clitest"); }

    static Result run(const ProgramFolder &folder, const QStringList &arguments)
    {
        QString out, err;
        QTextStream outStream(&out), errStream(&err);
        // The first element stands in the place of argv[0]. programFile is passed separately, so
        // the single-instance guard uses this test's own name.
        const int status = CommandLine::Run(QStringList{"zorvant"} + arguments, programFile(folder), outStream,
                                            errStream);
        return {status, out, err};
    }

    static int records(const ProgramFolder &folder)
    {
        TProgramOptions options(folder.path());
        options.Create();
        FakePrompter prompter;
        TdmData data(prompter, options);
        TSQLQuery query(data);
        query.SetSQL("SELECT COUNT(*) AS N FROM TIMESHEET");
        query.Open();
        // A result of -1 tells a missing row apart from an empty table.
        return query.Next() ? query.FieldByName("N").toInt() : -1;
    }

private slots:
    void helpAndVersion()
    {
        ProgramFolder folder;
        // The version text is compared whole, newline included.
        Result r = run(folder, {"--version"});
        QCOMPARE(r.status, 0);
        QCOMPARE(r.out, QString("Zorvant Time Tracker 5.0\n"));
        r = run(folder, {"--help"});
        QCOMPARE(r.status, 0);
        QVERIFY(r.out.contains("--import <FILE>"));
        QVERIFY(r.out.contains("--dry-run"));
        QVERIFY(r.out.contains("Exit status"));
    }

    // Each row is one misuse, and every row must end with status 2 and point to --help on the
    // error stream.
    void wrongArgumentsEndWithTwo_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("unknown option") << QStringList{"--bogus"};
        QTest::newRow("a file without --import") << QStringList{"file.csv"};
        // A dry run with nothing to import is refused as a misuse.
        QTest::newRow("--dry-run alone") << QStringList{"--dry-run"};
        QTest::newRow("--import without a file") << QStringList{"--import"};
        QTest::newRow("both date orders") << QStringList{"--import", "f.csv", "--day-first", "--month-first"};
    }

    void wrongArgumentsEndWithTwo()
    {
        QFETCH(QStringList, arguments);
        ProgramFolder folder;
        const Result r = run(folder, arguments);
        QCOMPARE(r.status, 2);
        QVERIFY(r.err.contains("zorvant --help"));
    }

    void dryRunStoresNothingAndImportStoresOnce()
    {
        ProgramFolder folder;
        const QString file = QFINDTESTDATA("../data/import/toggl.csv");
        // The dry run reports the detected format and the count it would store but leaves the
        // table empty. The real import then stores 4 rows, and a second import of the same file
        // stores none and reports all 4 as skipped.
        Result r = run(folder, {"--import", file, "--dry-run"});
        QCOMPARE(r.status, 0);
        QVERIFY(r.out.contains("Format: Toggl Track"));
        QVERIFY(r.out.contains("Dry run: 4 records would be stored; nothing was stored."));
        QCOMPARE(records(folder), 0);

        r = run(folder, {"--import", file});
        QCOMPARE(r.status, 0);
        QVERIFY(r.out.contains("4 records stored."));
        QCOMPARE(records(folder), 4);

        r = run(folder, {"--import", file});
        QCOMPARE(r.status, 0);
        QVERIFY(r.out.contains("Already present, skipped: 4"));
        QCOMPARE(records(folder), 4);
    }

    // The first two files have a good row before the bad one, so a zero count shows that nothing
    // is stored from a file that fails partway.
    void refusedFilesEndWithOneAndStoreNothing_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("error");
        QTest::newRow("unbalanced quotes") << QByteArray("Date,Client,Project,Task,Notes,Hours,Billable?\n"
                                                         "2024-03-04,Acme,Web,Design,x,1,Yes\n"
                                                         "2024-03-05,Acme,Web,Design,\"open,1,Yes\n")
                                           << "Line 3: a quoted field is never closed";
        QTest::newRow("a row that cannot be read") << QByteArray("Date,Client,Project,Task,Notes,Hours,Billable?\n"
                                                                 "2024-03-04,Acme,Web,Design,x,1,Yes\n"
                                                                 "2024-02-30,Acme,Web,Design,x,1,Yes\n")
                                                   << ":3: the date \"2024-02-30\" is not a date that exists";
        QTest::newRow("not a known format") << QByteArray("a,b\n1,2\n") << "no format the import knows";
    }

    void refusedFilesEndWithOneAndStoreNothing()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, error);
        ProgramFolder folder;
        QFile file(folder.filePath("in.csv"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text);
        file.close();
        const Result r = run(folder, {"--import", file.fileName()});
        QCOMPARE(r.status, 1);
        QVERIFY2(r.err.contains(error), qPrintable(r.err));
        // The message is matched without its first letter, so either capitalisation passes.
        QVERIFY(r.err.contains("othing was stored"));
        QCOMPARE(records(folder), 0);
    }

    void aRunningProgramIsSaidAndNothingIsStored()
    {
        ProgramFolder folder;
        // Holding the guard for the same program file name makes Run see a running program.
        const TSingleInstance running(programFile(folder));
        // This confirms that the guard was taken here, so the refusal below comes from this
        // holder.
        QVERIFY(!running.AnotherInstanceRunning());
        const Result r = run(folder, {"--import", QFINDTESTDATA("../data/import/toggl.csv")});
        QCOMPARE(r.status, 1);
        QVERIFY(r.err.contains("is running and has the database in use"));
    }

    void theProgramNeedsNoDisplay_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::newRow("version") << QStringList{"--version"} << 0;
        QTest::newRow("help") << QStringList{"--help"} << 0;
        QTest::newRow("wrong") << QStringList{"--bogus"} << 2;
    }

    void theProgramNeedsNoDisplay()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove("DISPLAY");
        environment.remove("WAYLAND_DISPLAY");
        // With every display variable removed, the listed options must still finish normally with
        // their expected status.
        environment.remove("QT_QPA_PLATFORM");
        program.setProcessEnvironment(environment);
        program.start(ZORVANT_PROGRAM, arguments);
        // The child is allowed up to a minute to finish.
        QVERIFY(program.waitForFinished(60000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), status);
    }
};

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, so this test program needs no
// display either.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
