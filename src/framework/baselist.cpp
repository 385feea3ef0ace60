/*
 * Gives a list page its tool bar, search box, grid over a TClientDataset, navigator and status
 * bar, and runs the list's statement ListSQL into the dataset. Construct runs after construction
 * so the derived ConfigureList and the hooks called by SetupFrame reach overrides; SetupFrame
 * binds each command through guarded, builds the columns, reads the list, resets the search and
 * loads stored column widths. Rows come in batches: each batch ends in rowsArrived, the end of the
 * fetch in rowsComplete, and m_loading records whether a query or a reread is loading, which row
 * to make current again and which status to show when done. A header click sorts rows already in
 * memory where it can and queries again where not; New, Edit and Delete use the form
 * DetailFormClass makes and then read the list again.
 */
#include "framework/baselist.h"

#include "core/apperror.h"
#include "framework/timeractive.h"
#include "framework/makeaction.h"
#include "core/messages.h"
#include "framework/programfont.h"
#include "core/prompter.h"
#include "data/clientdataset.h"
#include "data/data.h"
#include "data/engineorder.h"
#include "framework/basedetail.h"
#include "framework/columnchooser.h"
#include "framework/columnwidths.h"
#include "framework/datasetexporter.h"
#include "framework/exportdialog.h"
#include "framework/listgridmodel.h"
#include "framework/navigatorbar.h"
#include "framework/reportrunner.h"
#include "framework/validators.h"
#include "settings/optionsclass.h"

#include <QAbstractButton>
#include <QAction>
#include <QEvent>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QStatusBar>
#include <QStyle>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

TBaseListFrame::TBaseListFrame(Prompter &prompter, Clock &clock, QWidget *parent)
    : QWidget(parent), m_prompter(prompter), m_clock(clock)
{
    setFont(ProgramFont());
    // The actions are made first, as the tool bar, the search buttons and the menu take their text
    // and tool tips from them.
    FindAction = MakeAction(this, "FindAction", QStringLiteral("&Find"),
                        QStringLiteral("Find records which satisfy the given criteria."),
                        QStyle::SP_CustomBase);
    ResetAction = MakeAction(this, "ResetAction", QStringLiteral("&Reset"),
                         QStringLiteral("Reset the fields."), QStyle::SP_CustomBase);
    NewAction = MakeAction(this, "NewAction", QStringLiteral("&New"), QStringLiteral("Add a new record."),
                       QStyle::SP_FileIcon);
    EditAction = MakeAction(this, "EditAction", QStringLiteral("&Edit"),
                        QStringLiteral("Edit the selected record."), QStyle::SP_FileDialogDetailedView);
    DeleteAction = MakeAction(this, "DeleteAction", QStringLiteral("&Delete"),
                          QStringLiteral("Delete the selected record."), QStyle::SP_TrashIcon);
    ExportAction = MakeAction(this, "ExportAction", QStringLiteral("E&xport"),
                          QStringLiteral("Export the contents of the list."),
                          QStyle::SP_DialogSaveButton);
    PrintAction = MakeAction(this, "PrintAction", QStringLiteral("&Print"),
                         QStringLiteral("Print the contents of the list."),
                         QStyle::SP_FileDialogContentsView);

    JvToolBar1 = new QToolBar(this);
    JvToolBar1->setObjectName(QStringLiteral("JvToolBar1"));
    JvToolBar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    JvToolBar1->setFixedHeight(42);
    JvToolBar1->setIconSize(QSize(20, 20));
    // Each tool bar button is its own widget, so a list can hide one while the
    // command stays in the context menu.
    auto addButton = [this](QAction *action) {
        auto *button = new QToolButton(JvToolBar1);
        button->setObjectName(action->objectName() + QStringLiteral("Button"));
        button->setDefaultAction(action);
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setAutoRaise(true);
        button->setFixedSize(46, 36);
        // addWidget returns the tool bar's own entry for the button; that entry, not the command,
        // is what HideToolBarButton hides.
        m_toolBarEntries.insert(action, JvToolBar1->addWidget(button));
    };
    for (QAction *a : {NewAction, EditAction, DeleteAction})
        addButton(a);
    JvToolBar1->addSeparator();
    for (QAction *a : {ExportAction, PrintAction})
        addButton(a);

    SearchBox = new QGroupBox(this);
    SearchBox->setObjectName(QStringLiteral("SearchBox"));
    // The filter on the search box is what turns Enter in a search field into Find.
    SearchBox->installEventFilter(this);
    SearchBox->setFixedHeight(92);
    RecordCountLabel = new QLabel(SearchBox);
    RecordCountLabel->setObjectName(QStringLiteral("RecordCountLabel"));
    RecordCountLabel->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    FindButton = new QPushButton(FindAction->text(), SearchBox);
    FindButton->setObjectName(QStringLiteral("FindButton"));
    FindButton->setToolTip(FindAction->toolTip());
    FindButton->setDefault(true);
    FindButton->setAutoDefault(true);
    ResetButton = new QPushButton(ResetAction->text(), SearchBox);
    ResetButton->setObjectName(QStringLiteral("ResetButton"));
    ResetButton->setToolTip(ResetAction->toolTip());
    connect(FindButton, &QPushButton::clicked, FindAction, &QAction::trigger);
    connect(ResetButton, &QPushButton::clicked, ResetAction, &QAction::trigger);

    ListDataset = new TClientDataset(this);
    ListDataset->setObjectName(QStringLiteral("ListDataset"));
    GridModel = new TListGridModel(ListDataset, this);
    ListGrid = new QTableView(this);
    ListGrid->setObjectName(QStringLiteral("ListGrid"));
    ListGrid->setModel(GridModel);
    ListGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    ListGrid->setAlternatingRowColors(true);
    QPalette gridPalette = ListGrid->palette();
    // Alternate rows take the tool tip background colour.
    gridPalette.setColor(QPalette::AlternateBase, QToolTip::palette().color(QPalette::ToolTipBase));
    ListGrid->setPalette(gridPalette);
    ListGrid->verticalHeader()->setDefaultSectionSize(19);
    // A narrow fixed vertical header serves only as a row marker.
    ListGrid->verticalHeader()->setFixedWidth(12);
    ListGrid->horizontalHeader()->setFixedHeight(19);
    ListGrid->horizontalHeader()->setMinimumSectionSize(4);
    ListGrid->horizontalHeader()->setSectionsClickable(true);
    // No sort arrow shows until the first header click, which turns it on.
    ListGrid->horizontalHeader()->setSortIndicatorShown(false);
    ListGrid->horizontalHeader()->setStyleSheet(
        QStringLiteral("QHeaderView::section { color: navy; font-weight: bold; }"));
    ListGrid->setContextMenuPolicy(Qt::CustomContextMenu);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    PopupMenu1->addActions({NewAction, EditAction, DeleteAction});
    PopupMenu1->addSeparator();
    PopupMenu1->addActions({ExportAction, PrintAction});
    connect(ListGrid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { PopupMenu1->popup(ListGrid->viewport()->mapToGlobal(pos)); });

    SMDBAccessNavigator1 = new TNavigatorBar(ListGrid, this);
    SMDBAccessNavigator1->setObjectName(QStringLiteral("SMDBAccessNavigator1"));
    JvStatusBar1 = new QStatusBar(this);
    JvStatusBar1->setObjectName(QStringLiteral("JvStatusBar1"));
    JvStatusBar1->setSizeGripEnabled(false);

    // The end of a fetch runs inside guarded, so an error raised while finishing, AfterListQuery
    // included, is shown instead of escaping the signal.
    connect(ListDataset, &TClientDataset::FetchFinished, this,
            [this] { guarded(m_prompter, [this] { rowsComplete(); }); });
    connect(ListDataset, &TClientDataset::FetchFailed, this, &TBaseListFrame::listFetchFailed);
    // rowsInserted comes once per arriving batch.
    connect(ListDataset, &QAbstractItemModel::rowsInserted, this, &TBaseListFrame::rowsArrived);
    // Both are filtered because mouse presses reach the viewport and key presses the grid.
    ListGrid->installEventFilter(this);
    ListGrid->viewport()->installEventFilter(this);

    Validators = new TValidators(this);
    // The exporter reads the same dataset the grid shows.
    m_exporter = std::make_unique<TDatasetExporter>(*ListDataset);
    m_exporter->SetClock(&m_clock);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(JvToolBar1);
    layout->addWidget(SearchBox);
    layout->addSpacing(4);
    layout->addWidget(ListGrid, 1);
    layout->addWidget(SMDBAccessNavigator1);
    layout->addWidget(JvStatusBar1);
}

TBaseListFrame::~TBaseListFrame()
{
    // A frame destroyed before Construct finished stores no widths.
    if (m_constructed)
        StoreColumnWidths(true);
}

void TBaseListFrame::Construct()
{
    // ConfigureList runs before SetupFrame, which builds the columns and reads the list.
    ConfigureList();
    SetupFrame();
    m_constructed = true;
}

void TBaseListFrame::SetupFrame()
{
    ListGrid->setAccessibleName(ListName());
    RecordCountLabel->clear();
    BindGuarded(FindAction, m_prompter, [this] { FindActionExecute(); });
    BindGuarded(ResetAction, m_prompter, [this] { ResetActionExecute(); });
    BindGuarded(NewAction, m_prompter, [this] { NewActionExecute(); });
    BindGuarded(EditAction, m_prompter, [this] { EditActionExecute(); });
    BindGuarded(DeleteAction, m_prompter, [this] { DeleteActionExecute(); });
    BindGuarded(ExportAction, m_prompter, [this] { ExportActionExecute(); });
    BindGuarded(PrintAction, m_prompter, [this] { PrintActionExecute(); });
    // A double click edits the row under it.
    connect(ListGrid, &QAbstractItemView::doubleClicked, EditAction, &QAction::trigger);
    // The grid's top-left corner opens the column chooser.
    if (auto *corner = ListGrid->findChild<QAbstractButton *>()) {
        // Drops the corner button's own connections, Qt's select-all among them, before the
        // chooser is connected.
        corner->disconnect();
        corner->setToolTip(QStringLiteral("Select columns"));
        corner->setAccessibleName(QStringLiteral("Select columns"));
        connect(corner, &QAbstractButton::clicked, this,
                [this] { guarded(m_prompter, [this] { ChooseColumns(); }); });
    }
    connect(ListGrid->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { guarded(m_prompter, [this, column] { ListGridTitleClick(column); }); });
    connect(SMDBAccessNavigator1, &TNavigatorBar::newClicked, NewAction, &QAction::trigger);
    connect(SMDBAccessNavigator1, &TNavigatorBar::deleteClicked, DeleteAction, &QAction::trigger);
    // The navigator follows each change of the current row.
    connect(ListGrid->selectionModel(), &QItemSelectionModel::currentRowChanged,
            SMDBAccessNavigator1, &TNavigatorBar::Refresh);

    // A database error leaves the list empty; the frame still comes up.
    guarded(m_prompter, [this] {
        CreateColumns();
        RefreshList();
    });
    // Placed after the first query, as the count label's size depends on its text.
    ArrangeSearchButtons();
    // Reset clears the criteria and, as SearchRefused is still false here, reads the list again.
    guarded(m_prompter, [this] { ResetActionExecute(); });
    // Defaults come after the reset, so its clearing does not erase them.
    InitSearchDefaults();
    // Loaded last, once the columns exist; the stored widths then replace those AddColumn set.
    StoreColumnWidths(false);
}

void TBaseListFrame::InitSearchDefaults()
{
    SearchRefused = false;
}

void TBaseListFrame::CreateColumns() {}

void TBaseListFrame::AddColumn(const QString &field, const QString &title, int width,
                               std::function<QString(const QVariant &)> display)
{
    // A width of 0 or less keeps the grid's default.
    GridModel->AddColumn(field, title, std::move(display));
    if (width > 0)
        ListGrid->setColumnWidth(GridModel->columnCount() - 1, width);
}

void TBaseListFrame::RefreshList()
{
    // exchange reads and clears the flag in one step: only the refresh right after a header click
    // may sort in memory, and one that sortInMemory turns down queries the database.
    if (std::exchange(m_sortClicked, false) && sortInMemory())
        return;
    // The scope guard turns updates back on also when RunListQuery throws.
    ListGrid->setUpdatesEnabled(false);
    SMDBAccessNavigator1->setUpdatesEnabled(false);
    const auto resume = qScopeGuard([this] {
        ListGrid->setUpdatesEnabled(true);
        SMDBAccessNavigator1->setUpdatesEnabled(true);
    });
    RunListQuery();
}

void TBaseListFrame::RunListQuery()
{
    // A query that fails leaves an empty list and no count of an older one.
    RecordCountLabel->clear();
    JvStatusBar1->clearMessage();
    m_loading.Clear();
    ListDataset->Close();
    ListDataset->SetCommandText(ListSQL);
    ListDataset->OpenInBatches(*dmData);
    // The first row becomes current as soon as any row is in.
    if (ListDataset->RecordCount() > 0)
        setCurrentRow(0);
    // While rows are still coming, the count shows those in so far and finishListQuery waits for
    // rowsComplete.
    if (ListDataset->Fetching()) {
        m_loading.BeginQuery();
        showRecordCount();
        SMDBAccessNavigator1->Refresh();
        return;
    }
    finishListQuery();
}

bool TBaseListFrame::sortInMemory()
{
    // Sorting in memory needs every row in and the two statements equal once
    // EngineOrder::WithoutOrder has gone over both; otherwise the click queries again.
    if (!ListDataset->Active() || ListDataset->Fetching()
        || EngineOrder::WithoutOrder(ListSQL) != EngineOrder::WithoutOrder(ListDataset->CommandText()))
        return false;
    const std::optional<QList<EngineOrder::Key>> keys = EngineOrder::OrderOf(ListSQL);
    // An order EngineOrder cannot read sends the click to the query.
    if (!keys)
        return false;
    QStringList fields;
    for (const EngineOrder::Key &key : *keys)
        fields << key.field;
    const QString fieldList = fields.join(QLatin1Char(','));
    // TextsCompareByCodePoint is asked once per comma-joined field list for the frame's life; a
    // false answer sends every later click on those fields to the query.
    if (!m_textsByCodePoint.contains(fieldList))
        m_textsByCodePoint.insert(fieldList, EngineOrder::TextsCompareByCodePoint(*dmData, fields));
    if (!m_textsByCodePoint.value(fieldList))
        return false;
    // As RunListQuery would end for a result that is in at once.
    ListGrid->setUpdatesEnabled(false);
    const auto resume = qScopeGuard([this] { ListGrid->setUpdatesEnabled(true); });
    JvStatusBar1->clearMessage();
    m_loading.Clear();
    // A refused sort returns to RefreshList, which then queries; the status and loading state are
    // already cleared.
    if (!ListDataset->SortRows(*keys))
        return false;
    // The dataset's text now holds the new order, so a later click compares against it.
    ListDataset->SetCommandText(ListSQL);
    setCurrentRow(0);
    finishListQuery();
    return true;
}

void TBaseListFrame::finishListQuery()
{
    showRecordCount();
    // An empty list shows no rows and no fields.
    if (ListDataset->RecordCount() == 0)
        ListDataset->Close();
    SMDBAccessNavigator1->Refresh();
    AfterListQuery();
    // A status kept by ShowStatus while the rows loaded is shown once they are all in; a null text
    // means none was kept, unlike an empty one.
    if (const QString status = m_loading.TakeStatus(); !status.isNull())
        JvStatusBar1->showMessage(status);
}

void TBaseListFrame::rowsArrived()
{
    // A list read again after an add or edit keeps the count of its query.
    if (m_loading.QueryLoading())
        showRecordCount();
    placeWishedRow();
    SMDBAccessNavigator1->Refresh();
}

void TBaseListFrame::rowsComplete()
{
    // A list that got shorter than the row that was current ends on its
    // last row.
    int row = -1;
    // Finish tells which kind of load ended and, through row, which row to make current, -1 for
    // none.
    const TListLoading::Kind loading = m_loading.Finish(ListDataset->RecordCount(), row);
    if (row >= 0)
        setCurrentRow(row);
    if (loading == TListLoading::Kind::ListQuery) {
        finishListQuery();
        return;
    }
    // A reread that ends keeps the count label of its query.
    if (ListDataset->RecordCount() == 0)
        ListDataset->Close();
    SMDBAccessNavigator1->Refresh();
}

void TBaseListFrame::placeWishedRow()
{
    // TakeRow is given the rows in so far and returns -1 when no row is to be placed now.
    if (const int row = m_loading.TakeRow(ListDataset->RecordCount()); row >= 0)
        setCurrentRow(row);
}

void TBaseListFrame::setCurrentRow(int row)
{
    // Column 0 stands for the whole row, as the grid selects rows.
    ListGrid->setCurrentIndex(GridModel->index(row, 0));
}

void TBaseListFrame::userActed()
{
    // Every command and each mouse or key press in the grid passes this on to m_loading.
    m_loading.UserActed();
}

bool TBaseListFrame::eventFilter(QObject *watched, QEvent *event)
{
    // Only what the user does counts: the grid also moves its current row
    // by itself (when it gets the focus after a reload).
    const QEvent::Type type = event->type();
    if (watched == SearchBox && type == QEvent::KeyPress) {
        // Enter in a search field (which leaves the key to its box) is Find.
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Only Enter in a plain line edit is taken over; other controls keep their own Enter.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter)
            && qobject_cast<QLineEdit *>(SearchBox->focusWidget())) {
            FindAction->trigger();
            return true;
        }
        return QWidget::eventFilter(watched, event);
    }
    // Presses on the grid and its viewport count as the user's; events of the grid's own doing
    // pass unnoted.
    if (type == QEvent::MouseButtonPress || type == QEvent::KeyPress)
        userActed();
    return QWidget::eventFilter(watched, event);
}

void TBaseListFrame::listFetchFailed(const QString &error)
{
    // As when the query fails at once: an empty list, no count (a list read
    // again keeps the count of its query), the error.
    if (m_loading.QueryLoading()) {
        RecordCountLabel->clear();
        JvStatusBar1->clearMessage();
    }
    m_loading.Clear();
    SMDBAccessNavigator1->Refresh();
    // The error is shown after the list is reset, so the dialog sits over the emptied state.
    showStandardError(m_prompter, error);
}

void TBaseListFrame::showRecordCount()
{
    // The count is of the rows in so far while a fetch is running.
    RecordCountLabel->setText(Messages::format(Msg::RecordCount, {ListDataset->RecordCount()}));
    RecordCountLabel->adjustSize();
}

void TBaseListFrame::reopenList()
{
    // The list is read again with the same statement, its rows coming as a
    // query's do; the current row stays current once it is in again. A list
    // whose query was still loading ends as that query would.
    const bool queryLoading = ListDataset->Fetching() && m_loading.QueryLoading();
    // Without a current row, row 0 is the one restored.
    const int row = std::max(0, ListGrid->currentIndex().row());
    ListDataset->Close();
    m_loading.Clear();
    ListDataset->OpenInBatches(*dmData);
    // Begun after OpenInBatches, so placeWishedRow can at once place the row if the first batch
    // already holds it.
    m_loading.BeginReopen(row, queryLoading);
    placeWishedRow();
    // While rows are still coming, rowsComplete follows from FetchFinished; otherwise it is called
    // here.
    if (ListDataset->Fetching()) {
        SMDBAccessNavigator1->Refresh();
        return;
    }
    rowsComplete();
}

void TBaseListFrame::ShowStatus(const QString &text)
{
    JvStatusBar1->showMessage(text);
    // Kept so finishListQuery can show the text again after a running load has cleared the status
    // bar.
    m_loading.KeepStatus(text);
}

void TBaseListFrame::ArrangeSearchButtons()
{
    // Find sits 8 pixels from the box's right edge, Reset 8 pixels below it, and the count label
    // at the bottom left.
    FindButton->move(SearchBox->width() - FindButton->width() - 8, 16);
    ResetButton->move(FindButton->x(), FindButton->y() + FindButton->height() + 8);
    RecordCountLabel->adjustSize();
    RecordCountLabel->move(8, SearchBox->height() - RecordCountLabel->height() - 6);
}

void TBaseListFrame::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The positions depend on the box's width, so they are set again on every resize.
    ArrangeSearchButtons();
}

void TBaseListFrame::FindActionExecute()
{
    userActed();
    Validators->ClearErrors();
    // A refused Find is remembered, so the following Reset clears the fields without reading the
    // list.
    SearchRefused = !Validators->Validate();
    if (SearchRefused)
        return;
    int count = 0;
    // Only direct children of the search box are looked at; the exact-class test leaves out
    // classes derived from QLineEdit, which a subclass counts in GetOtherCriteriaCount.
    for (QObject *child : SearchBox->children()) {
        // Only plain text edits count here; other controls are the subclass's.
        if (child->metaObject() == &QLineEdit::staticMetaObject
            && !static_cast<QLineEdit *>(child)->text().isEmpty()) {
            count = 1;
            break;
        }
    }
    if (count == 0)
        count = GetOtherCriteriaCount();
    // Without any criterion nothing is queried.
    if (count == 0) {
        m_prompter.warning(Messages::text(Msg::NoSearchCriterion));
        return;
    }
    RefreshList();
}

void TBaseListFrame::ResetActionExecute()
{
    userActed();
    Validators->ClearErrors();
    // The subclass clears its own criteria first.
    ClearOtherCriteria();
    for (QObject *child : SearchBox->children())
        if (child->metaObject() == &QLineEdit::staticMetaObject)
            static_cast<QLineEdit *>(child)->clear();
    // After a refused Find the flag is used up: the fields are cleared and the list keeps its last
    // rows.
    if (SearchRefused) {
        SearchRefused = false;
        return;
    }
    RefreshList();
}

void TBaseListFrame::NewActionExecute()
{
    userActed();
    if (!DetailFormClass)
        return;
    const std::unique_ptr<TBaseDetailForm> form = DetailFormClass();
    // The result is not used.
    form->AddRecord();
    // Saved or not, the list is read again with the same statement.
    if (!ListSQL.isEmpty())
        reopenList();
}

void TBaseListFrame::EditActionExecute()
{
    userActed();
    if (!DetailFormClass || !ListDataset->Active())
        return;
    // The record current now is the one edited, whatever comes meanwhile.
    const int row = ListGrid->currentIndex().row();
    const std::unique_ptr<TBaseDetailForm> form = DetailFormClass();
    // The key is read from the row current at the click, before the dialog runs; with no current
    // row the key is empty.
    SelectedKey = row < 0 ? QString() : ListDataset->Value(row, form->GetKeyFieldName()).toString();
    // The list is read again only when the edit was saved.
    if (form->EditRecord(SelectedKey))
        reopenList();
}

QVariant TBaseListFrame::CurrentValue(const QString &field) const
{
    const int row = ListGrid->currentIndex().row();
    // A closed dataset or no current row gives a null value.
    if (!ListDataset->Active() || row < 0)
        return {};
    return ListDataset->Value(row, field);
}

void TBaseListFrame::DeleteActionExecute()
{
    userActed();
    if (TimerActive) {
        m_prompter.warning(Messages::text(Msg::DeleteWhileTimerActive));
        return;
    }
    // An empty list has no current row to delete.
    if (!ListDataset->Active())
        return;
    // The record current now is the one deleted: while the question is open
    // the list may go on loading and make another row current.
    const QString key = CurrentValue(GetKeyFieldName()).toString();
    // An empty text from DeleteRefusal allows the deletion; any other is shown instead.
    if (const QString refusal = DeleteRefusal(key); !refusal.isEmpty()) {
        m_prompter.warning(refusal);
        return;
    }
    if (!m_prompter.confirm(Messages::text(Msg::ConfirmDelete)))
        return;
    if (ProgramOptions->ForceBackupBeforeDelete)
        dmData->BackupOrRestore(QString());
    SelectedKey = key;
    ListGrid->setUpdatesEnabled(false);
    const auto resume = qScopeGuard([this] { ListGrid->setUpdatesEnabled(true); });
    // The base only reports the deletion; record kinds do the work, after which the list is
    // queried again.
    RemoveRecord(SelectedKey);
    RefreshList();
}

void TBaseListFrame::RemoveRecord(const QString &)
{
    m_prompter.information(Messages::text(Msg::RecordsDeleted));
}

void TBaseListFrame::ExportActionExecute()
{
    userActed();
    // Every row goes out, also those still on their way.
    if (!ListDataset->FetchAll())
        return;
    // Every field of the list goes out, but for the columns the user hid.
    QStringList hidden;
    // Grid columns and dataset fields can differ, so the hidden ones are collected by field name
    // and the exporter's filter checks each dataset column's name against them.
    for (int i = 0; i < GridModel->Columns().size(); ++i)
        if (ListGrid->isColumnHidden(i))
            hidden << GridModel->Columns()[i].field;
    m_exporter->SetColumnFilter([this, hidden](int column) {
        return !hidden.contains(ListDataset->FieldNames().value(column));
    });
    TExportDialog::Execute(*m_exporter, m_prompter, m_clock, this, ListName());
}

void TBaseListFrame::PrintActionExecute()
{
    userActed();
    // The order a report sets serves the print only: afterwards, also when
    // the layout is missing or the report fails, the list shows its
    // statement's order again.
    if (!ListDataset->FetchAll())
        return;
    // Declared before PrepareReport, so the order is cleared also when preparing throws.
    const auto unsorted = qScopeGuard([this] { ListDataset->SetIndexFieldNames(QString()); });
    PrepareReport();
    const auto handler = [this](const QString &name, QString &value,
                                const std::function<QVariant(const QString &)> &field) {
        ReporterGetValue(name, value, field);
    };
    // The report walked through the rows of the list.
    if (RunReport(m_prompter, m_clock, ListReportName, *ListDataset, handler, this))
        RefreshList();
}

void TBaseListFrame::ReporterGetValue(const QString &name, QString &value,
                                      const std::function<QVariant(const QString &)> &)
{
    // Only PAGEFOOTER is filled here; any other name leaves the value as it was.
    if (name == QLatin1String("PAGEFOOTER"))
        value = ReportPageFooter;
}

void TBaseListFrame::ListGridTitleClick(int column)
{
    userActed();
    // A column outside the model is ignored.
    if (column < 0 || column >= GridModel->Columns().size())
        return;
    // A second click on the same column turns the order round; another column starts ascending.
    if (column == m_sortColumn)
        m_sortAscending = !m_sortAscending;
    else {
        m_sortColumn = column;
        m_sortAscending = true;
    }
    QHeaderView *header = ListGrid->horizontalHeader();
    header->setSortIndicatorShown(true);
    // The up arrow means ascending. Qt draws its ascending order as a down
    // arrow, so the arrow is set the other way round.
    header->setSortIndicator(column, m_sortAscending ? Qt::DescendingOrder : Qt::AscendingOrder);
    SortDirection = m_sortAscending ? QStringLiteral("ASC") : QStringLiteral("DESC");
    SortField = GridModel->Columns()[column].field;
    // The subclass's hook runs before the refresh; sortInMemory compares the resulting ListSQL
    // with the statement the rows came from.
    SortFieldChanged();
    // Rows that are all in are put in the new order where they are.
    m_sortClicked = true;
    RefreshList();
    m_sortClicked = false;
    // Shown after the refresh, so the clearing at the start of a query or sort does not erase it.
    ShowStatus(QStringLiteral("SORTED BY ") + GridModel->Columns()[column].title);
}

void TBaseListFrame::StoreColumnWidths(bool save)
{
    const int columns = GridModel->columnCount();
    if (save) {
        // Stored under the frame's object name, so each list keeps its own widths and hidden
        // columns.
        SaveGridColumnWidths(ListGrid, objectName(), columns);
        SaveGridHiddenColumns(ListGrid, objectName(), columns);
    } else {
        LoadGridColumnWidths(ListGrid, objectName(), columns);
        LoadGridHiddenColumns(ListGrid, objectName(), columns);
    }
}

QString TBaseListFrame::ListName() const
{
    // "ListClientsFrame" lists "Clients".
    QString name = objectName();
    // A name without the prefix or suffix keeps that part as it is.
    if (name.startsWith(QLatin1String("List")))
        name.remove(0, 4);
    if (name.endsWith(QLatin1String("Frame")))
        name.chop(5);
    return name;
}

void TBaseListFrame::ChooseColumns()
{
    userActed();
    QList<TColumnChooser::Column> columns;
    for (int i = 0; i < GridModel->Columns().size(); ++i)
        columns.append({GridModel->Columns()[i].title, GridModel->Columns()[i].field,
                        !ListGrid->isColumnHidden(i)});
    TColumnChooser chooser(m_prompter, columns, this);
    if (m_prompter.runDialog(chooser) != QDialog::Accepted)
        return;
    // The chooser returns the visibility in the order the columns were given, so index i is grid
    // column i.
    const QList<bool> visible = chooser.Visible();
    for (int i = 0; i < visible.size(); ++i)
        ListGrid->setColumnHidden(i, !visible[i]);
}

void TBaseListFrame::HideToolBarButton(QAction *action)
{
    // An action that has no tool bar button gives null, and nothing changes.
    if (QAction *entry = m_toolBarEntries.value(action))
        entry->setVisible(false);
}
