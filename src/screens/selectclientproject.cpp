#include "screens/selectclientproject.h"

#include "framework/makeaction.h"
#include "core/messages.h"
#include "framework/programfont.h"
#include "core/prompter.h"
#include "data/data.h"
#include "data/sqlquery.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QToolTip>
#include <QTreeWidget>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {
const QString ClientsSQL = QStringLiteral("SELECT * FROM CLIENT\r\n"
                                          "  ORDER BY CL_NAME ASC\r\n");
const QString TopProjectsSQL =
    QStringLiteral("SELECT * FROM PROJECT\r\n"
                   "  WHERE ((PR_PR = '') OR (PR_PR IS NULL)) AND (PR_CL = :CL_PK)\r\n");
const QString SubProjectsSQL = QStringLiteral("SELECT * FROM PROJECT\r\n"
                                              "  WHERE PR_PR = :PR_PK\r\n");
constexpr int RecordRole = Qt::UserRole;
} // namespace

TSelectClientProjectForm::TSelectClientProjectForm(Prompter &prompter, bool includeSubProjects,
                                                   QWidget *callerForm)
    : QDialog(callerForm), IncludeSubProjects(includeSubProjects), CallerForm(callerForm),
      m_prompter(prompter)
{
    setObjectName(QStringLiteral("SelectClientProjectForm"));
    setWindowTitle(QStringLiteral("Select Client / Project"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    setFont(ProgramFont());
    setSizeGripEnabled(true);

    SelectAction = MakeAction(this, "SelectAction", QStringLiteral("&Select"),
                              QStringLiteral("Select the highlighted client or project."));
    ExpandSelectionAction = MakeAction(this, "ExpandSelectionAction",
                                       QStringLiteral("Expand &Selection"));
    CollapseSelectionAction = MakeAction(this, "CollapseSelectionAction",
                                         QStringLiteral("Collapse &Selection"));
    ExpandAllAction = MakeAction(this, "ExpandAllAction", QStringLiteral("Expand &All"));
    CollapseAllAction = MakeAction(this, "CollapseAllAction", QStringLiteral("Collapse A&ll"));

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setMinimumWidth(314);
    ProjectTree = new QTreeWidget;
    ProjectTree->setObjectName(QStringLiteral("ProjectTree"));
    ProjectTree->setAccessibleName(QStringLiteral("Clients and projects"));
    ProjectTree->setHeaderHidden(true);
    ProjectTree->setIndentation(19);
    QPalette treePalette = ProjectTree->palette();
    treePalette.setColor(QPalette::Base, QToolTip::palette().color(QPalette::ToolTipBase));
    ProjectTree->setPalette(treePalette);
    ProjectTree->setContextMenuPolicy(Qt::CustomContextMenu);
    PageControl1->addTab(ProjectTree, QStringLiteral("Tree View"));

    SelectButton = new QPushButton(SelectAction->text(), this);
    SelectButton->setObjectName(QStringLiteral("SelectButton"));
    SelectButton->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    SelectButton->setToolTip(SelectAction->toolTip());
    SelectButton->setDefault(true);
    CloseButton = new QPushButton(QStringLiteral("&Close"), this);
    CloseButton->setObjectName(QStringLiteral("CloseButton"));
    CloseButton->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    for (QPushButton *button : {SelectButton, CloseButton})
        button->setFixedSize(75, 25);
    connect(SelectButton, &QPushButton::clicked, SelectAction, &QAction::trigger);
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(ProjectTree, &QTreeWidget::itemDoubleClicked, SelectAction, &QAction::trigger);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    PopupMenu1->addActions({ExpandSelectionAction, CollapseSelectionAction});
    PopupMenu1->addSeparator();
    PopupMenu1->addActions({ExpandAllAction, CollapseAllAction});
    connect(ProjectTree, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        PopupMenu1->popup(ProjectTree->viewport()->mapToGlobal(pos));
    });

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);

    // The tree grows with the window; the buttons keep to its top-right corner.
    auto *buttons = new QVBoxLayout;
    buttons->setContentsMargins(12, 8, 8, 0);
    buttons->setSpacing(7);
    buttons->addWidget(SelectButton);
    buttons->addWidget(CloseButton);
    buttons->addStretch();
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(PageControl1, 1);
    row->addLayout(buttons);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(row, 1);
    layout->addWidget(StatusBar1);
    resize(409, 391 + StatusBar1->sizeHint().height());
    setMinimumSize(size());

    BindGuarded(SelectAction, m_prompter, [this] { SelectActionExecute(); });
    for (QAction *a : {ExpandSelectionAction, CollapseSelectionAction, ExpandAllAction,
                       CollapseAllAction})
        connect(a, &QAction::triggered, this, [this, a] { TreeActionExecute(a); });

    BuildTree();
    ProjectTree->expandAll();
    // The keyboard starts in the tree: typing jumps to a name, Enter selects.
    if (!ProjectTree->currentItem() && ProjectTree->topLevelItemCount() > 0)
        ProjectTree->setCurrentItem(ProjectTree->topLevelItem(0));
    ProjectTree->setFocus();
}

TSelectClientProjectForm::~TSelectClientProjectForm() = default;

QTreeWidgetItem *TSelectClientProjectForm::addNode(QTreeWidgetItem *parent, const TTreeData &data)
{
    m_records.push_back(data);
    auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(ProjectTree);
    item->setText(0, data.Name);
    item->setData(0, RecordRole, qulonglong(m_records.size() - 1));
    return item;
}

const TSelectClientProjectForm::TTreeData &
TSelectClientProjectForm::dataOf(const QTreeWidgetItem *item) const
{
    return m_records[size_t(item->data(0, RecordRole).toULongLong())];
}

void TSelectClientProjectForm::BuildTree()
{
    ProjectTree->clear();
    m_records.clear();
    auto project = [](TSQLQuery &query) {
        return TTreeData{query.FieldByName(QStringLiteral("PR_PK")).toString(),
                         query.FieldByName(QStringLiteral("PR_NAME")).toString(),
                         query.FieldByName(QStringLiteral("PR_RATE")).toDouble()};
    };
    TSQLQuery clients(*dmData), topProjects(*dmData), subProjects(*dmData);
    clients.SetSQL(ClientsSQL);
    topProjects.SetSQL(TopProjectsSQL);
    subProjects.SetSQL(SubProjectsSQL);
    clients.Open();
    while (clients.Next()) {
        const QString clientKey = clients.FieldByName(QStringLiteral("CL_PK")).toString();
        QTreeWidgetItem *clientNode = addNode(
            nullptr, {clientKey, clients.FieldByName(QStringLiteral("CL_NAME")).toString(),
                      clients.FieldByName(QStringLiteral("CL_DEFAULTRATE")).toDouble()});
        // Each statement is prepared once and run again for every parent.
        topProjects.ParamByName(QStringLiteral("CL_PK"), clientKey);
        topProjects.Open();
        while (topProjects.Next()) {
            const TTreeData top = project(topProjects);
            QTreeWidgetItem *topNode = addNode(clientNode, top);
            if (!IncludeSubProjects)
                continue;
            subProjects.ParamByName(QStringLiteral("PR_PK"), top.Key);
            subProjects.Open();
            while (subProjects.Next())
                addNode(topNode, project(subProjects));
        }
    }
}

bool TSelectClientProjectForm::SelectNode(const QStringList &path)
{
    QTreeWidgetItem *found = nullptr;
    for (const QString &name : path) {
        QTreeWidgetItem *next = nullptr;
        const int count = found ? found->childCount() : ProjectTree->topLevelItemCount();
        for (int i = 0; i < count && !next; ++i) {
            QTreeWidgetItem *item = found ? found->child(i) : ProjectTree->topLevelItem(i);
            if (item->text(0) == name)
                next = item;
        }
        if (!next)
            return false;
        found = next;
    }
    ProjectTree->setCurrentItem(found);
    return found != nullptr;
}

void TSelectClientProjectForm::SelectActionExecute()
{
    SelectedClientKey.clear();
    SelectedProjectKey.clear();
    SelectedClientName.clear();
    SelectedProjectName.clear();
    SelectedRate = 0;
    const QTreeWidgetItem *item = ProjectTree->currentItem();
    if (!item)
        return;
    const bool clientNode = item->parent() == nullptr;
    // A timesheet, and time away booked elsewhere, belong to a project.
    if (clientNode && CallerForm
        && (CallerForm->objectName() == QLatin1String("TimesheetDetailForm")
            || CallerForm->objectName() == QLatin1String("IdleTimeForm"))) {
        m_prompter.warning(Messages::text(Msg::ClientAloneForTimesheet));
        return;
    }
    if (!clientNode) {
        const TTreeData &chosen = dataOf(item);
        SelectedProjectKey = chosen.Key;
        SelectedProjectName = chosen.Name;
        SelectedRate = chosen.Rate;
        while (item->parent())
            item = item->parent();
    }
    const TTreeData &client = dataOf(item);
    SelectedClientKey = client.Key;
    SelectedClientName = client.Name;
    if (clientNode)
        SelectedRate = client.Rate;
    accept();
}

void TSelectClientProjectForm::TreeActionExecute(QAction *action)
{
    if (action == ExpandAllAction) {
        ProjectTree->expandAll();
        return;
    }
    if (action == CollapseAllAction) {
        ProjectTree->collapseAll();
        return;
    }
    QTreeWidgetItem *item = ProjectTree->currentItem();
    if (!item)
        return;
    if (action == ExpandSelectionAction) {
        ProjectTree->expandRecursively(ProjectTree->indexFromItem(item));
        return;
    }
    // The node and everything below it close.
    QList<QTreeWidgetItem *> pending{item};
    while (!pending.isEmpty()) {
        QTreeWidgetItem *node = pending.takeLast();
        node->setExpanded(false);
        for (int i = 0; i < node->childCount(); ++i)
            pending << node->child(i);
    }
}

std::optional<TClientProjectChoice> TSelectClientProjectForm::Pick(Prompter &prompter,
                                                                   bool includeSubProjects,
                                                                   QWidget *callerForm)
{
    TSelectClientProjectForm form(prompter, includeSubProjects, callerForm);
    if (prompter.runDialog(form) != QDialog::Accepted)
        return std::nullopt;
    return TClientProjectChoice{form.SelectedClientKey, form.SelectedClientName,
                                form.SelectedProjectKey, form.SelectedProjectName,
                                form.SelectedRate};
}
