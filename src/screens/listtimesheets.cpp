/*
 * Builds the timesheet list screen on top of the base list frame: four search rows with date
 * validators, a Print drop-down with two report variants, and the invoicing actions. RefreshList
 * turns the search box into a filter joining timesheets to their project, client and category,
 * keeps a copy of it for Mark as Invoiced, and hands the SQL to the base class. While rows arrive,
 * the dataset's reset and insert signals feed addDurations, which keeps a running millisecond
 * total; AfterListQuery shows that total in the status bar. PrepareReport sets the row order and
 * layout for the chosen print variant. ReporterGetValue answers the report's value requests from
 * the base class, then from the running totals, then from the data module.
 */
#include "screens/listtimesheets.h"

#include "core/apperror.h"
#include "core/clock.h"
#include "core/datetimevalue.h"
#include "core/durationformats.h"
#include "core/localeformats.h"
#include "framework/makeaction.h"
#include "core/messages.h"
#include "core/prompter.h"
#include "data/clientdataset.h"
#include "data/data.h"
#include "data/invoicing.h"
#include "data/sqlfilterclass.h"
#include "framework/datasetexporter.h"
#include "framework/dateedit.h"
#include "framework/editbutton.h"
#include "framework/editoptions.h"
#include "framework/listgridmodel.h"
#include "framework/validators.h"
#include "core/durations.h"
#include "screens/invoicehistory.h"
#include "screens/markinvoiced.h"
#include "screens/unmarkinvoice.h"
#include "screens/selectclientproject.h"
#include "screens/timesheet.h"
#include "screens/timesheetfields.h"

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>

using namespace TimesheetFields;

namespace {

// The search rows: labels at the left, controls beside them, 24 pixels apart.
constexpr int SearchTop = 18;
constexpr int SearchRowHeight = 24;
constexpr int SearchLabelLeft = 8;
constexpr int SearchControlLeft = 88;
// 18 + 4 × 24 + 26 = 140 pixels: the four rows plus room below them.
constexpr int SearchBoxHeight = SearchTop + 4 * SearchRowHeight + 26;

// The billed time of a record as the list shows it.
const QString BilledColumn = QStringLiteral("BILLED");

// Formats the Duration, Billed and Pause cells; a null value stays blank instead of showing a zero
// time.
QString shortDuration(const QVariant &value)
{
    return value.isNull() ? QString() : value.toTime().toString(ShortDurationFormat);
}
} // namespace

TListTimesheetsFrame::TListTimesheetsFrame(Prompter &prompter, Clock &clock, QWidget *parent)
    : TBaseListFrame(prompter, clock, parent)
{
    setObjectName(QStringLiteral("ListTimesheetsFrame"));
    ListGrid->setAccessibleName(QStringLiteral("Timesheets"));
    // Tells the exporter that the duration and pause fields hold durations.
    DatasetExporter()->SetDurationFields({DurationField, PauseField});

    // Four criteria, one below the other; the box is taller than a list's
    // usual one so that the record count still fits below them.
    SearchBox->setFixedHeight(SearchBoxHeight);
    // Each call to place takes the next row, so the order of the calls below sets the order on
    // screen: the rows start at 18, 42, 66 and 90. The caption sits 3 pixels lower so it lines up
    // with the 21-pixel control, and its buddy sends its mnemonic to the control.
    int row = 0;
    auto place = [this, &row](const QString &label, QWidget *control, int width, const char *name) {
        const int top = SearchTop + SearchRowHeight * row++;
        control->setObjectName(QLatin1String(name));
        control->setGeometry(SearchControlLeft, top, width, 21);
        auto *caption = new QLabel(label, SearchBox);
        caption->move(SearchLabelLeft, top + 3);
        caption->setBuddy(control);
    };
    ClientName = new TEditButton(QStringLiteral("Choose client"), SearchBox);
    place(QStringLiteral("Client Name:"), ClientName, 220, "ClientName");
    ProjectName = new QLineEdit(SearchBox);
    place(QStringLiteral("Project Name:"), ProjectName, 220, "ProjectName");
    // Limits what may be typed by PROJECT's PR_NAME column.
    LimitToColumn(ProjectName, *dmData, QStringLiteral("PROJECT"), QStringLiteral("PR_NAME"));
    OneLineField(ProjectName);
    StartDate = new TDateEdit(SearchBox);
    place(QStringLiteral("Start Date:"), StartDate, 100, "StartDate");
    EndDate = new TDateEdit(SearchBox);
    place(QStringLiteral("End Date:"), EndDate, 100, "EndDate");
    CategoryLabel = new QLabel(SearchBox);
    CategoryLabel->setObjectName(QStringLiteral("CategoryLabel"));
    // Fourth row, at 88 + 110 = 198, which is right of the 100-pixel End Date box (it ends at
    // 188). The label stays hidden until ShowRecordsOf narrows the list by a category.
    CategoryLabel->move(SearchControlLeft + 110, SearchTop + SearchRowHeight * 3 + 3);
    CategoryLabel->hide();
    // The picker runs inside guarded with the screen's prompter, as the action handlers in
    // ConfigureList do.
    connect(ClientName, &TEditButton::buttonClicked, this,
            [this] { guarded(this->prompter(), [this] { ClientNameClickBtn(); }); });
    // Tab goes from the client's picker button through the project, both dates, Find and Reset.
    setTabOrder(ClientName->Button(), ProjectName);
    setTabOrder(ProjectName, StartDate);
    setTabOrder(StartDate, EndDate);
    setTabOrder(EndDate, FindButton);
    setTabOrder(FindButton, ResetButton);

    // Today is read from the clock on every validation, so a screen left open past midnight
    // compares dates against the new day.
    const auto today = [this] { return this->clock().now().date(); };
    StartDate->SetClock(&this->clock());
    EndDate->SetClock(&this->clock());
    // These two validators report each date box's own problem with its text.
    Validators->Add(CustomValidator(StartDate, [this] { return StartDate->Problem(QStringLiteral("Start Date")); },
                                    StartDate));
    Validators->Add(CustomValidator(EndDate, [this] { return EndDate->Problem(QStringLiteral("End Date")); },
                                    EndDate));
    // StartDateValidator
    Validators->Add({StartDate, QStringLiteral("Start Date cannot be in the future."),
                     [this, today] { return !StartDate->Date().isValid() || StartDate->Date() <= today(); },
                     StartDate});
    // EndDateValidator: its three tests in order, each failing only when the
    // ones before it passed, so the mark beside the end date shows one message.
    const auto endInFuture = [this, today] {
        // Example: with the end date set to tomorrow and no start date, the first End Date test
        // fails, and the second and third pass because endInFuture is true, so only "cannot be in
        // the future" shows.
        return EndDate->Date().isValid() && EndDate->Date() > today();
    };
    Validators->Add({EndDate, QStringLiteral("End Date cannot be in the future"),
                     [endInFuture] { return !endInFuture(); }, EndDate});
    Validators->Add({EndDate, QStringLiteral("Start Date must be specified if End Date is specified."),
                     [this, endInFuture] {
                         return EndDate->IsEmpty() || endInFuture() || !StartDate->IsEmpty();
                     },
                     StartDate});
    Validators->Add({EndDate, QStringLiteral("End Date cannot be earlier than Start Date."),
                     [this, endInFuture] {
                         return endInFuture() || !DatesReversed(StartDate, EndDate);
                     },
                     EndDate});

    // The tool bar's Print becomes a drop-down of the two report variants;
    // the context menu keeps the plain Print, which prints the last variant.
    PrintListAction = MakeAction(this, "PrintListAction", QStringLiteral("&Timesheet List"),
                                 QStringLiteral("Print the timesheet list by project."));
    // Both variants are bound to one handler in ConfigureList, which tells them apart by the
    // action pointer.
    PrintCategoriesAction = MakeAction(this, "PrintCategoriesAction",
                                       QStringLiteral("Timesheet List By &Category"),
                                       QStringLiteral("Print the timesheet list by category."));
    PrintMenu = new QMenu(this);
    PrintMenu->setObjectName(QStringLiteral("PrintMenu"));
    PrintMenu->addActions({PrintListAction, PrintCategoriesAction});
    PrintButton = new QToolButton(JvToolBar1);
    PrintButton->setObjectName(QStringLiteral("PrintButton"));
    // The button copies Print's text, icon and tip so it looks like the button it replaces.
    // InstantPopup makes a click open the menu rather than print.
    PrintButton->setText(PrintAction->text());
    PrintButton->setIcon(PrintAction->icon());
    PrintButton->setToolTip(PrintAction->toolTip());
    PrintButton->setMenu(PrintMenu);
    PrintButton->setPopupMode(QToolButton::InstantPopup);
    PrintButton->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    PrintButton->setAutoRaise(true);
    PrintButton->setFixedSize(46, 36);
    // Print's own tool bar button is hidden; the action itself stays for the context menu.
    HideToolBarButton(PrintAction);
    JvToolBar1->addWidget(PrintButton);

    MarkInvoicedAction = MakeAction(this, "MarkInvoicedAction", QStringLiteral("Mark as &Invoiced..."),
                                    QStringLiteral("Mark the billable records listed as invoiced."));
    auto *markButton = new QToolButton(JvToolBar1);
    markButton->setObjectName(QStringLiteral("MarkInvoicedActionButton"));
    // The default action gives the button its enabled state and its trigger; the shorter text
    // below replaces the action's caption only on the tool bar.
    markButton->setDefaultAction(MarkInvoicedAction);
    markButton->setText(QStringLiteral("Invoiced"));
    markButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
    markButton->setAutoRaise(true);
    markButton->setFixedHeight(36);
    JvToolBar1->addSeparator();
    JvToolBar1->addWidget(markButton);
    UnmarkInvoiceAction = MakeAction(this, "UnmarkInvoiceAction", QStringLiteral("&Unmark Invoice..."),
                                     QStringLiteral("Take an invoice away from its records."));
    InvoiceHistoryAction = MakeAction(this, "InvoiceHistoryAction", QStringLiteral("Invoice &History"),
                                      QStringLiteral("Every mark and unmark, newest first."));
    // The three invoicing actions also go at the end of the context menu, after a separator.
    PopupMenu1->addSeparator();
    PopupMenu1->addActions({MarkInvoicedAction, UnmarkInvoiceAction, InvoiceHistoryAction});

    // A reset starts the total again from zero with every row. In an empty dataset RecordCount() -
    // 1 is -1, so addDurations adds nothing.
    connect(ListDataset, &QAbstractItemModel::modelReset, this, [this] {
        m_listedDuration = 0;
        addDurations(0, ListDataset->RecordCount() - 1);
    });
    // Later batches add only their own rows, so each row is counted once.
    connect(ListDataset, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &, int first, int last) { addDurations(first, last); });
}

void TListTimesheetsFrame::addDurations(int first, int last)
{
    // The column is looked up on each call. A dataset without the duration field leaves the total
    // as it is.
    const int column = ListDataset->FieldIndex(DurationField);
    if (column < 0)
        return;
    for (int row = first; row <= last; ++row)
        m_listedDuration += ListDataset->Value(row, column).toTime().msecsSinceStartOfDay();
}

void TListTimesheetsFrame::ConfigureList()
{
    // The detail form is built on demand with this screen's prompter and clock.
    DetailFormClass = [this] {
        return TBaseDetailForm::Create<TTimesheetDetailForm>(prompter(), clock(), this);
    };
    // Default order: start date, then start time.
    SortField = StartDateField + QLatin1Char(',') + StartTimeField;
    for (QAction *action : {PrintListAction, PrintCategoriesAction})
        BindGuarded(action, prompter(), [this, action] { PrintVariantExecute(action); });
    BindGuarded(MarkInvoicedAction, prompter(), [this] { MarkInvoicedActionExecute(); });
    BindGuarded(UnmarkInvoiceAction, prompter(), [this] { UnmarkInvoiceActionExecute(); });
    BindGuarded(InvoiceHistoryAction, prompter(), [this] {
        // The history dialog lives on the stack and runs modally through the prompter.
        TInvoiceHistoryForm history(this);
        prompter().runDialog(history);
    });
}

void TListTimesheetsFrame::CreateColumns()
{
    // Cleared first, so that calling this again does not add the columns twice.
    GridModel->ClearColumns();
    AddColumn(QStringLiteral("PR_NAME"), QStringLiteral("Project"), 150);
    AddColumn(QStringLiteral("CA_NAME"), QStringLiteral("Category"), 110);
    AddColumn(StartDateField, QStringLiteral("Start Date"), 75);
    AddColumn(StartTimeField, QStringLiteral("Start Time"), 72);
    AddColumn(EndDateField, QStringLiteral("End Date"), 75);
    AddColumn(EndTimeField, QStringLiteral("End Time"), 72);
    AddColumn(DurationField, QStringLiteral("Duration"), 60, shortDuration);
    // Reads the BILLED alias that RefreshList's select computes.
    AddColumn(BilledColumn, QStringLiteral("Billed"), 60, shortDuration);
    AddColumn(PauseField, QStringLiteral("Pause"), 50, shortDuration);
    AddColumn(QStringLiteral("CL_NAME"), QStringLiteral("Client"), 150);
    AddColumn(QStringLiteral("TS_INVOICE"), QStringLiteral("Invoice"), 80);
    // The base class runs after this screen's columns are added.
    TBaseListFrame::CreateColumns();
}

void TListTimesheetsFrame::InitSearchDefaults()
{
    // The date boxes show the short date format and open on the current
    // month while empty by themselves; Reset left them without a date.
    TBaseListFrame::InitSearchDefaults();
}

void TListTimesheetsFrame::ClearOtherCriteria()
{
    // The category key and its label are cleared too, so Reset ends a narrowing that ShowRecordsOf
    // set.
    TBaseListFrame::ClearOtherCriteria();
    ClientName->clear();
    ProjectName->clear();
    StartDate->Clear();
    EndDate->Clear();
    m_categoryKey.clear();
    CategoryLabel->hide();
}

int TListTimesheetsFrame::GetOtherCriteriaCount()
{
    // One for each filled criterion: a client and a start date give 2.
    return int(!ClientName->text().isEmpty()) + int(!ProjectName->text().isEmpty())
           + int(!StartDate->IsEmpty()) + int(!EndDate->IsEmpty()) + int(!m_categoryKey.isEmpty());
}

void TListTimesheetsFrame::RefreshList()
{
    TSQLFilter filter(GetTableName());
    // Each join links the other table's key to TIMESHEET's foreign key (TS_PR, TS_CL, TS_CA).
    filter.AddJoin(QStringLiteral("PROJECT"), QStringLiteral("PR_PK"), QStringLiteral("TS_PR"));
    filter.AddJoin(QStringLiteral("CLIENT"), QStringLiteral("CL_PK"), QStringLiteral("TS_CL"));
    filter.AddJoin(QStringLiteral("CATEGORIES"), QStringLiteral("CA_PK"), QStringLiteral("TS_CA"));
    filter.AddMatch(QStringLiteral("CL_NAME"), ClientName->text());
    filter.AddMatch(QStringLiteral("PR_NAME"), ProjectName->text(), QStringLiteral("AND"));
    // The category is matched by its key, and only when a search from elsewhere set one.
    if (!m_categoryKey.isEmpty())
        filter.AddMatch(QStringLiteral("TS_CA"), m_categoryKey, QStringLiteral("AND"));
    // An end date without a start date adds no date range here; the validators require a start
    // date with an end date.
    if (!StartDate->IsEmpty()) {
        // A start date alone lists the records up to and including today.
        const double to = EndDate->IsEmpty() ? DateTimeValue::fromDateTime(clock().now())
                                             : EndDate->Value();
        filter.AddDateRange(QStringLiteral("AND"), StartDate->Value(), to);
    }
    filter.AddOrderBy(SortField, SortDirection);
    // A record stored before billing increments bills its duration.
    ListSQL = filter.GetSelectSQL(QStringLiteral("TIMESHEET.*, PROJECT.*, CLIENT.*, CATEGORIES.*, "
                                                 "COALESCE(TS_BILLED, TS_DURATION) AS ")
                                      + BilledColumn,
                                  true);
    // The whole filter is kept, including its order. Mark as Invoiced then covers what this query
    // found, even if the boxes are edited afterwards without Find.
    m_search = filter;
    TBaseListFrame::RefreshList();
}

void TListTimesheetsFrame::SortFieldChanged()
{
    // A date and its time sort together, in the clicked direction.
    if (SortField == StartDateField || SortField == StartTimeField)
        SortField = StartDateField + QLatin1Char(' ') + SortDirection + QLatin1Char(',') + StartTimeField;
    else if (SortField == EndDateField || SortField == EndTimeField)
        SortField = EndDateField + QLatin1Char(' ') + SortDirection + QLatin1Char(',') + EndTimeField;
}

void TListTimesheetsFrame::AfterListQuery()
{
    // The durations were added up as the rows came.
    const qint64 msecs = ListDataset->Active() ? m_listedDuration : 0;
    // The program's design walks through the rows to add them up, which
    // leaves the last one current.
    if (ListDataset->Active())
        ListGrid->setCurrentIndex(GridModel->index(ListDataset->RecordCount() - 1, 0));
    // The milliseconds become a fraction of a day for DurationText: 5,400,000 / 86,400,000 =
    // 0.0625. With no time, the text is "00", the locale's time separator, "00".
    const QString text = msecs > 0 ? DurationText(double(msecs) / DateTimeValue::MSecsPerDay)
                                   : QStringLiteral("00") + LocaleFormats::timeSeparator()
                                         + QStringLiteral("00");
    ShowStatus(Messages::format(Msg::TotalDuration, {text}));
}

void TListTimesheetsFrame::PrepareReport()
{
    // The totals start at zero on every print, because the report's value requests add to them.
    m_totals.Reset();
    // The print removes this order again when it is over. The layouts group
    // by client, then project (under each category), so the rows come in that
    // order: sorted by project alone, a client's projects would split into
    // several client groups and same-named projects of two clients would
    // share one total.
    if (PrintVariant == 1) {
        ListDataset->SetIndexFieldNames(QStringLiteral("CL_NAME;PR_NAME;TS_STARTDATE;TS_STARTTIME"));
        ListReportName = QStringLiteral("listtimesheets");
    } else {
        ListDataset->SetIndexFieldNames(QStringLiteral("CA_NAME;CL_NAME;PR_NAME;TS_STARTDATE;TS_STARTTIME"));
        ListReportName = QStringLiteral("listtimesheetscat");
    }
    // The report name set above picks the layout that the base class prints.
    TBaseListFrame::PrepareReport();
}

void TListTimesheetsFrame::PrintVariantExecute(QAction *action)
{
    // Records the chosen variant before the shared Print handler runs, which reaches
    // PrepareReport.
    PrintVariant = action == PrintListAction ? 1 : 2;
    PrintActionExecute();
}

void TListTimesheetsFrame::ReporterGetValue(const QString &name, QString &value,
                                            const std::function<QVariant(const QString &)> &field)
{
    TBaseListFrame::ReporterGetValue(name, value, field);
    // When the running totals know the name, they have filled the value and the data module is not
    // asked.
    if (m_totals.Value(name, field, value))
        return;
    // RATE, TOTALAMOUNT, ProjectStartDate and the other values of a row read
    // the same as in the data module's reports (which keep their own totals
    // apart from this list's).
    dmData->ReporterGetValue(name, value, field);
}

void TListTimesheetsFrame::RemoveRecord(const QString &key)
{
    // Deletes the TIMESHEET row whose TS_PK equals the key, then lets the base class finish the
    // removal.
    dmData->DeleteWhere(GetTableName(), GetKeyFieldName(), key);
    TBaseListFrame::RemoveRecord(key);
}

QString TListTimesheetsFrame::DeleteRefusal(const QString &key)
{
    const auto mark = Invoicing::InvoiceOf(*dmData, key);
    // A record that carries an invoice mark cannot be deleted; its lock text is the refusal. An
    // empty string allows the deletion.
    return mark ? Invoicing::LockedText(*mark) : QString();
}

void TListTimesheetsFrame::MarkInvoicedActionExecute()
{
    // Every record the search finds, also those still on their way; none
    // when the list is empty.
    const QPointer<TListTimesheetsFrame> alive(this);
    if (MarkAsInvoiced(prompter(), clock(), ListDataset->Active() ? &m_search : nullptr, this) && alive)
        RefreshList();
}

void TListTimesheetsFrame::UnmarkInvoiceActionExecute()
{
    const QPointer<TListTimesheetsFrame> alive(this);
    // Refreshes only when an invoice was taken off records and the frame still exists.
    if (UnmarkInvoice(prompter(), clock(), this) && alive)
        RefreshList();
}

void TListTimesheetsFrame::ShowRecordsOf(const TTimesheetSearch &search)
{
    // Clears first so criteria left from before cannot narrow the new search.
    ClearOtherCriteria();
    ClientName->setText(search.clientName);
    ProjectName->setText(search.projectName);
    StartDate->SetDate(search.from);
    EndDate->SetDate(search.to);
    m_categoryKey = search.categoryKey;
    if (!m_categoryKey.isEmpty()) {
        // The label names the category, since the search box has no field that shows it.
        CategoryLabel->setText(QStringLiteral("Category: %1").arg(search.categoryName));
        CategoryLabel->adjustSize();
        CategoryLabel->show();
    }
    // Runs the search as the Find button does.
    FindActionExecute();
}

void TListTimesheetsFrame::ClientNameClickBtn()
{
    // No caller: a client alone may be chosen, which searches all its projects.
    const auto choice = TSelectClientProjectForm::Pick(prompter(), false);
    if (!choice)
        return;
    ClientName->setText(choice->ClientName);
    // Replaces the project box as well; it is emptied when only a client was chosen.
    ProjectName->setText(choice->ProjectName);
}
