#include "support/OrderedChunks.h"

#include "support/HelperRun.h"

#include <algorithm>
#include <atomic>
#include <memory>

namespace qbpdf {

namespace {
// A thread joins for every this many chunks: a helper keeps its stack and heap for as long as
// the process lives, which a short run does not earn back.
constexpr qsizetype kChunksPerThread = 8;

// Tells the threads to take no more chunks when the consumer leaves, normally or by a throw.
struct StopOnExit
{
    std::atomic<bool> &stop;
    ~StopOnExit() { stop = true; }
};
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
    const std::function<void()> takeChunks = [&] {
        for (qsizetype chunk = next++; chunk < chunks && !stop; chunk = next++)
            prepareChunk(chunk);
    };
    // The calling thread counts among the threads: it prepares chunks while the next one to
    // consume is not ready.
    const HelperRun helpers(HelperRun::threadsFor((chunks + kChunksPerThread - 1) / kChunksPerThread) - 1, takeChunks);
    // Destroyed before the helpers are waited for.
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
