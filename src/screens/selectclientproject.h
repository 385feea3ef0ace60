#pragma once

#include <QDialog>
#include <QString>
#include <optional>
#include <vector>

class Prompter;
class QAction;
class QMenu;
class QPushButton;
class QStatusBar;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

// What the picker returns: the client, the project (empty when a client
// alone was chosen) and the rate that goes with the choice (the project's
// rate, or the client's default rate for a client alone).
struct TClientProjectChoice
{
    QString ClientKey;
    QString ClientName;
    QString ProjectKey;
    QString ProjectName;
    double Rate = 0;
};

// The modal tree in which the user picks a client, a top-level project of a
// client or, when asked for, a sub-project: clients by name, each with its
// top-level projects and their sub-projects, fully expanded.
class TSelectClientProjectForm : public QDialog
{
    Q_OBJECT
public:
    // The tree is read once, here. callerForm is the dialog that opened the
    // picker, or none; the timesheet and Idle Time dialogs refuse a client alone.
    TSelectClientProjectForm(Prompter &prompter, bool includeSubProjects,
                             QWidget *callerForm = nullptr);
    ~TSelectClientProjectForm() override;

    // Opens the picker modally; the choice when it closed with Select.
    static std::optional<TClientProjectChoice> Pick(Prompter &prompter, bool includeSubProjects,
                                                    QWidget *callerForm = nullptr);

    // Makes the node at this path of names current (client, project,
    // sub-project); false when there is none. For tests and callers that
    // choose without a screen.
    bool SelectNode(const QStringList &path);

    void SelectActionExecute();
    void TreeActionExecute(QAction *action);

    bool IncludeSubProjects = false;
    QWidget *CallerForm = nullptr;
    QString SelectedClientKey;
    QString SelectedProjectKey;
    QString SelectedClientName;
    QString SelectedProjectName;
    double SelectedRate = 0;

    // The dialog's parts keep the names the program's design gives them.
    QTabWidget *PageControl1;     // the "Tree View" page
    QTreeWidget *ProjectTree;     // clients, projects and sub-projects
    QPushButton *SelectButton;
    QPushButton *CloseButton;
    QStatusBar *StatusBar1;
    QMenu *PopupMenu1;            // expand and collapse
    QAction *SelectAction, *ExpandSelectionAction, *CollapseSelectionAction, *ExpandAllAction,
        *CollapseAllAction;

private:
    // The key, name and rate a tree node stands for.
    struct TTreeData
    {
        QString Key;
        QString Name;
        double Rate = 0;
    };

    void BuildTree();
    QTreeWidgetItem *addNode(QTreeWidgetItem *parent, const TTreeData &data);
    const TTreeData &dataOf(const QTreeWidgetItem *item) const;

    Prompter &m_prompter;
    std::vector<TTreeData> m_records; // every node's data, freed with the dialog
};
