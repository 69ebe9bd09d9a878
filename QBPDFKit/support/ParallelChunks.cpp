/*
 * Hands out chunk numbers from one shared atomic counter, so that no two threads get the same
 * chunk.
 */
#include "support/ParallelChunks.h"

#include "support/HelperRun.h"

#include <algorithm>
#include <atomic>

namespace qbpdf {

void ParallelChunks::run(qsizetype count, qsizetype chunkSize, const Work &work)
{
    if (count <= 0)
        return;
    chunkSize = std::max<qsizetype>(chunkSize, 1);
    // Rounded up: 10 indexes in chunks of 4 make 3 chunks, the last covering [8, 10).
    const qsizetype chunks = (count + chunkSize - 1) / chunkSize;
    std::atomic<qsizetype> next{0};
    const std::function<void()> takeChunks = [&] {
        for (qsizetype chunk = next++; chunk < chunks; chunk = next++) {
            const qsizetype begin = chunk * chunkSize;
            try {
                work(begin, std::min(count, begin + chunkSize));
            } catch (...) {
                // The serial pass after this one meets the failure again and handles it.
            }
        }
    };
    // Declared after what the helpers use by reference, so its destructor waits for them first.
    const HelperRun helpers(HelperRun::threadsFor(chunks) - 1, takeChunks);
    takeChunks();
}

}
