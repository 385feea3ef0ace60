#pragma once

#include "data/invoicing.h"

#include <QDialog>

class Clock;
class Prompter;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class TClientDataset;
class TDateEdit;

// The dialog "Mark as Invoiced": the invoice's number and date, and what
// the mark will take of the records shown. OK is refused with a message
// while the number is empty or too long, or the date is missing or lies
// more than MaxDaysAhead after today.
class TMarkInvoicedForm : public QDialog
{
    Q_OBJECT
public:
    static constexpr int MaxDaysAhead = 31;

    TMarkInvoicedForm(Prompter &prompter, const Clock &clock, const Invoicing::Summary &summary,
                      QWidget *parent = nullptr);

    void accept() override;

    QLineEdit *InvoiceNumber;
    TDateEdit *InvoiceDate;
    QLabel *SummaryLabel;
    QDialogButtonBox *Buttons;

private:
    // The first thing that keeps OK from marking, empty when nothing does.
    QString refusal() const;

    Prompter &m_prompter;
    const Clock &m_clock;
};

// "Mark as Invoiced..." for the rows of a list of time records: says so
// when none is billable and not yet invoiced, else runs the dialog and marks
// in one transaction, then says what was marked (and how many another
// machine had taken meanwhile). Returns true when records were marked.
bool MarkAsInvoiced(Prompter &prompter, const Clock &clock, const TClientDataset &rows,
                    QWidget *parent);
