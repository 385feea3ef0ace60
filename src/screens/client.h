#pragma once

#include "framework/basedetail.h"

class QLineEdit;
class QPlainTextEdit;
class QTabWidget;
class TDBPositiveFloatEdit;

// Adds or edits one client: its details, address and phone numbers on one
// page, its notes on the other. A new client starts with the default rate
// of the options.
class TClientDetailForm : public TBaseDetailForm
{
    Q_OBJECT
public:
    TClientDetailForm(Prompter &prompter, Clock &clock, QWidget *parent = nullptr);

    void InitForm() override;
    QString GetKeyFieldName() const override { return QStringLiteral("CL_PK"); }
    QString GetTableName() const override { return QStringLiteral("CLIENT"); }

    // The dialog's parts keep the names the program's design gives them.
    QTabWidget *PageControl1;       // "Client" and "Notes"
    QLineEdit *NameEdit;            // CL_NAME
    QLineEdit *ContactEdit;         // CL_CONTACT
    QLineEdit *EmailEdit;           // CL_EMAIL
    TDBPositiveFloatEdit *DefaultRate; // CL_DEFAULTRATE
    QLineEdit *Address1Edit;        // CL_ADDRESSLINE1
    QLineEdit *Address2Edit;        // CL_ADDRESSLINE2
    QLineEdit *SuburbEdit;          // CL_SUBURB
    QLineEdit *PostCodeEdit;        // CL_POSTCODE
    QLineEdit *StateEdit;           // CL_STATE
    QLineEdit *PhoneEdit;           // CL_PHONE
    QLineEdit *FaxEdit;             // CL_FAX
    QLineEdit *MobileEdit;          // CL_MOBILE
    QPlainTextEdit *NotesEdit;      // CL_NOTES

protected:
    void DetailDatasetAfterInsert() override;
};
