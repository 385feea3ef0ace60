/*
 * Lists projects joined to their clients, searched by client name (set by the picker button) and
 * project name (typed in capitals, or set by the picker). RefreshList builds the join and matches
 * from both boxes. Deletion is refused while any of the project's records are invoiced; otherwise
 * the records and the project are deleted in one transaction. The report sorts by client and
 * project and fills the date and percent fields for the project list.
 */
#include "screens/listprojects.h"

#include "core/apperror.h"
#include "data/clientdataset.h"
#include "data/data.h"
#include "data/invoicing.h"
#include "data/sqlfilterclass.h"
#include "framework/editbutton.h"
#include "framework/editoptions.h"
#include "core/reportvalues.h"
#include "screens/project.h"
#include "screens/selectclientproject.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>

TListProjectsFrame::TListProjectsFrame(Prompter &prompter, Clock &clock, QWidget *parent)
    : TBaseListFrame(prompter, clock, parent)
{
    setObjectName(QStringLiteral("ListProjectsFrame"));
    // The fields stand at the left 80, further right when the font in use
    // makes a label wider than its room.
    const int left = std::max(80, 8 + QFontMetrics(font()).horizontalAdvance(QStringLiteral("Project Name:")) + 6);
    auto *clientLabel = new QLabel(QStringLiteral("Client Name:"), SearchBox);
    clientLabel->move(8, 24);
    ClientName = new TEditButton(QStringLiteral("Choose the client or project"), SearchBox);
    ClientName->setObjectName(QStringLiteral("ClientName"));
    ClientName->setGeometry(left, 21, 226, 21);
    clientLabel->setBuddy(ClientName->Edit());
    auto *projectLabel = new QLabel(QStringLiteral("Project Name:"), SearchBox);
    projectLabel->move(8, 48);
    ProjectName = new QLineEdit(SearchBox);
    ProjectName->setObjectName(QStringLiteral("ProjectName"));
    ProjectName->setGeometry(left, 45, 200, 21);
    projectLabel->setBuddy(ProjectName);
    ForceCapitals(ProjectName);
    OneLineField(ProjectName);
    LimitToColumn(ProjectName, *dmData, GetTableName(), QStringLiteral("PR_NAME"));
    // The button runs ClientNameClickBtn through guarded with the prompter.
    connect(ClientName, &TEditButton::buttonClicked, this,
            [this] { guarded(this->prompter(), [this] { ClientNameClickBtn(); }); });
}

void TListProjectsFrame::ConfigureList()
{
    DetailFormClass = [this] {
        return TBaseDetailForm::Create<TProjectDetailForm>(prompter(), clock(), this);
    };
    // The list sorts by client name, then by project name.
    SortField = QStringLiteral("CL_NAME,PR_NAME");
}

void TListProjectsFrame::CreateColumns()
{
    // A date of 0 means the project has none.
    const auto date = [](const QVariant &value) { return ReportValues::ProjectDate(value); };
    // Name and Client columns get a width of 150.
    AddColumn(QStringLiteral("PR_NAME"), QStringLiteral("Name"), 150);
    AddColumn(QStringLiteral("PR_CODE"), QStringLiteral("Code"));
    AddColumn(QStringLiteral("PR_STARTDATE"), QStringLiteral("Start Date"), 0, date);
    AddColumn(QStringLiteral("PR_ENDDATE"), QStringLiteral("End Date"), 0, date);
    AddColumn(QStringLiteral("PR_STATUS"), QStringLiteral("Status"));
    AddColumn(QStringLiteral("CL_NAME"), QStringLiteral("Client"), 150);
}

int TListProjectsFrame::GetOtherCriteriaCount()
{
    // Counts the filled boxes: both filled gives 2, only the project name gives 1.
    return int(!ClientName->text().isEmpty()) + int(!ProjectName->text().isEmpty());
}

void TListProjectsFrame::ClearOtherCriteria()
{
    TBaseListFrame::ClearOtherCriteria();
    // The client box is cleared here, after what the base class clears.
    ClientName->clear();
}

void TListProjectsFrame::RefreshList()
{
    TSQLFilter filter(GetTableName());
    // Joining CLIENT on CL_PK = PR_CL supplies CL_NAME for the match, the sort and the Client
    // column.
    filter.AddJoin(QStringLiteral("CLIENT"), QStringLiteral("CL_PK"), QStringLiteral("PR_CL"));
    filter.AddMatch(QStringLiteral("CL_NAME"), ClientName->text());
    filter.AddMatch(QStringLiteral("PR_NAME"), ProjectName->text(), QStringLiteral("AND"));
    filter.AddOrderBy(SortField, SortDirection);
    ListSQL = filter.GetSelectSQL();
    TBaseListFrame::RefreshList();
}

void TListProjectsFrame::PrepareReport()
{
    // The report's dataset is ordered by client and then by project before it prints.
    ListDataset->SetIndexFieldNames(QStringLiteral("CL_NAME;PR_NAME"));
    ListReportName = QStringLiteral("listprojects");
}

QString TListProjectsFrame::DeleteRefusal(const QString &key)
{
    const int invoiced = Invoicing::InvoicedRecordsOfProject(*dmData, key, false);
    // Zero invoiced records means no refusal; otherwise the message names the selected project.
    if (invoiced == 0)
        return {};
    return QStringLiteral("The project %1 holds %2 invoiced records and cannot be deleted.")
        .arg(CurrentValue(QStringLiteral("PR_NAME")).toString())
        .arg(invoiced);
}

void TListProjectsFrame::RemoveRecord(const QString &key)
{
    // The records and the project go together or not at all; sub-projects
    // stay, still naming the deleted project as their parent.
    dmData->InTransaction([&] {
        // The records go before the project they point to.
        dmData->DeleteWhere(QStringLiteral("TIMESHEET"), QStringLiteral("TS_PR"), key);
        dmData->DeleteWhere(GetTableName(), GetKeyFieldName(), key);
    });
    TBaseListFrame::RemoveRecord(key);
}

void TListProjectsFrame::ClientNameClickBtn()
{
    // A cancelled pick leaves both boxes unchanged. Otherwise both are overwritten with the
    // choice's client and project names.
    const auto choice = TSelectClientProjectForm::Pick(prompter(), false);
    if (!choice)
        return;
    ClientName->setText(choice->ClientName);
    ProjectName->setText(choice->ProjectName);
}

void TListProjectsFrame::ReporterGetValue(const QString &name, QString &value,
                                          const std::function<QVariant(const QString &)> &field)
{
    // The base class fills the value first. The three project fields below replace it, and any
    // other name keeps the base value.
    TBaseListFrame::ReporterGetValue(name, value, field);
    if (name == QLatin1String("ProjectStartDate"))
        value = ReportValues::ProjectDate(field(QStringLiteral("PR_STARTDATE")));
    else if (name == QLatin1String("ProjectEndDate"))
        value = ReportValues::ProjectDate(field(QStringLiteral("PR_ENDDATE")));
    else if (name == QLatin1String("PercentComplete"))
        value = ReportValues::FixedTwo(field(QStringLiteral("PR_PCTCOMPLETE")).toDouble());
}
