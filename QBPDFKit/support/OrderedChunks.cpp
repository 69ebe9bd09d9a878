#include "support/OrderedChunks.h"

#include "support/ParallelChunks.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <system_error>
#include <thread>
#include <vector>

namespace qbpdf {

namespace {
// Tells the threads to take no more chunks when the consumer leaves, normally or by a throw.
struct StopOnExit
{
    std::atomic<bool> &stop;
    ~StopOnExit() { stop = true; }
};

// Up to `count` threads running `work`; fewer when the system has no more to spare.
std::vector<std::jthread> startThreads(int count, const std::function<void()> &work)
{
    std::vector<std::jthread> threads;
    try {
        while (int(threads.size()) < count)
            threads.emplace_back(work);
    } catch (const std::system_error &) {
        // The threads there are, and the calling one, take every chunk.
    }
    return threads;
}
}

void OrderedChunks::run(qsizetype count, qsizetype chunkSize, const Work &prepare, const Work &consume)
{
    if (count <= 0)
        return;
    chunkSize = std::max<qsizetype>(chunkSize, 1);
    const qsizetype chunks = (count + chunkSize - 1) / chunkSize;
    const auto bounds = [&](qsizetype chunk) { return std::pair(chunk * chunkSize, std::min(count, (chunk + 1) * chunkSize)); };
    std::atomic<qsizetype> next{0};
    std::atomic<bool> stop{false};
    const std::unique_ptr<std::atomic<bool>[]> prepared(new std::atomic<bool>[size_t(chunks)]());
    const auto prepareChunk = [&](qsizetype chunk) {
        const auto [begin, end] = bounds(chunk);
        try {
            prepare(begin, end);
        } catch (...) {
            // The consumer meets the failure again and handles it.
        }
        prepared[chunk].store(true, std::memory_order_release);
        prepared[chunk].notify_one();
    };
    // Chunks are handed out in order: the first ones are ready first.
    const auto takeChunks = [&] {
        for (qsizetype chunk = next++; chunk < chunks && !stop; chunk = next++)
            prepareChunk(chunk);
    };
    // The calling thread counts among the threads: it prepares chunks while the next one to
    // consume is not ready.
    const qsizetype threads = std::min<qsizetype>({qsizetype(ParallelChunks::kMaxThreads),
                                                   qsizetype(std::max(1u, std::thread::hardware_concurrency())), chunks});
    const std::vector<std::jthread> helpers = startThreads(int(threads - 1), takeChunks);
    // Destroyed before the threads are joined.
    const StopOnExit stopOnExit{stop};
    for (qsizetype chunk = 0; chunk < chunks; ++chunk) {
        while (!prepared[chunk].load(std::memory_order_acquire)) {
            const qsizetype unclaimed = next++;
            if (unclaimed < chunks)
                prepareChunk(unclaimed);
            else
                prepared[chunk].wait(false, std::memory_order_acquire);
        }
        const auto [begin, end] = bounds(chunk);
        consume(begin, end);
    }
}

}
