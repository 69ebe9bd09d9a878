#include "support/ParallelChunks.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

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
    std::vector<std::jthread> helpers;
    helpers.reserve(size_t(threads - 1));
    for (int k = 1; k < threads; ++k) {
        try {
            helpers.emplace_back(takeChunks);
        } catch (const std::system_error &) {
            break; // no thread to spare: the threads there are take every chunk
        }
    }
    takeChunks();
}

}
