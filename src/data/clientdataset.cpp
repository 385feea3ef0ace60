#include "data/clientdataset.h"

#include "core/apperror.h"
#include "data/data.h"
#include "data/resultreader.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QSet>

#include <pthread.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <numeric>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>

namespace {
using Kind = TResultCursor::Kind;
using Column = TClientDataset::Column;

constexpr qint64 MSecsPerDay = 86400000;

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
// However little processor time the reading took (a slow disk), the window
// waits no longer than this.
constexpr qint64 LongestWaitMs = 2000;
// Rows the reading thread converts before it hands them over.
constexpr int HandOverRows = 64;

int typeOf(Kind kind)
{
    switch (kind) {
    case Kind::Whole: return QMetaType::LongLong;
    case Kind::Real: return QMetaType::Double;
    case Kind::Date: return QMetaType::QDate;
    case Kind::Time: return QMetaType::QTime;
    case Kind::Stamp: return QMetaType::QDateTime;
    default: return QMetaType::QString; // texts, text blobs; truth values read as text
    }
}

const QString BlobGoneText = QStringLiteral(
    "This text is no longer available: the database was closed after the list was read. "
    "Load the list again to read it.");

// Turns the rows of a cursor into columns. It numbers the texts of each
// column as it meets them, so every row stores a number and each text is
// kept once; a column of mostly different texts (keys, notes) is numbered
// without looking its texts up.
class RowConverter
{
public:
    // readWithRow: by column, whether its blobs are read with the row.
    RowConverter(const TResultCursor &cursor, const std::vector<bool> &readWithRow)
    {
        for (int i = 0; i < cursor.ColumnCount(); ++i)
            m_columns.push_back({cursor.ColumnKind(i), {}, true, 0,
                                 size_t(i) < readWithRow.size() && readWithRow[size_t(i)]});
    }

    std::vector<Column> NoRows() const
    {
        std::vector<Column> columns(m_columns.size());
        for (size_t i = 0; i < columns.size(); ++i) {
            columns[i].kind = int(m_columns[i].kind);
            columns[i].type = typeOf(m_columns[i].kind);
        }
        return columns;
    }

    // Adds the cursor's row.
    void Append(const TResultCursor &cursor, std::vector<Column> &into)
    {
        ++m_rows;
        for (size_t i = 0; i < m_columns.size(); ++i) {
            Numbering &numbering = m_columns[i];
            Column &column = into[i];
            const int c = int(i);
            const bool isNull = numbering.kind == Kind::Other || cursor.IsNull(c);
            column.null.push_back(isNull);
            switch (numbering.kind) {
            case Kind::Text: {
                const QByteArrayView bytes = cursor.Text(c);
                column.codes.push_back(isNull ? 0 : number(numbering, column, std::string_view(bytes.data(), size_t(bytes.size()))));
                break;
            }
            case Kind::Boolean:
                column.codes.push_back(isNull ? 0 : number(numbering, column, cursor.Boolean(c) ? "true" : "false"));
                break;
            case Kind::Whole:
                column.whole.push_back(isNull ? 0 : cursor.Whole(c));
                break;
            case Kind::Real:
                column.real.push_back(isNull ? 0 : cursor.Real(c));
                break;
            case Kind::Date:
                column.whole.push_back(isNull ? 0 : cursor.Date(c));
                break;
            case Kind::Time:
                column.whole.push_back(isNull ? 0 : cursor.Time(c));
                break;
            case Kind::Stamp:
                column.whole.push_back(isNull ? 0 : cursor.StampDate(c) * MSecsPerDay + cursor.StampTime(c));
                break;
            case Kind::Blob:
                if (!isNull && numbering.readWithRow)
                    column.blobTexts.push_back(QString::fromUtf8(cursor.BlobContents(c)));
                else
                    column.blobTexts.emplace_back();
                column.blobRead.push_back(isNull || numbering.readWithRow);
                break;
            case Kind::Other:
                break;
            }
        }
    }

private:
    struct Hash
    {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
    };
    struct Numbering
    {
        Kind kind;
        std::unordered_map<std::string, quint32, Hash, std::equal_to<>> known;
        bool sharing;
        quint32 count;
        bool readWithRow;
    };

    quint32 number(Numbering &numbering, Column &column, std::string_view bytes)
    {
        if (numbering.sharing && bytes.size() <= 64) {
            const auto found = numbering.known.find(bytes);
            if (found != numbering.known.end())
                return found->second;
            numbering.known.emplace(std::string(bytes), numbering.count);
            if (numbering.known.size() > 1000 && numbering.known.size() * 2 > m_rows) {
                numbering.sharing = false;
                decltype(numbering.known)().swap(numbering.known);
            }
        }
        column.texts.push_back(QString::fromUtf8(bytes.data(), qsizetype(bytes.size())));
        return numbering.count++;
    }

    std::vector<Numbering> m_columns;
    size_t m_rows = 0;
};

void appendRows(std::vector<Column> &to, std::vector<Column> &&rows)
{
    if (to.empty()) {
        to = std::move(rows);
        return;
    }
    for (size_t i = 0; i < to.size(); ++i)
        to[i].take(std::move(rows[i]));
}

// Processor time a thread has spent, in milliseconds; -1 when unknown.
qint64 processorMs(clockid_t clock)
{
    timespec spent{};
    if (clock_gettime(clock, &spent) != 0)
        return -1;
    return qint64(spent.tv_sec) * 1000 + spent.tv_nsec / 1000000;
}
} // namespace

// What the reading thread of an OpenInBatches shares with the dataset.
struct TClientDataset::Fetch
{
    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<Column> ready; // rows converted and not taken yet
    int readyRows = 0;
    bool finished = false;
    QString error;
    // While OpenInBatches waits, it looks at each lot of rows before the
    // thread converts more, so what it leaves to come later does not depend
    // on how the two threads happen to run.
    bool waiting = true;
    int lots = 0;      // lots handed over
    int lotsSeen = 0;  // lots OpenInBatches has looked at
    std::atomic<bool> stop = false;
    std::shared_ptr<std::atomic<bool>> done = std::make_shared<std::atomic<bool>>(false);
    std::thread thread;

    static void Read(std::shared_ptr<Fetch> fetch, std::unique_ptr<TResultCursor> cursor,
                     std::vector<bool> readWithRow);
};

// Rows handed over by the reading thread, and how it fared.
struct TClientDataset::Lot
{
    std::vector<Column> rows;
    int count = 0;
    bool finished = false;
    QString error;

    // Takes what the thread handed over; the caller holds the fetch's lock.
    static Lot From(Fetch &fetch)
    {
        Lot lot;
        lot.rows.swap(fetch.ready);
        lot.count = std::exchange(fetch.readyRows, 0);
        lot.finished = fetch.finished;
        lot.error = fetch.error;
        return lot;
    }
};

void TClientDataset::Fetch::Read(std::shared_ptr<Fetch> fetch, std::unique_ptr<TResultCursor> cursor,
                                 std::vector<bool> readWithRow)
{
    RowConverter converter(*cursor, readWithRow);
    std::vector<Column> batch = converter.NoRows();
    int rows = 0;
    const auto handOver = [&] {
        appendRows(fetch->ready, std::move(batch));
        fetch->readyRows += rows;
        batch = converter.NoRows();
        rows = 0;
    };
    QString error;
    try {
        cursor->Execute();
        while (!fetch->stop.load(std::memory_order_relaxed)) {
            if (!cursor->Fetch())
                break;
            converter.Append(*cursor, batch);
            if (++rows == HandOverRows) {
                std::unique_lock lock(fetch->mutex);
                handOver();
                const int lot = ++fetch->lots;
                fetch->arrived.notify_all();
                fetch->arrived.wait(lock, [&] {
                    return !fetch->waiting || fetch->lotsSeen >= lot || fetch->stop;
                });
            }
        }
    } catch (const AppError &e) {
        error = e.message();
    } catch (const std::exception &e) {
        error = QString::fromLocal8Bit(e.what());
    }
    // The statement is freed on the thread that used it.
    cursor.reset();
    {
        const std::lock_guard lock(fetch->mutex);
        handOver();
        fetch->error = error;
        fetch->finished = true;
    }
    fetch->arrived.notify_all();
    fetch->done->store(true);
}

void TClientDataset::Column::take(Column &&rows)
{
    null.insert(null.end(), rows.null.begin(), rows.null.end());
    codes.insert(codes.end(), rows.codes.begin(), rows.codes.end());
    texts.insert(texts.end(), std::make_move_iterator(rows.texts.begin()),
                 std::make_move_iterator(rows.texts.end()));
    real.insert(real.end(), rows.real.begin(), rows.real.end());
    whole.insert(whole.end(), rows.whole.begin(), rows.whole.end());
    blobRead.insert(blobRead.end(), rows.blobRead.begin(), rows.blobRead.end());
    blobTexts.insert(blobTexts.end(), std::make_move_iterator(rows.blobTexts.begin()),
                     std::make_move_iterator(rows.blobTexts.end()));
}

QVariant TClientDataset::Column::at(size_t row) const
{
    if (null[row])
        return QVariant(QMetaType(type));
    switch (Kind(kind)) {
    case Kind::Whole: return whole[row];
    case Kind::Real: return real[row];
    case Kind::Date: return QDate::fromJulianDay(whole[row]);
    case Kind::Time: return QTime::fromMSecsSinceStartOfDay(int(whole[row]));
    case Kind::Stamp:
        return QDateTime(QDate::fromJulianDay(whole[row] / MSecsPerDay),
                         QTime::fromMSecsSinceStartOfDay(int(whole[row] % MSecsPerDay)));
    case Kind::Blob: return blobTexts[row];
    default: return texts[codes[row]];
    }
}

TClientDataset::TClientDataset(QObject *parent) : QAbstractTableModel(parent)
{
    m_pollTimer.setSingleShot(true);
    connect(&m_pollTimer, &QTimer::timeout, this, &TClientDataset::poll);
}

TClientDataset::~TClientDataset()
{
    stopFetch();
    dropTransaction();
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
    m_columns = RowConverter(*cursor, m_readWithRow).NoRows();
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
        RowConverter converter(*cursor, m_readWithRow);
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
    auto fetch = std::make_shared<Fetch>();
    std::unique_ptr<TResultCursor> cursor = prepare(data);
    fetch->thread = std::thread(&Fetch::Read, fetch, std::move(cursor), m_readWithRow);
    m_fetch = fetch;

    // A short result is waited for: it is complete when this returns.
    clockid_t clock{};
    const bool clockKnown = pthread_getcpuclockid(fetch->thread.native_handle(), &clock) == 0;
    QElapsedTimer waited;
    waited.start();
    Lot lot;
    {
        std::unique_lock lock(fetch->mutex);
        while (!fetch->finished && waited.elapsed() < LongestWaitMs) {
            fetch->lotsSeen = fetch->lots;
            const qint64 spent = clockKnown ? processorMs(clock) : -1;
            if (fetch->readyRows >= sizes.firstRows
                && (spent < 0 ? waited.elapsed() : spent) >= sizes.budgetMs)
                break;
            fetch->arrived.notify_all();
            fetch->arrived.wait_for(lock, std::chrono::milliseconds(2));
        }
        // What is in when the wait ends shows now; what comes after, later.
        lot = Lot::From(*fetch);
        fetch->waiting = false;
    }
    fetch->arrived.notify_all();
    QString error;
    if (!store(std::move(lot), &error))
        throw AppError(error);
    show();
    if (m_fetch)
        m_pollTimer.start(FirstPollMs);
}

bool TClientDataset::takeRows(QString *error)
{
    Lot lot;
    {
        const std::lock_guard lock(m_fetch->mutex);
        lot = Lot::From(*m_fetch);
    }
    return store(std::move(lot), error);
}

bool TClientDataset::store(Lot &&lot, QString *error)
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
    if (!takeRows(&error)) {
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
    {
        std::unique_lock lock(m_fetch->mutex);
        m_fetch->arrived.wait(lock, [this] { return m_fetch->finished; });
    }
    QString error;
    if (!takeRows(&error)) {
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
        m_fetch->thread.join();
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
    bool finished = false;
    {
        const std::lock_guard lock(m_fetch->mutex);
        finished = m_fetch->finished;
        m_fetch->stop = true;
    }
    m_fetch->arrived.notify_all();
    // A thread still in the engine's work (a sort) ends in its own time; the
    // data module waits for it before the connection closes.
    if (finished || !m_data)
        m_fetch->thread.join();
    else
        m_data->RetireReader(std::move(m_fetch->thread), m_fetch->done);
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

QString quotedText(const QString &text)
{
    return u'\'' + QString(text).replace(u'\'', QLatin1String("''")) + u'\'';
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
    QStringList literals;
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
            literals << quotedText(key);
        }
    }
    QHash<QString, QString> texts;
    if (!literals.isEmpty()) {
        const auto transaction = m_data->StartReadTransaction();
        TResultCursor cursor(transaction,
                             QStringLiteral("SELECT %1, %2 FROM %3 WHERE %1 IN (%4)")
                                 .arg(quotedName(source.keyField), quotedName(source.field),
                                      quotedName(source.table), literals.join(u',')));
        cursor.Execute();
        while (cursor.Fetch()) {
            texts.insert(QString::fromUtf8(cursor.Text(0)),
                         cursor.IsNull(1) ? QString() : QString::fromUtf8(cursor.BlobContents(1)));
        }
    }
    // A row deleted since the list was read has no text any more.
    for (size_t r : rows) {
        column.blobTexts[r] = keys.null[r] ? QString() : texts.value(keys.texts[keys.codes[r]]);
        column.blobRead[r] = true;
    }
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
