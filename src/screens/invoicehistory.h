#pragma once

#include <QDialog>

class QTableView;
class TClientDataset;
class TListGridModel;

// "Invoice History": every mark and unmark of INVOICELOG, newest first:
// when, what, the invoice, its date, the records with their hours and
// amount, the reason, and the computer and user that did it.
class TInvoiceHistoryForm : public QDialog
{
    Q_OBJECT
public:
    explicit TInvoiceHistoryForm(QWidget *parent = nullptr);

    TClientDataset *HistoryDataset;
    TListGridModel *GridModel;
    QTableView *HistoryGrid;
};
