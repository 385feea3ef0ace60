/*
 * Tests the main window against a real database in a fresh program folder. It covers page tabs,
 * refused and confirmed closing, runs the database could not store, the tray image, backups, kept
 * column widths and window placement, and each command's caption and result. It also covers the
 * summary and running totals, and fitting a window onto screens. init creates the folder and a
 * FakePrompter for each test; open builds the form from them and the shared FakeClock, and the
 * form creates the global ProgramOptions and dmData. cleanup deletes the form before the prompter
 * and folder it was built from, then checks that both globals are gone. Scripted answers and
 * dialogScripts on the prompter stand in for the user where a test must answer a prompt or drive a
 * dialog.
 */
#include "app/main.h"
#include "common/fakeclock.h"
#include "common/fakeprompter.h"
#include "common/programfolder.h"
#include "data/data.h"
#include "data/sqlquery.h"
#include "framework/windowplacement.h"
#include "screens/options.h"
#include "settings/optionsclass.h"
#include "timer/interrupt.h"
#include "timer/projecttimer.h"
#include "screens/listtimesheets.h"
#include "screens/summary.h"
#include "data/clientdataset.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QComboBox>
#include <QGuiApplication>
#include <QScreen>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSettings>
#include <QTableView>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

class TestMainWindow : public QObject
{
    Q_OBJECT

    ProgramFolder *folder = nullptr;
    // Created in init and deleted in cleanup, so recorded messages never carry over from one test
    // to the next.
    FakePrompter *prompter = nullptr;
    // Lives as long as the test object and is never reset. A time set by one test stays for the
    // tests that run after it.
    FakeClock clock;
    // Null until open. Tests that delete the form themselves either reassign it at once or set it
    // to null, so cleanup never deletes it twice.
    TMainForm *form = nullptr;

    // Runs on the global data module, so it works only while a form is open.
    static void exec(const QString &sql) { ExecuteStatement(*dmData, sql); }

    void open()
    {
        form = new TMainForm(*prompter, clock, folder->path());
    }

    void startTimer()
    {
        // Adds an active category and reloads so the combo lists it. It then picks that category
        // and the project-name cell of the first grid row before starting. A failed check ends
        // only this helper, not the caller.
        exec("INSERT INTO CATEGORIES (CA_PK, CA_NAME, CA_ACTIVE) VALUES ('{K}', 'Work', 'Y')");
        TProjectTimerFrame *timer = form->ProjectTimerFrame();
        timer->ReloadAction->trigger();
        timer->JvDBLookupCombo1->setCurrentIndex(timer->JvDBLookupCombo1->findText("Work"));
        timer->ProjectGrid->setCurrentCell(0, TProjectTimerFrame::ProjectNameColumn);
        timer->StartTimeAction->trigger();
        QVERIFY(timer->TimerRunning());
    }

private slots:
    void init()
    {
        folder = new ProgramFolder;
        folder->enter();
        prompter = new FakePrompter;
    }

    void cleanup()
    {
        delete form;
        form = nullptr;
        delete prompter;
        delete folder;
        QVERIFY(!dmData && !ProgramOptions);
    }

    void pagesOpenOnceAndCloseToTheirNeighbour()
    {
        open();
        // Pause from the tray with no run pauses nothing and keeps the image.
        form->PauseTimerAction->trigger();
        // With no run in progress, pausing from the tray leaves the pause image off.
        QVERIFY(!form->TrayShowsPauseImage());
        QTabWidget *pages = form->PageControl();
        QCOMPARE(pages->tabText(0), QString("Project Timer"));
        QCOMPARE(form->TitleLabel()->text(), QString("Project Timer"));
        // The close button stays hidden while only the first page is shown.
        QVERIFY(form->CloseButton()->isHidden());

        form->NavigationButton("Categories")->click();
        QCOMPARE(pages->count(), 2);
        QCOMPARE(form->TitleLabel()->text(), QString("Categories"));
        QVERIFY(!form->CloseButton()->isHidden());
        // Going back to the first page and asking for Categories again switches to its existing
        // tab instead of adding a second one: the count stays 2 and the current index becomes 1.
        pages->setCurrentIndex(0);
        form->NavigationButton("Categories")->click();
        QCOMPARE(pages->count(), 2);
        QCOMPARE(pages->currentIndex(), 1);
        form->NavigationButton("Clients")->click();
        QCOMPARE(pages->count(), 3);
        QVERIFY(pages->widget(2)->findChild<QWidget *>("ListClientsFrame"));

        // Closing a page in the middle activates the one to its right; the
        // right-most one gives way to the first page.
        pages->setCurrentIndex(1);
        // With Timer, Categories and Clients open, closing index 1 leaves Clients current. Closing
        // Clients, now the right-most page, returns to page 0.
        form->CloseButton()->click();
        QCOMPARE(pages->count(), 2);
        QCOMPARE(form->TitleLabel()->text(), QString("Clients"));
        form->CloseButton()->click();
        QCOMPARE(pages->count(), 1);
        QCOMPARE(pages->currentIndex(), 0);
        QVERIFY(form->CloseButton()->isHidden());
        form->CloseButton()->click(); // the first page never closes
        QCOMPARE(pages->count(), 1);
    }

    void closingIsRefusedWhileTheTimerRuns()
    {
        open();
        // Both options are set so that a close which got through would ask and back up. The
        // refusal comes first, so only the timer message appears.
        ProgramOptions->ConfirmExit = true;
        ProgramOptions->BackupOnExit = true;
        startTimer();
        QVERIFY(form->TrayAnimating());
        prompter->clear();
        form->show();
        // Both the Exit command and the window's own close are tried, and each leaves the window
        // shown and the data open.
        for (int way = 0; way < 2; ++way) {
            if (way == 0)
                form->ExitAction->trigger();
            else
                form->close();
            QVERIFY(form->isVisible());
        }
        QCOMPARE(prompter->texts(), QStringList(2, "The project timer is still active. Please stop\n"
                                                   "the timer before quitting the program."));
        QVERIFY(dmData && ProgramOptions);

        // The tray menu copies the timer's Pause state when it opens.
        QCOMPARE(form->PauseTimerAction->text(), QString("Pause Timer"));
        // Pausing the running timer from the tray switches on the pause image.
        form->PauseTimerAction->trigger();
        QVERIFY(form->TrayShowsPauseImage());
        emit form->TrayMenu()->aboutToShow();
        QCOMPARE(form->PauseTimerAction->text(), QString("Resume"));
        form->PauseTimerAction->trigger();
        QVERIFY(!form->TrayShowsPauseImage());

        // Stopping the run stops the tray animation.
        form->ProjectTimerFrame()->StopTimerAction->trigger();
        QVERIFY(!form->TrayAnimating());
    }

    void closingConfirmsBacksUpWarnsAndStoresThePlacement()
    {
        open();
        exec("INSERT INTO TIMESHEET (TS_PK, TS_CL) VALUES ('{X}', '" + TempClientKey + "')");
        // Puts the gbak found on PATH into the program folder so that the backup can run there.
        QFile::link(QStandardPaths::findExecutable("gbak"), folder->filePath("gbak"));
        ProgramOptions->ConfirmExit = true;
        ProgramOptions->BackupOnExit = true;
        form->show();
        form->setGeometry(40, 50, 700, 600);

        prompter->clear();
        // Answering No keeps the window open, and nothing else is asked.
        prompter->answer({Prompter::Answer::No});
        QVERIFY(!form->close());
        QCOMPARE(prompter->texts(), QStringList{"Do you wish to quit the program?"});

        prompter->clear();
        // With no scripted answer the close goes on. It shows the question, the backup's success,
        // then the temporary-record warning, and finally the closing notice as the last busy text.
        QVERIFY(form->close());
        QCOMPARE(prompter->texts().size(), 3);
        QCOMPARE(prompter->texts()[0], QString("Do you wish to quit the program?"));
        QCOMPARE(prompter->texts()[1], QString("Database successfully backed up."));
        QVERIFY(prompter->texts()[2].startsWith("There is (are) 1 temporary timesheet records"));
        QCOMPARE(prompter->busyTexts.last(), QString("Zorvant is closing its data files."));
        QVERIFY(!dmData && !ProgramOptions);
        // Exactly one backup file was written to the backup folder.
        QCOMPARE(QDir(folder->filePath("backup")).entryList({"*_zorvantdb.fbk"}).size(), 1);

        // The next start puts the window where it was.
        delete form;
        // The old form was deleted just above and open reassigns the pointer, so cleanup deletes
        // only the new form.
        prompter->clear();
        open();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        // The geometry stored on close comes back unchanged on the next start.
        QCOMPARE(form->geometry(), QRect(40, 50, 700, 600));
    }

    void runsTheDatabaseRefusedAreNotDroppedSilently()
    {
        open();
        startTimer();
        // The database goes away while the run is timed.
        QFile::rename(folder->databasePath(), folder->databasePath() + ".away");
        // Closing the connection makes the next store reach the missing file.
        dmData->CloseConnection();
        form->ProjectTimerFrame()->StopTimerAction->trigger();
        // The run that could not be stored is kept as unstored (count 1) instead of being dropped.
        QCOMPARE(form->ProjectTimerFrame()->UnstoredRunCount(), 1);

        prompter->clear();
        // Ok acknowledges the database error and No answers the question about the unstored run,
        // so the close is refused.
        prompter->answer({Prompter::Answer::Ok, Prompter::Answer::No});
        QVERIFY(!form->close());
        QCOMPARE(prompter->texts().size(), 2); // the database's error, then the question
        QVERIFY(prompter->texts().last().contains("could not be stored"));

        // Back again: closing stores the run.
        QFile::rename(folder->databasePath() + ".away", folder->databasePath());
        prompter->clear();
        // With the file back in place, closing stores the kept run and frees both globals.
        QVERIFY(form->close());
        // The test rebuilds the globals itself to count the stored rows, then frees them so
        // cleanup's check still passes. The single row is the run.
        ProgramOptions = new TProgramOptions(folder->path());
        dmData = new TdmData(*prompter, *ProgramOptions);
        TSQLQuery query(*dmData);
        query.SetSQL("SELECT COUNT(*) FROM TIMESHEET");
        query.Open();
        QVERIFY(query.Next());
        QCOMPARE(query.query().value(0).toInt(), 1);
        query.Close();
        delete dmData;
        dmData = nullptr;
        delete ProgramOptions;
        ProgramOptions = nullptr;
    }

    void ctrlXExitsEvenFromATextField()
    {
        open();
        form->show();
        QVERIFY(QTest::qWaitForWindowActive(form));
        startTimer(); // the notes box takes text while a run is timed
        prompter->clear();
        QPlainTextEdit *notes = form->ProjectTimerFrame()->ProjectNotes;
        notes->setPlainText("keep this");
        // With all the text selected, a cut would empty the box. The unchanged text shows that
        // Ctrl+X went to Exit, which the running timer refused.
        notes->selectAll();
        notes->setFocus();
        QVERIFY(notes->hasFocus());
        QTest::keyClick(notes, Qt::Key_X, Qt::ControlModifier);
        QCOMPARE(prompter->texts(), QStringList{"The project timer is still active. Please stop\n"
                                                 "the timer before quitting the program."});
        QCOMPARE(notes->toPlainText(), QString("keep this")); // nothing was cut
        form->ProjectTimerFrame()->StopTimerAction->trigger();
    }

    void theTrayFollowsEveryRunAndBackupsKeepTheCategories()
    {
        open();
        startTimer();
        // A nested run that stops leaves the outer one animating.
        prompter->dialogScripts.enqueue([](QDialog &d) {
            TProjectTimerFrame *nested = static_cast<TInterruptForm &>(d).TimerFrame();
            nested->JvDBLookupCombo1->setCurrentIndex(nested->JvDBLookupCombo1->findText("Work"));
            nested->ProjectGrid->setCurrentCell(0, TProjectTimerFrame::ProjectNameColumn);
            nested->StartTimeAction->trigger();
            nested->StopTimerAction->trigger();
            d.reject();
        });
        form->InterruptTimerAction->trigger();
        QVERIFY(form->TrayAnimating());
        // A run stopped by itself while paused from the tray leaves the pause image.
        form->PauseTimerAction->trigger();
        QVERIFY(form->TrayShowsPauseImage());
        ProgramOptions->AutoStop = true;
        ProgramOptions->AutoStopTime = 0.25; // 06:00, before the clock's time
        // Calls the tick handler directly, so the auto stop fires at once instead of waiting for
        // the timer.
        form->ProjectTimerFrame()->TimerTimer();
        QVERIFY(!form->ProjectTimerFrame()->TimerRunning());
        QVERIFY(!form->TrayAnimating());
        QVERIFY(!form->TrayShowsPauseImage());

        // A backup closes the connection; the category picker keeps its list.
        QFile::link(QStandardPaths::findExecutable("gbak"), folder->filePath("gbak"));
        // The count is taken before the backup closes the connection. The check after it shows the
        // picker's list survived.
        const int categories = form->ProjectTimerFrame()->JvDBLookupCombo1->count();
        form->BackupAction->trigger();
        QVERIFY(prompter->texts().contains("Database successfully backed up."));
        QCOMPARE(form->ProjectTimerFrame()->JvDBLookupCombo1->count(), categories);
        // Rules out a pass where both counts are zero.
        QVERIFY(categories > 0);
    }

    void listColumnWidthsAreKeptWhenTheProgramCloses()
    {
        open();
        form->NavigationButton("Categories")->click();
        auto *grid = form->PageControl()->widget(1)->findChild<QTableView *>("ListGrid");
        grid->setColumnWidth(0, 222);
        QVERIFY(form->close());
        QSettings ini(folder->filePath("columnwidths.ini"), QSettings::IniFormat);
        // The width is stored under the list frame's object name and the column index.
        QCOMPARE(ini.value("ListCategoriesFrame/0").toInt(), 222);
    }

    void aBrokenDatabaseDoesNotKeepTheWindowOpen()
    {
        open();
        // The database file is removed and the connection closed, so the data work done while
        // closing fails.
        QFile::remove(folder->databasePath());
        dmData->CloseConnection();
        prompter->clear();
        // The window still closes, with exactly one error message, and the data module is freed.
        QVERIFY(form->close());
        QCOMPARE(prompter->messages.size(), 1);
        QCOMPARE(prompter->messages[0].icon, Prompter::Icon::Error);
        QVERIFY(!dmData);
    }

    // Every command of the main window: its caption, shortcut and hint, and
    // what triggering it shows.
    void commands_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<QString>("shows"); // a dialog's object name, or a message's beginning
        // An empty hint skips the tooltip check for that row.
        QTest::newRow("options") << "OptionsAction" << "&Options..." << "" << "OptionsForm";
        QTest::newRow("client") << "ClientAction" << "&Client" << "Add new client." << "ClientDetailForm";
        QTest::newRow("project") << "ProjectAction" << "&Project" << "Add new project." << "ProjectDetailForm";
        QTest::newRow("timesheet") << "TimesheetAction" << "&Timesheet" << "Add new timesheet."
                                   << "TimesheetDetailForm";
        QTest::newRow("about") << "AboutAction" << "About..." << "" << "AboutBox";
        QTest::newRow("backup") << "BackupAction" << "&Backup ..." << "" << "Database successfully backed up.";
        QTest::newRow("restore") << "RestoreAction" << "&Restore ..." << "" << "Select Zorvant Database";
        QTest::newRow("client list") << "ListClientsRptAction" << "List &Clients ..." << ""
                                     << "Report file @FOLDER@reports/listclients_";
        QTest::newRow("project list") << "ListProjectsRptAction" << "List &Projects ..." << ""
                                      << "Report file @FOLDER@reports/listprojects_";
        QTest::newRow("timesheet list") << "ListTimesheetsRptAction" << "List &Timesheets ..." << ""
                                        << "Report file @FOLDER@reports/listtimesheets_";
        QTest::newRow("custom report") << "CustomTimesheetReportAction" << "&Custom Timesheet ..." << ""
                                       << "CustomPrintTimesheetForm";
        QTest::newRow("help") << "HelpAction" << "Zorvant Help" << ""
                              << "The file @FOLDER@zorvant.html was not found.";
    }

    void commands()
    {
        QFETCH(QString, action);
        QFETCH(QString, caption);
        QFETCH(QString, hint);
        QFETCH(QString, shows);
        // The folder path is known only at run time, so the placeholder is filled in here.
        shows.replace("@FOLDER@", folder->path());
        // gbak is put in place so that the backup row ends in its success message.
        QFile::link(QStandardPaths::findExecutable("gbak"), folder->filePath("gbak"));
        open();
        auto *command = form->findChild<QAction *>(action);
        QVERIFY(command);
        QCOMPARE(command->text(), caption);
        QVERIFY(command->isEnabled());
        // None of these commands has a keyboard shortcut.
        QVERIFY(command->shortcut().isEmpty());
        if (!hint.isEmpty())
            QCOMPARE(command->toolTip(), hint);
        prompter->clear();
        prompter->dialogsShown.clear();
        command->trigger();
        // Dialog object names, message texts and file-dialog captions are pooled. A row passes if
        // any entry starts with its expected text; on failure, all the entries are printed.
        const QStringList seen = prompter->dialogsShown + prompter->texts() + prompter->fileDialogs;
        QVERIFY2(std::any_of(seen.begin(), seen.end(), [&](const QString &s) { return s.startsWith(shows); }),
                 qPrintable(seen.join(" / ")));
        QVERIFY(dmData); // the program goes on
    }

    void anotherDatabaseLocationCountsFromTheNextStart()
    {
        open();
        // The location in use is kept so the test can show it does not change.
        const QString running = ProgramOptions->DataLocation;
        prompter->clear();
        // The script types a new location, ticks ConfirmExit and saves the dialog.
        prompter->dialogScripts.enqueue([](QDialog &d) {
            static_cast<TOptionsForm &>(d).DatabaseLocation->setText("office/3051:/srv/zorvant/");
            static_cast<TOptionsForm &>(d).ConfirmExit->setChecked(true);
            static_cast<TOptionsForm &>(d).SaveButton->click();
        });
        form->findChild<QAction *>("OptionsAction")->trigger();
        QCOMPARE(prompter->texts().constLast(),
                 QString("The new database location is used from the next start of Zorvant."));
        // The other options take effect at once; the database stays the one open.
        QVERIFY(ProgramOptions->ConfirmExit);
        QCOMPARE(ProgramOptions->DataLocation, running);
        // The open connection still points at the folder's own database.
        QCOMPARE(dmData->Connection().databaseName(), folder->databasePath());
        // A fresh options object read from the folder shows what was saved to disk.
        TProgramOptions saved(folder->path());
        saved.LoadOptions();
        QCOMPARE(saved.DataLocation, QString("office/3051:/srv/zorvant/"));
        ProgramOptions->ConfirmExit = false;
    }

    void exitAndHelpWithItsManual()
    {
        open();
        QCOMPARE(form->ExitAction->text(), QString("E&xit"));
        QCOMPARE(form->ExitAction->toolTip(), QString("Exit the program."));
        QCOMPARE(form->ExitAction->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_X));
        // The manual beside the program opens in the desktop's browser.
        QFile manual(folder->filePath("zorvant.html"));
        // An empty file is enough: with it present the command opens the manual instead of
        // reporting it missing.
        QVERIFY(manual.open(QIODevice::WriteOnly));
        manual.close();
        form->HelpAction->trigger();
        // The prompter records the document instead of opening a browser, and no message was
        // shown.
        QCOMPARE(prompter->documentsOpened, QStringList{folder->filePath("zorvant.html")});
        QVERIFY(prompter->messages.isEmpty());
        // With no run in progress and no confirmation set, Exit closes and frees the data.
        form->ExitAction->trigger();
        QVERIFY(!dmData);
    }

    void summaryAndRunningTotalsFollowTheRun()
    {
        // Thursday 1 October 2026; the week began on Monday 28 September.
        clock.set(QDateTime(QDate(2026, 10, 1), QTime(10, 0)));
        // The fixed clock makes the day and week totals below predictable.
        open();
        form->show();
        // No records yet, so both totals start at 0:00.
        QCOMPARE(form->RunningTotalsLabel()->text(), QString("Today 0:00 \u00b7 This week 0:00"));
        exec("INSERT INTO TIMESHEET (TS_PK, TS_STARTDATE, TS_DURATION, TS_BILLABLE) "
             "VALUES ('{T1}', '2026-10-01', '01:30:00', 1)");
        exec("INSERT INTO TIMESHEET (TS_PK, TS_STARTDATE, TS_DURATION, TS_BILLABLE) "
             "VALUES ('{T2}', '2026-09-28', '02:00:00', 1)");
        // Lets queued updates run before the label is read.
        QCoreApplication::processEvents();
        // The first record counts for today, 1:30. The second falls on the week's Monday, so the
        // week totals 1:30 + 2:00 = 3:30.
        QCOMPARE(form->RunningTotalsLabel()->text(), QString("Today 1:30 \u00b7 This week 3:30"));

        // The run in progress counts, minute by minute.
        startTimer();
        // 25 minutes pass, so today is 1:30 + 0:25 = 1:55 and the week 3:30 + 0:25 = 3:55.
        clock.advance(25 * 60 * 1000);
        form->UpdateRunningTotals(false);
        QCOMPARE(form->RunningTotalsLabel()->text(), QString("Today 1:55 \u00b7 This week 3:55"));

        // The Summary page: the fifth navigation button, the menu and the
        // tool bar open the same page; it counts the run as running.
        QVERIFY(form->NavigationButton("Summary"));
        form->SummaryAction->trigger();
        QCOMPARE(form->TitleLabel()->text(), QString("Summary"));
        form->NavigationButton("Summary")->click();
        // The menu action and the navigation button opened the same page, so there are still two
        // tabs.
        QCOMPARE(form->PageControl()->count(), 2);
        TSummaryFrame *summary = form->SummaryFrame();
        QVERIFY(summary);
        QVERIFY(summary->WorkedLabel->text().contains("3:55"));
        // The running part is the 25 minutes of the open run.
        QVERIFY(summary->RunningLabel->text().contains("0:25"));

        // Stored, the run leaves the running figures for the records'.
        form->ProjectTimerFrame()->StopTimerAction->trigger();
        QCoreApplication::processEvents();
        // Once the run is stored, the running figure is hidden and the 3:55 now comes from the
        // records alone.
        QVERIFY(summary->RunningLabel->isHidden());
        QVERIFY(summary->WorkedLabel->text().contains("3:55"));
        QCOMPARE(form->RunningTotalsLabel()->text(), QString("Today 1:55 \u00b7 This week 3:55"));

        // A bar's records open on the Timesheets page.
        TTimesheetSearch search;
        // Exactly one record of that day and client is listed on the Timesheets page.
        search.from = QDate(2026, 10, 1);
        search.to = QDate(2026, 10, 1);
        search.clientName = "TEMP CLIENT";
        emit summary->OpenTimesheets(search);
        QCOMPARE(form->TitleLabel()->text(), QString("Timesheets"));
        auto *list = form->PageControl()->currentWidget()->findChild<TListTimesheetsFrame *>();
        QVERIFY(list);
        QCOMPARE(list->ListDataset->RecordCount(), 1);

        // Midnight: today starts from nothing; the week goes on.
        clock.set(QDateTime(QDate(2026, 10, 2), QTime(0, 0, 1)));
        // Called directly, as the midnight tick would. Today restarts at 0:00 while the week keeps
        // its 3:55.
        form->DayChanged();
        QCOMPARE(form->RunningTotalsLabel()->text(), QString("Today 0:00 \u00b7 This week 3:55"));
        QVERIFY(prompter->messages.isEmpty());
    }

    void aStoredPlacementIsFittedOntoTheScreen_data()
    {
        QTest::addColumn<QString>("normPos");
        QTest::newRow("on a monitor unplugged since") << "5000,5000,5700,5600";
        QTest::newRow("absurdly large") << "0,0,30000,30000";
        QTest::newRow("mostly off a screen made smaller since") << "300,200,1300,1000";
    }

    void aStoredPlacementIsFittedOntoTheScreen()
    {
        QFETCH(QString, normPos);
        open();
        // The screen's logical DPI is read before the form is freed, for writing into the
        // placement file.
        const int dpi = int(form->screen()->logicalDotsPerInch());
        delete form;
        form = nullptr;
        QFile file(folder->filePath("mainform.xml"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Writes a placement with the chosen NormPos; the next open reads it from mainform.xml.
        file.write(QString("<Configuration><MainForm><ShowCmd>1</ShowCmd><PixelsPerInch>%1</PixelsPerInch>"
                           "<NormPos>%2</NormPos></MainForm></Configuration>")
                       .arg(dpi)
                       .arg(normPos)
                       .toUtf8());
        file.close();
        open();
        form->show();
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        // As much of the window shows as the screen can show (give or take
        // the frame, which the window system adds after the placement).
        QVERIFY(screen.contains(form->geometry().topLeft()));
        // shown is the part of the window inside the screen, and showable is the window size
        // capped to the screen. 8 pixels of slack allow for the frame.
        const QSize shown = screen.intersected(form->geometry()).size();
        const QSize showable = form->size().boundedTo(screen.size());
        QVERIFY2(shown.width() >= showable.width() - 8 && shown.height() >= showable.height() - 8,
                 qPrintable(QString("%1x%2 of %3x%4").arg(shown.width()).arg(shown.height())
                                .arg(showable.width()).arg(showable.height())));
    }

    void fittingChoosesTheScreenThatShowsMost_data()
    {
        QTest::addColumn<QRect>("window");
        QTest::addColumn<QRect>("fitted");
        // Two screens side by side: 1280x1024 on the left, 1024x768 on the right.
        QTest::newRow("whole on the left") << QRect(100, 100, 800, 600) << QRect(100, 100, 800, 600);
        // Only 80x524 of this window lies on the left screen, but 720x268 lies on the right one,
        // so the right screen wins. There it moves to x 1280 and up to y 768 - 600 = 168.
        QTest::newRow("mostly on the right, overhanging its bottom")
            << QRect(1200, 500, 800, 600) << QRect(1280, 168, 800, 600);
        // The window is too big for the right screen, so it is cut down to 1024x768 at that
        // screen's corner.
        QTest::newRow("larger than the right screen") << QRect(1400, 0, 1200, 900)
                                                      << QRect(1280, 0, 1024, 768);
        // Overlapping neither screen, the window keeps its size and ends in the left screen's
        // bottom-right corner: 1280 - 400 = 880 and 1024 - 300 = 724.
        QTest::newRow("on no screen") << QRect(9000, 9000, 400, 300) << QRect(880, 724, 400, 300);
    }

    void fittingChoosesTheScreenThatShowsMost()
    {
        QFETCH(QRect, window);
        QFETCH(QRect, fitted);
        // Fits against two screens placed side by side: 1280x1024 on the left, 1024x768 on the
        // right.
        QCOMPARE(FitOntoScreens(window, {QRect(0, 0, 1280, 1024), QRect(1280, 0, 1024, 768)}), fitted);
    }

    void tabReachesTheToolBar()
    {
        open();
        auto *bar = form->findChild<QToolBar *>("ToolBar1");
        QVERIFY(bar);
        // Each of the three tool-bar buttons accepts Tab focus.
        for (QAction *action : {form->ClientAction, form->ProjectAction, form->TimesheetAction})
            QVERIFY(bar->widgetForAction(action)->focusPolicy() & Qt::TabFocus);
    }

    void theFirstStartTakesMostOfTheScreen()
    {
        open();
        form->show();
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        QVERIFY(screen.contains(form->geometry()));
        // The 1 pixel slack allows for rounding of the four-fifths width.
        QVERIFY(form->width() >= screen.width() * 0.8 - 1);
        // The 540 minimum height is capped by the screen's own height on small screens.
        QVERIFY(form->height() >= qMin(540, screen.height()));
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
