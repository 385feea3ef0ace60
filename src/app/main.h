// The main window of the program; the program's entry point is zorvant.cpp.
#pragma once

#include "core/workinprogress.h"
#include "framework/basedetail.h"

#include <QMainWindow>
#include <functional>

class Clock;
class Prompter;
class QAction;
class QLabel;
class QMenu;
class QTabWidget;
class QToolButton;
class TBaseListFrame;
class TIdleWatcher;
class TProjectTimerFrame;
class TSessionSignals;
class TSummaryFrame;
class QTimer;
class TTrayIcon;

// The main window. Creating it brings the program to life: the duration
// formats, the program options, the data module, the window's own setup and,
// last, the check for unclassified timer records. It hosts the project timer
// on its first page and one page per record list, owns the tray icon, keeps
// its placement in mainform.xml and runs the closing sequence.
//
// The end of the desktop session (SIGTERM, SIGINT or SIGHUP, the session
// manager's quit request, or any other end of the application's event loop)
// does not go through the closing sequence: see EndSession.
class TMainForm : public QMainWindow
{
    Q_OBJECT
public:
    // baseDir holds the user's files; programDir the program's own (the
    // base folder when empty; see TProgramOptions).
    TMainForm(Prompter &prompter, Clock &clock, const QString &baseDir,
              const QString &programDir = QString(), QWidget *parent = nullptr);
    ~TMainForm() override;

    Prompter &prompter() const { return m_prompter; }
    Clock &clock() const { return m_clock; }

    // Commands, shared by the menu bar, the tool bar and the tray menu.
    // Tools > Mark as Invoiced..., Unmark Invoice..., Invoice History: the
    // Timesheets page's own commands, run on that page (opened when needed).
    QAction *MarkInvoicedAction, *UnmarkInvoiceAction, *InvoiceHistoryAction;
    QAction *ExitAction, *OptionsAction, *ClientAction, *ProjectAction, *TimesheetAction,
        *AboutAction, *ImportAction, *BackupAction, *RestoreAction, *ListClientsRptAction,
        *ListProjectsRptAction, *ListTimesheetsRptAction, *CustomTimesheetReportAction,
        *HelpAction, *PauseTimerAction, *InterruptTimerAction, *SummaryAction;

    QTabWidget *PageControl() const { return m_pages; }
    QLabel *TitleLabel() const { return m_title; }
    QToolButton *CloseButton() const { return m_closePage; }
    QToolButton *NavigationButton(const QString &caption) const;
    TProjectTimerFrame *ProjectTimerFrame() const { return m_timerFrame; }
    QMenu *TrayMenu() const { return m_trayMenu; }
    bool TrayAnimating() const;
    bool TrayShowsPauseImage() const;

    // Opens the page of a navigation button (a list or the Summary), or
    // shows it when it is open already.
    void OpenListPage(const QString &caption);
    // The Summary page, open or not.
    TSummaryFrame *SummaryFrame() const;
    // The status bar's worked hours of today and this week, the runs in
    // progress included.
    QLabel *RunningTotalsLabel() const { return m_runningTotals; }
    // Reads the stored hours of today and this week again (requery) or only
    // counts the runs in progress anew, and shows them.
    void UpdateRunningTotals(bool requery);
    // The date changed (midnight): the totals and the Summary page count
    // from the new day.
    void DayChanged();
    void ClosePage();
    void SetTrayAnimation(bool on);
    void PauseTimerActionExecute();
    void TrayMenuAboutToShow();
    QString PlacementFile() const;

    // The session ends and cannot wait for an answer: every run in progress
    // stops at this moment and is stored (the interruption dialogs close),
    // the placement is written and every event loop ends, so the program
    // ends with 0 and frees the program objects (the timer frame writes its
    // column widths, the data files close) as the window goes. Nothing is
    // asked or refused: no confirmation, no backup on exit, no unclassified-
    // records warning. A run the database refuses keeps its journal for the
    // next start.
    void EndSession();
    bool SessionEnded() const { return m_sessionEnded; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormCreate(const QString &baseDir, const QString &programDir);
    // The window's setup, step by step.
    void SetupForm();
    void createActions();
    void createMenus();
    void createNavigationBar();
    void createPages();
    void createStatusBar();
    void createTray();
    void createTimerFrame();

    // Opens a detail dialog of this kind on a new record.
    template <typename Form>
    void AddRecordWith()
    {
        TBaseDetailForm::Create<Form>(m_prompter, m_clock, this)->AddRecord();
    }

    void PageChange();
    void runListReport(QAction *action);
    void OptionsActionExecute();
    // File > Import...; the open lists and the timer's projects are read
    // again after records were stored.
    void ImportActionExecute();
    void HelpActionExecute();
    void AboutActionExecute();
    bool FormCloseQuery();
    void FreeProgramObjects();
    void storePlacement(bool report = true);
    void applyPlacement();
    bool timerRunning() const;
    void openSummaryPage();
    // A run started or was stored: the minute tick runs while any is in
    // progress.
    void runStateChanged();
    void minuteTick();
    QList<TWorkInProgress> workInProgress() const;

    Prompter &m_prompter;
    Clock &m_clock;
    QString m_baseDir;
    QTabWidget *m_pages = nullptr;
    QLabel *m_title = nullptr;
    QToolButton *m_closePage = nullptr;
    QList<QToolButton *> m_navigation;
    QLabel *m_statusPanel1 = nullptr;
    QLabel *m_statusPanel2 = nullptr;
    QLabel *m_runningTotals = nullptr;
    QTimer *m_minuteTimer = nullptr;
    QTimer *m_dayTimer = nullptr;
    QDate m_totalsDay;         // the day the stored totals belong to
    qint64 m_storedToday = 0;  // milliseconds of the stored records
    qint64 m_storedWeek = 0;
    TProjectTimerFrame *m_timerFrame = nullptr;
    TIdleWatcher *m_idleWatcher = nullptr;
    TTrayIcon *m_tray = nullptr;
    QMenu *m_trayMenu = nullptr;
    bool m_placementApplied = false;
    bool m_closed = false;
    bool m_sessionEnded = false;
    TSessionSignals *m_sessionSignals = nullptr;
};

// The main window while it exists.
inline TMainForm *MainForm = nullptr;
