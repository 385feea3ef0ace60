/*
 * Shows one checkable row per grid column, in the order given, ticked when that column is visible.
 * The field-name option rewrites each row's text, and Visible reads the ticks back by row index,
 * so the rows and m_columns must keep the same order. OK accepts only when some tick remains;
 * otherwise a warning shows and the dialog stays open.
 */
#include "framework/columnchooser.h"

#include "framework/programfont.h"
#include "core/prompter.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TColumnChooser::TColumnChooser(Prompter &prompter, const QList<Column> &columns, QWidget *parent)
    : QDialog(parent), m_prompter(prompter), m_columns(columns)
{
    setObjectName(QStringLiteral("ColumnChooser"));
    setWindowTitle(QStringLiteral("Select columns"));
    setFont(ProgramFont());
    ColumnList = new QListWidget(this);
    ColumnList->setObjectName(QStringLiteral("ColumnList"));
    ColumnList->setAccessibleName(QStringLiteral("Columns"));
    for (const Column &column : m_columns) {
        auto *item = new QListWidgetItem(ColumnList);
        // Rows are made without text; showNames at the end of the constructor gives each row its
        // title.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(column.visible ? Qt::Checked : Qt::Unchecked);
    }
    WithFieldNames = new QCheckBox(QStringLiteral("[With the real field name]"), this);
    WithFieldNames->setObjectName(QStringLiteral("WithFieldNames"));
    OkButton = new QPushButton(QStringLiteral("&OK"), this);
    OkButton->setObjectName(QStringLiteral("OkButton"));
    OkButton->setDefault(true);
    connect(WithFieldNames, &QCheckBox::toggled, this, &TColumnChooser::showNames);
    connect(OkButton, &QPushButton::clicked, this, &TColumnChooser::okClicked);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(WithFieldNames);
    buttons->addStretch();
    buttons->addWidget(OkButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(ColumnList);
    layout->addLayout(buttons);
    resize(300, 320);
    showNames();
}

void TColumnChooser::showNames()
{
    for (int i = 0; i < ColumnList->count(); ++i) {
        // Row i is column i, because the constructor adds rows in column order; a title "Name"
        // with field "CLNAME" reads "Name [CLNAME]" when the box is ticked.
        const Column &column = m_columns[i];
        ColumnList->item(i)->setText(WithFieldNames->isChecked()
                                         ? column.title + QStringLiteral(" [") + column.field + QLatin1Char(']')
                                         : column.title);
    }
}

QList<bool> TColumnChooser::Visible() const
{
    QList<bool> visible;
    for (int i = 0; i < ColumnList->count(); ++i)
        visible << (ColumnList->item(i)->checkState() == Qt::Checked);
    return visible;
}

void TColumnChooser::okClicked()
{
    // Also refuses OK when there are no columns at all, since the list is then empty.
    if (!Visible().contains(true)) {
        m_prompter.warning(QStringLiteral("At least one column must be visible!"));
        return;
    }
    accept();
}
