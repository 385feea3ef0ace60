/*
 * Lists the invoice log read by Invoicing::HistorySQL. The dataset is opened once in the
 * constructor and shown through a list model whose columns map the IL_ fields. Hours and amounts
 * use the invoice dialogs' formatters. The table is read-only and selects whole rows, and Close
 * rejects the dialog.
 */
#include "screens/invoicehistory.h"

#include "data/clientdataset.h"
#include "data/data.h"
#include "data/invoicing.h"
#include "framework/listgridmodel.h"
#include "screens/invoiceform.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QTableView>
#include <QVBoxLayout>

TInvoiceHistoryForm::TInvoiceHistoryForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("InvoiceHistoryForm"));
    setWindowTitle(QStringLiteral("Invoice History"));
    // The dataset is opened only here, so the grid shows the log as it stood when the dialog was
    // created.
    HistoryDataset = new TClientDataset(this);
    HistoryDataset->SetCommandText(Invoicing::HistorySQL());
    HistoryDataset->Open(*dmData);
    GridModel = new TListGridModel(HistoryDataset, this);
    // Hours and amounts are shown as in the invoice dialogs, e.g. 3.5 hours as "03:30:00".
    const auto hours = [](const QVariant &value) { return TInvoiceForm::HoursText(value.toDouble()); };
    const auto amount = [](const QVariant &value) { return TInvoiceForm::AmountText(value.toDouble()); };
    GridModel->AddColumn(QStringLiteral("IL_WHEN"), QStringLiteral("When"));
    GridModel->AddColumn(QStringLiteral("IL_ACTION"), QStringLiteral("Action"));
    GridModel->AddColumn(QStringLiteral("IL_INVOICE"), QStringLiteral("Invoice"));
    GridModel->AddColumn(QStringLiteral("IL_INVOICEDATE"), QStringLiteral("Invoice Date"));
    GridModel->AddColumn(QStringLiteral("IL_RECORDS"), QStringLiteral("Records"));
    GridModel->AddColumn(QStringLiteral("IL_HOURS"), QStringLiteral("Hours"), hours);
    GridModel->AddColumn(QStringLiteral("IL_AMOUNT"), QStringLiteral("Amount"), amount);
    GridModel->AddColumn(QStringLiteral("IL_REASON"), QStringLiteral("Reason"));
    GridModel->AddColumn(QStringLiteral("IL_COMPUTER"), QStringLiteral("Computer"));
    GridModel->AddColumn(QStringLiteral("IL_USER"), QStringLiteral("User"));
    HistoryGrid = new QTableView(this);
    HistoryGrid->setObjectName(QStringLiteral("HistoryGrid"));
    HistoryGrid->setAccessibleName(QStringLiteral("Invoice history"));
    HistoryGrid->setModel(GridModel);
    // Whole rows are selected and no cell can be edited.
    HistoryGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    HistoryGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    HistoryGrid->verticalHeader()->hide();
    HistoryGrid->horizontalHeader()->setStretchLastSection(true);
    // Columns are sized once, to the rows loaded at construction; the last column stretches to
    // fill the width.
    HistoryGrid->resizeColumnsToContents();
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // The Close button emits rejected, which closes the dialog.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(HistoryGrid);
    layout->addWidget(buttons);
    resize(900, 400);
}
