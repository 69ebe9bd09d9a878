#include "support/OrderedChunks.h"

#include "support/ParallelChunks.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <system_error>
#include <thread>

namespace qbpdf {

namespace {
// Tells the threads to prepare nothing more when the consumer leaves, normally or by a throw.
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
    std::atomic<bool> stop{false};
    const std::unique_ptr<std::atomic<bool>[]> prepared(new std::atomic<bool>[size_t(chunks)]());
    // Chunks are handed out in order: the first ones are ready first.
    const auto prepareChunks = [&] {
        ParallelChunks::run(chunks, 1, [&](qsizetype chunk, qsizetype) {
            const auto [begin, end] = bounds(chunk);
            try {
                if (!stop)
                    prepare(begin, end);
            } catch (...) {
                // The consumer meets the failure again and handles it.
            }
            prepared[chunk].store(true, std::memory_order_release);
            prepared[chunk].notify_one();
        });
    };
    std::jthread preparing;
    try {
        preparing = std::jthread(prepareChunks);
    } catch (const std::system_error &) {
        prepareChunks(); // no thread to spare: every chunk is prepared before the first is consumed
    }
    // Destroyed before the preparing thread is joined.
    const StopOnExit stopOnExit{stop};
    for (qsizetype chunk = 0; chunk < chunks; ++chunk) {
        prepared[chunk].wait(false, std::memory_order_acquire);
        const auto [begin, end] = bounds(chunk);
        consume(begin, end);
    }
}

}
