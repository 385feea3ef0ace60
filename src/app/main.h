#pragma once

#include <QMainWindow>
#include <functional>

class Clock;
class Prompter;
class QAction;
class QLabel;
class QMenu;
class QSystemTrayIcon;
class QTabWidget;
class QTimer;
class QToolButton;
class TBaseListFrame;
class TProjectTimerFrame;

// The main window. Creating it brings the program to life: the duration
// formats, the program options, the data module, the window's own setup and,
// last, the check for unclassified timer records. It hosts the project timer
// on its first page and one page per record list, owns the tray icon, keeps
// its placement in mainform.xml and runs the closing sequence.
class TMainForm : public QMainWindow
{
    Q_OBJECT
public:
    TMainForm(Prompter &prompter, Clock &clock, const QString &baseDir,
              QWidget *parent = nullptr);
    ~TMainForm() override;

    Prompter &prompter() const { return m_prompter; }
    Clock &clock() const { return m_clock; }

    // Commands, shared by the menu bar, the tool bar and the tray menu.
    QAction *ExitAction, *OptionsAction, *ClientAction, *ProjectAction, *TimesheetAction,
        *AboutAction, *BackupAction, *RestoreAction, *ListClientsRptAction,
        *ListProjectsRptAction, *ListTimesheetsRptAction, *CustomTimesheetReportAction,
        *HelpAction, *PauseTimerAction, *InterruptTimerAction;

    QTabWidget *PageControl() const { return m_pages; }
    QLabel *TitleLabel() const { return m_title; }
    QToolButton *CloseButton() const { return m_closePage; }
    QToolButton *NavigationButton(const QString &caption) const;
    TProjectTimerFrame *ProjectTimerFrame() const { return m_timerFrame; }
    QMenu *TrayMenu() const { return m_trayMenu; }
    bool TrayAnimating() const;
    bool TrayShowsPauseImage() const { return m_trayPaused; }

    void OpenListPage(const QString &caption);
    void ClosePage();
    void SetTrayAnimation(bool on);
    void PauseTimerActionExecute();
    void TrayMenuAboutToShow();
    QString PlacementFile() const;

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormCreate(const QString &baseDir);
    void SetupForm();
    void createActions();
    void createMenus();
    void createTray();
    void PageChange();
    void runListReport(QAction *action);
    void HelpActionExecute();
    void AboutActionExecute();
    bool FormCloseQuery();
    void FreeProgramObjects();
    void storePlacement();
    void applyPlacement();
    bool timerRunning() const;
    void updateTrayHint();

    Prompter &m_prompter;
    Clock &m_clock;
    QString m_baseDir;
    QTabWidget *m_pages = nullptr;
    QLabel *m_title = nullptr;
    QToolButton *m_closePage = nullptr;
    QList<QToolButton *> m_navigation;
    QLabel *m_statusPanel1 = nullptr;
    QLabel *m_statusPanel2 = nullptr;
    TProjectTimerFrame *m_timerFrame = nullptr;
    QSystemTrayIcon *m_tray = nullptr;
    QMenu *m_trayMenu = nullptr;
    QTimer *m_trayAnimation = nullptr;
    QList<QIcon> m_trayImages;
    int m_trayImage = 0;
    bool m_trayPaused = false;
    bool m_placementApplied = false;
    bool m_closed = false;
};
