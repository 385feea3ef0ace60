/*
 * The project detail form: it edits one project row through the base detail form's data source, on
 * a Client page (client or parent project, name, code, description, rate, dates, status, percent
 * complete) and a Notes page. The constructor builds the controls, binds them to PR_ fields and
 * registers the validators. InitForm wires the actions and loads the status list, and
 * DetailDatasetAfterOpen fills in the client and parent names of an edited row. ClientKey and
 * ParentProjectKey hold the picker's choice until save: BeforeSave handles a client change on an
 * edited row, and DetailDatasetBeforePost writes both keys into a new row.
 */
#include "screens/project.h"

#include "core/apperror.h"
#include "core/datetimevalue.h"
#include "framework/makeaction.h"
#include "core/messages.h"
#include "core/prompter.h"
#include "data/clientclass.h"
#include "data/data.h"
#include "data/invoicing.h"
#include "data/projectclass.h"
#include "framework/datasource.h"
#include "framework/dateedit.h"
#include "framework/dbpositivefloatedit.h"
#include "framework/editbutton.h"
#include "framework/recordbuffer.h"
#include "framework/validators.h"
#include "screens/client.h"
#include "screens/selectclientproject.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QFile>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTextStream>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Status texts the code compares against: NotYetStarted lets Start Date stay empty and clears both
// dates on save; InProgress is the status every new row starts with.
const QString NotYetStarted = QStringLiteral("NOT YET STARTED");
const QString InProgress = QStringLiteral("IN PROGRESS");

// Lays a group box out as a form with tight vertical spacing and fields that take the spare width.
QFormLayout *formIn(QGroupBox *box)
{
    auto *form = new QFormLayout(box);
    form->setContentsMargins(8, 6, 28, 6); // room on the right for the error marks
    form->setVerticalSpacing(3);
    form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    return form;
}

// The fixed-pitch font used by both the description and the notes editors.
QFont fixedPitch()
{
    return QFont(QStringLiteral("Courier New"), 9);
}
} // namespace

TProjectDetailForm::TProjectDetailForm(Prompter &prompter, Clock &clock, QWidget *parent)
    : TBaseDetailForm(prompter, clock, parent)
{
    setObjectName(QStringLiteral("ProjectDetailForm"));
    SetClientSize(495, 465, 409);

    // The button only triggers ClientAction, so the handler that InitForm binds to the action
    // serves both.
    ClientAction = MakeAction(this, "ClientAction", QStringLiteral("C&lient"),
                              QStringLiteral("Add client for this project."));
    ClientButton = new QPushButton(ClientAction->text(), Panel());
    ClientButton->setObjectName(QStringLiteral("ClientButton"));
    ClientButton->setToolTip(ClientAction->toolTip());
    ClientButton->setGeometry(409, 8 + 64, 75, 25);
    connect(ClientButton, &QPushButton::clicked, ClientAction, &QAction::trigger);

    PageControl1 = new QTabWidget(Panel());
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setGeometry(0, 0, 401, 465);
    auto *clientPage = new QWidget;
    clientPage->setObjectName(QStringLiteral("ClientPage"));
    auto *pageLayout = new QVBoxLayout(clientPage);
    pageLayout->setContentsMargins(8, 8, 8, 8);
    PageControl1->addTab(clientPage, QStringLiteral("Client"));

    auto *owner = new QGroupBox(QStringLiteral("Client / Parent Project Details"), clientPage);
    QFormLayout *ownerForm = formIn(owner);
    ClientName = new TEditButton(QStringLiteral("Choose the client or parent project"), owner);
    ClientName->setObjectName(QStringLiteral("ClientName"));
    ClientName->Edit()->setObjectName(QStringLiteral("ClientNameEdit"));
    ownerForm->addRow(QStringLiteral("Client:"), ClientName);
    ParentProject = new QLineEdit(owner);
    ParentProject->setObjectName(QStringLiteral("ParentProject"));
    ParentProject->setReadOnly(true);
    ParentProject->setFocusPolicy(Qt::ClickFocus);
    ownerForm->addRow(QStringLiteral("Name:"), ParentProject);
    ParentProject->setAccessibleName(QStringLiteral("Parent project"));
    pageLayout->addWidget(owner);

    auto *details = new QGroupBox(QStringLiteral("Project Details"), clientPage);
    QFormLayout *detailsForm = formIn(details);
    PR_Name = new QLineEdit(details);
    PR_Name->setObjectName(QStringLiteral("PR_Name"));
    detailsForm->addRow(QStringLiteral("Name:"), PR_Name);
    DBAdvEdit2 = new QLineEdit(details);
    DBAdvEdit2->setObjectName(QStringLiteral("DBAdvEdit2"));
    detailsForm->addRow(QStringLiteral("Code:"), DBAdvEdit2);
    Label5 = new QLabel(QStringLiteral("Description:"), details);
    Label5->setObjectName(QStringLiteral("Label5"));
    Label5->setToolTip(QStringLiteral("Double-click to edit the description in a larger editor."));
    // Double-clicks on this label reach eventFilter, which opens the larger description editor.
    Label5->installEventFilter(this);
    PR_Description = new QPlainTextEdit(details);
    PR_Description->setObjectName(QStringLiteral("PR_Description"));
    PR_Description->setFont(fixedPitch());
    PR_Description->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    PR_Description->setFixedHeight(64);
    PR_Description->setTabChangesFocus(true);
    detailsForm->addRow(Label5, PR_Description);
    Label5->setBuddy(PR_Description);
    ProjectRate = new TDBPositiveFloatEdit(details);
    ProjectRate->setObjectName(QStringLiteral("ProjectRate"));
    ProjectRate->setFixedWidth(81);
    detailsForm->addRow(QStringLiteral("Rate:"), ProjectRate);
    pageLayout->addWidget(details);

    auto *dates = new QGroupBox(QStringLiteral("Project Dates and Status"), clientPage);
    QFormLayout *datesForm = formIn(dates);
    StartDate = new TDateEdit(dates);
    StartDate->setObjectName(QStringLiteral("StartDate"));
    StartDate->setFixedWidth(120);
    StartDate->SetClock(&this->clock());
    datesForm->addRow(QStringLiteral("Start Date:"), StartDate);
    EndDate = new TDateEdit(dates);
    EndDate->setObjectName(QStringLiteral("EndDate"));
    EndDate->setFixedWidth(120);
    EndDate->SetClock(&this->clock());
    datesForm->addRow(QStringLiteral("End Date:"), EndDate);
    ProjectStatus = new QComboBox(dates);
    ProjectStatus->setObjectName(QStringLiteral("ProjectStatus"));
    // Any status can be typed, but typed text is never added to the list; the value is always
    // taken from currentText.
    ProjectStatus->setEditable(true);
    ProjectStatus->setInsertPolicy(QComboBox::NoInsert);
    datesForm->addRow(QStringLiteral("Status"), ProjectStatus);
    ProjectStatus->lineEdit()->setAccessibleName(QStringLiteral("Status"));
    PercentComplete = new TDBPositiveFloatEdit(dates);
    PercentComplete->setObjectName(QStringLiteral("PercentComplete"));
    PercentComplete->setFixedWidth(81);
    datesForm->addRow(QStringLiteral("% Complete:"), PercentComplete);
    pageLayout->addWidget(dates);
    pageLayout->addStretch();

    auto *notesPage = new QWidget;
    notesPage->setObjectName(QStringLiteral("NotesPage"));
    NotesEdit = new QPlainTextEdit(notesPage);
    NotesEdit->setObjectName(QStringLiteral("NotesEdit"));
    NotesEdit->setAccessibleName(QStringLiteral("Notes"));
    NotesEdit->setFont(fixedPitch());
    NotesEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto *notesLayout = new QVBoxLayout(notesPage);
    notesLayout->setContentsMargins(0, 0, 0, 0);
    notesLayout->addWidget(NotesEdit);
    PageControl1->addTab(notesPage, QStringLiteral("Notes"));

    DataSource()->Bind(PR_Name, QStringLiteral("PR_NAME"));
    DataSource()->Bind(DBAdvEdit2, QStringLiteral("PR_CODE"));
    DataSource()->Bind(PR_Description, QStringLiteral("PR_DESCRIPTION"));
    ProjectRate->SetDataBinding(DataSource(), QStringLiteral("PR_RATE"));
    StartDate->SetDataBinding(DataSource(), QStringLiteral("PR_STARTDATE"));
    EndDate->SetDataBinding(DataSource(), QStringLiteral("PR_ENDDATE"));
    // The value BindCustom returns is connected to editTextChanged just below, so every typed
    // change to the status reaches the data source and not only list picks.
    const auto statusChanged = DataSource()->BindCustom(
        ProjectStatus, QStringLiteral("PR_STATUS"),
        [this](const QVariant &v) { ProjectStatus->setCurrentText(v.toString()); },
        [this] { return QVariant(ProjectStatus->currentText()); });
    connect(ProjectStatus, &QComboBox::editTextChanged, this, statusChanged);
    PercentComplete->SetDataBinding(DataSource(), QStringLiteral("PR_PCTCOMPLETE"));
    DataSource()->Bind(NotesEdit, QStringLiteral("PR_NOTES"));

    // The two required checks carry no text: their marks say it.
    Validators()->Add({ClientName, QString(), [this] {
                           // A project whose client row is gone still saves.
                           return !ClientName->text().isEmpty() || !ClientKey.isEmpty();
                       }});
    // An empty message: the error mark alone shows the missing name.
    Validators()->Add(RequiredFieldValidator(PR_Name, QString()));
    Validators()->Add(CustomValidator(
        StartDate,
        [this]() -> QString {
            // The checks run in order and the first failure wins: the edit's own problem, then a
            // missing date unless the status is exactly NOT YET STARTED, then reversed dates. For
            // example, an empty date with status "NOT YET STARTED" passes.
            if (const QString problem = StartDate->Problem(QStringLiteral("Start Date")); !problem.isEmpty())
                return problem;
            if (StartDate->IsEmpty() && statusText() != NotYetStarted)
                return QStringLiteral("Start Date must be specified.");
            if (DatesReversed(StartDate, EndDate))
                return QStringLiteral("Start Date cannot be later than End Date");
            return {};
        },
        StartDate));
    Validators()->Add(CustomValidator(
        EndDate,
        [this]() -> QString {
            if (const QString problem = EndDate->Problem(QStringLiteral("End Date")); !problem.isEmpty())
                return problem;
            if (DatesReversed(StartDate, EndDate))
                return QStringLiteral("End Date cannot be earlier than Start Date.");
            return {};
        },
        EndDate));
    // A status of blanks only, such as "  ", counts as missing because the text is trimmed before
    // the test.
    Validators()->Add(CustomValidator(
        nullptr,
        [this]() -> QString {
            return statusText().trimmed().isEmpty() ? QStringLiteral("Project Status must be specified.")
                                                    : QString();
        },
        ProjectStatus));
}

// Returns the edit text, so a status typed by hand counts the same as one chosen from the list.
QString TProjectDetailForm::statusText() const
{
    return ProjectStatus->currentText();
}

void TProjectDetailForm::InitForm()
{
    // The base InitForm runs first; the connections and resets below come after it.
    TBaseDetailForm::InitForm();
    BindGuarded(ClientAction, prompter(), [this] { ClientActionExecute(); });
    connect(ClientName, &TEditButton::buttonClicked, this,
            [this] { guarded(prompter(), [this] { ClientNameClickBtn(); }); });
    PageControl1->setCurrentIndex(0);
    Validators()->ClearErrors();
    // Clears names left from a previous record; DetailDatasetAfterOpen refills them only in edit
    // mode.
    ClientName->clear();
    ParentProject->clear();
    FieldPrefix = QStringLiteral("PR");
    LoadStatusList();
}

// QFile resolves the relative name against the current working directory. A missing or unreadable
// file leaves the list as it is, with no error. Blank lines are dropped, and the rest are sorted
// and de-duplicated.
void TProjectDetailForm::LoadStatusList()
{
    // The list lies in the folder the program was started in.
    QFile file(QStringLiteral("status.txt"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    QStringList statuses;
    QTextStream in(&file);
    while (!in.atEnd())
        if (const QString line = in.readLine().trimmed(); !line.isEmpty())
            statuses << line;
    statuses.sort();
    statuses.removeDuplicates();
    // Adding items to an empty editable combo selects the first item and replaces its text, so the
    // current status is saved here and put back afterwards.
    const QString current = ProjectStatus->currentText();
    ProjectStatus->addItems(statuses);
    ProjectStatus->setCurrentText(current);
}

void TProjectDetailForm::DetailDatasetAfterInsert()
{
    // A new row gets IN PROGRESS after the base class has done its own set-up.
    TBaseDetailForm::DetailDatasetAfterInsert();
    DetailDataset()->SetValue(QStringLiteral("PR_STATUS"), InProgress);
}

void TProjectDetailForm::DetailDatasetAfterOpen()
{
    // Only an edited row has stored keys to show; a new row takes its keys from the picker.
    if (!IsEdit)
        return;
    ClientKey = DetailDataset()->Value(QStringLiteral("PR_CL")).toString();
    ParentProjectKey = DetailDataset()->Value(QStringLiteral("PR_PR")).toString();
    TClient client(*dmData);
    // If the client row is gone, the name stays empty, but the client validator still passes
    // because ClientKey is set.
    if (client.FindByKey(ClientKey))
        ClientName->setText(client.Name());
    if (!ParentProjectKey.isEmpty()) {
        TProject parentProject(*dmData);
        if (parentProject.FindByKey(ParentProjectKey))
            ParentProject->setText(parentProject.Name());
    }
    // A sub-project keeps the client of its parent.
    ClientName->setEnabled(ParentProjectKey.isEmpty());
}

void TProjectDetailForm::BeforeEditShow()
{
    // Reads the stored keys before the form is shown, so a later save compares against the row's
    // current client.
    ClientKey = DetailDataset()->Value(QStringLiteral("PR_CL")).toString();
    ParentProjectKey = DetailDataset()->Value(QStringLiteral("PR_PR")).toString();
}

void TProjectDetailForm::ClientNameClickBtn()
{
    const auto choice = TSelectClientProjectForm::Pick(prompter(), false, this);
    // A cancelled pick changes nothing.
    if (!choice)
        return;
    ClientName->setText(choice->ClientName);
    ClientKey = choice->ClientKey;
    // Only a new project takes its place under the chosen parent; an edited
    // one keeps the parent it has and moves to the chosen client.
    if (!IsEdit) {
        ParentProject->setText(choice->ProjectName);
        ParentProjectKey = choice->ProjectKey;
    }
    // The chosen rate is written on both new and edited rows, replacing the rate that was typed.
    DetailDataset()->SetValue(QStringLiteral("PR_RATE"), choice->Rate);
}

void TProjectDetailForm::ClientActionExecute()
{
    // Opens a separate client form to add a client; nothing from it is copied back into this
    // project.
    TBaseDetailForm::Create<TClientDetailForm>(prompter(), clock(), this)->AddRecord();
}

void TProjectDetailForm::Label5DblClick()
{
    const QString text = EditNotes(QStringLiteral("ProjectDescription"), PR_Description->toPlainText());
    // The text is written back only when it differs, so an unchanged edit leaves the bound field
    // untouched.
    if (text != PR_Description->toPlainText())
        PR_Description->setPlainText(text);
}

void TProjectDetailForm::BeforeSave()
{
    // A project not yet started has no dates: both are stored as 0.
    if (statusText() == NotYetStarted) {
        StartDate->Clear();
        EndDate->Clear();
        DetailDataset()->SetValue(QStringLiteral("PR_STARTDATE"), DateTimeValue::origin());
        DetailDataset()->SetValue(QStringLiteral("PR_ENDDATE"), DateTimeValue::origin());
    }
    // On an edited row, a client change is applied only after any date clearing, and it may still
    // throw or be declined.
    if (IsEdit)
        ApplyClientChange();
}

// Moves an edited project to the client chosen in the picker. If the client is unchanged, nothing
// happens. If any invoiced records exist, an AppError stops the save. If the user declines, the
// stored client is put back. Otherwise PR_CL is set and the sub-projects and timesheets follow the
// project.
void TProjectDetailForm::ApplyClientChange()
{
    // Compared with the client stored, so a save tried again after a failure
    // asks again and moves again.
    const QString key = DetailDataset()->Value(GetKeyFieldName()).toString();
    if (ClientKey == DetailDataset()->OriginalValue(QStringLiteral("PR_CL")).toString())
        return;
    // Any nonzero count blocks the move; for example, 3 invoiced records produce a message naming
    // the project and the number 3.
    if (const int invoiced = Invoicing::InvoicedRecordsOfProject(*dmData, key, true))
        throw AppError(QStringLiteral("The project %1 holds %2 invoiced records (with its "
                                      "sub-projects) and cannot move to another client.")
                           .arg(DetailDataset()->Value(QStringLiteral("PR_NAME")).toString())
                           .arg(invoiced));
    // Declining restores ClientKey and the shown name to the stored client; the save then goes on
    // without moving anything.
    if (!prompter().confirm(Messages::text(Msg::ConfirmClientChange))) {
        ClientKey = DetailDataset()->OriginalValue(QStringLiteral("PR_CL")).toString();
        TClient client(*dmData);
        ClientName->setText(client.FindByKey(ClientKey) ? client.Name() : QString());
        return;
    }
    // PR_CL is set first, then the related rows are moved by this project's key to the new client.
    DetailDataset()->SetValue(QStringLiteral("PR_CL"), ClientKey);
    dmData->MoveSubProjects(key, ClientKey);
    dmData->MoveProjectTimesheets(key, ClientKey);
    dmData->MoveSubProjectTimesheets(key, ClientKey);
}

void TProjectDetailForm::DetailDatasetBeforePost()
{
    TBaseDetailForm::DetailDatasetBeforePost();
    // Edited rows get PR_CL from ApplyClientChange and keep their stored PR_PR, so only new rows
    // take both keys here.
    if (IsEdit)
        return;
    DetailDataset()->SetValue(QStringLiteral("PR_CL"), ClientKey);
    DetailDataset()->SetValue(QStringLiteral("PR_PR"), ParentProjectKey);
}

bool TProjectDetailForm::eventFilter(QObject *watched, QEvent *event)
{
    // The double-click is consumed (returns true); every other event goes to the base filter.
    if (watched == Label5 && event->type() == QEvent::MouseButtonDblClick) {
        guarded(prompter(), [this] { Label5DblClick(); });
        return true;
    }
    return TBaseDetailForm::eventFilter(watched, event);
}
