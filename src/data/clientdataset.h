#pragma once

#include <QAbstractTableModel>
#include <QDateTime>
#include <QHash>
#include <QStringList>
#include <QVariant>
#include <vector>

class TdmData;

// An in-memory copy of a query's result: every row fetched once, read by
// column name or through the model interface. Values are kept column by
// column in their own types, and repeated short texts (names and keys that a
// join repeats on every row) share one copy, so a list of 100 000 joined
// records stays small.
class TClientDataset : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit TClientDataset(QObject *parent = nullptr);

    // The statement that fills the dataset when it is opened.
    void SetCommandText(const QString &text) { m_commandText = text; }
    QString CommandText() const { return m_commandText; }

    // Runs the statement and copies its rows. A statement that fails, before
    // or after some rows, throws AppError and leaves the dataset closed.
    void Open(TdmData &data);
    void Close();
    bool Active() const { return m_active; }

    int RecordCount() const { return m_rowCount; }

    // A client-side order of the rows by these fields, separated by ";"
    // ("PR_NAME;TS_STARTDATE"), ascending; an empty text gives back the order
    // of the statement. Kept until changed or the dataset is closed.
    void SetIndexFieldNames(const QString &names);
    QString IndexFieldNames() const { return m_indexFieldNames; }
    int FieldIndex(const QString &name) const; // -1 when there is no such field
    QStringList FieldNames() const { return m_fields; }
    QVariant Value(int row, const QString &field) const;
    QVariant Value(int row, int column) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    QString m_commandText;
    QStringList m_fields;
    struct Column
    {
        int type = QMetaType::QString;   // what the column holds
        std::vector<bool> null;
        std::vector<QString> text;       // texts, text blobs
        std::vector<double> real;        // floating point
        std::vector<qint64> whole;       // integers, days, milliseconds of the day
        std::vector<QDateTime> stamp;    // date and time
        QHash<QString, QString> shared; // one copy of each short text while filling
        bool sharing = true;
        void append(const QVariant &value);
        QVariant at(int row) const;
    };
    std::vector<Column> m_columns;
    std::vector<int> m_order; // the stored row of each row shown; empty: as fetched
    QString m_indexFieldNames;
    int m_rowCount = 0;
    bool m_active = false;
};
