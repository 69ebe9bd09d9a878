#include "support/ParallelChunks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <vector>

// Every index is worked on exactly once, whatever the count and the chunk size.
TEST(ParallelChunks, CoversEveryIndexOnce)
{
    struct Case
    {
        qsizetype count;
        qsizetype chunkSize;
    };
    for (const Case &c : {Case{0, 4}, Case{1, 4}, Case{3, 100}, Case{1000, 7}, Case{4096, 64}, Case{10, 0}}) {
        std::vector<std::atomic<int>> visits(size_t(c.count));
        qbpdf::ParallelChunks::run(c.count, c.chunkSize, [&](qsizetype begin, qsizetype end) {
            EXPECT_LT(begin, end);
            for (qsizetype k = begin; k < end; ++k)
                ++visits[size_t(k)];
        });
        for (qsizetype k = 0; k < c.count; ++k)
            EXPECT_EQ(visits[size_t(k)].load(), 1) << c.count << ' ' << c.chunkSize << ' ' << k;
    }
}

// A chunk that throws loses only itself: the others are done and nothing escapes.
TEST(ParallelChunks, ThrowingChunkLeavesTheOthersDone)
{
    std::atomic<qsizetype> done{0};
    EXPECT_NO_THROW(qbpdf::ParallelChunks::run(100, 10, [&](qsizetype begin, qsizetype end) {
        if (begin == 50)
            throw std::runtime_error("damaged");
        done += end - begin;
    }));
    EXPECT_EQ(done.load(), 90);
}
