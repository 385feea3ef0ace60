/*
 * Builds the custom timesheet report dialog: a client and project chosen through a picker, a start
 * and end date range, and three check boxes for grouping by category, including non-billable
 * entries and keeping only records not yet invoiced. Print and Mark as Invoiced both validate the
 * dates first; Print hands the choices to the data module and runs one of two reports depending on
 * grouping, while Mark as Invoiced builds the matching filter through TdmData and passes it to
 * MarkAsInvoiced. Handlers that can fail run inside guarded with the prompter, and Close resets
 * every field before rejecting.
 */
#include "screens/customtimesheet.h"

#include "core/apperror.h"
#include "core/clock.h"
#include "framework/programfont.h"
#include "core/prompter.h"
#include "data/data.h"
#include "framework/dateedit.h"
#include "framework/editbutton.h"
#include "framework/reportrunner.h"
#include "framework/validators.h"
#include "screens/markinvoiced.h"
#include "screens/selectclientproject.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TCustomPrintTimesheetForm::TCustomPrintTimesheetForm(Prompter &prompter, Clock &clock,
                                                     QWidget *parent)
    : QDialog(parent), m_prompter(prompter), m_clock(clock)
{
    setObjectName(QStringLiteral("CustomPrintTimesheetForm"));
    // A fixed-size dialog with a title bar, system menu and close button; no minimise or maximise
    // hint is given.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                   | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFont(ProgramFont());

    SearchBox = new QGroupBox(QStringLiteral("Client / Project Details"), this);
    SearchBox->setObjectName(QStringLiteral("SearchBox"));
    auto *search = new QFormLayout(SearchBox);
    search->setContentsMargins(8, 6, 28, 6);
    ClientName = new TEditButton(QStringLiteral("Choose the client or project"), SearchBox);
    ClientName->setObjectName(QStringLiteral("ClientName"));
    search->addRow(QStringLiteral("Client Name:"), ClientName);
    ProjectName = new QLineEdit(SearchBox);
    ProjectName->setObjectName(QStringLiteral("ProjectName"));
    search->addRow(QStringLiteral("Project Name:"), ProjectName);

    GroupBox2 = new QGroupBox(QStringLiteral("Start Date/Time Range"), this);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    auto *range = new QFormLayout(GroupBox2);
    range->setContentsMargins(8, 6, 28, 6);
    StartDate = new TDateEdit(GroupBox2);
    StartDate->setObjectName(QStringLiteral("StartDate"));
    StartDate->calendarWidget()->setWindowTitle(QStringLiteral("Start Date"));
    StartDate->setFixedWidth(120);
    // The date edits get the dialog's clock, the same clock the validators use for today.
    StartDate->SetClock(&m_clock);
    range->addRow(QStringLiteral("From:"), StartDate);
    EndDate = new TDateEdit(GroupBox2);
    EndDate->setObjectName(QStringLiteral("EndDate"));
    EndDate->calendarWidget()->setWindowTitle(QStringLiteral("End Date"));
    EndDate->setFixedWidth(120);
    EndDate->SetClock(&m_clock);
    range->addRow(QStringLiteral("To:"), EndDate);

    GroupBox1 = new QGroupBox(QStringLiteral("Categories"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupByCategories = new QCheckBox(QStringLiteral("Group Timesheet by Categories"), GroupBox1);
    GroupByCategories->setObjectName(QStringLiteral("GroupByCategories"));
    (new QVBoxLayout(GroupBox1))->addWidget(GroupByCategories);
    GroupBox3 = new QGroupBox(QStringLiteral("Billable"), this);
    GroupBox3->setObjectName(QStringLiteral("GroupBox3"));
    SelectBillable = new QCheckBox(QStringLiteral("Include Non-Billable Entries"), GroupBox3);
    SelectBillable->setObjectName(QStringLiteral("SelectBillable"));
    (new QVBoxLayout(GroupBox3))->addWidget(SelectBillable);
    InvoiceBox = new QGroupBox(QStringLiteral("Invoices"), this);
    InvoiceBox->setObjectName(QStringLiteral("InvoiceBox"));
    // The ampersand makes Alt+N tick this box.
    OnlyNotInvoiced = new QCheckBox(QStringLiteral("Only Records &Not Yet Invoiced"), InvoiceBox);
    OnlyNotInvoiced->setObjectName(QStringLiteral("OnlyNotInvoiced"));
    (new QVBoxLayout(InvoiceBox))->addWidget(OnlyNotInvoiced);

    ButtonPrint = new QPushButton(QStringLiteral("&Print"), this);
    ButtonPrint->setObjectName(QStringLiteral("ButtonPrint"));
    // Enter in any field presses Print.
    ButtonPrint->setDefault(true);
    ButtonReset = new QPushButton(QStringLiteral("&Reset"), this);
    ButtonReset->setObjectName(QStringLiteral("ButtonReset"));
    ButtonClose = new QPushButton(QStringLiteral("&Close"), this);
    ButtonClose->setObjectName(QStringLiteral("ButtonClose"));
    ButtonMarkInvoiced = new QPushButton(QStringLiteral("Mark as &Invoiced..."), this);
    ButtonMarkInvoiced->setObjectName(QStringLiteral("ButtonMarkInvoiced"));

    auto *fields = new QVBoxLayout;
    for (QGroupBox *box : {SearchBox, GroupBox2, GroupBox1, GroupBox3, InvoiceBox})
        fields->addWidget(box);
    auto *buttons = new QVBoxLayout;
    for (QPushButton *button : {ButtonPrint, ButtonReset, ButtonClose})
        buttons->addWidget(button);
    // The stretch pushes Mark as Invoiced to the bottom of the button column, apart from the other
    // three.
    buttons->addStretch();
    buttons->addWidget(ButtonMarkInvoiced);
    auto *layout = new QHBoxLayout(this);
    // Stretch factor 1 gives the field column all the extra width.
    layout->addLayout(fields, 1);
    layout->addLayout(buttons);
    setMinimumWidth(460);

    Validators = new TValidators(this);
    // Today is read from the clock at each validation, not once, so a dialog left open past
    // midnight checks against the new date.
    const auto today = [this] { return m_clock.now().date(); };
    // The checks run in order and stop at the first failure: an invalid date reports its own
    // problem under the caption "From", then a reversed range, then a date after today. A date
    // equal to today passes.
    Validators->Add(CustomValidator(StartDate, [this, today]() -> QString {
        if (!StartDate->Date().isValid())
            return StartDate->Problem(QStringLiteral("From"));
        if (DatesReversed(StartDate, EndDate))
            return QStringLiteral("Start Date cannot be later than End Date.");
        if (StartDate->Date() > today())
            return QStringLiteral("Start Date cannot be in the future.");
        return {};
    }, StartDate));
    // Both validators test for a reversed range, so a reversed pair marks both fields, each with
    // its own message.
    Validators->Add(CustomValidator(EndDate, [this, today]() -> QString {
        if (!EndDate->Date().isValid())
            return EndDate->Problem(QStringLiteral("To"));
        if (DatesReversed(StartDate, EndDate))
            return QStringLiteral("End Date cannot be earlier than the start date.");
        if (EndDate->Date() > today())
            return QStringLiteral("End Date cannot be in the future.");
        return {};
    }));

    connect(ClientName, &TEditButton::buttonClicked, this,
            [this] { guarded(m_prompter, [this] { ClientNameClickBtn(); }); });
    connect(ButtonPrint, &QPushButton::clicked, this,
            [this] { guarded(m_prompter, [this] { ButtonPrintClick(); }); });
    connect(ButtonReset, &QPushButton::clicked, this, &TCustomPrintTimesheetForm::ButtonResetClick);
    connect(ButtonMarkInvoiced, &QPushButton::clicked, this,
            [this] { guarded(m_prompter, [this] { ButtonMarkInvoicedClick(); }); });
    // Close clears the fields before rejecting, so the next opening starts blank.
    connect(ButtonClose, &QPushButton::clicked, this, [this] {
        ButtonResetClick();
        reject();
    });
    InitDialog();
}

void TCustomPrintTimesheetForm::InitDialog()
{
    setWindowTitle(QStringLiteral("Custom Timesheet Report"));
    StartDate->Clear();
    EndDate->Clear();
    ButtonResetClick();
}

void TCustomPrintTimesheetForm::ClientNameClickBtn()
{
    // An empty result means the picker was cancelled, and the two fields keep what they held.
    const auto choice = TSelectClientProjectForm::Pick(m_prompter, true, this);
    if (!choice)
        return;
    ClientName->setText(choice->ClientName);
    ProjectName->setText(choice->ProjectName);
}

void TCustomPrintTimesheetForm::ButtonResetClick()
{
    GroupByCategories->setChecked(false);
    SelectBillable->setChecked(false);
    OnlyNotInvoiced->setChecked(false);
    ClientName->clear();
    ProjectName->clear();
    StartDate->Clear();
    EndDate->Clear();
    Validators->ClearErrors();
}

bool TCustomPrintTimesheetForm::validated(const QString &action)
{
    // Errors from the previous attempt are cleared first so only the current ones stay marked. The
    // action fills the message, so "print" gives "Cannot print as errors exist.".
    Validators->ClearErrors();
    if (Validators->Validate())
        return true;
    m_prompter.error(QStringLiteral("Cannot %1 as errors exist.").arg(action));
    return false;
}

bool TCustomPrintTimesheetForm::billableOnly() const
{
    // The check box is worded as including non-billable entries, so this is its inverse: ticked
    // gives false and the report takes every entry.
    return !SelectBillable->isChecked();
}

void TCustomPrintTimesheetForm::ButtonPrintClick()
{
    if (validated(QStringLiteral("print")))
        PrintTimesheetReport();
}

void TCustomPrintTimesheetForm::PrintTimesheetReport()
{
    const bool byCategory = GroupByCategories->isChecked();
    // The data module is given every choice before the report runs; the report's name below only
    // depends on the grouping.
    dmData->PrepareTimesheetReport(ClientName->text(), ProjectName->text(), StartDate->Value(),
                                   EndDate->Value(), byCategory, billableOnly(),
                                   OnlyNotInvoiced->isChecked());
    // Grouped by category the report "listtimesheetscat" runs, otherwise "listtimesheets".
    RunDataModuleReport(m_prompter, m_clock,
                        byCategory ? QStringLiteral("listtimesheetscat") : QStringLiteral("listtimesheets"),
                        this);
}

void TCustomPrintTimesheetForm::ButtonMarkInvoicedClick()
{
    if (!validated(QStringLiteral("mark the records as invoiced")))
        return;
    // The records the report shows with the choices as they are now.
    const TSQLFilter report = TdmData::TimesheetReportFilter(
        ClientName->text(), ProjectName->text(), StartDate->Value(), EndDate->Value(),
        GroupByCategories->isChecked(), billableOnly(), OnlyNotInvoiced->isChecked());
    // The filter is a local, so its address is good only for the length of this call.
    MarkAsInvoiced(m_prompter, m_clock, &report, this);
}
