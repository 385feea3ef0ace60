#pragma once

#include <QDialog>

class Clock;
class Prompter;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class TDateEdit;
class TEditButton;
class TValidators;

// The custom timesheet report: records narrowed down by client and project
// name and a range of start dates, billable ones alone or all, grouped by
// client or by category; records not yet invoiced alone or all. The dialog
// stays open to print again, and marks the records its report shows as
// invoiced.
class TCustomPrintTimesheetForm : public QDialog
{
    Q_OBJECT
public:
    TCustomPrintTimesheetForm(Prompter &prompter, Clock &clock, QWidget *parent = nullptr);

    void InitDialog();
    void ClientNameClickBtn();
    void ButtonResetClick();
    void ButtonPrintClick();
    void PrintTimesheetReport();
    void ButtonMarkInvoicedClick();

    // The dialog's parts keep the names the program's design gives them.
    QGroupBox *SearchBox;          // "Client / Project Details"
    TEditButton *ClientName;       // filled by the picker
    QLineEdit *ProjectName;        // typed or filled by the picker
    QGroupBox *GroupBox2;          // "Start Date/Time Range"
    TDateEdit *StartDate;          // From
    TDateEdit *EndDate;            // To
    QPushButton *ButtonPrint;
    QPushButton *ButtonReset;
    QPushButton *ButtonClose;
    QPushButton *ButtonMarkInvoiced; // "Mark as &Invoiced..."
    QGroupBox *GroupBox1;          // "Categories"
    QCheckBox *GroupByCategories;
    QGroupBox *GroupBox3;          // "Billable"
    QCheckBox *SelectBillable;
    QGroupBox *InvoiceBox;         // "Invoices"
    QCheckBox *OnlyNotInvoiced;    // "Only records not yet invoiced"
    TValidators *Validators;       // the two date checks

private:
    // The choices made valid, else a message that ends with what cannot be
    // done ("print", "mark the records as invoiced").
    bool validated(const QString &action);
    bool billableOnly() const;

    Prompter &m_prompter;
    Clock &m_clock;
};
