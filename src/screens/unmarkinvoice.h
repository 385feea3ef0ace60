#pragma once

#include "screens/invoiceform.h"

class Clock;

// The dialog "Unmark Invoice": the number of the invoice to take away from
// its records and the reason. OK is refused with a message while either is
// empty, the reason is too long, or no record holds the invoice.
class TUnmarkInvoiceForm : public TInvoiceForm
{
    Q_OBJECT
public:
    // The most characters a reason holds (the column IL_REASON).
    static constexpr int ReasonLength = 200;

    TUnmarkInvoiceForm(Prompter &prompter, QWidget *parent = nullptr);

    QLineEdit *Reason;

protected:
    QString refusal() const override;
};

// "Unmark Invoice...": runs the dialog, shows what will be unlocked and asks
// for confirmation, then unmarks in one transaction and says what was done.
// Returns true when records were unlocked.
bool UnmarkInvoice(Prompter &prompter, const Clock &clock, QWidget *parent);
