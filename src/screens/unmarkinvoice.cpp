/*
 * Runs the "Unmark Invoice" dialog and carries out the unmark. The form adds a reason field to the
 * shared invoice form, and refusal layers its own checks after the base form's. UnmarkInvoice then
 * reads the invoice's totals to build a confirmation, unmarks under a busy cursor, and reports the
 * totals that Invoicing::Unmark returns. The closing message therefore shows what was actually
 * unlocked, not what was counted before confirming.
 */
#include "screens/unmarkinvoice.h"

#include "core/clock.h"
#include "core/prompter.h"
#include "data/busycursor.h"
#include "data/data.h"
#include "data/invoicing.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPointer>

namespace {

// Builds the phrase shared by the confirmation and the closing message. The hours and amount use
// TInvoiceForm's formatting helpers, so they read the same as in the dialog.
QString totalsText(const Invoicing::InvoiceTotals &totals)
{
    return QStringLiteral("%1 records, %2 hours, amount %3")
        .arg(totals.records)
        .arg(TInvoiceForm::HoursText(totals.hours), TInvoiceForm::AmountText(totals.amount));
}

} // namespace

TUnmarkInvoiceForm::TUnmarkInvoiceForm(Prompter &prompter, QWidget *parent)
    : TInvoiceForm(prompter, QStringLiteral("Unmark Invoice"), QStringLiteral("unmarked"), parent)
{
    setObjectName(QStringLiteral("UnmarkInvoiceForm"));
    Reason = new QLineEdit(this);
    Reason->setObjectName(QStringLiteral("Reason"));
    Reason->setAccessibleName(QStringLiteral("Reason"));
    m_rows->addRow(QStringLiteral("&Reason:"), Reason);
}

QString TUnmarkInvoiceForm::refusal() const
{
    // The base form's checks come first; any message it gives is returned unchanged, and the
    // checks below are not reached.
    if (const QString text = TInvoiceForm::refusal(); !text.isEmpty())
        return text;
    const QString reason = Reason->text().trimmed();
    if (reason.isEmpty())
        return QStringLiteral("Enter the reason.");
    // The length is measured after trimming, so surrounding spaces never count. For example, 205
    // characters give "at most 200 characters; this one has 205".
    if (reason.size() > ReasonLength)
        return QStringLiteral("A reason holds at most %1 characters; this one has %2.")
            .arg(ReasonLength)
            .arg(reason.size());
    // This queries the database each time refusal runs, so it reflects the records as they are at
    // that moment.
    if (Invoicing::TotalsOf(*dmData, number()).records == 0)
        return QStringLiteral("No record holds the invoice %1.").arg(number());
    return {};
}

bool UnmarkInvoice(Prompter &prompter, const Clock &clock, QWidget *parent)
{
    // The QPointer becomes null if the parent is destroyed while a modal loop runs. "parent &&
    // !owner" detects that case, and the function then returns false without touching the parent.
    const QPointer<QWidget> owner(parent);
    TUnmarkInvoiceForm form(prompter, parent);
    if (prompter.runDialog(form) != QDialog::Accepted || (parent && !owner))
        return false;
    const QString invoice = form.InvoiceNumber->text().trimmed();
    const QString reason = form.Reason->text().trimmed();
    // These totals are only for the confirmation text. The records can change before the unmark,
    // so the final message uses the totals returned by Unmark instead.
    const Invoicing::InvoiceTotals shown = Invoicing::TotalsOf(*dmData, invoice);
    if (!prompter.confirm(QStringLiteral("Unmark invoice %1? Its %2 will be unlocked and can be "
                                         "changed again.")
                              .arg(invoice, totalsText(shown))))
        return false;
    // Checked again because confirm runs another modal loop, during which the parent may have been
    // destroyed.
    if (parent && !owner)
        return false;
    Invoicing::InvoiceTotals done;
    {
        // Scoped so the busy cursor is restored before any message box below appears.
        BusyCursor busy;
        done = Invoicing::Unmark(*dmData, invoice, reason, clock.now());
    }
    // Zero means no record held the invoice by the time of the unmark, even though refusal found
    // some earlier.
    if (done.records == 0) {
        prompter.warning(QStringLiteral("No record holds the invoice %1 any more.\nNothing was "
                                        "unmarked.")
                             .arg(invoice));
        return false;
    }
    prompter.information(QStringLiteral("Invoice %1 was unmarked: %2 unlocked.")
                             .arg(invoice, totalsText(done)));
    return true;
}
