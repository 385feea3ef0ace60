/*
 * Shows an import plan before it is stored, and lets the user change the two choices it depends
 * on. The summary text, the checkbox's visibility and Import's enabled state all come from m_plan
 * through showPlan. A new day and month order replaces m_plan through the replan callback and
 * shows it again. Ticking the checkbox changes only whether Import is enabled. Import accepts the
 * dialog and Cancel rejects it, and the caller reads Plan() afterwards.
 */
#include "screens/importpreview.h"

#include "data/busycursor.h"
#include "data/import/importsummary.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TImportPreviewForm::TImportPreviewForm(const QString &file, TImportPlan plan, Replan replan, QWidget *parent)
    : QDialog(parent), m_plan(std::move(plan)), m_replan(std::move(replan))
{
    setObjectName(QStringLiteral("ImportPreviewForm"));
    setWindowTitle(QStringLiteral("Import"));
    resize(640, 480);
    auto *layout = new QVBoxLayout(this);

    FileName = new QLabel(QStringLiteral("File: %1").arg(QDir::toNativeSeparators(file)), this);
    FileName->setObjectName(QStringLiteral("FileName"));
    FileName->setTextInteractionFlags(Qt::TextSelectableByMouse);
    FileName->setWordWrap(true);
    layout->addWidget(FileName);

    auto *summaryLabel = new QLabel(QStringLiteral("What the import will do:"), this);
    Summary = new QPlainTextEdit(this);
    Summary->setObjectName(QStringLiteral("Summary"));
    Summary->setAccessibleName(QStringLiteral("Import summary"));
    Summary->setReadOnly(true);
    Summary->setLineWrapMode(QPlainTextEdit::NoWrap);
    summaryLabel->setBuddy(Summary);
    layout->addWidget(summaryLabel);
    layout->addWidget(Summary, 1);

    auto *orderRow = new QHBoxLayout;
    auto *orderLabel = new QLabel(QStringLiteral("&Dates are:"), this);
    orderLabel->setObjectName(QStringLiteral("DateOrderLabel"));
    DateOrder = new QComboBox(this);
    DateOrder->setObjectName(QStringLiteral("DateOrder"));
    DateOrder->setAccessibleName(QStringLiteral("Order of day and month"));
    DateOrder->addItem(ImportSummary::DateOrderName(int(TDateOrder::DayFirst)), int(TDateOrder::DayFirst));
    DateOrder->addItem(ImportSummary::DateOrderName(int(TDateOrder::MonthFirst)), int(TDateOrder::MonthFirst));
    // findData returns -1 when the plan's order is neither of the two items, and the box then
    // shows no choice.
    DateOrder->setCurrentIndex(DateOrder->findData(int(m_plan.dateOrder)));
    orderLabel->setBuddy(DateOrder);
    orderRow->addWidget(orderLabel);
    orderRow->addWidget(DateOrder);
    orderRow->addStretch();
    layout->addLayout(orderRow);
    // The question is asked only when the file leaves it open.
    orderLabel->setVisible(m_plan.dateOrderAmbiguous);
    DateOrder->setVisible(m_plan.dateOrderAmbiguous);
    // activated fires only on a user choice, so setting the index above does not replan.
    connect(DateOrder, &QComboBox::activated, this, [this] { DateOrderChange(); });

    LeaveOutUnreadable = new QCheckBox(QStringLiteral("&Leave out the rows that cannot be read"), this);
    LeaveOutUnreadable->setObjectName(QStringLiteral("LeaveOutUnreadable"));
    layout->addWidget(LeaveOutUnreadable);
    // Ticking or unticking re-runs showPlan, which enables or disables Import.
    connect(LeaveOutUnreadable, &QCheckBox::toggled, this, [this] { showPlan(); });

    Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    Buttons->setObjectName(QStringLiteral("Buttons"));
    Buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("&Import"));
    Buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("ImportButton"));
    Buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("CancelButton"));
    connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(Buttons);

    // Tab goes from the summary through the order box and the checkbox to the buttons.
    setTabOrder(Summary, DateOrder);
    setTabOrder(DateOrder, LeaveOutUnreadable);
    setTabOrder(LeaveOutUnreadable, Buttons);
    // The first fill of the summary and of the button states.
    showPlan();
}

// Fills the summary from m_plan and shows the checkbox only when rows cannot be read. Import is
// enabled only when there are records and either no unreadable rows or the box is ticked. For
// example, 10 records with 2 unreadable and the box unticked leaves Import disabled. A disabled
// Import is also not the default button.
void TImportPreviewForm::showPlan()
{
    Summary->setPlainText(ImportSummary::Text(m_plan));
    LeaveOutUnreadable->setVisible(!m_plan.unreadable.empty());
    QPushButton *import = Buttons->button(QDialogButtonBox::Ok);
    import->setEnabled(!m_plan.records.empty()
                       && (m_plan.unreadable.empty() || LeaveOutUnreadable->isChecked()));
    import->setDefault(import->isEnabled());
}

// Makes the plan again only when the chosen order differs from the plan's; choosing the same order
// again does nothing.
void TImportPreviewForm::DateOrderChange()
{
    const auto order = TDateOrder(DateOrder->currentData().toInt());
    if (order == m_plan.dateOrder)
        return;
    BusyCursor busy;
    // The whole plan is replaced. The order box's visibility is set only in the constructor, so it
    // is not recomputed here.
    m_plan = m_replan(order);
    showPlan();
}
