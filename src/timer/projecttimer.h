#pragma once

#include "core/runrecord.h"
#include "core/timerrun.h"
#include "screens/idletime.h"
#include "timer/runjournal.h"
#include "core/workinprogress.h"

#include <QBrush>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <optional>

class Clock;
class Prompter;
class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QSplitter;
class QStatusBar;
class QTableWidget;
class QTableWidgetItem;
class QTimer;
class TAwayTracker;
class TClientDataset;
class TIdleSource;
class TValidators;

// The stopwatch for billable work: the user picks a category and a project
// row and starts the timer; the run can be paused, interrupted (while another
// task is timed in a nested frame) and stopped, and it stops by itself at the
// options' stop time. Every finished run becomes one TIMESHEET row.
//
// Run times are full date-times rounded to the minute, so a run may cross
// midnight; durations are days.
//
// While a run is in progress the frame keeps its journal in the program
// folder (runjournal.h), so that a crash loses at most a minute of it.
//
// Given an idle source, the frame keeps the times its counting run's user
// was away (awaytracker.h) and, when the user comes back, asks "Idle Time"
// (screens/idletime.h); spans not answered when the run ends count as work
// with a line in the notes for each.
class TProjectTimerFrame : public QWidget
{
    Q_OBJECT
public:
    // Grid columns.
    enum Column {
        FixedColumn,
        ProjectNameColumn,
        StartTimeColumn,
        EndTimeColumn,
        DurationColumn,
        RateColumn,
        BillableColumn,
        ProjectKeyColumn,
        ClientKeyColumn,
        ClientNameColumn,
        ColumnCount
    };

    // Builds the controls and runs InitFrame; a database error is shown and
    // the frame comes up with an empty grid.
    TProjectTimerFrame(Prompter &prompter, Clock &clock, QWidget *parent = nullptr);
    // Saves the column widths; needs ProgramOptions still alive.
    ~TProjectTimerFrame() override;

    // Told true when a run starts and false once it has been stored.
    std::function<void(bool)> OnTimerStateChange;

    // True while a run is in progress, paused or interrupted included.
    bool TimerRunning() const;
    QString TrayHintText() const;
    // The runs in progress now: this frame's and those of the interruption
    // dialogs it opened (each interrupted run without its interruption).
    QList<TWorkInProgress> WorkInProgress() const;

    // Runs whose row the database refused; they are tried again before the
    // next run is stored, on Reload, and by StoreUnstoredRuns. True when none
    // is left.
    int UnstoredRunCount() const { return int(m_unstoredRuns.size()); }
    bool StoreUnstoredRuns();
    // Takes over the unstored runs of a frame that goes away.
    void TakeUnstoredRuns(TProjectTimerFrame &other);

    // The session ends: every run in progress stops at this moment and is
    // stored as its Stop stores it, the runs of open interruption dialogs
    // first, and those dialogs close. From then on the frame asks nothing
    // and shows no error: a run the database refuses keeps its journal.
    void EndSession();
    // Brings the journals of the runs in progress up to date, the
    // interruption dialogs' included.
    void WriteJournals();

    // Watches the time away through this source (the program's one idle
    // watcher), after the options' IdleMinutes; interruption dialogs get it
    // too. None watches nothing.
    void SetIdleSource(TIdleSource *source);
    TIdleSource *IdleSource() const { return m_idleSource; }
    // Takes IdleMinutes from the options again.
    void ApplyIdleOption();
    // The time away of the frame's run; null without an idle source.
    TAwayTracker *AwayTracker() const { return m_away; }

    void InitFrame();
    void LoadProjects(QAction *sender);
    void StartTimer();
    void StopTimer();
    void TimerTimer(); // the tick, every 1000 ms while a run is in progress
    void TogglePause();
    void InterruptTimer();
    void StartTempTimer();
    void ResetGrid();
    void EditTaskDescription();
    void AddCategory();
    void AppendAutoStopNote();
    void SetRunningControls(bool running);
    void StoreColumnWidths(bool save);

    // The chosen category's key (CA_PK); empty when none is chosen.
    QString CategoryKey() const { return m_categoryKey; }
    int ActiveRow() const { return m_activeRow; }

    QAction *StartTimeAction, *StopTimerAction, *ResetAction, *ReloadAction, *TempTimerAction,
        *LoadActiveProjectsAction, *LoadAllProjectsAction, *PopupEditorAction, *InterruptAction,
        *CategoriesAction, *PauseAction;
    // The frame's parts keep the names the program's design gives them.
    QWidget *JvToolBar1;               // the two rows of timer commands
    QGroupBox *GroupBox2;              // the category box
    QComboBox *JvDBLookupCombo1;       // the category list (CA_NAME shown, CA_PK kept)
    QTableWidget *ProjectGrid;         // the projects, one row each
    QMenu *PopupMenu1;                 // the grid's context menu
    QSplitter *JvSplitter1;            // between the grid and the task description
    QGroupBox *GroupBox1;              // "Task Description"
    QPlainTextEdit *ProjectNotes;      // the run's task description (TS_NOTES)
    QStatusBar *JvStatusBar1;
    QLabel *StatusPanel0, *StatusPanel1; // "TIMER ACTIVE"; runs waiting to be stored
    QTimer *Timer;                     // the tick, once a second while a run is in progress
    TClientDataset *ProjectDataset;    // the loaded projects with their clients
    TValidators *Validators;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fitProjectNames();
    void createActions();
    void createControls();
    void createShortcuts();
    QTableWidgetItem *cell(int row, int column); // made when missing
    QTableWidgetItem *newCell(int column) const;  // an item as the column's cells start
    QString cellText(int row, int column) const;
    void setRowBackground(int row, const QBrush &brush);
    bool lookupProject(int row);
    void writeTimesheet();
    TRunRecord currentRecord() const;
    void journalRun();
    void lockJournal(const QString &key);
    void runChanged();
    void askAboutAway();
    void answerAway(const TIdleTimeForm::Decision &decision, const QList<TAwaySpan> &spans);
    void finishRun();
    void appendNote(const QString &line);
    void storeBooked(const QList<RunJournal::Entry> &entries);
    void storeRuns();
    void showUnstoredRuns();
    void restoreCategory();
    bool anyRunInProgress() const;
    // This frame's own run in progress, if any.
    std::optional<TWorkInProgress> ownWorkInProgress(const QDateTime &now) const;

    Prompter &m_prompter;
    Clock &m_clock;

    QString m_clientKey;
    QString m_projectKey;
    int m_activeRow = -1;
    TTimerRun m_run;          // start, pauses, interruptions and end of the run
    QBrush m_savedRowColor;
    double m_projectRate = 0; // PR_RATE of the project found at the start
    QString m_categoryKey;
    bool m_categoriesResetting = false;
    bool m_initialised = false;
    QList<QVariantMap> m_unstoredRuns;
    QString m_runKey;           // TS_PK of the run, chosen at its start
    QDateTime m_heartbeat;      // when the run's journal was last written
    bool m_journaledBillable = false;
    bool m_journalErrorShown = false;
    bool m_quiet = false;       // the session has ended: no questions, no error boxes
    TIdleSource *m_idleSource = nullptr;
    TAwayTracker *m_away = nullptr;
    bool m_askingAway = false;  // the question about time away is open
    // The locks of the journals this frame keeps: its run's, and those of
    // runs not stored yet.
    std::map<QString, std::unique_ptr<RunJournal::Lock>> m_journalLocks;
};
