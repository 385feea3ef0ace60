#pragma once

#include "data/datasetcolumn.h"
#include "data/datasetfetch.h"
#include "data/engineorder.h"

#include <QAbstractTableModel>
#include <QDateTime>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QVariant>
#include <memory>
#include <vector>

class TdmData;
class TReadTransaction;
class TResultCursor;

// An in-memory copy of a query's result, read by column name or through the
// model interface. Values are kept column by column in their own types; the
// texts of a column are kept once each, every row holding the number of its
// text, so the names and keys that a join repeats on every row cost little
// and a list of 100 000 joined records stays small.
//
// The rows are read in a read-only snapshot that ends with the last row, so
// that no list holds back the database's clean-up of old record versions. A
// text blob of a table whose key the statement reads too is read when its
// value is first asked for, by that key, in a short snapshot of its own (with
// the texts of the next rows not read yet): it is the text the row has then,
// and nothing when the row is gone. Any other blob (one the statement makes)
// is read with its row. When the data module closes its connection for a
// while (a backup or a restore) the dataset first reads the rows it still
// lacks; once the data module is gone, an unread text reports that it is no
// longer available.
//
// Rows come in two ways. Open reads every row before it returns.
// OpenInBatches hands the statement to a thread of its own and waits only
// briefly: a short result is complete when it returns, a long one shows the
// rows that are in and adds the rest as inserted rows, a few times a second,
// while the window keeps answering.
class TClientDataset : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit TClientDataset(QObject *parent = nullptr);
    ~TClientDataset() override;

    // The statement that fills the dataset when it is opened.
    void SetCommandText(const QString &text) { m_commandText = text; }
    QString CommandText() const { return m_commandText; }

    // Runs the statement and copies every row. A statement that fails, before
    // or after some rows, throws AppError and leaves the dataset closed.
    void Open(TdmData &data);
    // Runs the statement on a thread of its own, waits for its rows as long
    // as that costs the thread little processor time (see SetBatchSizes),
    // and shows what is in; the rest follows (Fetching() until then). A
    // failure within that wait throws AppError and leaves the dataset
    // closed; a later one closes it and is told by FetchFailed.
    void OpenInBatches(TdmData &data);
    // True while rows of an OpenInBatches are still to come.
    bool Fetching() const { return m_fetch != nullptr; }
    // Waits for the rows still to come. False when reading them failed: the
    // dataset is then closed and FetchFailed has told why.
    bool FetchAll();
    // How long OpenInBatches waits: until the result is complete, or until
    // at least firstRows rows are in and the reading thread has spent
    // budgetMs of processor time. Tests stop the wait at a few rows (budget
    // 0); DefaultBatchSizes gives back the program's.
    static void SetBatchSizes(int firstRows, int budgetMs);
    static void DefaultBatchSizes();

    void Close();
    bool Active() const { return m_active; }

    int RecordCount() const { return m_rowCount; }

    // A client-side order of the rows by these fields, separated by ";"
    // ("PR_NAME;TS_STARTDATE"), ascending; an empty text gives back the order
    // of the statement. Kept until changed or the dataset is closed. Waits
    // for the rows still to come first.
    void SetIndexFieldNames(const QString &names);
    QString IndexFieldNames() const { return m_indexFieldNames; }
    // Puts the rows, all of them in, in the order the database gives them by
    // these fields (see EngineOrder): the stored rows themselves move, so it
    // is the dataset's order from now on, as if its statement had this
    // ORDER BY. Rows equal in every field keep their order. False, with the
    // rows as they were, while rows are still to come, when a field is
    // missing or a blob, or when a text of a field holds a character below
    // the blank (whose order is the engine's choice of plan).
    bool SortRows(const QList<EngineOrder::Key> &keys);
    int FieldIndex(const QString &name) const; // -1 when there is no such field
    QStringList FieldNames() const { return m_fields; }
    // A value; a text blob is read now if it was not read before. Throws
    // AppError when the blob cannot be read.
    QVariant Value(int row, const QString &field) const;
    QVariant Value(int row, int column) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    // A blob that cannot be read shows as no value here.
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // The stored values, column by column.
    using Column = TDatasetColumn;

signals:
    // The last row of an OpenInBatches arrived after OpenInBatches returned.
    void FetchFinished();
    // Reading the rest of an OpenInBatches failed; the dataset is closed.
    void FetchFailed(const QString &error);

private:
    std::unique_ptr<TResultCursor> prepare(TdmData &data);
    void findBlobSources(const TResultCursor &cursor);
    // Shows the rows stored so far: the first time as a new result, then as
    // rows inserted at the end.
    void show();
    // Stores the rows the reading thread has converted; false on failure
    // (the dataset is then closed and error set).
    bool store(TDatasetFetch::Lot &&lot, QString *error);
    void poll();
    void stopFetch();
    void finishFetch();
    // Reads the text blob of the column in the stored row and of the rows
    // after it not read yet, by their keys. Throws AppError.
    void readBlob(size_t column, size_t row) const;
    void connectionClosing(bool keepValues);
    void dropTransaction() const;
    // The statement that reads a blob column's texts by their keys, a batch
    // at a time, prepared once per connection.
    TResultCursor &blobReader(size_t column, const std::shared_ptr<TReadTransaction> &transaction) const;
    void dropBlobReaders() const;

    QString m_commandText;
    QStringList m_fields;
    QStringList m_pendingFields; // the fields of the statement being opened
    std::vector<Column> m_columns;
    std::vector<std::vector<Column>> m_discarded; // freed from the event loop
    std::vector<int> m_order; // the stored row of each row shown; empty: as fetched
    QString m_indexFieldNames;
    int m_rowCount = 0;   // rows shown
    int m_stored = 0;     // rows stored; more than shown until the next poll
    bool m_active = false;
    // Where a text blob column reads its texts: the table, the field, the
    // table's key field and the column that holds the key; no key column for
    // blobs read with their rows.
    struct BlobSource
    {
        QString table, field, keyField;
        int keyColumn = -1;
    };
    std::vector<BlobSource> m_blobSources; // by column
    std::vector<bool> m_readWithRow;       // by column: blobs read with the row
    mutable std::shared_ptr<TReadTransaction> m_transaction;
    mutable std::vector<std::unique_ptr<TResultCursor>> m_blobReaders; // by column
    mutable quint64 m_blobReadersConnection = 0; // the connection they were prepared on
    QPointer<TdmData> m_data;
    std::unique_ptr<TDatasetFetch> m_fetch; // the reading thread of an OpenInBatches
    QTimer m_pollTimer;
};
