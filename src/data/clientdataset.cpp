#include "data/clientdataset.h"

#include "core/apperror.h"
#include "data/data.h"
#include "data/resultreader.h"

#include <QDateTime>
#include <QElapsedTimer>

#include <pthread.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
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
    explicit RowConverter(const TResultCursor &cursor)
    {
        for (int i = 0; i < cursor.ColumnCount(); ++i)
            m_columns.push_back({cursor.ColumnKind(i), {}, true, 0});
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

    // Adds the cursor's row; returns the number of unread blob ids it holds.
    int Append(const TResultCursor &cursor, std::vector<Column> &into)
    {
        int blobs = 0;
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
                column.blob.push_back(isNull ? 0 : cursor.BlobId(c));
                column.blobRead.push_back(isNull);
                blobs += isNull ? 0 : 1;
                break;
            case Kind::Other:
                break;
            }
        }
        return blobs;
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
    qint64 readyBlobs = 0;     // unread blob ids among them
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

    static void Read(std::shared_ptr<Fetch> fetch, std::unique_ptr<TResultCursor> cursor);
};

// Rows handed over by the reading thread, and how it fared.
struct TClientDataset::Lot
{
    std::vector<Column> rows;
    int count = 0;
    qint64 blobs = 0;
    bool finished = false;
    QString error;

    // Takes what the thread handed over; the caller holds the fetch's lock.
    static Lot From(Fetch &fetch)
    {
        Lot lot;
        lot.rows.swap(fetch.ready);
        lot.count = std::exchange(fetch.readyRows, 0);
        lot.blobs = std::exchange(fetch.readyBlobs, 0);
        lot.finished = fetch.finished;
        lot.error = fetch.error;
        return lot;
    }
};

void TClientDataset::Fetch::Read(std::shared_ptr<Fetch> fetch, std::unique_ptr<TResultCursor> cursor)
{
    RowConverter converter(*cursor);
    std::vector<Column> batch = converter.NoRows();
    int rows = 0;
    qint64 blobs = 0;
    const auto handOver = [&] {
        appendRows(fetch->ready, std::move(batch));
        fetch->readyRows += rows;
        fetch->readyBlobs += blobs;
        batch = converter.NoRows();
        rows = 0;
        blobs = 0;
    };
    QString error;
    try {
        cursor->Execute();
        while (!fetch->stop.load(std::memory_order_relaxed)) {
            if (!cursor->Fetch())
                break;
            blobs += converter.Append(*cursor, batch);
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
    blob.insert(blob.end(), rows.blob.begin(), rows.blob.end());
    blobRead.insert(blobRead.end(), rows.blobRead.begin(), rows.blobRead.end());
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
    } catch (...) {
        dropTransaction();
        throw;
    }
    m_pendingFields = cursor->ColumnNames();
    m_columns = RowConverter(*cursor).NoRows();
    m_stored = 0;
    m_unreadBlobs = 0;
    return cursor;
}

void TClientDataset::Open(TdmData &data)
{
    // A statement that fails, also after some rows, leaves the dataset
    // closed: part of a result must not pass for the whole.
    std::unique_ptr<TResultCursor> cursor = prepare(data);
    try {
        cursor->Execute();
        RowConverter converter(*cursor);
        while (cursor->Fetch()) {
            m_unreadBlobs += converter.Append(*cursor, m_columns);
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
    fetch->thread = std::thread(&Fetch::Read, fetch, prepare(data));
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
    m_unreadBlobs += lot.blobs;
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
    // With no blob ids to read, nothing needs the transaction any more.
    if (m_unreadBlobs == 0)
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

void TClientDataset::readBlob(const Column &column, size_t row) const
{
    if (!m_transaction || !m_transaction->Active())
        throw AppError(BlobGoneText);
    if (column.blobTexts.size() < column.blob.size())
        column.blobTexts.resize(column.blob.size());
    column.blobTexts[row] = QString::fromUtf8(m_transaction->ReadBlob(column.blob[row]));
    column.blobRead[row] = true;
    // Every id read: the transaction has done its work.
    if (--m_unreadBlobs == 0 && !m_fetch)
        dropTransaction();
}

void TClientDataset::readBlobs()
{
    for (const Column &column : m_columns) {
        if (column.kind != int(Kind::Blob))
            continue;
        for (size_t row = 0; row < column.blobRead.size() && m_unreadBlobs > 0; ++row)
            if (!column.blobRead[row])
                readBlob(column, row);
    }
}

void TClientDataset::connectionClosing(bool keepValues)
{
    if (keepValues) {
        // The rows still to come and the texts not read yet are read now;
        // after the connection opens again the ids would mean nothing.
        if (!FetchAll())
            return;
        try {
            readBlobs();
        } catch (const AppError &) {
            // A text that could not be read says so when it is asked for.
        }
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
    m_unreadBlobs = 0;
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
        readBlob(c, stored);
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
                readBlob(c, row);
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
