/*
 * Moves items from a map ordered by due time, through the admission thread, to a queue of weak
 * references that the workers empty. One mutex guards these containers and the counters, and it is
 * released while an item runs, so an item may enqueue others. A worker is reserved at admission
 * and given back after the run.
 */
#include "render/ConcurrentTaskQueue.h"

#include <QThread>
#include <algorithm>
#include <pthread.h>

namespace {

// Set once by each worker thread. The queue is kept beside the number so that a worker of one
// queue gets -1 when it asks another.
thread_local const ConcurrentTaskQueue *currentQueue = nullptr;
thread_local int currentWorkerNumber = -1;

// Thread names are cut to 15 bytes by the system; the tail ("serial", "concurrent") matters most.
void nameThread(const QString &name)
{
    // For example, "render.concurrent" has 17 characters and becomes "nder.concurrent".
    pthread_setname_np(pthread_self(), name.right(15).toUtf8().constData());
}

} // namespace

ConcurrentTaskQueue::ConcurrentTaskQueue(const QString &name, int maxConcurrency)
    : m_maxConcurrency(std::max(1, maxConcurrency)), m_freeWorkers(m_maxConcurrency)
{
    for (int worker = 0; worker < m_maxConcurrency; ++worker)
        m_workers.emplace_back([this, worker, name] {
            nameThread(name + QStringLiteral(".concurrent"));
            work(worker);
        });
    m_admission = std::thread([this, name] {
        nameThread(name + QStringLiteral(".serial"));
        admit();
    });
}

ConcurrentTaskQueue::~ConcurrentTaskQueue()
{
    // The zero limit only raises the flag and wakes the threads; the joins do the waiting.
    stop(std::chrono::milliseconds(0));
    m_admission.join();
    for (std::thread &worker : m_workers)
        worker.join();
}

bool ConcurrentTaskQueue::stop(std::chrono::milliseconds limit)
{
    std::unique_lock lock(m_mutex);
    m_stopping = true;
    m_admissionWake.notify_all();
    m_workerWake.notify_all();
    // Workers check the flag before they take an item, so from here on m_running can only fall.
    return m_itemFinished.wait_for(lock, limit, [this] { return m_running == 0; });
}

int ConcurrentTaskQueue::workerCountFor(int processors)
{
    return std::max(1, processors - 1);
}

int ConcurrentTaskQueue::defaultWorkerCount()
{
    return workerCountFor(QThread::idealThreadCount());
}

void ConcurrentTaskQueue::enqueue(std::optional<double> delay, std::shared_ptr<WorkItem> item)
{
    const Clock::time_point due = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                     std::chrono::duration<double>(std::max(0.0, delay.value_or(0.0))));
    {
        std::lock_guard guard(m_mutex);
        m_waiting.emplace(due, std::move(item));
    }
    m_admissionWake.notify_one();
}

int ConcurrentTaskQueue::currentWorker() const
{
    return currentQueue == this ? currentWorkerNumber : -1;
}

std::shared_ptr<WorkItem> ConcurrentTaskQueue::nextDue(std::unique_lock<std::mutex> &lock)
{
    while (!m_stopping) {
        if (m_waiting.empty()) {
            m_admissionWake.wait(lock);
        } else if (m_waiting.begin()->first > Clock::now()) {
            // An item enqueued meanwhile may be due sooner, so every wake goes round the loop and
            // looks at the first entry again.
            m_admissionWake.wait_until(lock, m_waiting.begin()->first);
        } else {
            std::shared_ptr<WorkItem> item = std::move(m_waiting.begin()->second);
            m_waiting.erase(m_waiting.begin());
            return item;
        }
    }
    return nullptr;
}

void ConcurrentTaskQueue::admit()
{
    std::unique_lock lock(m_mutex);
    while (std::shared_ptr<WorkItem> item = nextDue(lock)) {
        if (item->isCancelled()) {
            lock.unlock();
            item->perform(); // runs only its completions
            item.reset();
            lock.lock();
            continue;
        }
        // Waiting here, before taking anything else, keeps the start order.
        m_admissionWake.wait(lock, [this] { return m_stopping || m_freeWorkers > 0; });
        if (m_stopping)
            break;
        // Reserved now, not when a worker wakes: with two workers, two admitted items that nobody
        // has picked up yet already hold back a third.
        --m_freeWorkers;
        // From here on the queue holds the item weakly. Its last strong reference may go here,
        // so it is released outside the lock, and before a worker can see the item.
        const std::weak_ptr<WorkItem> admitted = item;
        lock.unlock();
        item.reset();
        lock.lock();
        m_admitted.push_back(admitted);
        m_workerWake.notify_one();
    }
}

void ConcurrentTaskQueue::work(int worker)
{
    currentQueue = this;
    currentWorkerNumber = worker;
    std::unique_lock lock(m_mutex);
    while (true) {
        m_workerWake.wait(lock, [this] { return m_stopping || !m_admitted.empty(); });
        if (m_stopping)
            return;
        std::weak_ptr<WorkItem> admitted = std::move(m_admitted.front());
        m_admitted.pop_front();
        // Counted before the lock is released, so stop() cannot see zero while an item is about to
        // run.
        ++m_running;
        lock.unlock();
        // The strong reference lasts until perform() has returned and is dropped before the lock
        // is taken again. If the item is already gone, the worker is still given back below.
        if (std::shared_ptr<WorkItem> item = admitted.lock())
            item->perform();
        lock.lock();
        --m_running;
        m_itemFinished.notify_all();
        ++m_freeWorkers;
        m_admissionWake.notify_one();
    }
}
