#pragma once

#include "framework/basedetail.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class TDBPositiveFloatEdit;
class TDateEdit;
class TEditButton;

// Adds or edits one project or sub-project: its client and parent (picked),
// name, code, description, rate, dates, status and completion, and notes.
// An edited top-level project moved to another client takes its
// sub-projects and all their records along.
class TProjectDetailForm : public TBaseDetailForm
{
    Q_OBJECT
public:
    TProjectDetailForm(Prompter &prompter, Clock &clock, QWidget *parent = nullptr);

    void BeforeEditShow() override;
    void BeforeSave() override;
    void InitForm() override;
    QString GetKeyFieldName() const override { return QStringLiteral("PR_PK"); }
    QString GetTableName() const override { return QStringLiteral("PROJECT"); }

    void ClientNameClickBtn();
    void ClientActionExecute();
    void Label5DblClick();
    void LoadStatusList();
    void ApplyClientChange();

    QString ClientKey;        // the client chosen, or the loaded row's client
    QString ParentProjectKey; // the parent chosen or loaded; empty for a top-level project

    // The dialog's parts keep the names the program's design gives them.
    QTabWidget *PageControl1;            // "Client" and "Notes"
    TEditButton *ClientName;             // the client, filled by the picker
    QLineEdit *ParentProject;            // the parent project's name
    QLineEdit *PR_Name;                  // PR_NAME
    QLineEdit *DBAdvEdit2;               // PR_CODE
    QLabel *Label5;                      // "Description:"; a double click opens the editor
    QPlainTextEdit *PR_Description;      // PR_DESCRIPTION
    TDBPositiveFloatEdit *ProjectRate;   // PR_RATE
    TDateEdit *StartDate;                // PR_STARTDATE
    TDateEdit *EndDate;                  // PR_ENDDATE
    QComboBox *ProjectStatus;            // PR_STATUS, from status.txt or typed
    TDBPositiveFloatEdit *PercentComplete; // PR_PCTCOMPLETE
    QPlainTextEdit *NotesEdit;           // PR_NOTES
    QPushButton *ClientButton;           // "C&lient": adds a client
    QAction *ClientAction;

protected:
    void DetailDatasetAfterInsert() override;
    void DetailDatasetAfterOpen() override;
    void DetailDatasetBeforePost() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString statusText() const;
};
