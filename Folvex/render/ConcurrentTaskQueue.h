#pragma once

#include "render/WorkItem.h"

#include <QString>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

// Runs work items in the background, at most maxConcurrency at once, starting them in the order
// they were admitted. One admission thread takes items in the order they were enqueued (an item
// with a delay joins that order when its delay has passed) and waits for a free worker before it
// takes the next, so no later item starts first. A cancelled item is dropped at admission
// without taking a worker (its completions still run). Once admitted the queue holds an item
// only weakly: the submitter keeps it alive until it has run, and an item nobody holds any more
// is skipped. Workers are a fixed set of threads numbered 0 ..< maxConcurrency, so a work item
// can keep per-thread state by currentWorker().
class ConcurrentTaskQueue
{
public:
    // `name` labels the threads (".serial", ".concurrent"); `maxConcurrency` below 1 counts as 1.
    ConcurrentTaskQueue(const QString &name, int maxConcurrency);
    // Stops admitting and waits for the running items; items not yet started are dropped.
    ~ConcurrentTaskQueue();
    ConcurrentTaskQueue(const ConcurrentTaskQueue &) = delete;
    ConcurrentTaskQueue &operator=(const ConcurrentTaskQueue &) = delete;

    // Workers for a machine of `processors`: one is left to the main thread, never none.
    static int workerCountFor(int processors);
    // workerCountFor this machine's processors.
    static int defaultWorkerCount();

    int maxConcurrency() const { return m_maxConcurrency; }
    // Stops admitting (items not yet started are dropped) and waits at most `limit` for the
    // running ones; whether none is still running. The destructor waits for any that are, so a
    // caller that cannot wait any longer must leave the queue alive.
    bool stop(std::chrono::milliseconds limit);
    // Queues the item, admitted after `delay` seconds when one is given. Any thread; never blocks.
    void enqueue(std::optional<double> delay, std::shared_ptr<WorkItem> item);
    // The calling thread's worker number when it is one of this queue's workers, else -1.
    int currentWorker() const;

private:
    using Clock = std::chrono::steady_clock;

    void admit();
    void work(int worker);
    // The next item whose time has come, or nothing once the queue stops; waits meanwhile.
    std::shared_ptr<WorkItem> nextDue(std::unique_lock<std::mutex> &lock);

    const int m_maxConcurrency;
    std::mutex m_mutex;
    std::condition_variable m_admissionWake;
    std::condition_variable m_workerWake;
    std::condition_variable m_itemFinished;
    // Items waiting for admission by due time; equal times keep their enqueue order.
    std::multimap<Clock::time_point, std::shared_ptr<WorkItem>> m_waiting;
    std::deque<std::weak_ptr<WorkItem>> m_admitted;
    int m_freeWorkers;
    int m_running = 0;
    bool m_stopping = false;
    std::thread m_admission;
    std::vector<std::thread> m_workers;
};
