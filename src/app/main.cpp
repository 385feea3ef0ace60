// The main window of the program (the program's entry point is zorvant.cpp):
// its creation brings the program-wide objects to life; it hosts the project
// timer and the record lists on its pages, carries the commands, and runs
// the closing sequence. The tray icon is tray.cpp; the placement file is
// framework/windowplacement.cpp.
#include "app/main.h"

#include "app/sessionsignals.h"
#include "app/tray.h"

#include "core/apperror.h"
#include "core/clock.h"
#include "core/durationformats.h"
#include "framework/timeractive.h"
#include "framework/makeaction.h"
#include "core/messages.h"
#include "framework/programfont.h"
#include "core/prompter.h"
#include "core/summaryperiod.h"
#include "core/taskprogress.h"
#include "core/version.h"
#include "data/clientdataset.h"
#include "data/data.h"
#include "data/summaryqueries.h"
#include "framework/reportrunner.h"
#include "framework/windowplacement.h"
#include "reports/commonhelpers.h"
#include "screens/customtimesheet.h"
#include "screens/client.h"
#include "screens/importfile.h"
#include "screens/options.h"
#include "screens/listcategories.h"
#include "screens/listclients.h"
#include "screens/listprojects.h"
#include "screens/listtimesheets.h"
#include "screens/project.h"
#include "screens/summary.h"
#include "screens/timesheet.h"
#include "settings/optionsclass.h"
#include "timer/idlewatcher.h"
#include "timer/projecttimer.h"
#include "timer/runrecovery.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDialog>
#include <QPushButton>
#include <QScopeGuard>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QGuiApplication>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindowStateChangeEvent>

namespace {

// The record lists the navigation bar opens, by the caption of its button.
// Lists that do not exist yet have no entry, so their buttons open nothing.
using ListFactory = std::function<TBaseListFrame *(Prompter &, Clock &, QWidget *)>;
const QList<QPair<QString, ListFactory>> &navigationTable()
{
    static const QList<QPair<QString, ListFactory>> table = {
        {QStringLiteral("Clients"),
         [](Prompter &p, Clock &c, QWidget *parent) -> TBaseListFrame * {
             return TBaseListFrame::Create<TListClientsFrame>(p, c, parent);
         }},
        {QStringLiteral("Projects"),
         [](Prompter &p, Clock &c, QWidget *parent) -> TBaseListFrame * {
             return TBaseListFrame::Create<TListProjectsFrame>(p, c, parent);
         }},
        {QStringLiteral("Timesheets"),
         [](Prompter &p, Clock &c, QWidget *parent) -> TBaseListFrame * {
             return TBaseListFrame::Create<TListTimesheetsFrame>(p, c, parent);
         }},
        {QStringLiteral("Categories"),
         [](Prompter &p, Clock &c, QWidget *parent) -> TBaseListFrame * {
             return TBaseListFrame::Create<TListCategoriesFrame>(p, c, parent);
         }},
    };
    return table;
}

} // namespace

TMainForm::TMainForm(Prompter &prompter, Clock &clock, const QString &baseDir,
                     const QString &programDir, QWidget *parent)
    : QMainWindow(parent), m_prompter(prompter), m_clock(clock), m_baseDir(baseDir)
{
    setObjectName(QStringLiteral("MainForm"));
    if (!m_baseDir.endsWith(QLatin1Char('/')))
        m_baseDir += QLatin1Char('/');
    FormCreate(baseDir, programDir);
}

TMainForm::~TMainForm()
{
    qApp->removeEventFilter(this);
    FreeProgramObjects();
}

void TMainForm::FormCreate(const QString &baseDir, const QString &programDir)
{
    // A database that cannot be opened fails every step that needs it, with
    // the same error; it is shown once.
    const Prompter::ErrorsOnce once(m_prompter);
    BuildDurationFormats();
    // From the start: the session may end while start-up asks something.
    m_sessionSignals = new TSessionSignals(this);
    connect(m_sessionSignals, &TSessionSignals::Received, this, &TMainForm::EndSession);

    // After an error in the options file the program goes on with the values
    // read so far; the user has seen the error once.
    ProgramOptions = new TProgramOptions(baseDir, programDir);
    guarded(m_prompter, [] { ProgramOptions->Create(); });

    // A database that cannot be opened is reported; the window still opens and
    // every later database operation reports its own error.
    dmData = new TdmData(m_prompter, *ProgramOptions, qApp);
    guarded(m_prompter, [this] {
        // The database client library puts its own handlers on SIGINT and
        // SIGTERM at this first attach, failed or not; ours take their place
        // again before a failure is reported.
        const auto reinstall = qScopeGuard([this] { m_sessionSignals->Install(); });
        dmData->DataModuleCreate();
    });
    // The session manager asks for the data at a logout, but also at a
    // checkpoint of a session that goes on: the journals are brought up to
    // date; its quit request at logout follows (see eventFilter).
    connect(qGuiApp, &QGuiApplication::commitDataRequest, this, [this] {
        if (m_timerFrame)
            m_timerFrame->WriteJournals();
    });
    connect(qApp, &QCoreApplication::aboutToQuit, this, &TMainForm::EndSession);

    resize(620, 540);
    setMinimumSize(620, 540);
    if (const QScreen *screen = this->screen()) {
        // The first start takes most of the screen, so a list shows whole;
        // a small screen (or a large scale) may hold less than the minimum.
        const QRect available = screen->availableGeometry();
        setMinimumSize(minimumSize().boundedTo(available.size()));
        QRect frame(QPoint(0, 0),
                    (QSizeF(available.size()) * 0.8).toSize().expandedTo(minimumSize()).boundedTo(available.size()));
        frame.moveCenter(available.center());
        setGeometry(frame);
    }
    setWindowTitle(Messages::format(Msg::MainCaption, {QLatin1String(ProgramMajorVersion)}));

    SetupForm();
}

void TMainForm::createActions()
{
    ExitAction = MakeAction(this, "ExitAction", QStringLiteral("E&xit"), QStringLiteral("Exit the program."),
                        QStyle::SP_DialogCloseButton);
    ExitAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_X));
    ExitAction->setShortcutContext(Qt::WindowShortcut);
    // Ctrl+X reaches Exit from text fields too (see eventFilter).
    qApp->installEventFilter(this);
    OptionsAction = MakeAction(this, "OptionsAction", QStringLiteral("&Options..."), {},
                           QStyle::SP_FileDialogDetailedView);
    MarkInvoicedAction = MakeAction(this, "MarkInvoicedAction", QStringLiteral("Mark as &Invoiced..."),
                                    QStringLiteral("Mark the billable records the Timesheets page "
                                                   "lists as invoiced."));
    UnmarkInvoiceAction = MakeAction(this, "UnmarkInvoiceAction", QStringLiteral("&Unmark Invoice..."),
                                     QStringLiteral("Take an invoice away from its records."));
    InvoiceHistoryAction = MakeAction(this, "InvoiceHistoryAction", QStringLiteral("Invoice &History"),
                                      QStringLiteral("Every mark and unmark, newest first."));
    ClientAction = MakeAction(this, "ClientAction", QStringLiteral("&Client"),
                          QStringLiteral("Add new client."), QStyle::SP_DirHomeIcon);
    ProjectAction = MakeAction(this, "ProjectAction", QStringLiteral("&Project"),
                           QStringLiteral("Add new project."), QStyle::SP_DirIcon);
    TimesheetAction = MakeAction(this, "TimesheetAction", QStringLiteral("&Timesheet"),
                             QStringLiteral("Add new timesheet."), QStyle::SP_FileIcon);
    AboutAction = MakeAction(this, "AboutAction", QStringLiteral("About..."), {}, QStyle::SP_CustomBase);
    ImportAction = MakeAction(this, "ImportAction", QStringLiteral("&Import..."),
                              QStringLiteral("Import time records from another time tracker or from an export."),
                              QStyle::SP_DialogOpenButton);
    BackupAction = MakeAction(this, "BackupAction", QStringLiteral("&Backup ..."), {}, QStyle::SP_DriveHDIcon);
    RestoreAction = MakeAction(this, "RestoreAction", QStringLiteral("&Restore ..."), {},
                           QStyle::SP_BrowserReload);
    ListClientsRptAction = MakeAction(this, "ListClientsRptAction", QStringLiteral("List &Clients ..."), {},
                                  QStyle::SP_CustomBase);
    ListProjectsRptAction = MakeAction(this, "ListProjectsRptAction", QStringLiteral("List &Projects ..."),
                                   {}, QStyle::SP_CustomBase);
    ListTimesheetsRptAction = MakeAction(this, "ListTimesheetsRptAction",
                                     QStringLiteral("List &Timesheets ..."), {},
                                     QStyle::SP_CustomBase);
    CustomTimesheetReportAction = MakeAction(this, "CustomTimesheetReportAction",
                                         QStringLiteral("&Custom Timesheet ..."), {},
                                         QStyle::SP_CustomBase);
    HelpAction = MakeAction(this, "HelpAction", QStringLiteral("Zorvant Help"), {},
                        QStyle::SP_DialogHelpButton);
    PauseTimerAction = MakeAction(this, "PauseTimerAction", QStringLiteral("Pause Timer"), {},
                              QStyle::SP_MediaPause);
    InterruptTimerAction = MakeAction(this, "InterruptTimerAction", QStringLiteral("Interrupt Timer ..."),
                                  {}, QStyle::SP_MediaSeekForward);
    SummaryAction = MakeAction(this, "SummaryAction", QStringLiteral("&Summary"),
                               QStringLiteral("Where the time went: hours and amounts by period, client, "
                                              "project and category."),
                               QStyle::SP_FileDialogContentsView);


    connect(ExitAction, &QAction::triggered, this, &QWidget::close);
    BindGuarded(ImportAction, m_prompter, [this] { ImportActionExecute(); });
    BindGuarded(BackupAction, m_prompter, [this] { dmData->BackupOrRestore(BackupAction->objectName()); });
    BindGuarded(RestoreAction, m_prompter, [this] { dmData->BackupOrRestore(RestoreAction->objectName()); });
    for (QAction *a : {ListClientsRptAction, ListProjectsRptAction, ListTimesheetsRptAction})
        BindGuarded(a, m_prompter, [this, a] { runListReport(a); });
    BindGuarded(ClientAction, m_prompter, [this] { AddRecordWith<TClientDetailForm>(); });
    BindGuarded(ProjectAction, m_prompter, [this] { AddRecordWith<TProjectDetailForm>(); });
    BindGuarded(TimesheetAction, m_prompter, [this] { AddRecordWith<TTimesheetDetailForm>(); });
    BindGuarded(OptionsAction, m_prompter, [this] { OptionsActionExecute(); });
    for (auto [own, ofList] : {std::pair{MarkInvoicedAction, &TListTimesheetsFrame::MarkInvoicedAction},
                               std::pair{UnmarkInvoiceAction, &TListTimesheetsFrame::UnmarkInvoiceAction},
                               std::pair{InvoiceHistoryAction, &TListTimesheetsFrame::InvoiceHistoryAction}}) {
        BindGuarded(own, m_prompter, [this, ofList] {
            OpenListPage(QStringLiteral("Timesheets"));
            if (QWidget *page = m_pages->currentWidget())
                if (auto *list = page->findChild<TListTimesheetsFrame *>())
                    (list->*ofList)->trigger();
        });
    }
    BindGuarded(CustomTimesheetReportAction, m_prompter, [this] {
        TCustomPrintTimesheetForm form(m_prompter, m_clock, this);
        m_prompter.runDialog(form);
    });
    BindGuarded(HelpAction, m_prompter, [this] { HelpActionExecute(); });
    BindGuarded(AboutAction, m_prompter, [this] { AboutActionExecute(); });
    BindGuarded(PauseTimerAction, m_prompter, [this] { PauseTimerActionExecute(); });
    BindGuarded(InterruptTimerAction, m_prompter, [this] { m_timerFrame->InterruptAction->trigger(); });
    BindGuarded(SummaryAction, m_prompter, [this] { OpenListPage(QStringLiteral("Summary")); });
}

void TMainForm::createMenus()
{
    QMenu *file = menuBar()->addMenu(QStringLiteral("&File"));
    file->addAction(ImportAction);
    file->addSeparator();
    file->addActions({BackupAction, RestoreAction});
    file->addSeparator();
    file->addAction(ExitAction);
    QMenu *reports = menuBar()->addMenu(QStringLiteral("&Reports"));
    reports->addAction(SummaryAction);
    reports->addSeparator();
    reports->addActions({ListClientsRptAction, ListProjectsRptAction, ListTimesheetsRptAction});
    reports->addSeparator();
    reports->addAction(CustomTimesheetReportAction);
    QMenu *toolsMenu = menuBar()->addMenu(QStringLiteral("&Tools"));
    toolsMenu->addActions({MarkInvoicedAction, UnmarkInvoiceAction, InvoiceHistoryAction});
    toolsMenu->addSeparator();
    toolsMenu->addAction(OptionsAction);
    QMenu *help = menuBar()->addMenu(QStringLiteral("&Help"));
    help->addActions({HelpAction, AboutAction});

    QToolBar *tools = addToolBar(QStringLiteral("ToolBar"));
    tools->setObjectName(QStringLiteral("ToolBar1"));
    tools->setMovable(false);
    tools->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    tools->setIconSize(QSize(16, 16));
    tools->addActions({ClientAction, ProjectAction, TimesheetAction});
    tools->addSeparator();
    tools->addAction(SummaryAction);
    tools->addSeparator();
    tools->addAction(OptionsAction);
    // The tool bar's Options button reads without the dots.
    if (auto *button = qobject_cast<QToolButton *>(tools->widgetForAction(OptionsAction)))
        button->setText(QStringLiteral("&Options"));
    tools->addSeparator();
    tools->addAction(ExitAction);
    // Tab reaches the tool bar's buttons: Client, Project and Timesheet are
    // in no menu.
    for (QAction *a : tools->actions())
        if (QWidget *w = tools->widgetForAction(a); w && !a->isSeparator()) {
            w->setMinimumSize(63, 36);
            w->setFocusPolicy(Qt::TabFocus);
        }
}

void TMainForm::SetupForm()
{
    setFont(ProgramFont());
    createActions();
    createMenus();
    createNavigationBar();
    createPages();
    createStatusBar();
    createTray();
    createTimerFrame();
    // Before the check: a recovered run may be one more unclassified record.
    guarded(m_prompter, [this] { RecoverLeftOverRuns(m_prompter, m_clock, ProgramOptions->BaseDir()); });
    guarded(m_prompter, [] { dmData->CheckUnclassifiedRecords(); });
}

void TMainForm::createNavigationBar()
{
    auto *central = new QWidget(this);
    auto *row = new QHBoxLayout(central);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    setCentralWidget(central);

    auto *navigation = new QWidget(central);
    navigation->setObjectName(QStringLiteral("NavigationBar"));
    navigation->setFixedWidth(120);
    auto *navLayout = new QVBoxLayout(navigation);
    navLayout->setContentsMargins(2, 2, 2, 2);
    auto *group = new QLabel(QStringLiteral("Zorvant"), navigation);
    group->setObjectName(QStringLiteral("NavigationGroup"));
    group->setAlignment(Qt::AlignCenter);
    group->setStyleSheet(QStringLiteral("background: #d8d8d8; font-weight: bold; padding: 3px;"));
    navLayout->addWidget(group);
    const QList<QPair<QString, QStyle::StandardPixmap>> buttons = {
        {QStringLiteral("Clients"), QStyle::SP_DirHomeIcon},
        {QStringLiteral("Projects"), QStyle::SP_DirIcon},
        {QStringLiteral("Timesheets"), QStyle::SP_FileDialogListView},
        {QStringLiteral("Categories"), QStyle::SP_FileDialogDetailedView},
        {QStringLiteral("Summary"), QStyle::SP_FileDialogContentsView}};
    for (const auto &[caption, icon] : buttons) {
        auto *button = new QToolButton(navigation);
        button->setObjectName(caption + QStringLiteral("Button"));
        button->setText(caption);
        button->setIcon(style()->standardIcon(icon));
        button->setIconSize(QSize(32, 32));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setAutoRaise(true);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        connect(button, &QToolButton::clicked, this,
                [this, caption] { guarded(m_prompter, [this, caption] { OpenListPage(caption); }); });
        navLayout->addWidget(button);
        m_navigation << button;
    }
    navLayout->addStretch();
    row->addWidget(navigation);
}

void TMainForm::createPages()
{
    // The caption panel: the maroon title strip above the pages.
    QWidget *central = centralWidget();
    auto *captionPanel = new QWidget(central);
    auto *panelLayout = new QVBoxLayout(captionPanel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->setSpacing(0);
    auto *strip = new QWidget(captionPanel);
    strip->setObjectName(QStringLiteral("TitleStrip"));
    strip->setAttribute(Qt::WA_StyledBackground);
    strip->setStyleSheet(QStringLiteral("#TitleStrip { background: maroon; }"));
    auto *stripLayout = new QHBoxLayout(strip);
    stripLayout->setContentsMargins(6, 2, 2, 2);
    m_title = new QLabel(strip);
    m_title->setObjectName(QStringLiteral("TitleLabel"));
    QFont titleFont(QStringLiteral("Georgia"), 10);
    titleFont.setBold(true);
    m_title->setFont(titleFont);
    m_title->setStyleSheet(QStringLiteral("color: white;"));
    stripLayout->addWidget(m_title, 1);
    m_closePage = new QToolButton(strip);
    m_closePage->setObjectName(QStringLiteral("ClosePageButton"));
    m_closePage->setAutoRaise(true);
    m_closePage->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    m_closePage->setToolTip(QStringLiteral("Close this page"));
    connect(m_closePage, &QToolButton::clicked, this, &TMainForm::ClosePage);
    stripLayout->addWidget(m_closePage);
    panelLayout->addWidget(strip);

    m_pages = new QTabWidget(captionPanel);
    m_pages->setObjectName(QStringLiteral("PageControl"));
    m_pages->setTabPosition(QTabWidget::South);
    panelLayout->addWidget(m_pages, 1);
    static_cast<QHBoxLayout *>(central->layout())->addWidget(captionPanel, 1);

    auto *timerPage = new QWidget;
    timerPage->setObjectName(QStringLiteral("ProjectTimerPage"));
    auto *timerLayout = new QVBoxLayout(timerPage);
    timerLayout->setContentsMargins(0, 0, 0, 0);
    m_pages->addTab(timerPage, QStringLiteral("Project Timer"));
    m_pages->setCurrentIndex(0);
    connect(m_pages, &QTabWidget::currentChanged, this, &TMainForm::PageChange);
    PageChange();
}

void TMainForm::createStatusBar()
{
    m_statusPanel1 = new QLabel(this);
    m_statusPanel1->setFixedWidth(120);
    m_statusPanel2 = new QLabel(this);
    statusBar()->addWidget(m_statusPanel1);
    statusBar()->addWidget(m_statusPanel2);
    m_runningTotals = new QLabel(this);
    m_runningTotals->setObjectName(QStringLiteral("RunningTotalsLabel"));
    m_runningTotals->setAccessibleName(QStringLiteral("Worked hours"));
    statusBar()->addPermanentWidget(m_runningTotals);
    statusBar()->setSizeGripEnabled(false);

    m_minuteTimer = new QTimer(this);
    m_minuteTimer->setInterval(60 * 1000);
    connect(m_minuteTimer, &QTimer::timeout, this, &TMainForm::minuteTick);
    m_dayTimer = new QTimer(this);
    m_dayTimer->setSingleShot(true);
    connect(m_dayTimer, &QTimer::timeout, this, &TMainForm::DayChanged);
    if (dmData)
        connect(dmData, &TdmData::DataChanged, this, [this] { UpdateRunningTotals(true); });
}

void TMainForm::createTimerFrame()
{
    QWidget *timerPage = m_pages->widget(0);
    m_timerFrame = new TProjectTimerFrame(m_prompter, m_clock, timerPage);
    timerPage->layout()->addWidget(m_timerFrame);
    // Time away from the computer while a run counts is asked about.
    m_idleWatcher = new TIdleWatcher(this);
    m_timerFrame->SetIdleSource(m_idleWatcher);
    // A nested timer's stop must not stop the tray while the outer run goes on.
    m_timerFrame->OnTimerStateChange = [this](bool on) {
        SetTrayAnimation(on || TimerActive);
        runStateChanged();
    };
    // The totals start from the day the window opens.
    DayChanged();
}

void TMainForm::createTray()
{
    m_trayMenu = new QMenu(this);
    m_trayMenu->setObjectName(QStringLiteral("TrayMenu"));
    m_trayMenu->addActions({ClientAction, ProjectAction, TimesheetAction});
    m_trayMenu->addSeparator();
    m_trayMenu->addActions({PauseTimerAction, InterruptTimerAction});
    m_trayMenu->addSeparator();
    m_trayMenu->addAction(ExitAction);
    connect(m_trayMenu, &QMenu::aboutToShow, this, &TMainForm::TrayMenuAboutToShow);

    m_tray = new TTrayIcon(m_trayMenu, [this] {
        return m_timerFrame ? m_timerFrame->TrayHintText() : Prompter::applicationTitle();
    }, this);
    connect(m_tray, &TTrayIcon::restoreRequested, this, [this] {
        showNormal();
        activateWindow();
        m_tray->Hide();
    });
}

bool TMainForm::TrayAnimating() const
{
    return m_tray->Animating();
}

bool TMainForm::TrayShowsPauseImage() const
{
    return m_tray->ShowsPauseImage();
}

void TMainForm::SetTrayAnimation(bool on)
{
    m_tray->SetAnimation(on);
}

void TMainForm::PauseTimerActionExecute()
{
    // With no run to pause the image stays as it is.
    if (!m_timerFrame->PauseAction->isEnabled())
        return;
    m_timerFrame->PauseAction->trigger();
    m_tray->SwapPauseImage();
}

void TMainForm::TrayMenuAboutToShow()
{
    InterruptTimerAction->setEnabled(m_timerFrame->InterruptAction->isEnabled());
    PauseTimerAction->setEnabled(m_timerFrame->PauseAction->isEnabled());
    PauseTimerAction->setText(m_timerFrame->PauseAction->text());
}

QToolButton *TMainForm::NavigationButton(const QString &caption) const
{
    for (QToolButton *b : m_navigation)
        if (b->text() == caption)
            return b;
    return nullptr;
}

void TMainForm::OpenListPage(const QString &caption)
{
    for (int i = 0; i < m_pages->count(); ++i) {
        if (m_pages->tabText(i) == caption) {
            m_pages->setCurrentIndex(i);
            return;
        }
    }
    if (caption == u"Summary") {
        openSummaryPage();
        return;
    }
    const auto &table = navigationTable();
    const auto entry = std::find_if(table.begin(), table.end(),
                                    [&](const auto &e) { return e.first == caption; });
    if (entry == table.end())
        return;
    // A list that cannot be built leaves no empty page behind.
    auto page = std::make_unique<QWidget>();
    auto *layout = new QVBoxLayout(page.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(entry->second(m_prompter, m_clock, page.get()));
    m_pages->setCurrentIndex(m_pages->addTab(page.release(), caption));
}

void TMainForm::openSummaryPage()
{
    auto page = std::make_unique<QWidget>();
    auto *layout = new QVBoxLayout(page.get());
    layout->setContentsMargins(0, 0, 0, 0);
    auto *summary = new TSummaryFrame(m_prompter, m_clock, page.get());
    summary->WorkInProgress = [this] { return workInProgress(); };
    connect(summary, &TSummaryFrame::OpenTimesheets, this, [this](const TTimesheetSearch &search) {
        guarded(m_prompter, [this, search] {
            OpenListPage(QStringLiteral("Timesheets"));
            const int index = m_pages->currentIndex();
            if (m_pages->tabText(index) != u"Timesheets")
                return;
            if (auto *list = m_pages->widget(index)->findChild<TListTimesheetsFrame *>())
                list->ShowRecordsOf(search);
        });
    });
    layout->addWidget(summary);
    m_pages->setCurrentIndex(m_pages->addTab(page.release(), QStringLiteral("Summary")));
}

TSummaryFrame *TMainForm::SummaryFrame() const
{
    return m_pages ? m_pages->findChild<TSummaryFrame *>() : nullptr;
}

QList<TWorkInProgress> TMainForm::workInProgress() const
{
    return m_timerFrame ? m_timerFrame->WorkInProgress() : QList<TWorkInProgress>();
}

void TMainForm::runStateChanged()
{
    if (timerRunning() && !m_minuteTimer->isActive())
        m_minuteTimer->start();
    else if (!timerRunning())
        m_minuteTimer->stop();
    UpdateRunningTotals(false);
    if (TSummaryFrame *summary = SummaryFrame())
        summary->RunningChanged();
}

void TMainForm::minuteTick()
{
    if (m_clock.now().date() != m_totalsDay) {
        DayChanged();
        return;
    }
    runStateChanged();
}

void TMainForm::DayChanged()
{
    const QDateTime now = m_clock.now();
    m_totalsDay = now.date();
    // The next midnight by the clock, a second late so that it has passed.
    const qint64 untilMidnight = now.msecsTo(now.date().addDays(1).startOfDay()) + 1000;
    m_dayTimer->start(int(qBound<qint64>(1000, untilMidnight, qint64(24) * 3600 * 1000)));
    UpdateRunningTotals(true);
    if (TSummaryFrame *summary = SummaryFrame())
        guarded(m_prompter, [summary] { summary->DayChanged(); });
}

void TMainForm::UpdateRunningTotals(bool requery)
{
    const QDate today = m_clock.now().date();
    const QDate weekStart = SummaryPeriod::WeekStart(today, QLocale().firstDayOfWeek());
    // While the backup tool has the database, the figures wait for its end.
    if (requery && dmData && !dmData->BackupRunning()) {
        // A passive display: a database that cannot be read shows no
        // figures here, and what the user does next reports the error.
        try {
            m_storedToday = SummaryQueries::WorkedMsecs(*dmData, today, today);
            m_storedWeek = SummaryQueries::WorkedMsecs(*dmData, weekStart, weekStart.addDays(6));
        } catch (const std::exception &) {
            m_storedToday = m_storedWeek = 0;
            m_runningTotals->clear();
            return;
        }
    }
    qint64 runningToday = 0, runningWeek = 0;
    for (const TWorkInProgress &work : workInProgress()) {
        if (work.day == today)
            runningToday += work.msecs;
        if (work.day >= weekStart && work.day <= weekStart.addDays(6))
            runningWeek += work.msecs;
    }
    m_runningTotals->setText(QStringLiteral("Today %1 \u00b7 This week %2")
                                 .arg(SummaryPeriod::HoursMinutes(m_storedToday + runningToday),
                                      SummaryPeriod::HoursMinutes(m_storedWeek + runningWeek)));
}

void TMainForm::PageChange()
{
    const int index = m_pages->currentIndex();
    m_title->setText(index >= 0 ? m_pages->tabText(index) : QString());
    m_closePage->setVisible(index > 0);
}

void TMainForm::ClosePage()
{
    const int index = m_pages->currentIndex();
    if (index <= 0)
        return;
    QWidget *page = m_pages->widget(index);
    // The page that follows takes over; the first when the last one closed.
    const int next = index + 1 < m_pages->count() ? index : 0;
    m_pages->removeTab(index);
    delete page;
    m_pages->setCurrentIndex(next);
    PageChange();
}

void TMainForm::runListReport(QAction *action)
{
    QString report;
    if (action == ListClientsRptAction) {
        dmData->PrepareClientReport(QString());
        report = QStringLiteral("listclients");
    } else if (action == ListProjectsRptAction) {
        dmData->PrepareProjectReport(QString(), QString());
        report = QStringLiteral("listprojects");
    } else {
        dmData->PrepareTimesheetReport(QString(), QString(), 0, 0, false, false);
        report = QStringLiteral("listtimesheets");
    }
    RunDataModuleReport(m_prompter, m_clock, report, this);
}

void TMainForm::OptionsActionExecute()
{
    if (!TOptionsForm::Execute(m_prompter, ProgramOptions->BaseDir(), this, ProgramOptions->ProgramDir(),
                               m_idleWatcher ? m_idleWatcher->InputUnavailableReason() : QString()))
        return;
    // The open lists, the timer and its journal belong to the database the
    // program started with: another location counts from the next start.
    const QString runningLocation = ProgramOptions->DataLocation;
    ProgramOptions->LoadOptions();
    if (m_timerFrame)
        m_timerFrame->ApplyIdleOption();
    if (TProgramOptions::DatabaseFileIn(runningLocation) != ProgramOptions->DatabaseFile()) {
        ProgramOptions->DataLocation = runningLocation;
        m_prompter.information(QStringLiteral("The new database location is used from the next "
                                              "start of Zorvant."));
    }
}

void TMainForm::ImportActionExecute()
{
    if (!ImportFile(m_prompter, m_clock, this))
        return;
    // The import's nested loops may have closed pages meanwhile: the lists
    // are looked up afresh.
    dmData->RefreshCategories();
    for (TBaseListFrame *list : m_pages->findChildren<TBaseListFrame *>())
        list->RefreshList();
    if (m_timerFrame && !TimerActive)
        m_timerFrame->ReloadAction->trigger();
}

void TMainForm::HelpActionExecute()
{
    // The user manual, an HTML page, opens in the desktop's browser.
    const QString file = ProgramOptions->ProgramDir() + QStringLiteral("zorvant.html");
    if (CheckFileExists(m_prompter, file) && !m_prompter.openDocument(file))
        m_prompter.error(QStringLiteral("No program could be started to show %1.")
                             .arg(QDir::toNativeSeparators(file)));
}

void TMainForm::AboutActionExecute()
{
    QDialog about(this);
    about.setObjectName(QStringLiteral("AboutBox"));
    about.setWindowTitle(QStringLiteral("About Zorvant"));
    auto *layout = new QVBoxLayout(&about);
    auto *name = new QLabel(QStringLiteral("Zorvant Time Tracker"), &about);
    QFont big = name->font();
    big.setPointSize(16);
    name->setFont(big);
    layout->addWidget(name);
    layout->addWidget(new QLabel(QStringLiteral("Version %1").arg(QLatin1String(ProgramVersion)), &about));
    auto *ok = new QPushButton(QStringLiteral("OK"), &about);
    connect(ok, &QPushButton::clicked, &about, &QDialog::accept);
    layout->addWidget(ok, 0, Qt::AlignRight);
    m_prompter.runDialog(about);
}

bool TMainForm::timerRunning() const
{
    return m_timerFrame && m_timerFrame->TimerRunning();
}

bool TMainForm::FormCloseQuery()
{
    if (timerRunning()) {
        m_prompter.warning(Messages::text(Msg::TimerActiveOnExit));
        return false;
    }
    if (ProgramOptions->ConfirmExit && !m_prompter.confirm(Messages::text(Msg::ConfirmExit)))
        return false;
    if (ProgramOptions->BackupOnExit)
        guarded(m_prompter, [this] { dmData->BackupOrRestore(BackupAction->objectName()); });
    // The session may have ended during the backup: its end stored the runs,
    // and nobody is there to answer.
    if (m_sessionEnded)
        return true;
    // Runs the database refused are stored now; their journals offer them
    // again at the next start.
    if (m_timerFrame && m_timerFrame->UnstoredRunCount() > 0 && !m_timerFrame->StoreUnstoredRuns()
        && !m_prompter.confirm(QStringLiteral("%1 timer run(s) could not be stored in the database.\n"
                                              "The next start offers to store them.\n"
                                              "Do you still want to quit?")
                                   .arg(m_timerFrame->UnstoredRunCount())))
        return false;
    // A failing check is reported and closing goes on: with a missing database
    // the program could otherwise never be closed.
    guarded(m_prompter, [] { dmData->CheckUnclassifiedRecords(); });
    return true;
}

void TMainForm::closeEvent(QCloseEvent *event)
{
    event->ignore();
    if (m_closed || m_sessionEnded) {
        event->accept();
        return;
    }
    // The backup tool is still at work on the database, or a long task on
    // what closing frees: closing waits for it.
    if (dmData->BackupRunning() || TaskProgress::AnyRunning() || !FormCloseQuery())
        return;
    storePlacement();
    m_closed = true;
    FreeProgramObjects();
    event->accept();
    m_tray->Hide();
    // Closed from the tray the window is hidden, and closing a hidden window
    // does not end the program by itself.
    QCoreApplication::quit();
}

void TMainForm::EndSession()
{
    if (m_closed || m_sessionEnded)
        return;
    m_sessionEnded = true;
    // First, so that a dialog still open, or opened by what follows,
    // returns at once instead of waiting for an answer.
    QCoreApplication::exit(0);
    if (m_timerFrame)
        m_timerFrame->EndSession();
    // A window never shown has no placement of its own to keep.
    if (m_placementApplied)
        storePlacement(false);
    if (m_tray)
        m_tray->Hide();
}

void TMainForm::FreeProgramObjects()
{
    // The lists and the timer keep their column widths in the program folder.
    while (m_pages && m_pages->count() > 1) {
        QWidget *page = m_pages->widget(m_pages->count() - 1);
        m_pages->removeTab(m_pages->count() - 1);
        delete page;
    }
    delete m_timerFrame;
    m_timerFrame = nullptr;
    if (dmData)
        guarded(m_prompter, [] { dmData->CloseData(); });
    delete dmData;
    dmData = nullptr;
    // Last: the data module reads the database's location from the options.
    delete ProgramOptions;
    ProgramOptions = nullptr;
}

bool TMainForm::eventFilter(QObject *watched, QEvent *event)
{
    // The application is asked to quit, and not by the window's own accepted
    // close (EndSession lets that one pass): the session manager at logout.
    if (watched == qApp && event->type() == QEvent::Quit)
        EndSession();
    // Ctrl+X is Exit wherever the focus is in the window, a text field included.
    if (event->type() == QEvent::ShortcutOverride) {
        auto *key = static_cast<QKeyEvent *>(event);
        auto *widget = qobject_cast<QWidget *>(watched);
        if (key->keyCombination() == QKeyCombination(Qt::ControlModifier, Qt::Key_X) && widget
            && widget->window() == this) {
            event->ignore();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TMainForm::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    if (m_statusPanel2)
        m_statusPanel2->setFixedWidth(qMax(0, statusBar()->width() - m_statusPanel1->width()
                                                  - m_runningTotals->sizeHint().width() - 16));
}

void TMainForm::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // Minimised, the window leaves the task bar for the tray.
    if (event->type() == QEvent::WindowStateChange && isMinimized()) {
        m_tray->Show();
        QTimer::singleShot(0, this, &QWidget::hide);
    }
}

void TMainForm::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    m_tray->Hide();
    if (!m_placementApplied) {
        m_placementApplied = true;
        applyPlacement();
    }
}

QString TMainForm::PlacementFile() const
{
    return m_baseDir + QStringLiteral("mainform.xml");
}

void TMainForm::storePlacement(bool report)
{
    TWindowPlacement placement;
    placement.showCmd = isMaximized()   ? TWindowPlacement::Maximized
                        : isMinimized() ? TWindowPlacement::Minimized
                                        : TWindowPlacement::Normal;
    placement.pixelsPerInch = screen() ? int(screen()->logicalDotsPerInch()) : 96;
    placement.normal = normalGeometry();
    if (report) {
        guarded(m_prompter, [&] { WriteWindowPlacement(PlacementFile(), placement); });
        return;
    }
    try {
        WriteWindowPlacement(PlacementFile(), placement);
    } catch (const std::exception &) {
        // The session is ending: nobody is there to read about it.
    }
}

void TMainForm::applyPlacement()
{
    const std::optional<TWindowPlacement> placement = ReadWindowPlacement(PlacementFile());
    const int dpi = screen() ? int(screen()->logicalDotsPerInch()) : 96;
    if (!placement || placement->pixelsPerInch != dpi)
        return;
    QRect rect = placement->normal;
    if (rect.width() < minimumWidth() || rect.height() < minimumHeight())
        return;
    // A window placed on a screen that is gone, smaller or scaled up since
    // comes back whole onto the screen that shows most of it (no smaller
    // than the window can be).
    QList<QRect> screens = {QGuiApplication::primaryScreen()->availableGeometry()};
    for (const QScreen *s : QGuiApplication::screens())
        screens << s->availableGeometry();
    rect = FitOntoScreens(rect, screens);
    rect.setSize(rect.size().expandedTo(minimumSize()));
    setGeometry(rect);
    if (placement->showCmd == TWindowPlacement::Maximized)
        setWindowState(windowState() | Qt::WindowMaximized);
}
