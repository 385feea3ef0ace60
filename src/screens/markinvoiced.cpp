/*
 * Implements the Mark as Invoiced dialog and the function that drives it. MarkAsInvoiced
 * summarises the records a search finds, and stops with a message when none can be marked.
 * Otherwise it shows TMarkInvoicedForm with that summary, then passes the same summary, the
 * trimmed number and the date to Invoicing::Mark and reports what happened. The form adds an
 * invoice date and a summary text to the base invoice form, and extends the base form's refusal
 * checks, which decide whether OK is accepted.
 */
#include "screens/markinvoiced.h"

#include "core/clock.h"
#include "core/prompter.h"
#include "data/busycursor.h"
#include "data/data.h"
#include "framework/dateedit.h"

#include <QFormLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace {

QString summaryText(const Invoicing::Summary &summary)
{
    QString text = QStringLiteral("To be marked: %1 billable records not yet invoiced, "
                                  "%2 hours, amount %3.")
                       .arg(summary.records)
                       .arg(TInvoiceForm::HoursText(summary.hours), TInvoiceForm::AmountText(summary.amount));
    // The second line appears only when something was left out. With 3 invoiced and 0 not
    // billable, it reads "Left out: 3 already invoiced, 0 not billable."
    if (summary.invoiced || summary.notBillable)
        text += QStringLiteral("\nLeft out: %1 already invoiced, %2 not billable.")
                    .arg(summary.invoiced)
                    .arg(summary.notBillable);
    return text;
}

} // namespace

TMarkInvoicedForm::TMarkInvoicedForm(Prompter &prompter, const Clock &clock,
                                     const Invoicing::Summary &summary, QWidget *parent)
    : TInvoiceForm(prompter, QStringLiteral("Mark as Invoiced"), QStringLiteral("marked"), parent),
      m_clock(clock)
{
    setObjectName(QStringLiteral("MarkInvoicedForm"));
    InvoiceDate = new TDateEdit(this);
    InvoiceDate->setObjectName(QStringLiteral("InvoiceDate"));
    InvoiceDate->setAccessibleName(QStringLiteral("Invoice date"));
    // Starts at today from the injected clock; the later check measures against the same clock.
    InvoiceDate->SetDate(clock.now().date());
    // The date joins the base form's rows, and the summary goes into its area below them.
    m_rows->addRow(QStringLiteral("Invoice &date:"), InvoiceDate);
    SummaryLabel = new QLabel(summaryText(summary), this);
    SummaryLabel->setObjectName(QStringLiteral("SummaryLabel"));
    SummaryLabel->setWordWrap(true);
    m_below->addWidget(SummaryLabel);
}

QString TMarkInvoicedForm::refusal() const
{
    // The base form's checks come first, so its message wins when several checks fail.
    if (const QString text = TInvoiceForm::refusal(); !text.isEmpty())
        return text;
    if (number().size() > Invoicing::InvoiceNumberLength)
        return QStringLiteral("An invoice number holds at most %1 characters; this one has %2.")
            .arg(Invoicing::InvoiceNumberLength)
            .arg(number().size());
    if (InvoiceDate->IsEmpty())
        return QStringLiteral("Enter the invoice date.");
    if (const QString problem = InvoiceDate->Problem(QStringLiteral("Invoice date")); !problem.isEmpty())
        return problem;
    // Taking today as day 0, the latest date allowed is day 31; day 32 is refused.
    const QDate latest = m_clock.now().date().addDays(MaxDaysAhead);
    if (InvoiceDate->Date() > latest)
        return QStringLiteral("The invoice date lies more than %1 days ahead.").arg(MaxDaysAhead);
    return {};
}

bool MarkAsInvoiced(Prompter &prompter, const Clock &clock, const TSQLFilter *search,
                    QWidget *parent)
{
    Invoicing::Summary summary;
    {
        // The busy cursor ends with the block, before any message is shown.
        BusyCursor busy;
        summary = Invoicing::Summarize(*dmData, search);
    }
    if (summary.records == 0) {
        prompter.information(QStringLiteral("None of the records shown is billable and not yet "
                                            "invoiced (%1 already invoiced, %2 not billable).\n"
                                            "Nothing was marked.")
                                 .arg(summary.invoiced)
                                 .arg(summary.notBillable));
        return false;
    }
    // The parent can be destroyed while the modal dialog runs. When a parent was given and is
    // gone, nothing is marked.
    const QPointer<QWidget> owner(parent);
    TMarkInvoicedForm form(prompter, clock, summary, parent);
    if (prompter.runDialog(form) != QDialog::Accepted || (parent && !owner))
        return false;
    const QString invoice = form.InvoiceNumber->text().trimmed();
    Invoicing::MarkResult result;
    {
        BusyCursor busy;
        // Marks the records counted in the summary; records that another computer invoiced
        // meanwhile come back as taken, not marked.
        result = Invoicing::Mark(*dmData, summary, invoice, form.InvoiceDate->Date(), clock.now());
    }
    // When every counted record was taken, this reports a warning and returns false, so the caller
    // does not refresh.
    if (result.marked == 0) {
        prompter.warning(QStringLiteral("All %1 records had been invoiced on another computer "
                                        "meanwhile.\nNothing was marked.")
                             .arg(result.taken));
        return false;
    }
    QString text = QStringLiteral("%1 records were marked as invoiced with invoice %2: %3 hours, "
                                  "amount %4.")
                       .arg(result.marked)
                       .arg(invoice, TInvoiceForm::HoursText(result.hours),
                            TInvoiceForm::AmountText(result.amount));
    if (result.taken)
        text += QStringLiteral("\n%1 records had been invoiced on another computer meanwhile "
                               "and were left as they were.")
                    .arg(result.taken);
    prompter.information(text);
    return true;
}
