#include "data/datasetfetch.h"

#include "core/apperror.h"
#include "data/data.h"
#include "data/resultreader.h"
#include "data/rowconverter.h"

#include <QElapsedTimer>

#include <pthread.h>
#include <time.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {
// However little processor time the reading took (a slow disk), the first
// wait lasts no longer than this.
constexpr qint64 LongestWaitMs = 2000;
// Rows the reading thread converts before it hands them over.
constexpr int HandOverRows = 64;

// Processor time a thread has spent, in milliseconds; -1 when unknown.
qint64 processorMs(clockid_t clock)
{
    timespec spent{};
    if (clock_gettime(clock, &spent) != 0)
        return -1;
    return qint64(spent.tv_sec) * 1000 + spent.tv_nsec / 1000000;
}
} // namespace

// What the reading thread shares with the dataset's thread.
struct TDatasetFetch::Shared
{
    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<TDatasetColumn> ready; // rows converted and not taken yet
    int readyRows = 0;
    bool finished = false;
    QString error;
    // While TakeFirstRows waits, it looks at each lot of rows before the
    // thread converts more.
    bool waiting = true;
    int lots = 0;      // lots handed over
    int lotsSeen = 0;  // lots TakeFirstRows has looked at
    std::atomic<bool> stop = false;
    std::shared_ptr<std::atomic<bool>> done = std::make_shared<std::atomic<bool>>(false);

    // Takes what the thread handed over; the caller holds the lock.
    Lot take()
    {
        Lot lot;
        lot.rows.swap(ready);
        lot.count = std::exchange(readyRows, 0);
        lot.finished = finished;
        lot.error = error;
        return lot;
    }

    static void Read(std::shared_ptr<Shared> fetch, std::unique_ptr<TResultCursor> cursor,
                     std::vector<bool> readWithRow);
};

void TDatasetFetch::Shared::Read(std::shared_ptr<Shared> fetch,
                                 std::unique_ptr<TResultCursor> cursor,
                                 std::vector<bool> readWithRow)
{
    TRowConverter converter(*cursor, readWithRow);
    std::vector<TDatasetColumn> batch = converter.NoRows();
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

TDatasetFetch::TDatasetFetch(std::unique_ptr<TResultCursor> cursor, std::vector<bool> readWithRow)
    : m_shared(std::make_shared<Shared>())
{
    m_thread = std::thread(&Shared::Read, m_shared, std::move(cursor), std::move(readWithRow));
}

TDatasetFetch::~TDatasetFetch() = default;

TDatasetFetch::Lot TDatasetFetch::TakeFirstRows(int firstRows, int budgetMs)
{
    Shared &fetch = *m_shared;
    clockid_t clock{};
    const bool clockKnown = pthread_getcpuclockid(m_thread.native_handle(), &clock) == 0;
    QElapsedTimer waited;
    waited.start();
    Lot lot;
    {
        std::unique_lock lock(fetch.mutex);
        while (!fetch.finished && waited.elapsed() < LongestWaitMs) {
            fetch.lotsSeen = fetch.lots;
            const qint64 spent = clockKnown ? processorMs(clock) : -1;
            if (fetch.readyRows >= firstRows && (spent < 0 ? waited.elapsed() : spent) >= budgetMs)
                break;
            fetch.arrived.notify_all();
            fetch.arrived.wait_for(lock, std::chrono::milliseconds(2));
        }
        lot = fetch.take();
        fetch.waiting = false;
    }
    fetch.arrived.notify_all();
    return lot;
}

TDatasetFetch::Lot TDatasetFetch::Take()
{
    const std::lock_guard lock(m_shared->mutex);
    return m_shared->take();
}

TDatasetFetch::Lot TDatasetFetch::TakeAll()
{
    std::unique_lock lock(m_shared->mutex);
    m_shared->arrived.wait(lock, [this] { return m_shared->finished; });
    return m_shared->take();
}

void TDatasetFetch::Join()
{
    m_thread.join();
}

void TDatasetFetch::Stop(TdmData *data)
{
    bool finished = false;
    {
        const std::lock_guard lock(m_shared->mutex);
        finished = m_shared->finished;
        m_shared->stop = true;
    }
    m_shared->arrived.notify_all();
    if (finished || !data)
        m_thread.join();
    else
        data->RetireReader(std::move(m_thread), m_shared->done);
}
