/*
 * Builds and drives one project timer: a grid of projects loaded from the database, a category
 * chooser, task notes, and a run (m_run) that starts on the chosen row, can be paused or
 * interrupted by a second frame in a dialog, and stops by hand or automatically. While a run is in
 * progress, journalRun writes its record to a journal file on each change and at each minute's
 * heartbeat. A stopped run becomes a queued TIMESHEET row in m_unstoredRuns, and its journal and
 * lock are dropped only once the database has taken that row. An optional away tracker, fed by an
 * idle source, records time away, and the user's answers about it can end the run or book further
 * runs. When an interruption dialog closes, its frame's queued rows and locks pass up to the
 * interrupted frame, while EndSession and WriteJournals reach down through the open dialogs.
 */
#include "timer/projecttimer.h"

#include "core/apperror.h"
#include "core/clock.h"
#include "core/datetimevalue.h"
#include "core/durationformats.h"
#include "framework/timeractive.h"
#include "core/localeformats.h"
#include "framework/makeaction.h"
#include "core/messages.h"
#include "framework/programfont.h"
#include "core/prompter.h"
#include "core/version.h"
#include "data/clientdataset.h"
#include "data/comparablekey.h"
#include "data/data.h"
#include "data/sqlfilterclass.h"
#include "data/sqlquery.h"
#include "framework/columnwidths.h"
#include "framework/popupedit.h"
#include "framework/validators.h"
#include "core/durations.h"
#include "screens/category.h"
#include "settings/optionsclass.h"
#include "timer/awayanswers.h"
#include "timer/awaytracker.h"
#include "timer/interrupt.h"
#include "timer/runjournal.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QHash>
#include <QLocale>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSettings>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <optional>

namespace {
// The project that Temp starts; its grid row shows the program's default rate instead of the
// database rate, and its run is charged at the rate that row shows.
const QString TempProjectName = QStringLiteral("TEMP PROJECT");
const QString TimerActiveText = QStringLiteral("TIMER ACTIVE");
const QString PauseCaption = QStringLiteral("Pause");
const QString ResumeCaption = QStringLiteral("Resume");
const QString NoProjectText =
    QStringLiteral("The selected row holds no project. Please load the projects and select "
                   "one before starting the timer.");
// Background of the row whose run is in progress; the row's earlier background is kept in
// m_savedRowColor and put back by finishRun.
const QColor ActiveRowColor(0, 255, 255);
// A rate with two decimals after rounding to six significant digits; "0.00"
// for none.
QString rateText(double rate)
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    if (rate <= 0)
        return locale.toString(0.0, 'f', 2);
    // Rounding to six significant digits comes first, then two decimals: 12.3456789 becomes
    // 12.3457 and then shows as 12.35; with no group separator, 1234.5 shows as 1234.50 in the
    // locale's decimal style.
    return locale.toString(QString::number(rate, 'g', 6).toDouble(), 'f', 2);
}

QString timeText(const QDateTime &moment)
{
    // Start and end cells show only the time of day, in the locale's long time format.
    return moment.time().toString(LocaleFormats::longTimeFormat());
}

QString shortDurationText(double duration)
{
    // A negative duration is clamped to zero before it is turned into a time and formatted.
    return DateTimeValue::toTime(std::max(0.0, duration)).toString(ShortDurationFormat);
}
} // namespace

// Actions are made first because the buttons, menus and shortcuts are built on them; InitFrame
// then wires them, loads the projects and restores the column widths.
TProjectTimerFrame::TProjectTimerFrame(Prompter &prompter, Clock &clock, QWidget *parent)
    : QWidget(parent), m_prompter(prompter), m_clock(clock)
{
    setObjectName(QStringLiteral("ProjectTimerFrame"));
    setFont(ProgramFont());
    createActions();
    createControls();
    createShortcuts();
    InitFrame();
}

TProjectTimerFrame::~TProjectTimerFrame()
{
    if (m_initialised)
        StoreColumnWidths(true);
}

void TProjectTimerFrame::createActions()
{
    // Each action's object name also names its tool button (with Button appended), and the
    // ampersand in its caption marks the Alt key that createShortcuts binds.
    StartTimeAction = MakeAction(this, "StartTimeAction", QStringLiteral("&Start"),
                             QStringLiteral("Start the timer."), QStyle::SP_MediaPlay);
    StopTimerAction = MakeAction(this, "StopTimerAction", QStringLiteral("S&top"),
                             QStringLiteral("Stop the timer."), QStyle::SP_MediaStop);
    ResetAction = MakeAction(this, "ResetAction", QStringLiteral("&Reset"),
                         QStringLiteral("Reset the timer grid."), QStyle::SP_DialogResetButton);
    ReloadAction = MakeAction(this, "ReloadAction", QStringLiteral("Re&load"),
                          QStringLiteral("Reload the projects into the grid."),
                          QStyle::SP_BrowserReload);
    TempTimerAction = MakeAction(this, "TempTimerAction", QStringLiteral("&Temp"),
                             QStringLiteral("Track time for an unassigned task."),
                             QStyle::SP_FileIcon);
    LoadActiveProjectsAction = MakeAction(this, "LoadActiveProjectsAction",
                                      QStringLiteral("Load Active Projects"), {},
                                      QStyle::SP_CustomBase);
    LoadAllProjectsAction = MakeAction(this, "LoadAllProjectsAction", QStringLiteral("Load All Projects"), {},
                                   QStyle::SP_CustomBase);
    PopupEditorAction = MakeAction(this, "PopupEditorAction", QStringLiteral("&Edit"), {},
                               QStyle::SP_FileDialogDetailedView);
    InterruptAction = MakeAction(this, "InterruptAction", QStringLiteral("&Interrupt"),
                             QStringLiteral("Interrupt the current task."),
                             QStyle::SP_MessageBoxWarning);
    CategoriesAction = MakeAction(this, "CategoriesAction", QStringLiteral("&Category"), {},
                              QStyle::SP_FileDialogNewFolder);
    PauseAction = MakeAction(this, "PauseAction", PauseCaption, QStringLiteral("Pause the timer."),
                         QStyle::SP_MediaPause);
}

void TProjectTimerFrame::createControls()
{
    // Tool bar: two rows of flat buttons with captions under their images.
    JvToolBar1 = new QWidget(this);
    JvToolBar1->setObjectName(QStringLiteral("JvToolBar1"));
    auto *tools = new QVBoxLayout(JvToolBar1);
    tools->setContentsMargins(2, 2, 2, 2);
    tools->setSpacing(0);
    // Every tool button gets the same fixed 58 by 36 size with a 16-pixel icon, so the captions of
    // both rows sit alike.
    auto button = [this](QAction *a) {
        auto *b = new QToolButton(JvToolBar1);
        b->setObjectName(a->objectName() + QStringLiteral("Button"));
        b->setDefaultAction(a);
        b->setAutoRaise(true);
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setIconSize(QSize(16, 16));
        b->setFixedSize(58, 36);
        return b;
    };
    auto separator = [this] {
        auto *line = new QFrame(JvToolBar1);
        line->setFrameShape(QFrame::VLine);
        line->setFrameShadow(QFrame::Sunken);
        line->setFixedWidth(8);
        return line;
    };
    // A stretch at the end of each row keeps its buttons packed to the left.
    auto addRow = [tools](const QList<QWidget *> &widgets) {
        auto *row = new QHBoxLayout;
        for (QWidget *w : widgets)
            row->addWidget(w);
        row->addStretch();
        tools->addLayout(row);
    };
    // A click on Reload itself triggers ReloadAction; only the button's arrow opens the choice
    // between active and all projects.
    QToolButton *reloadButton = button(ReloadAction);
    auto *reloadMenu = new QMenu(reloadButton);
    reloadMenu->addActions({LoadActiveProjectsAction, LoadAllProjectsAction});
    reloadButton->setMenu(reloadMenu);
    reloadButton->setPopupMode(QToolButton::MenuButtonPopup);
    addRow({button(TempTimerAction), button(StartTimeAction), button(StopTimerAction), separator(),
            button(PauseAction), button(InterruptAction)});
    addRow({button(ResetAction), separator(), reloadButton, button(PopupEditorAction)});

    // Category box.
    GroupBox2 = new QGroupBox(this);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    auto *categoryLabel = new QLabel(QStringLiteral("Category/Task:"), GroupBox2);
    JvDBLookupCombo1 = new QComboBox(GroupBox2);
    JvDBLookupCombo1->setObjectName(QStringLiteral("JvDBLookupCombo1"));
    JvDBLookupCombo1->setMinimumWidth(200);
    categoryLabel->setBuddy(JvDBLookupCombo1);
    auto *categoryButton = new QToolButton(GroupBox2);
    categoryButton->setObjectName(QStringLiteral("CategoriesButton"));
    categoryButton->setDefaultAction(CategoriesAction);
    categoryButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    auto *categoryRow = new QHBoxLayout(GroupBox2);
    categoryRow->setContentsMargins(8, 4, 8, 4);
    categoryRow->addWidget(categoryLabel);
    categoryRow->addWidget(JvDBLookupCombo1, 1);
    categoryRow->addSpacing(24); // room for the error mark
    categoryRow->addWidget(categoryButton);

    // Project grid: a fixed first column, banded rows, only Billable editable.
    ProjectGrid = new QTableWidget(1, ColumnCount, this);
    ProjectGrid->setObjectName(QStringLiteral("ProjectGrid"));
    ProjectGrid->setMinimumHeight(104);
    ProjectGrid->setHorizontalHeaderLabels({QString(), QStringLiteral("Project Name"),
                                            QStringLiteral("Start Time"), QStringLiteral("End Time"),
                                            QStringLiteral("Duration"), QStringLiteral("Rate"),
                                            QStringLiteral("Billable"), QString(), QString(),
                                            QStringLiteral("Client Name")});
    ProjectGrid->verticalHeader()->hide();
    ProjectGrid->verticalHeader()->setDefaultSectionSize(19);
    ProjectGrid->horizontalHeader()->setFixedHeight(19);
    ProjectGrid->horizontalHeader()->setDefaultSectionSize(80);
    ProjectGrid->horizontalHeader()->setMinimumSectionSize(4);
    ProjectGrid->horizontalHeader()->setHighlightSections(false);
    ProjectGrid->setColumnWidth(FixedColumn, 16);
    ProjectGrid->setColumnWidth(BillableColumn, 60);
    // Keys and the client name stay in the grid for the run's record and WorkInProgress but are
    // not shown.
    for (int column : {ProjectKeyColumn, ClientKeyColumn, ClientNameColumn})
        ProjectGrid->setColumnHidden(column, true);
    // No edit triggers, yet the Billable box still toggles: checking goes by the item's
    // ItemIsUserCheckable flag, not by editing.
    ProjectGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ProjectGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    ProjectGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    ProjectGrid->setAlternatingRowColors(true);
    QPalette gridPalette = ProjectGrid->palette();
    // The banded rows take the tool tip background as their alternate colour.
    gridPalette.setColor(QPalette::AlternateBase, QToolTip::palette().color(QPalette::ToolTipBase));
    ProjectGrid->setPalette(gridPalette);
    ProjectGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    // Gives the grid's single starting row its fixed cell, with the button background, before any
    // project is loaded.
    cell(0, FixedColumn);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    PopupMenu1->addActions({StartTimeAction, StopTimerAction, ResetAction});
    PopupMenu1->addSeparator();
    PopupMenu1->addAction(ReloadAction);
    connect(ProjectGrid, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        PopupMenu1->popup(ProjectGrid->viewport()->mapToGlobal(pos));
    });

    // Task description under a splitter.
    GroupBox1 = new QGroupBox(QStringLiteral("Task Description"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    // The frame's filter takes a double click on this group box to open the notes editor (see
    // eventFilter).
    GroupBox1->installEventFilter(this);
    ProjectNotes = new QPlainTextEdit(GroupBox1);
    ProjectNotes->setObjectName(QStringLiteral("ProjectNotes"));
    ProjectNotes->setFont(QFont(QStringLiteral("Courier New"), 9));
    ProjectNotes->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto *notesLayout = new QVBoxLayout(GroupBox1);
    notesLayout->setContentsMargins(4, 4, 4, 4);
    notesLayout->addWidget(ProjectNotes);

    JvSplitter1 = new QSplitter(Qt::Vertical, this);
    JvSplitter1->setObjectName(QStringLiteral("JvSplitter1"));
    JvSplitter1->setChildrenCollapsible(false);
    JvSplitter1->addWidget(ProjectGrid);
    JvSplitter1->addWidget(GroupBox1);
    // The grid and the notes share the height three to two, and neither can be dragged shut.
    JvSplitter1->setStretchFactor(0, 3);
    JvSplitter1->setStretchFactor(1, 2);

    JvStatusBar1 = new QStatusBar(this);
    JvStatusBar1->setObjectName(QStringLiteral("JvStatusBar1"));
    JvStatusBar1->setSizeGripEnabled(false);
    StatusPanel0 = new QLabel(JvStatusBar1);
    StatusPanel0->setObjectName(QStringLiteral("StatusPanel0"));
    StatusPanel0->setFixedWidth(120);
    StatusPanel1 = new QLabel(JvStatusBar1);
    StatusPanel1->setObjectName(QStringLiteral("StatusPanel1"));
    JvStatusBar1->addWidget(StatusPanel0);
    JvStatusBar1->addWidget(StatusPanel1, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(JvToolBar1);
    layout->addWidget(GroupBox2);
    layout->addWidget(JvSplitter1, 1);
    layout->addWidget(JvStatusBar1);

    // Ticks each second once a run starts; TimerTimer updates the duration, writes the heartbeat
    // and checks both automatic stops.
    Timer = new QTimer(this);
    Timer->setObjectName(QStringLiteral("Timer"));
    Timer->setInterval(1000);
    ProjectDataset = new TClientDataset(this);
    ProjectDataset->setObjectName(QStringLiteral("ProjectDataset"));
    // Start is refused until a category is chosen; the check reads m_categoryKey, not the combo's
    // text, so a stale text cannot pass it.
    Validators = new TValidators(this);
    Validators->Add({JvDBLookupCombo1, QStringLiteral("Category must be specified."),
                     [this] { return !m_categoryKey.isEmpty(); }});
}

void TProjectTimerFrame::InitFrame()
{
    BindGuarded(StartTimeAction, m_prompter, [this] { StartTimer(); });
    BindGuarded(StopTimerAction, m_prompter, [this] { StopTimer(); });
    BindGuarded(ResetAction, m_prompter, [this] { ResetGrid(); });
    BindGuarded(TempTimerAction, m_prompter, [this] { StartTempTimer(); });
    BindGuarded(CategoriesAction, m_prompter, [this] { AddCategory(); });
    BindGuarded(InterruptAction, m_prompter, [this] { InterruptTimer(); });
    BindGuarded(PauseAction, m_prompter, [this] { TogglePause(); });
    BindGuarded(PopupEditorAction, m_prompter, [this] { EditTaskDescription(); });
    // The three load actions share LoadProjects, which tells them apart by the action passed in.
    for (QAction *a : {ReloadAction, LoadActiveProjectsAction, LoadAllProjectsAction})
        BindGuarded(a, m_prompter, [this, a] { LoadProjects(a); });
    connect(Timer, &QTimer::timeout, this, [this] { guarded(m_prompter, [this] { TimerTimer(); }); });
    // Closing the list with a category chosen takes the error mark away.
    connect(JvDBLookupCombo1, &QComboBox::activated, this, [this] {
        if (!JvDBLookupCombo1->currentText().isEmpty())
            Validators->ClearErrors();
    });

    // The categories list is shared by every timer frame and is refilled
    // whenever one of them reloads, so the chosen category is kept by its key.
    TClientDataset *categories = dmData->CategoriesDataset();
    JvDBLookupCombo1->setModel(categories);
    // The flag goes up before the shared model resets, so the index changes the reset causes
    // cannot clear m_categoryKey; restoreCategory lowers it again.
    connect(categories, &QAbstractItemModel::modelAboutToBeReset, this,
            [this] { m_categoriesResetting = true; });
    connect(categories, &QAbstractItemModel::modelReset, this, &TProjectTimerFrame::restoreCategory);
    // A user's choice stores the category's CA_PK, or an empty key for no selection, and during a
    // run rewrites the journal so it names the new category.
    connect(JvDBLookupCombo1, &QComboBox::currentIndexChanged, this, [this, categories](int index) {
        if (m_categoriesResetting)
            return;
        m_categoryKey = index < 0 ? QString() : categories->Value(index, QStringLiteral("CA_PK")).toString();
        if (m_run.InProgress())
            journalRun();
    });
    // Only a toggle of the running row's Billable box that differs from what the journal last
    // holds is journaled; the duration text written each second also raises itemChanged and is
    // ignored by the column test.
    connect(ProjectGrid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        if (m_run.InProgress() && item->row() == m_activeRow && item->column() == BillableColumn
            && (item->checkState() == Qt::Checked) != m_journaledBillable)
            journalRun();
    });
    // Selects the kept category now if the shared list is already filled.
    restoreCategory();

    // m_activeRow of -1 means no row is running; TimerActive reflects any run in progress in this
    // frame's chain (see anyRunInProgress), not only this frame's.
    SetRunningControls(false);
    m_activeRow = -1;
    TimerActive = anyRunInProgress();
    // Triggering Reload loads the grid through the same guarded path as a click, honouring the
    // LoadProjects option.
    ReloadAction->trigger();
    // Widths are loaded after the projects, so fitProjectNames can widen the name column to the
    // names just loaded.
    StoreColumnWidths(false);
    m_initialised = true;
}

void TProjectTimerFrame::restoreCategory()
{
    // With the flag up, setCurrentIndex below cannot rewrite m_categoryKey through the
    // currentIndexChanged handler.
    m_categoriesResetting = true;
    TClientDataset *categories = dmData->CategoriesDataset();
    int found = -1;
    // A closed list is about to be filled again; only a filled one tells
    // that the category is gone.
    if (categories->Active()) {
        // Shows the CA_NAME column; a negative field index falls back to column 0.
        JvDBLookupCombo1->setModelColumn(
            std::max(0, categories->FieldIndex(QStringLiteral("CA_NAME"))));
        for (int row = 0; row < categories->RecordCount(); ++row) {
            if (categories->Value(row, QStringLiteral("CA_PK")).toString() == m_categoryKey) {
                found = row;
                break;
            }
        }
        // A key no longer in the filled list is dropped, so the validator asks for a category
        // again before the next Start.
        if (found < 0)
            m_categoryKey.clear();
    }
    // found stays -1 for a closed list or a vanished key, which leaves the combo with no
    // selection.
    JvDBLookupCombo1->setCurrentIndex(found);
    m_categoriesResetting = false;
}

bool TProjectTimerFrame::TimerRunning() const
{
    return Timer->isActive();
}

// Returns the item at the cell, creating one with newCell's flags and colour if there is none, so
// callers can set text or background without checking for null.
QTableWidgetItem *TProjectTimerFrame::cell(int row, int column)
{
    QTableWidgetItem *item = ProjectGrid->item(row, column);
    if (item)
        return item;
    item = newCell(column);
    ProjectGrid->setItem(row, column, item);
    return item;
}

QTableWidgetItem *TProjectTimerFrame::newCell(int column) const
{
    auto *item = new QTableWidgetItem;
    // The fixed column can be neither selected nor edited and takes the button colour, like a row
    // header; other cells can be selected but not edited.
    item->setFlags(column == FixedColumn ? Qt::ItemIsEnabled
                                         : Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    if (column == FixedColumn)
        item->setBackground(palette().button());
    return item;
}

QString TProjectTimerFrame::cellText(int row, int column) const
{
    const QTableWidgetItem *item = ProjectGrid->item(row, column);
    // A cell without an item reads as empty text, as does a row of -1.
    return item ? item->text() : QString();
}

void TProjectTimerFrame::setRowBackground(int row, const QBrush &brush)
{
    // Starts at ProjectNameColumn, so the fixed column keeps its button colour while the rest of
    // the row is painted.
    for (int column = ProjectNameColumn; column < ColumnCount; ++column)
        cell(row, column)->setBackground(brush);
}

bool TProjectTimerFrame::anyRunInProgress() const
{
    // The frames of one program form a chain: each interruption dialog is a
    // child of the frame whose run it interrupts.
    const TProjectTimerFrame *top = this;
    // Climbs to the outermost frame among the ancestors, then checks it and every frame below it
    // (findChildren searches all levels), so each frame of a chain gives the same answer.
    for (const QWidget *w = parentWidget(); w; w = w->parentWidget())
        if (auto *frame = qobject_cast<const TProjectTimerFrame *>(w))
            top = frame;
    const QList<TProjectTimerFrame *> nested = top->findChildren<TProjectTimerFrame *>();
    return top->m_run.InProgress()
           || std::any_of(nested.cbegin(), nested.cend(),
                          [](const TProjectTimerFrame *frame) { return frame->m_run.InProgress(); });
}

void TProjectTimerFrame::LoadProjects(QAction *sender)
{
    // The LIKE pattern % matches every status; Load Active Projects, or Reload when the
    // LoadProjects option is ACTIVE, narrows it to IN PROGRESS.
    QString status = QStringLiteral("%");
    if (sender == LoadActiveProjectsAction
        || (sender == ReloadAction && ProgramOptions->LoadProjects == QLatin1String("ACTIVE")))
        status = QStringLiteral("IN PROGRESS");
    // Only what the grid shows and a run needs: no notes or descriptions.
    // The clients' names are put to their projects here rather than by a
    // join, which costs the engine a lookup per project (thousands of
    // projects); a project whose client is gone is left out, as a join
    // would.
    const QString sql = QStringLiteral("SELECT PR_PK, PR_CL, PR_NAME, PR_RATE FROM PROJECT\r\n"
                                       "WHERE PR_STATUS LIKE%1\r\n"
                                       "ORDER BY PR_NAME ASC\r\n")
                            .arg(TSQLFilter::Quoted(status));
    // Client names by key; each project's PR_CL is looked up through ComparableKey, both to filter
    // the rows and to fill the client name column.
    const QHash<QString, QString> clientNames =
        NamesByKey(*dmData, QStringLiteral("SELECT CL_PK, CL_NAME FROM CLIENT"));

    // clearContents deletes every item but keeps the rows, so their fixed cells are made again;
    // m_activeRow is reset because the rows now hold other projects.
    ProjectGrid->clearContents();
    for (int row = 0; row < ProjectGrid->rowCount(); ++row)
        cell(row, FixedColumn);
    m_activeRow = -1;
    // The dataset is reopened with the new statement; lookupProject later reads the run's keys and
    // rate from it, not from the grid.
    ProjectDataset->Close();
    ProjectDataset->SetCommandText(sql);
    ProjectDataset->Open(*dmData);

    // The rows of the projects whose client is there, in the statement's order.
    std::vector<int> listed;
    listed.reserve(ProjectDataset->RecordCount());
    const int clientColumn = ProjectDataset->FieldIndex(QStringLiteral("PR_CL"));
    for (int row = 0; row < ProjectDataset->RecordCount(); ++row)
        if (clientNames.contains(ComparableKey(ProjectDataset->Value(row, clientColumn).toString())))
            listed.push_back(row);
    const int count = int(listed.size());
    // With no listed project the grid keeps its earlier number of rows, now empty apart from their
    // fixed cells.
    if (count > 0)
        ProjectGrid->setRowCount(count);
    // Each item is made whole before it goes into the grid, so the grid
    // takes in one change per item, not one per property.
    const auto place = [this](int row, int column, const QString &text) {
        QTableWidgetItem *item = newCell(column);
        item->setText(text);
        ProjectGrid->setItem(row, column, item);
    };
    // Thousands of projects: the grid is told once, when every item is in,
    // rather than once per item.
    std::optional<QSignalBlocker> quiet(std::in_place, ProjectGrid->model());
    for (int row = 0; row < count; ++row) {
        auto value = [&](const char *field) {
            return ProjectDataset->Value(listed[size_t(row)], QLatin1String(field));
        };
        const QString name = value("PR_NAME").toString();
        const double rate = value("PR_RATE").toDouble();
        // Rows added by setRowCount have no items yet; this gives their fixed cell the button
        // colour.
        cell(row, FixedColumn);
        place(row, ProjectNameColumn, name);
        // The temporary project's row shows the default rate from the options, and currentRecord
        // later charges that shown text rather than the database rate.
        place(row, RateColumn, rateText(name == TempProjectName ? ProgramOptions->DefaultRate : rate));
        QTableWidgetItem *billable = newCell(BillableColumn);
        billable->setFlags(billable->flags() | Qt::ItemIsUserCheckable);
        // The box starts checked only for a positive database rate, also for the temporary
        // project: a rate of 0 leaves it unchecked.
        billable->setCheckState(rate > 0 ? Qt::Checked : Qt::Unchecked);
        ProjectGrid->setItem(row, BillableColumn, billable);
        place(row, ProjectKeyColumn, value("PR_PK").toString());
        place(row, ClientKeyColumn, value("PR_CL").toString());
        place(row, ClientNameColumn, clientNames.value(ComparableKey(value("PR_CL").toString())));
    }
    // Releasing the blocker first lets one dataChanged over all listed cells, for 42 projects rows
    // 0 to 41 and every column, reach the views instead of one signal per item.
    quiet.reset();
    if (count > 0)
        emit ProjectGrid->model()->dataChanged(ProjectGrid->model()->index(0, 0),
                                               ProjectGrid->model()->index(count - 1, ProjectGrid->columnCount() - 1));
    fitProjectNames();
    // A current row left from before the reload is kept; otherwise the first row is selected.
    if (ProjectGrid->currentRow() < 0)
        ProjectGrid->setCurrentCell(0, ProjectNameColumn);
    // Refilling the shared categories resets their model in every frame, each of which then
    // restores its own category by key through restoreCategory.
    dmData->RefreshCategories();
    // The database answers again: runs it refused earlier go in now.
    if (!m_unstoredRuns.isEmpty())
        StoreUnstoredRuns();
}

// Finds the grid row's project in the dataset by key, compared without case, and copies its client
// key, key and rate into the fields the run's record uses; false for row -1, an empty key, a
// closed dataset or a key not found.
bool TProjectTimerFrame::lookupProject(int row)
{
    const QString key = row < 0 ? QString() : cellText(row, ProjectKeyColumn);
    if (key.isEmpty() || !ProjectDataset->Active())
        return false;
    for (int i = 0; i < ProjectDataset->RecordCount(); ++i) {
        if (ProjectDataset->Value(i, QStringLiteral("PR_PK")).toString().compare(key, Qt::CaseInsensitive) != 0)
            continue;
        m_clientKey = ProjectDataset->Value(i, QStringLiteral("PR_CL")).toString();
        m_projectKey = ProjectDataset->Value(i, QStringLiteral("PR_PK")).toString();
        m_projectRate = ProjectDataset->Value(i, QStringLiteral("PR_RATE")).toDouble();
        return true;
    }
    return false;
}

void TProjectTimerFrame::StartTimer()
{
    // Old errors are cleared first so the marks show only this attempt's; a missing category moves
    // the focus to the combo.
    Validators->ClearErrors();
    if (!Validators->Validate()) {
        JvDBLookupCombo1->setFocus();
        return;
    }
    const int row = ProjectGrid->currentRow();
    if (!lookupProject(row)) {
        m_prompter.warning(NoProjectText);
        return;
    }
    // Notes belong to one run and start empty with it.
    ProjectNotes->clear();
    m_activeRow = row;
    // A fresh key per run names both its journal file and its TIMESHEET row.
    m_runKey = NewRecordKey();
    m_run.Start(m_clock.now());
    // The away tracker is told of the start before the timer begins ticking.
    runChanged();
    Timer->start();
    TimerActive = true;
    SetRunningControls(true);
    cell(row, StartTimeColumn)->setText(timeText(m_run.StartMoment()));
    cell(row, EndTimeColumn)->setText(QString());
    cell(row, DurationColumn)->setText(shortDurationText(0));
    StatusPanel0->setText(TimerActiveText);
    if (OnTimerStateChange)
        OnTimerStateChange(true);
    // The journal is written at once, so even a run that ends with the program in its first minute
    // has one.
    journalRun();
    // The row's colour is taken from the name cell before it is painted, for finishRun to put
    // back.
    m_savedRowColor = cell(row, ProjectNameColumn)->background();
    setRowBackground(row, ActiveRowColor);
}

// Creates at most one lock per record key; a later call for the same key keeps the existing lock,
// and storeRuns drops it once the database holds the record.
void TProjectTimerFrame::lockJournal(const QString &key)
{
    if (!m_journalLocks.count(key))
        m_journalLocks.emplace(key, std::make_unique<RunJournal::Lock>(ProgramOptions->BaseDir(), key));
}

void TProjectTimerFrame::TimerTimer()
{
    // Ticks that arrive after the run has ended do nothing.
    if (!m_run.InProgress())
        return;
    // Whole minutes since the epoch are compared, so a heartbeat at 10:14:59 and a tick at
    // 10:15:00 differ and the journal is written after only one second.
    const QDateTime now = m_clock.now();
    // The heartbeat: at least once a minute, as the minute changes.
    if (now.toSecsSinceEpoch() / 60 != m_heartbeat.toSecsSinceEpoch() / 60)
        journalRun();
    cell(m_activeRow, DurationColumn)->setText(shortDurationText(m_run.Elapsed(now)));
    // Past the option's stop time of day, e.g. stop time 18:00 and now 18:00:01; a run started
    // after that time stops on its first tick.
    const bool pastStopTime = ProgramOptions->AutoStop
                              && now.time() > DateTimeValue::toTime(ProgramOptions->AutoStopTime);
    if (!pastStopTime && !m_run.ReachedLongestRun(now))
        return;
    // The note goes in before StopTimer, because the record that StopTimer stores reads the notes.
    AppendAutoStopNote();
    StopTimer();
    // Say why the run ended, also when it stopped right after its start.
    StatusPanel1->setText(
        pastStopTime
            ? QStringLiteral("The automatic stop time %1 has passed: the run was stopped.")
                  .arg(DateTimeValue::toTime(ProgramOptions->AutoStopTime)
                           .toString(LocaleFormats::shortTimeFormat()))
            : QStringLiteral("The run reached 23:59, the longest a record holds, and was stopped."));
}

void TProjectTimerFrame::AppendAutoStopNote()
{
    appendNote(Messages::format(Msg::AutoStopNote, {m_clock.now().time().toString(LocaleFormats::longTimeFormat())}));
}

// A blank line separates a new note from text already there; an empty notes box takes the line
// alone.
void TProjectTimerFrame::appendNote(const QString &line)
{
    if (!ProjectNotes->toPlainText().isEmpty())
        ProjectNotes->appendPlainText(QString());
    ProjectNotes->appendPlainText(line);
}

void TProjectTimerFrame::StopTimer()
{
    // Stopping a run that is not in progress does nothing, so StopTimer can be called again, e.g.
    // by EndSession.
    if (!m_run.InProgress())
        return;
    // A pause or an interruption still open ends with the run.
    m_run.Stop(m_clock.now());
    // Time away nobody answered counts as work, and the notes say so.
    if (m_away) {
        // Each span the tracker still holds, taken up to the run's end, becomes a note before
        // finishRun stores the notes with the record.
        for (const TAwaySpan &span : m_away->TakeAll(m_run.EndMoment()))
            appendNote(AwaySpans::UnconfirmedNote(span));
    }
    finishRun();
}

// Shared by StopTimer and by a run that an away answer ended: tells the tracker, resets the
// controls, shows end time and net duration, stores the record, then restores the row.
void TProjectTimerFrame::finishRun()
{
    runChanged();
    // The caption goes back to Pause in case the run ended while paused.
    PauseAction->setText(PauseCaption);
    Timer->stop();
    SetRunningControls(false);
    // Recomputed over the whole chain, so TimerActive stays true while another frame of the chain
    // still runs.
    TimerActive = anyRunInProgress();
    cell(m_activeRow, EndTimeColumn)->setText(timeText(m_run.EndMoment()));
    cell(m_activeRow, DurationColumn)->setText(shortDurationText(m_run.NetDuration()));
    StatusPanel0->clear();
    // Must come before m_activeRow is cleared: the record reads the project name, rate and
    // Billable box from the active row.
    writeTimesheet();
    if (OnTimerStateChange)
        OnTimerStateChange(false);
    setRowBackground(m_activeRow, m_savedRowColor);
    m_activeRow = -1;
}

void TProjectTimerFrame::writeTimesheet()
{
    // The stopped run's journal stays until the database has its record.
    journalRun();
    // The row is queued first and the whole queue stored, so a row the database refuses stays
    // queued for the next Reload (see LoadProjects).
    m_unstoredRuns.append(TimesheetValues(currentRecord(), m_run, m_clock.now(), ProgramOptions->Billing));
    StoreUnstoredRuns();
}

TRunRecord TProjectTimerFrame::currentRecord() const
{
    TRunRecord record;
    record.key = m_runKey;
    record.projectKey = m_projectKey;
    record.projectName = cellText(m_activeRow, ProjectNameColumn);
    record.clientKey = m_clientKey;
    record.categoryKey = m_categoryKey;
    // The temporary project is charged at the rate its row shows.
    record.rate = record.projectName == TempProjectName
        ? QLocale().toDouble(cellText(m_activeRow, RateColumn))
        : m_projectRate;
    const QTableWidgetItem *billable = ProjectGrid->item(m_activeRow, BillableColumn);
    // A row without a Billable item counts as not billable.
    record.billable = billable && billable->checkState() == Qt::Checked;
    record.notes = ProjectNotes->toPlainText();
    return record;
}

void TProjectTimerFrame::journalRun()
{
    const TRunRecord record = currentRecord();
    // Each journalRun call resets the heartbeat, so TimerTimer's minute check counts from the last
    // write of any kind.
    m_heartbeat = m_clock.now();
    // Kept so the grid's change handler rewrites the journal only when the Billable box really
    // changed.
    m_journaledBillable = record.billable;
    lockJournal(record.key);
    QString error;
    // Writes the record, the run's state, the heartbeat and the away spans to the key's file; a
    // failure is reported at most once per frame and never while the session ends.
    if (RunJournal::Write(RunJournal::FilePath(ProgramOptions->BaseDir(), record.key),
                          {record, m_run, m_heartbeat, m_away ? m_away->Spans() : QList<TAwaySpan>()},
                          &error)
        || m_journalErrorShown || m_quiet)
        return;
    // Once: the next heartbeat would fail the same way.
    m_journalErrorShown = true;
    m_prompter.warning(QStringLiteral("The timer cannot keep the journal of its run in %1\n"
                                      "The run is stored when it stops, but it would be lost if the "
                                      "program ended unexpectedly.")
                           .arg(error));
}

bool TProjectTimerFrame::StoreUnstoredRuns()
{
    bool stored = true;
    // At session end no dialog may open, so a failure only yields false; the rows stay queued
    // either way.
    if (m_quiet) {
        try {
            storeRuns();
        } catch (const std::exception &) {
            stored = false;
        }
    } else {
        stored = guarded(m_prompter, [this] { storeRuns(); });
    }
    // The status bar shows what is still queued whether or not storing worked.
    showUnstoredRuns();
    return stored;
}

void TProjectTimerFrame::storeRuns()
{
    // Only the new rows go to the database; none of the table is read.
    // A record with the run's key is this run's: another copy of the program
    // sharing the folder took it from the journal. It gets the real end.
    while (!m_unstoredRuns.isEmpty()) {
        // A row leaves the queue only after its insert or update returns, so an exception keeps it
        // and every row behind it for the next attempt.
        InsertOrUpdateRow(*dmData, QStringLiteral("TIMESHEET"), QStringLiteral("TS_PK"), m_unstoredRuns.first(),
                          {QStringLiteral("TS_CREATEDATE")});
        const QString key = m_unstoredRuns.takeFirst().value(QStringLiteral("TS_PK")).toString();
        // Its journal file and lock are dropped only now that the database holds the run.
        RunJournal::Remove(ProgramOptions->BaseDir(), key);
        m_journalLocks.erase(key);
    }
}

// Moves a nested frame's queued rows and journal locks into this frame, so they outlive that frame
// and go in with this frame's next store.
void TProjectTimerFrame::TakeUnstoredRuns(TProjectTimerFrame &other)
{
    m_unstoredRuns.append(other.m_unstoredRuns);
    other.m_unstoredRuns.clear();
    m_journalLocks.merge(other.m_journalLocks);
    showUnstoredRuns();
}

void TProjectTimerFrame::showUnstoredRuns()
{
    const int count = UnstoredRunCount();
    if (count == 0) {
        StatusPanel1->clear();
        return;
    }
    // With three queued rows, e.g., the panel reads that 3 timer runs are not stored yet.
    StatusPanel1->setText(count == 1 ? QStringLiteral("1 timer run is not stored yet; Reload stores it.")
                                     : QStringLiteral("%1 timer runs are not stored yet; Reload stores them.")
                                           .arg(count));
}

void TProjectTimerFrame::TogglePause()
{
    if (!m_run.InProgress())
        return;
    if (m_run.Paused()) {
        m_run.Resume(m_clock.now());
        PauseAction->setText(PauseCaption);
    } else {
        m_run.Pause(m_clock.now());
        PauseAction->setText(ResumeCaption);
    }
    // The tracker, the controls (Stop and Interrupt are off while paused) and the journal follow
    // each change of pause state.
    runChanged();
    SetRunningControls(true);
    journalRun();
}

void TProjectTimerFrame::InterruptTimer()
{
    // Only one interruption at a time, and only during a run.
    if (!m_run.InProgress() || m_run.Interrupted())
        return;
    // The interruption is begun and journaled before the modal dialog opens, so its start is kept
    // even if the program ends while the dialog is open.
    m_run.BeginInterruption(m_clock.now());
    runChanged();
    SetRunningControls(true);
    journalRun();
    {
        // The form lives only in this block: its nested frame hands over its queued runs and locks
        // before both are destroyed at the block's end.
        TInterruptForm form(m_prompter, m_clock, this);
        m_prompter.runDialog(form);
        TakeUnstoredRuns(*form.TimerFrame());
    }
    // An automatic stop while the dialog was open has closed the
    // interruption already.
    m_run.EndInterruption(m_clock.now());
    runChanged();
    // The controls follow whatever state the run is in after the dialog, stopped or still going.
    SetRunningControls(m_run.InProgress());
    TimerActive = anyRunInProgress();
    if (m_run.InProgress())
        journalRun();
}

void TProjectTimerFrame::SetIdleSource(TIdleSource *source)
{
    // Replacing the source discards the old tracker with its spans; a null source leaves the frame
    // without away tracking.
    delete m_away;
    m_away = nullptr;
    m_idleSource = source;
    if (!source)
        return;
    // The tracker watches the given source and this frame's run, and is owned by the frame.
    m_away = new TAwayTracker(m_clock, *source, m_run, this);
    connect(m_away, &TAwayTracker::SpansChanged, this, [this] {
        if (m_run.InProgress())
            journalRun();
    });
    // Asked from the event loop, not from within the source's signal.
    connect(m_away, &TAwayTracker::UserReturned, this, &TProjectTimerFrame::askAboutAway, Qt::QueuedConnection);
    // The threshold is taken from the options straight away.
    ApplyIdleOption();
}

void TProjectTimerFrame::ApplyIdleOption()
{
    // IdleMinutes is widened to 64 bits before the multiplication; 15 minutes gives 900000 ms.
    if (m_away)
        m_away->SetThreshold(qint64(ProgramOptions->IdleMinutes) * 60 * 1000);
}

// Called after the start, stop, pause, resume and interruption changes of m_run so the tracker can
// follow them.
void TProjectTimerFrame::runChanged()
{
    if (m_away)
        m_away->RunChanged();
}

void TProjectTimerFrame::askAboutAway()
{
    // A call while the question is already open, at session end, without a tracker or outside a
    // run returns at once.
    if (m_askingAway || m_quiet || !m_away || !m_run.InProgress())
        return;
    const QList<TAwaySpan> spans = m_away->Returned();
    if (spans.isEmpty())
        return;
    // The key is kept to tell afterwards whether the same run is still going.
    const QString runKey = m_runKey;
    m_askingAway = true;
    const std::optional<TIdleTimeForm::Decision> decision = TIdleTimeForm::Ask(m_prompter, spans, this);
    m_askingAway = false;
    // The timer went on meanwhile: the run may have stopped by itself or
    // with the session, which stored the spans as unconfirmed work.
    if (m_quiet || !m_run.InProgress() || m_runKey != runKey)
        return;
    // Without an answer the spans wait for the next question.
    if (!decision)
        return;
    answerAway(*decision, spans);
    // The user left again while the question was open.
    if (m_run.InProgress() && !m_away->Returned().isEmpty())
        QMetaObject::invokeMethod(this, &TProjectTimerFrame::askAboutAway, Qt::QueuedConnection);
}

void TProjectTimerFrame::answerAway(const TIdleTimeForm::Decision &decision, const QList<TAwaySpan> &spans)
{
    // Apply changes the run as the decision says and returns journal entries to be booked as runs
    // of their own.
    const QList<RunJournal::Entry> booked =
        AwayAnswers::Apply(decision, spans, m_run, m_categoryKey, m_clock.now());
    // The tracker drops the answered spans, counted from the front.
    m_away->Answered(int(spans.size()));
    if (!m_run.InProgress()) {
        // Stopped where the user first left: what came after is not the run's.
        m_away->TakeAll(m_run.EndMoment());
        finishRun();
    } else {
        // A run that goes on shows its new elapsed time at once instead of at the next tick.
        cell(m_activeRow, DurationColumn)->setText(shortDurationText(m_run.Elapsed(m_clock.now())));
        journalRun();
    }
    // Booked entries are stored after the run itself was finished or journaled.
    storeBooked(booked);
}

void TProjectTimerFrame::storeBooked(const QList<RunJournal::Entry> &entries)
{
    if (entries.isEmpty())
        return;
    // Journaled first, like a stopped run: a refused record stays for later.
    for (const RunJournal::Entry &entry : entries) {
        lockJournal(entry.record.key);
        // The entry is queued for the database whether or not its journal file was written.
        RunJournal::Write(RunJournal::FilePath(ProgramOptions->BaseDir(), entry.record.key), entry, nullptr);
        m_unstoredRuns.append(TimesheetValues(entry.record, entry.run, entry.heartbeat, ProgramOptions->Billing));
    }
    StoreUnstoredRuns();
}

// Ends the session without dialogs: each open interruption's frame ends its own session first, its
// form is closed, and then this frame's run stops and is stored.
void TProjectTimerFrame::EndSession()
{
    m_quiet = true;
    // The interruption dialog is a child of the frame whose run it interrupts.
    const auto forms = findChildren<TInterruptForm *>(QString(), Qt::FindDirectChildrenOnly);
    for (TInterruptForm *form : forms) {
        form->TimerFrame()->EndSession();
        // The nested frame's run has already stopped, so the form's close query lets it close.
        form->done(QDialog::Rejected);
    }
    StopTimer();
}

// Rewrites the journal of each run in progress, nested frames first.
void TProjectTimerFrame::WriteJournals()
{
    const auto forms = findChildren<TInterruptForm *>(QString(), Qt::FindDirectChildrenOnly);
    for (TInterruptForm *form : forms)
        form->TimerFrame()->WriteJournals();
    if (m_run.InProgress())
        journalRun();
}

// Selects the first row named TEMP PROJECT and starts it through the Start action, so the same
// checks apply; with no such row nothing happens.
void TProjectTimerFrame::StartTempTimer()
{
    for (int row = 0; row < ProjectGrid->rowCount(); ++row) {
        if (cellText(row, ProjectNameColumn) != TempProjectName)
            continue;
        ProjectGrid->setCurrentCell(row, ProjectNameColumn);
        StartTimeAction->trigger();
        return;
    }
}

// Clears the times, unchecks each Billable box (only items that have one), the notes and the
// category; queued runs stay and remain shown.
void TProjectTimerFrame::ResetGrid()
{
    m_activeRow = -1;
    for (int row = 0; row < ProjectGrid->rowCount(); ++row) {
        for (int column : {StartTimeColumn, EndTimeColumn, DurationColumn})
            cell(row, column)->setText(QString());
        QTableWidgetItem *billable = cell(row, BillableColumn);
        if (billable->flags() & Qt::ItemIsUserCheckable)
            billable->setCheckState(Qt::Unchecked);
    }
    showUnstoredRuns();
    ProjectNotes->clear();
    // Setting -1 raises currentIndexChanged, which clears the key; the explicit clear also covers
    // a combo already at -1, which raises nothing.
    JvDBLookupCombo1->setCurrentIndex(-1);
    m_categoryKey.clear();
    Validators->ClearErrors();
}

void TProjectTimerFrame::EditTaskDescription()
{
    const QString text = ProjectNotes->toPlainText();
    const QString edited = EditNotes(m_prompter, QStringLiteral("Task Description"), text, this);
    // Only a real change is written back, since setPlainText replaces the text with its undo
    // history.
    if (edited != text)
        ProjectNotes->setPlainText(edited);
}

void TProjectTimerFrame::AddCategory()
{
    // A saved category refreshes the shared list itself.
    TBaseDetailForm::Create<TCategoryDetailForm>(m_prompter, m_clock, this)->AddRecord();
}

void TProjectTimerFrame::SetRunningControls(bool running)
{
    // Starting, resetting and reloading are off during a run, so the grid's rows and m_activeRow
    // stay put until it ends.
    for (QAction *a : {StartTimeAction, ResetAction, ReloadAction, TempTimerAction,
                       LoadActiveProjectsAction, LoadAllProjectsAction})
        a->setEnabled(!running);
    PopupEditorAction->setEnabled(running);
    ProjectNotes->setEnabled(running);
    // While the interruption dialog is open the run can only be stopped
    // automatically: a pause would overlap the interruption.
    PauseAction->setEnabled(running && !m_run.Interrupted());
    StopTimerAction->setEnabled(running && !m_run.Paused() && !m_run.Interrupted());
    InterruptAction->setEnabled(running && !m_run.Paused() && !m_run.Interrupted());
}

// The running project's name and elapsed time; outside a run, the program's title and version.
QString TProjectTimerFrame::TrayHintText() const
{
    if (!m_run.InProgress())
        return Prompter::applicationTitle() + QLatin1Char(' ') + QLatin1String(ProgramVersion);
    return cellText(m_activeRow, ProjectNameColumn) + QStringLiteral(" - ")
           + shortDurationText(m_run.Elapsed(m_clock.now()));
}

// Collects this frame's run and those of all nested frames, each measured at the same moment.
QList<TWorkInProgress> TProjectTimerFrame::WorkInProgress() const
{
    const QDateTime now = m_clock.now();
    QList<TWorkInProgress> work;
    if (const auto own = ownWorkInProgress(now))
        work << *own;
    for (const TProjectTimerFrame *nested : findChildren<TProjectTimerFrame *>())
        if (const auto theirs = nested->ownWorkInProgress(now))
            work << *theirs;
    return work;
}

std::optional<TWorkInProgress> TProjectTimerFrame::ownWorkInProgress(const QDateTime &now) const
{
    if (!m_run.InProgress())
        return std::nullopt;
    TWorkInProgress work;
    // The work counts on the day the run started, even past midnight.
    work.day = m_run.StartMoment().date();
    work.msecs = m_run.WorkedSoFar(now);
    const TRunRecord record = currentRecord();
    work.billable = record.billable;
    work.clientKey = record.clientKey;
    work.clientName = cellText(m_activeRow, ClientNameColumn);
    work.projectKey = record.projectKey;
    work.projectName = record.projectName;
    work.categoryKey = record.categoryKey;
    // The combo's text names the category only while a key is chosen.
    work.categoryName = m_categoryKey.isEmpty() ? QString() : JvDBLookupCombo1->currentText();
    return work;
}

// true saves the grid's widths under the frame's object name; false loads them and then widens the
// name column to fit.
void TProjectTimerFrame::StoreColumnWidths(bool save)
{
    if (save)
        SaveGridColumnWidths(ProjectGrid, objectName(), ColumnCount);
    else {
        LoadGridColumnWidths(ProjectGrid, objectName(), ColumnCount);
        fitProjectNames();
    }
}

// A stored width of 80 with names needing 140 gives 140, while a wider stored width stays; the
// cast reaches sizeHintForColumn through the base class that declares it public.
void TProjectTimerFrame::fitProjectNames()
{
    // Every name shows whole, whatever width was stored: the user must see
    // which project Start times.
    ProjectGrid->setColumnWidth(ProjectNameColumn,
                                std::max(ProjectGrid->columnWidth(ProjectNameColumn),
                                         static_cast<QAbstractItemView *>(ProjectGrid)
                                             ->sizeHintForColumn(ProjectNameColumn)));
}

void TProjectTimerFrame::createShortcuts()
{
    // The access keys of the captions, as shortcuts of the frame: a tool
    // button shows its caption without acting on its access key. Stop and
    // Temp share Alt+T: they are never enabled together.
    const QList<QPair<QAction *, Qt::Key>> keys = {
        {StartTimeAction, Qt::Key_S}, {StopTimerAction, Qt::Key_T}, {TempTimerAction, Qt::Key_T},
        {ResetAction, Qt::Key_R},     {ReloadAction, Qt::Key_L},    {PopupEditorAction, Qt::Key_E},
        {InterruptAction, Qt::Key_I}, {CategoriesAction, Qt::Key_C}, {PauseAction, Qt::Key_P}};
    for (const auto &[action, key] : keys) {
        action->setShortcut(QKeySequence(Qt::ALT | key));
        // Each frame's shortcuts apply only within its own widgets, so a nested frame and the
        // frame it interrupts do not compete for a key.
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        // The frame must hold the actions for their shortcuts to work, and eventFilter scans
        // exactly these.
        addAction(action);
    }
    // Some of these keys also open menus of the main window (Alt+T Tools,
    // Alt+R Reports): while the focus is in the frame, the frame's command
    // wins.
    qApp->installEventFilter(this);
}

bool TProjectTimerFrame::eventFilter(QObject *watched, QEvent *event)
{
    // A double click on the Task Description box's frame opens the notes editor.
    if (watched == GroupBox1 && event->type() == QEvent::MouseButtonDblClick) {
        guarded(m_prompter, [this] { EditTaskDescription(); });
        return true;
    }
    // The frame takes its access keys from the shortcuts (the menu bar's
    // too) and acts on the key press itself, which then types nothing into
    // the control that has the focus.
    if (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) {
        // The filter sees every object's events; only keys aimed at this frame or a widget inside
        // it are handled.
        auto *focus = qobject_cast<QWidget *>(watched);
        const QKeySequence key(static_cast<QKeyEvent *>(event)->keyCombination());
        if (focus && (focus == this || isAncestorOf(focus))) {
            for (QAction *action : actions()) {
                // Only enabled actions count, which lets Stop and Temp share Alt+T.
                if (action->isEnabled() && action->shortcut() == key) {
                    // Accepting the override keeps Qt from dispatching the key as a shortcut, the
                    // menu bar's included, and sends it on as a key press, which this filter then
                    // consumes and acts on.
                    event->accept();
                    if (event->type() == QEvent::KeyPress)
                        action->trigger();
                    return true;
                }
            }
        }
    }
    // All other events go on to their normal handling.
    return QWidget::eventFilter(watched, event);
}
