#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <functional>

class TClientDataset;

// The columns a list shows of its dataset, each a field with a title, and
// the field values as the user reads them.
class TListGridModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    // A column may show its values in its own way (durations, dates that
    // stand for "not set"); otherwise DisplayText decides.
    using DisplayFunction = std::function<QString(const QVariant &)>;
    struct Column
    {
        QString field;
        QString title;
        DisplayFunction display;
    };

    explicit TListGridModel(TClientDataset *dataset, QObject *parent = nullptr);

    void ClearColumns();
    void AddColumn(const QString &field, const QString &title, DisplayFunction display = {});
    const QList<Column> &Columns() const { return m_columns; }

    // A field's value as shown in a list (dates and times in the user's
    // formats, numbers with two decimals).
    static QString DisplayText(const QVariant &value);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    TClientDataset *m_dataset;
    QList<Column> m_columns;
    QList<int> m_fieldIndex; // dataset column of each grid column, -1 when absent
    void mapFields();
};
