/*
 * Builds a bar of tool buttons and a row number box that move the current index of a given item
 * view. The row count is read from the view's model each time it is needed. Every move goes
 * through moveTo, which clamps the row, makes it current, scrolls to it and refreshes the number
 * and count. New and delete are not handled here: the bar only emits signals for them, and only
 * while the model has rows. The bar connects to no model signal, so its owner calls Refresh when
 * rows change from elsewhere.
 */
#include "framework/navigatorbar.h"

#include <QAbstractItemView>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStyle>
#include <QToolButton>

TNavigatorBar::TNavigatorBar(QAbstractItemView *view, QWidget *parent)
    : QWidget(parent), m_view(view)
{
    setFixedHeight(25);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 0, 2, 0);
    layout->setSpacing(1);
    // Each button is an auto-raised tool button whose tip also serves as its accessible name.
    auto button = [this, layout](const char *name, QStyle::StandardPixmap icon, const QString &tip) {
        auto *b = new QToolButton(this);
        b->setObjectName(QLatin1String(name));
        b->setIcon(style()->standardIcon(icon));
        b->setToolTip(tip);
        b->setAccessibleName(tip);
        b->setAutoRaise(true);
        layout->addWidget(b);
        return b;
    };
    m_first = button("FirstButton", QStyle::SP_MediaSkipBackward, tr("First record"));
    m_prior = button("PriorButton", QStyle::SP_MediaSeekBackward, tr("Prior record"));
    m_number = new QSpinBox(this);
    m_number->setObjectName(QStringLiteral("RecordNumber"));
    // There are no arrows: the number is typed and applied when editing finishes.
    m_number->setButtonSymbols(QAbstractSpinBox::NoButtons);
    m_number->setFixedWidth(60);
    m_number->setAlignment(Qt::AlignRight);
    m_number->setAccessibleName(tr("Record number"));
    layout->addWidget(m_number);
    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("RecordCount"));
    m_count->setMinimumWidth(60);
    m_count->setAccessibleName(tr("Record count"));
    layout->addWidget(m_count);
    m_next = button("NextButton", QStyle::SP_MediaSeekForward, tr("Next record"));
    m_last = button("LastButton", QStyle::SP_MediaSkipForward, tr("Last record"));
    m_new = button("NewButton", QStyle::SP_FileDialogNewFolder, tr("New record"));
    m_delete = button("DeleteButton", QStyle::SP_TrashIcon, tr("Delete record"));
    layout->addStretch();

    auto current = [this] { return m_view->currentIndex().row(); };
    connect(m_first, &QToolButton::clicked, this, [this] { moveTo(0); });
    // With no current index row() is -1, so Prior asks for -2 and Next for 0; moveTo clamps both
    // to the first row.
    connect(m_prior, &QToolButton::clicked, this, [this, current] { moveTo(current() - 1); });
    connect(m_next, &QToolButton::clicked, this, [this, current] { moveTo(current() + 1); });
    connect(m_last, &QToolButton::clicked, this, [this] { moveTo(rows() - 1); });
    // The box shows one-based numbers, so entering 5 moves to row 4.
    connect(m_number, &QSpinBox::editingFinished, this, [this] { moveTo(m_number->value() - 1); });
    // While the list is empty every button of the bar does nothing.
    connect(m_new, &QToolButton::clicked, this, [this] {
        if (rows() > 0)
            emit newClicked();
    });
    connect(m_delete, &QToolButton::clicked, this, [this] {
        if (rows() > 0)
            emit deleteClicked();
    });
}

int TNavigatorBar::rows() const
{
    // A view without a model counts as empty.
    return m_view->model() ? m_view->model()->rowCount() : 0;
}

void TNavigatorBar::moveTo(int row)
{
    if (rows() == 0)
        return;
    // Example: with 10 rows, a requested 12 becomes 9 and -1 becomes 0.
    row = qBound(0, row, rows() - 1);
    // The current cell's column is kept, or column 0 when there is no current index.
    const QModelIndex index = m_view->model()->index(row, qMax(0, m_view->currentIndex().column()));
    m_view->setCurrentIndex(index);
    m_view->scrollTo(index);
    Refresh();
}

void TNavigatorBar::Refresh()
{
    const int count = rows();
    // Blocking keeps setRange and setValue from emitting the spin box's signals while the box is
    // brought up to date.
    const QSignalBlocker blocker(m_number);
    // With no rows the box holds 0 in the range 0 to 0; otherwise its range is 1 to count.
    m_number->setRange(count > 0 ? 1 : 0, count);
    m_number->setValue(count > 0 ? m_view->currentIndex().row() + 1 : 0);
    m_count->setText(QString::number(count));
}
