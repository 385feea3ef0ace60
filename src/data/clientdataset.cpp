#include "data/clientdataset.h"

#include "core/apperror.h"
#include "data/data.h"
#include "data/resultreader.h"
#include "data/rowconverter.h"

#include <QDateTime>
#include <QHash>
#include <QScopeGuard>
#include <QSet>

#include <algorithm>
#include <numeric>

namespace {
using Kind = TResultCursor::Kind;
using Column = TClientDataset::Column;

struct BatchSizes
{
    int firstRows;
    int budgetMs;
};
// A result whose reading costs more than 5 ms of processor time is long:
// its rows show as they come.
constexpr BatchSizes DefaultSizes{0, 5};
BatchSizes sizes = DefaultSizes;
// The rows that came are taken soon after the wait, then at longer
// intervals up to ten times a second: each time the views repaint.
constexpr int FirstPollMs = 5;
constexpr int PollMs = 100;

const QString BlobGoneText = QStringLiteral(
    "This text is no longer available: the database was closed after the list was read. "
    "Load the list again to read it.");
} // namespace

TClientDataset::TClientDataset(QObject *parent) : QAbstractTableModel(parent)
{
    m_pollTimer.setSingleShot(true);
    connect(&m_pollTimer, &QTimer::timeout, this, &TClientDataset::poll);
}

TClientDataset::~TClientDataset()
{
    stopFetch();
    dropTransaction();
    dropBlobReaders();
}

void TClientDataset::SetBatchSizes(int firstRows, int budgetMs)
{
    sizes = {std::max(0, firstRows), std::max(0, budgetMs)};
}

void TClientDataset::DefaultBatchSizes()
{
    sizes = DefaultSizes;
}

std::unique_ptr<TResultCursor> TClientDataset::prepare(TdmData &data)
{
    Close();
    m_data = &data;
    std::unique_ptr<TResultCursor> cursor;
    try {
        m_transaction = data.StartReadTransaction();
        m_transaction->SetBeforeEnd([this](bool keepValues) { connectionClosing(keepValues); });
        cursor = std::make_unique<TResultCursor>(m_transaction, m_commandText);
        findBlobSources(*cursor);
    } catch (...) {
        cursor.reset();
        dropTransaction();
        throw;
    }
    m_pendingFields = cursor->ColumnNames();
    m_columns = TRowConverter(*cursor, m_readWithRow).NoRows();
    m_stored = 0;
    return cursor;
}

void TClientDataset::Open(TdmData &data)
{
    // A statement that fails, also after some rows, leaves the dataset
    // closed: part of a result must not pass for the whole.
    std::unique_ptr<TResultCursor> cursor = prepare(data);
    try {
        cursor->Execute();
        TRowConverter converter(*cursor, m_readWithRow);
        while (cursor->Fetch()) {
            converter.Append(*cursor, m_columns);
            ++m_stored;
        }
    } catch (...) {
        cursor.reset();
        Close();
        throw;
    }
    cursor.reset();
    finishFetch();
    show();
}

void TClientDataset::OpenInBatches(TdmData &data)
{
    std::unique_ptr<TResultCursor> cursor = prepare(data);
    m_fetch = std::make_unique<TDatasetFetch>(std::move(cursor), m_readWithRow);
    // A short result is waited for: it is complete when this returns. What
    // is in when the wait ends shows now; what comes after, later.
    QString error;
    if (!store(m_fetch->TakeFirstRows(sizes.firstRows, sizes.budgetMs), &error))
        throw AppError(error);
    show();
    if (m_fetch)
        m_pollTimer.start(FirstPollMs);
}

bool TClientDataset::store(TDatasetFetch::Lot &&lot, QString *error)
{
    if (lot.finished && !lot.error.isEmpty()) {
        // Part of a result must not pass for the whole.
        Close();
        *error = lot.error;
        return false;
    }
    if (!lot.rows.empty())
        appendRows(m_columns, std::move(lot.rows));
    m_stored += lot.count;
    if (lot.finished)
        finishFetch();
    return true;
}

void TClientDataset::show()
{
    if (!m_active) {
        beginResetModel();
        m_fields = m_pendingFields;
        m_rowCount = m_stored;
        m_active = true;
        endResetModel();
        return;
    }
    if (m_stored == m_rowCount)
        return;
    beginInsertRows({}, m_rowCount, m_stored - 1);
    m_rowCount = m_stored;
    endInsertRows();
}

void TClientDataset::poll()
{
    if (!m_fetch)
        return;
    QString error;
    if (!store(m_fetch->Take(), &error)) {
        emit FetchFailed(error);
        return;
    }
    show();
    if (!m_fetch) {
        emit FetchFinished();
        return;
    }
    m_pollTimer.start(std::min(PollMs, m_pollTimer.interval() * 2));
}

bool TClientDataset::FetchAll()
{
    if (!m_fetch)
        return true;
    QString error;
    if (!store(m_fetch->TakeAll(), &error)) {
        emit FetchFailed(error);
        return false;
    }
    show();
    emit FetchFinished();
    return true;
}

void TClientDataset::finishFetch()
{
    m_pollTimer.stop();
    if (m_fetch) {
        m_fetch->Join();
        m_fetch.reset();
    }
    // The last row is in: the snapshot has done its work.
    dropTransaction();
}

void TClientDataset::stopFetch()
{
    m_pollTimer.stop();
    if (!m_fetch)
        return;
    m_fetch->Stop(m_data);
    m_fetch.reset();
}

void TClientDataset::dropTransaction() const
{
    if (m_transaction)
        m_transaction->SetBeforeEnd({});
    m_transaction.reset();
}

namespace {
// The field of a table's primary key, read in the transaction; empty when
// the key has several fields or the table none. Kept for the program's run:
// the tables do not change while it runs.
QString primaryKeyField(const std::shared_ptr<TReadTransaction> &transaction, const QString &table)
{
    static QHash<QString, QString> known;
    const auto found = known.constFind(table);
    if (found != known.constEnd())
        return *found;
    TResultCursor cursor(transaction,
                         QStringLiteral("SELECT TRIM(S.RDB$FIELD_NAME) FROM RDB$RELATION_CONSTRAINTS C "
                                        "JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = C.RDB$INDEX_NAME "
                                        "WHERE C.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' "
                                        "AND C.RDB$RELATION_NAME = '%1'")
                             .arg(QString(table).replace(u'\'', QLatin1String("''"))));
    cursor.Execute();
    QStringList fields;
    while (cursor.Fetch())
        fields << QString::fromUtf8(cursor.Text(0));
    return *known.insert(table, fields.size() == 1 ? fields[0] : QString());
}
} // namespace

void TClientDataset::findBlobSources(const TResultCursor &cursor)
{
    const int columns = cursor.ColumnCount();
    m_blobSources.assign(size_t(columns), {});
    m_readWithRow.assign(size_t(columns), false);
    for (int i = 0; i < columns; ++i) {
        if (cursor.ColumnKind(i) != Kind::Blob)
            continue;
        BlobSource source{cursor.ColumnTable(i), cursor.ColumnField(i), {}, -1};
        if (!source.table.isEmpty() && !source.field.isEmpty())
            source.keyField = primaryKeyField(m_transaction, source.table);
        for (int j = 0; j < columns && !source.keyField.isEmpty(); ++j) {
            if (cursor.ColumnKind(j) == Kind::Text && cursor.ColumnTable(j) == source.table
                && cursor.ColumnField(j) == source.keyField) {
                source.keyColumn = j;
                break;
            }
        }
        m_readWithRow[size_t(i)] = source.keyColumn < 0;
        m_blobSources[size_t(i)] = std::move(source);
    }
}

namespace {
// The texts read in one go: the asked one and the next rows' not read yet.
constexpr size_t BlobBatchRows = 200;

QString quotedName(const QString &name)
{
    return u'"' + QString(name).replace(u'"', QLatin1String("\"\"")) + u'"';
}

} // namespace

void TClientDataset::readBlob(size_t columnIndex, size_t row) const
{
    const Column &column = m_columns[columnIndex];
    const BlobSource &source = m_blobSources[columnIndex];
    if (!m_data || source.keyColumn < 0)
        throw AppError(BlobGoneText);
    const Column &keys = m_columns[size_t(source.keyColumn)];
    std::vector<size_t> rows;
    QList<QByteArray> listedKeys;
    QSet<QString> listed;
    for (size_t r = row; r < column.blobRead.size() && size_t(listed.size()) < BlobBatchRows; ++r) {
        if (column.blobRead[r])
            continue;
        rows.push_back(r);
        if (keys.null[r])
            continue;
        const QString &key = keys.texts[keys.codes[r]];
        if (!listed.contains(key)) {
            listed.insert(key);
            listedKeys << key.toUtf8();
        }
    }
    QHash<QString, QString> texts;
    if (!listedKeys.isEmpty()) {
        // The reader always takes a full batch of keys: the last key stands
        // in for those missing.
        while (size_t(listedKeys.size()) < BlobBatchRows)
            listedKeys << listedKeys.back();
        // The transaction first: it opens the connection again when it was lost.
        auto transaction = m_data->StartReadTransaction();
        TResultCursor &reader = blobReader(columnIndex, transaction);
        const auto closing = qScopeGuard([&reader] { reader.Close(); });
        reader.Execute(std::move(transaction), listedKeys);
        while (reader.Fetch()) {
            texts.insert(QString::fromUtf8(reader.Text(0)),
                         reader.IsNull(1) ? QString() : QString::fromUtf8(reader.BlobContents(1)));
        }
    }
    // A row deleted since the list was read has no text any more.
    for (size_t r : rows) {
        column.blobTexts[r] = keys.null[r] ? QString() : texts.value(keys.texts[keys.codes[r]]);
        column.blobRead[r] = true;
    }
}

TResultCursor &TClientDataset::blobReader(size_t column,
                                          const std::shared_ptr<TReadTransaction> &transaction) const
{
    if (m_blobReadersConnection != m_data->ConnectionGeneration())
        dropBlobReaders();
    if (m_blobReaders.size() <= column)
        m_blobReaders.resize(column + 1);
    std::unique_ptr<TResultCursor> &reader = m_blobReaders[column];
    if (!reader) {
        const BlobSource &source = m_blobSources[column];
        const QStringList marks(qsizetype(BlobBatchRows), QStringLiteral("?"));
        reader = std::make_unique<TResultCursor>(transaction,
                                                 QStringLiteral("SELECT %1, %2 FROM %3 WHERE %1 IN (%4)")
                                                     .arg(quotedName(source.keyField), quotedName(source.field),
                                                          quotedName(source.table), marks.join(u',')));
        m_blobReadersConnection = m_data->ConnectionGeneration();
    }
    return *reader;
}

void TClientDataset::dropBlobReaders() const
{
    // A statement of a connection closed since went with it.
    if (!m_data || m_blobReadersConnection != m_data->ConnectionGeneration()) {
        for (const auto &reader : m_blobReaders)
            if (reader)
                reader->Abandon();
    }
    m_blobReaders.clear();
}

void TClientDataset::connectionClosing(bool keepValues)
{
    if (keepValues) {
        // The rows still to come are read now; the texts are read by their
        // keys when asked for, after the connection opens again.
        if (!FetchAll())
            return;
    } else if (m_fetch) {
        // Part of a result must not pass for the whole.
        Close();
        return;
    }
    dropTransaction();
}

void TClientDataset::Close()
{
    stopFetch();
    dropTransaction();
    dropBlobReaders();
    m_stored = 0;
    if (!m_active) {
        m_columns.clear();
        m_pendingFields.clear();
        return;
    }
    beginResetModel();
    m_fields.clear();
    m_pendingFields.clear();
    // A long result takes a while to free: after the next rows are shown.
    if (m_rowCount > 10000) {
        m_discarded.push_back(std::move(m_columns));
        QTimer::singleShot(0, this, [this] { m_discarded.clear(); });
    }
    m_columns.clear();
    m_order.clear();
    m_indexFieldNames.clear();
    m_rowCount = 0;
    m_active = false;
    endResetModel();
}

QVariant TClientDataset::Value(int row, int column) const
{
    const Column &c = m_columns[size_t(column)];
    const size_t stored = size_t(m_order.empty() ? row : m_order[size_t(row)]);
    if (c.kind == int(Kind::Blob) && !c.blobRead[stored])
        readBlob(size_t(column), stored);
    return c.at(stored);
}

void TClientDataset::SetIndexFieldNames(const QString &names)
{
    if (names == m_indexFieldNames)
        return;
    FetchAll();
    QList<int> keys;
    for (const QString &name : names.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (const int column = FieldIndex(name.trimmed()); column >= 0)
            keys << column;
    // Texts that decide the order are read before sorting.
    for (int column : keys) {
        const Column &c = m_columns[size_t(column)];
        for (size_t row = 0; c.kind == int(Kind::Blob) && row < c.blobRead.size(); ++row)
            if (!c.blobRead[row])
                readBlob(size_t(column), row);
    }
    beginResetModel();
    m_indexFieldNames = names;
    m_order.clear();
    if (!keys.isEmpty()) {
        m_order.resize(size_t(m_rowCount));
        for (int row = 0; row < m_rowCount; ++row)
            m_order[size_t(row)] = row;
        std::stable_sort(m_order.begin(), m_order.end(), [&](int a, int b) {
            for (int column : keys) {
                const Column &c = m_columns[size_t(column)];
                const auto order = QVariant::compare(c.at(size_t(a)), c.at(size_t(b)));
                if (order == QPartialOrdering::Less)
                    return true;
                if (order == QPartialOrdering::Greater)
                    return false;
            }
            return false;
        });
    }
    endResetModel();
}

namespace {

// Puts the values of a column in the order of the stored rows listed.
template <typename T>
void permute(std::vector<T> &values, const std::vector<int> &order)
{
    if (values.empty())
        return;
    std::vector<T> moved;
    moved.reserve(values.size());
    for (int row : order)
        moved.push_back(std::move(values[size_t(row)]));
    values = std::move(moved);
}

} // namespace

bool TClientDataset::SortRows(const QList<EngineOrder::Key> &keys)
{
    if (!m_active || m_fetch || keys.isEmpty())
        return false;
    // Each key's values as numbers to compare: texts by their rank among
    // the column's texts, everything else by its stored value.
    struct SortColumn
    {
        const Column *column;
        bool descending;
        std::vector<quint32> rank; // texts: the rank of each text number
    };
    std::vector<SortColumn> sortColumns;
    for (const EngineOrder::Key &key : keys) {
        const int index = FieldIndex(key.field);
        if (index < 0)
            return false;
        const Column &column = m_columns[size_t(index)];
        const Kind kind = Kind(column.kind);
        if (kind == Kind::Blob || kind == Kind::Other)
            return false;
        SortColumn sortColumn{&column, key.descending, {}};
        if (kind == Kind::Text || kind == Kind::Boolean) {
            // The engine orders a text with a character below the blank (a
            // tab, a line break) one way in an index and another in a sort:
            // which one it takes is its own choice, so the database orders
            // such rows.
            for (const QString &text : column.texts)
                if (std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x20; }))
                    return false;
            std::vector<quint32> numbers(column.texts.size());
            std::iota(numbers.begin(), numbers.end(), 0u);
            std::sort(numbers.begin(), numbers.end(), [&](quint32 a, quint32 b) {
                return EngineOrder::CompareTexts(column.texts[a], column.texts[b]) < 0;
            });
            sortColumn.rank.resize(numbers.size());
            quint32 rank = 0;
            for (size_t i = 0; i < numbers.size(); ++i) {
                if (i > 0 && EngineOrder::CompareTexts(column.texts[numbers[i - 1]], column.texts[numbers[i]]) != 0)
                    ++rank;
                sortColumn.rank[numbers[i]] = rank;
            }
        }
        sortColumns.push_back(std::move(sortColumn));
    }
    // The engine puts nulls first in an ascending order and last in a
    // descending one: a null is below every value.
    const auto compare = [](const SortColumn &key, int a, int b) {
        const Column &c = *key.column;
        const bool nullA = c.null[size_t(a)], nullB = c.null[size_t(b)];
        if (nullA || nullB)
            return int(nullB) - int(nullA);
        switch (Kind(c.kind)) {
        case Kind::Text:
        case Kind::Boolean: {
            const quint32 x = key.rank[c.codes[size_t(a)]], y = key.rank[c.codes[size_t(b)]];
            return x < y ? -1 : (x > y ? 1 : 0);
        }
        case Kind::Real: {
            const double x = c.real[size_t(a)], y = c.real[size_t(b)];
            return x < y ? -1 : (x > y ? 1 : 0);
        }
        default: {
            const qint64 x = c.whole[size_t(a)], y = c.whole[size_t(b)];
            return x < y ? -1 : (x > y ? 1 : 0);
        }
        }
    };
    std::vector<int> order(static_cast<size_t>(m_rowCount));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        for (const SortColumn &key : sortColumns) {
            if (const int c = compare(key, a, b); c != 0)
                return key.descending ? c > 0 : c < 0;
        }
        return false;
    });
    beginResetModel();
    for (Column &column : m_columns) {
        permute(column.null, order);
        // Text numbers, not texts: the texts stay numbered as they were.
        permute(column.codes, order);
        permute(column.real, order);
        permute(column.whole, order);
        permute(column.blobRead, order);
        permute(column.blobTexts, order);
    }
    m_order.clear();
    m_indexFieldNames.clear();
    endResetModel();
    return true;
}

int TClientDataset::FieldIndex(const QString &name) const
{
    return int(m_fields.indexOf(name.toUpper()));
}

QVariant TClientDataset::Value(int row, const QString &field) const
{
    const int column = FieldIndex(field);
    if (column < 0)
        throw AppError(QStringLiteral("Field '%1' not found").arg(field));
    return Value(row, column);
}

int TClientDataset::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rowCount;
}

int TClientDataset::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_fields.size());
}

QVariant TClientDataset::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    try {
        return Value(index.row(), index.column());
    } catch (const AppError &) {
        return {};
    }
}

QVariant TClientDataset::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < m_fields.size())
        return m_fields[section];
    return QAbstractTableModel::headerData(section, orientation, role);
}
