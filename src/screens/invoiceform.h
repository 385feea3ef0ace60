#pragma once

#include <QDialog>

class Prompter;
class QDialogButtonBox;
class QFormLayout;
class QLineEdit;
class QVBoxLayout;

// What the invoice dialogs share: the invoice number first, the dialog's
// own rows and lines below it, OK and Cancel last. OK is refused with a
// message (the refusal, then "Nothing was marked.", or whatever the dialog
// does) while refusal() finds a reason.
class TInvoiceForm : public QDialog
{
    Q_OBJECT
public:
    void accept() override;

    QLineEdit *InvoiceNumber;
    QDialogButtonBox *Buttons;

    // Hours as the invoice dialogs and the history show them ("03:30:00"),
    // and amounts with two decimals in the locale's format.
    static QString HoursText(double hours);
    static QString AmountText(double amount);

protected:
    // done is the past participle of what OK does ("marked").
    TInvoiceForm(Prompter &prompter, const QString &title, const QString &done, QWidget *parent);

    // The invoice number typed, without blanks at either end.
    QString number() const;
    // The first thing that keeps OK from going on, empty when nothing does;
    // this one refuses an empty number.
    virtual QString refusal() const;

    Prompter &m_prompter;
    QFormLayout *m_rows;   // below the number
    QVBoxLayout *m_below;  // below the rows, above the buttons

private:
    QString m_done;
};
