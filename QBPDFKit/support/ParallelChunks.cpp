#include "support/ParallelChunks.h"

#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>
#include <thread>

namespace {
// Helper threads kept between runs: starting and ending five threads takes about as long as a
// run's whole work on a large file, and an open makes several runs.
QThreadPool &helperThreads()
{
    // Never destroyed: its idle threads may outlive the destruction of statics.
    static QThreadPool *const pool = [] {
        auto *threads = new QThreadPool;
        threads->setMaxThreadCount(qbpdf::ParallelChunks::kMaxThreads - 1);
        return threads;
    }();
    return *pool;
}

// A run as its helpers see it: they join only while it is open, and the run returns only once
// no helper is inside it. A helper that starts late, or never while the pool is busy (a run
// inside a chunk of another), finds it closed and leaves: the calling thread takes every chunk
// that no helper took.
struct RunDoor
{
    std::mutex mutex;
    std::condition_variable left;
    bool open = true;
    int inside = 0;
};

// Asks a helper thread to take chunks of the run behind `door` while it is open.
template<typename TakeChunks>
void offerChunks(const std::shared_ptr<RunDoor> &door, TakeChunks &takeChunks)
{
    helperThreads().start([door, &takeChunks] {
        {
            const std::lock_guard lock(door->mutex);
            if (!door->open)
                return;
            ++door->inside;
        }
        takeChunks();
        const std::lock_guard lock(door->mutex);
        if (--door->inside == 0)
            door->left.notify_all();
    });
}
}

namespace qbpdf {

void ParallelChunks::run(qsizetype count, qsizetype chunkSize, const Work &work)
{
    if (count <= 0)
        return;
    chunkSize = std::max<qsizetype>(chunkSize, 1);
    const qsizetype chunks = (count + chunkSize - 1) / chunkSize;
    const int threads = int(std::min<qsizetype>({qsizetype(kMaxThreads), qsizetype(std::max(1u, std::thread::hardware_concurrency())), chunks}));
    std::atomic<qsizetype> next{0};
    const auto takeChunks = [&] {
        for (qsizetype chunk = next++; chunk < chunks; chunk = next++) {
            const qsizetype begin = chunk * chunkSize;
            try {
                work(begin, std::min(count, begin + chunkSize));
            } catch (...) {
                // The serial pass after this one meets the failure again and handles it.
            }
        }
    };
    const auto door = std::make_shared<RunDoor>();
    for (int k = 1; k < threads; ++k) {
        try {
            offerChunks(door, takeChunks);
        } catch (const std::bad_alloc &) {
            break; // no room for another helper: the threads there are take every chunk
        }
    }
    takeChunks();
    std::unique_lock lock(door->mutex);
    door->open = false;
    door->left.wait(lock, [&] { return door->inside == 0; });
}

}
