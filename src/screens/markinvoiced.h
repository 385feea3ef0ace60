#pragma once

#include "data/invoicing.h"
#include "screens/invoiceform.h"

class Clock;
class QLabel;
class TDateEdit;

// The dialog "Mark as Invoiced": the invoice's number and date, and what
// the mark will take of the records shown. OK is refused with a message
// while the number is empty or too long, or the date is missing or lies
// more than MaxDaysAhead after today.
class TMarkInvoicedForm : public TInvoiceForm
{
    Q_OBJECT
public:
    static constexpr int MaxDaysAhead = 31;

    TMarkInvoicedForm(Prompter &prompter, const Clock &clock, const Invoicing::Summary &summary,
                      QWidget *parent = nullptr);

    TDateEdit *InvoiceDate;
    QLabel *SummaryLabel;

protected:
    QString refusal() const override;

private:
    const Clock &m_clock;
};

// "Mark as Invoiced..." for the records a search of TIMESHEET finds (a
// list's, a report's; none without one): says so when none is billable and
// not yet invoiced, else runs the dialog and marks in one transaction, then
// says what was marked (and how many another machine had taken meanwhile).
// Returns true when records were marked.
bool MarkAsInvoiced(Prompter &prompter, const Clock &clock, const TSQLFilter *search,
                    QWidget *parent);
