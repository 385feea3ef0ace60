/*
 * Provides the shared base of the invoice dialogs: an invoice number row, room for each dialog's
 * own rows (m_rows) and lines (m_below), then OK and Cancel. OK goes through accept(), which asks
 * the virtual refusal() for a reason and stays open with a warning while one is found. It also
 * formats hours and amounts the same way for the invoice dialogs and the history.
 */
#include "screens/invoiceform.h"

#include "core/durations.h"
#include "core/prompter.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QLocale>
#include <QVBoxLayout>

TInvoiceForm::TInvoiceForm(Prompter &prompter, const QString &title, const QString &done,
                           QWidget *parent)
    : QDialog(parent), m_prompter(prompter), m_done(done)
{
    setWindowTitle(title);
    auto *layout = new QVBoxLayout(this);
    m_rows = new QFormLayout;
    layout->addLayout(m_rows);
    m_below = new QVBoxLayout;
    layout->addLayout(m_below);
    InvoiceNumber = new QLineEdit(this);
    InvoiceNumber->setObjectName(QStringLiteral("InvoiceNumber"));
    InvoiceNumber->setAccessibleName(QStringLiteral("Invoice number"));
    m_rows->addRow(QStringLiteral("Invoice &number:"), InvoiceNumber);
    Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    Buttons->setObjectName(QStringLiteral("Buttons"));
    layout->addWidget(Buttons);
    connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    setMinimumWidth(420);
}

QString TInvoiceForm::HoursText(double hours)
{
    // DurationText takes days, so hours are divided by 24: 3.5 hours becomes 0.1458 days, shown as
    // "03:30:00".
    return DurationText(hours / 24);
}

QString TInvoiceForm::AmountText(double amount)
{
    // Fixed notation with two decimals in the current locale's format, so 12.5 shows as "12.50"
    // with the locale's decimal mark.
    return QLocale().toString(amount, 'f', 2);
}

QString TInvoiceForm::number() const
{
    return InvoiceNumber->text().trimmed();
}

QString TInvoiceForm::refusal() const
{
    return number().isEmpty() ? QStringLiteral("Enter the invoice number.") : QString();
}

void TInvoiceForm::accept()
{
    // refusal() is virtual, so subclasses add their own reasons. The warning is the reason
    // followed by "Nothing was <done>.", and the dialog stays open for a correction.
    if (const QString text = refusal(); !text.isEmpty()) {
        m_prompter.warning(text + QStringLiteral("\nNothing was %1.").arg(m_done));
        return;
    }
    QDialog::accept();
}
