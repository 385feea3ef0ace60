#pragma once

#include <QAbstractTableModel>
#include <QStringList>
#include <QVariant>
#include <vector>

class TdmData;

// An in-memory copy of a query's result: every row fetched once, read by
// column name or through the model interface.
class TClientDataset : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit TClientDataset(QObject *parent = nullptr);

    // The statement that fills the dataset when it is opened.
    void SetCommandText(const QString &text) { m_commandText = text; }
    QString CommandText() const { return m_commandText; }

    void Open(TdmData &data); // runs the statement and copies its rows
    void Close();
    bool Active() const { return m_active; }

    int RecordCount() const { return int(m_rows.size()); }
    int FieldIndex(const QString &name) const; // -1 when there is no such field
    QStringList FieldNames() const { return m_fields; }
    QVariant Value(int row, const QString &field) const;
    QVariant Value(int row, int column) const { return m_rows[size_t(row)][column]; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    QString m_commandText;
    QStringList m_fields;
    std::vector<QList<QVariant>> m_rows;
    bool m_active = false;
};
