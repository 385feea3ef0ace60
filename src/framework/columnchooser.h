#pragma once

#include <QDialog>
#include <QList>

class Prompter;
class QCheckBox;
class QListWidget;
class QPushButton;

// "Select columns": the grid's columns, each with a tick that shows it; the
// option "[With the real field name]" shows each column's field beside its
// title. OK with no column ticked is refused.
class TColumnChooser : public QDialog
{
    Q_OBJECT
public:
    struct Column
    {
        QString title;
        QString field;
        bool visible = true;
    };

    TColumnChooser(Prompter &prompter, const QList<Column> &columns, QWidget *parent = nullptr);

    // The columns as the dialog leaves them.
    QList<bool> Visible() const;

    QListWidget *ColumnList;
    QCheckBox *WithFieldNames;
    QPushButton *OkButton;

private:
    void showNames();
    void okClicked();

    Prompter &m_prompter;
    QList<Column> m_columns;
};
