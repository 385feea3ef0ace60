/*
 * Shows a modal tree of clients, their top-level projects and, when asked for, their sub-projects,
 * and turns the highlighted node into a client and project choice. BuildTree reads every project
 * once into hashes keyed by comparable keys, then walks the clients in name order and attaches
 * each client's projects beneath it. Each item keeps only an index into m_records, which dataOf
 * reads back. SelectActionExecute fills the Selected fields and accepts the dialog, and Pick
 * copies those fields out once the dialog closes. The constructor builds the tree, so SelectNode
 * and selection work as soon as the form exists.
 */
#include "screens/selectclientproject.h"

#include "framework/makeaction.h"
#include "core/messages.h"
#include "framework/programfont.h"
#include "core/prompter.h"
#include "data/comparablekey.h"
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
#include <QHash>
#include <QVBoxLayout>

#include <functional>

namespace {
// The clients come sorted by name, so the top-level nodes follow that order; the project query has
// no ORDER BY, so sibling projects keep whatever order the database returns.
const QString ClientsSQL = QStringLiteral("SELECT CL_PK, CL_NAME, CL_DEFAULTRATE FROM CLIENT\r\n"
                                          "  ORDER BY CL_NAME ASC\r\n");
// An empty PR_PR marks a top-level project, which hangs under the client in PR_CL; any other value
// names the parent project.
const QString ProjectsSQL =
    QStringLiteral("SELECT PR_PK, PR_CL, PR_PR, PR_NAME, PR_RATE FROM PROJECT\r\n");
// The item role that holds the node's index into m_records.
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
    // The tree's background takes the tooltip base colour from the palette.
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
    // A double click triggers the same action as the Select button, so both paths run through one
    // handler.
    connect(ProjectTree, &QTreeWidget::itemDoubleClicked, SelectAction, &QAction::trigger);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    PopupMenu1->addActions({ExpandSelectionAction, CollapseSelectionAction});
    PopupMenu1->addSeparator();
    PopupMenu1->addActions({ExpandAllAction, CollapseAllAction});
    connect(ProjectTree, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        // The menu position arrives relative to the viewport and is mapped to screen coordinates.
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
    // The status bar's height is added so the area above it stays 391 pixels tall; the minimum
    // size is then fixed at this starting size.
    resize(409, 391 + StatusBar1->sizeHint().height());
    setMinimumSize(size());

    BindGuarded(SelectAction, m_prompter, [this] { SelectActionExecute(); });
    for (QAction *a : {ExpandSelectionAction, CollapseSelectionAction, ExpandAllAction,
                       CollapseAllAction})
        connect(a, &QAction::triggered, this, [this, a] { TreeActionExecute(a); });

    // The tree is filled before it is expanded and given a current item, because both steps need
    // the items to exist.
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
    // The record is pushed first, so its index is the new size less one; the third node, for
    // example, stores 2. An index stays valid even after the vector reallocates, which a pointer
    // to the element would not.
    m_records.push_back(data);
    auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem;
    item->setText(0, data.Name);
    item->setData(0, RecordRole, qulonglong(m_records.size() - 1));
    return item;
}

const TSelectClientProjectForm::TTreeData &
TSelectClientProjectForm::dataOf(const QTreeWidgetItem *item) const
{
    // The item must come from addNode since the last BuildTree; BuildTree clears the items and
    // m_records together, so every stored index keeps pointing at its own record.
    return m_records[size_t(item->data(0, RecordRole).toULongLong())];
}

void TSelectClientProjectForm::BuildTree()
{
    // The items and their records are cleared as a pair so that the indexes cannot go stale.
    ProjectTree->clear();
    m_records.clear();
    // Every project read once, kept under its client (top-level projects) or
    // its parent (sub-projects) in the order the table gives them. Keys
    // compare as the database compares them.
    using Projects = QHash<QString, std::vector<TTreeData>>;
    Projects topProjects, subProjects;
    // Returns a reference to the stored list, or to a static empty vector when the key is absent.
    // This avoids copying the list and does not insert the key the way operator[] would.
    const auto under = [](const Projects &projects, const QString &parent) {
        static const std::vector<TTreeData> none;
        const auto found = projects.constFind(parent);
        return found == projects.cend() ? std::cref(none) : std::cref(*found);
    };
    TSQLQuery projects(*dmData);
    projects.SetSQL(ProjectsSQL);
    projects.Open();
    while (projects.Next()) {
        TTreeData project{projects.FieldByName(QStringLiteral("PR_PK")).toString(),
                          projects.FieldByName(QStringLiteral("PR_NAME")).toString(),
                          projects.FieldByName(QStringLiteral("PR_RATE")).toDouble()};
        // A sub-project read while IncludeSubProjects is false is dropped. Only the keys of
        // top-level projects are looked up later, so a project whose parent is itself a
        // sub-project never appears.
        const QString parent = ComparableKey(projects.FieldByName(QStringLiteral("PR_PR")).toString());
        if (parent.isEmpty())
            topProjects[ComparableKey(projects.FieldByName(QStringLiteral("PR_CL")).toString())].push_back(
                std::move(project));
        else if (IncludeSubProjects)
            subProjects[parent].push_back(std::move(project));
    }
    projects.Close();

    // The tree is built apart and handed to the view in one step.
    QList<QTreeWidgetItem *> clientNodes;
    TSQLQuery clients(*dmData);
    clients.SetSQL(ClientsSQL);
    clients.Open();
    while (clients.Next()) {
        const QString clientKey = clients.FieldByName(QStringLiteral("CL_PK")).toString();
        QTreeWidgetItem *clientNode = addNode(
            nullptr, {clientKey, clients.FieldByName(QStringLiteral("CL_NAME")).toString(),
                      clients.FieldByName(QStringLiteral("CL_DEFAULTRATE")).toDouble()});
        clientNodes << clientNode;
        // A project whose client key matches no client row is never placed in the tree.
        for (const TTreeData &top : under(topProjects, ComparableKey(clientKey)).get()) {
            QTreeWidgetItem *topNode = addNode(clientNode, top);
            for (const TTreeData &sub : under(subProjects, ComparableKey(top.Key)).get())
                addNode(topNode, sub);
        }
    }
    ProjectTree->addTopLevelItems(clientNodes);
}

// Matches each name exactly at its level, and the first sibling with that text wins. For the path
// {"Acme", "Site"}, the client "Acme" is found first, then its child "Site"; if any step fails,
// the current item is left unchanged.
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
    // With an empty path, found stays null, so null is passed to setCurrentItem and the result is
    // false.
    return found != nullptr;
}

void TSelectClientProjectForm::SelectActionExecute()
{
    // Everything is cleared first, so an early return leaves no earlier choice behind.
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
        // After the warning the dialog stays open so the user can pick a project instead.
        m_prompter.warning(Messages::text(Msg::ClientAloneForTimesheet));
        return;
    }
    if (!clientNode) {
        const TTreeData &chosen = dataOf(item);
        SelectedProjectKey = chosen.Key;
        SelectedProjectName = chosen.Name;
        SelectedRate = chosen.Rate;
        // The loop climbs to the top-level node, which is the client, from either a project or a
        // sub-project.
        while (item->parent())
            item = item->parent();
    }
    const TTreeData &client = dataOf(item);
    SelectedClientKey = client.Key;
    SelectedClientName = client.Name;
    // A client alone takes the client's default rate; a project keeps its own rate, even when that
    // rate is zero.
    if (clientNode)
        SelectedRate = client.Rate;
    accept();
}

void TSelectClientProjectForm::TreeActionExecute(QAction *action)
{
    // Each action is identified by comparing the pointer it was connected with.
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
        // Expands the current node together with everything beneath it.
        ProjectTree->expandRecursively(ProjectTree->indexFromItem(item));
        return;
    }
    // The node and everything below it close.
    QList<QTreeWidgetItem *> pending{item};
    // Walks the subtree with a stack of pending nodes; the order in which nodes close does not
    // matter.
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
    // The form lives on the stack and is destroyed on return, so its fields are copied into the
    // result first.
    TSelectClientProjectForm form(prompter, includeSubProjects, callerForm);
    // Any result other than Accepted, such as Close or Escape, yields no choice.
    if (prompter.runDialog(form) != QDialog::Accepted)
        return std::nullopt;
    return TClientProjectChoice{form.SelectedClientKey, form.SelectedClientName,
                                form.SelectedProjectKey, form.SelectedProjectName,
                                form.SelectedRate};
}
