#include "support/OrderedChunks.h"
#include "support/ParallelChunks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

// Every index is prepared once, and consumed once, in order, on the calling thread, only after
// it was prepared; a chunk whose preparation throws is still consumed.
TEST(OrderedChunks, ConsumesEveryChunkInOrderAfterItIsPrepared)
{
    for (const auto &[count, chunkSize] : {std::pair<qsizetype, qsizetype>{0, 4}, {1, 4}, {3, 100}, {1000, 7}, {4096, 64}, {10, 0}}) {
        std::vector<std::atomic<int>> prepared(static_cast<size_t>(count));
        std::vector<qsizetype> consumed;
        const auto caller = std::this_thread::get_id();
        qbpdf::OrderedChunks::run(
            count, chunkSize,
            [&](qsizetype begin, qsizetype end) {
                for (qsizetype k = begin; k < end; ++k)
                    ++prepared[size_t(k)];
                if (begin == 3)
                    throw std::runtime_error("damaged");
            },
            [&](qsizetype begin, qsizetype end) {
                EXPECT_EQ(std::this_thread::get_id(), caller);
                for (qsizetype k = begin; k < end; ++k) {
                    EXPECT_EQ(prepared[size_t(k)].load(), 1) << count << ' ' << chunkSize << ' ' << k;
                    consumed.push_back(k);
                }
            });
        ASSERT_EQ(qsizetype(consumed.size()), count) << count << ' ' << chunkSize;
        for (qsizetype k = 0; k < count; ++k)
            EXPECT_EQ(consumed[size_t(k)], k);
    }
}

// What the consumer throws leaves run(), and no chunk after it is consumed.
TEST(OrderedChunks, ConsumerFailureStopsTheRun)
{
    qsizetype consumed = 0;
    EXPECT_THROW(qbpdf::OrderedChunks::run(
                     1000, 10, [](qsizetype, qsizetype) {},
                     [&](qsizetype begin, qsizetype end) {
                         if (begin == 500)
                             throw std::runtime_error("damaged");
                         consumed += end - begin;
                     }),
                 std::runtime_error);
    EXPECT_EQ(consumed, 500);
}

// Ordered runs inside the chunks of a parallel run find the shared helper threads busy: each is
// still prepared and consumed whole, in order.
TEST(OrderedChunks, RunsInsideAParallelRunCompleteWithoutFreeHelpers)
{
    constexpr qsizetype kOuter = 24;
    constexpr qsizetype kInner = 300;
    std::vector<std::atomic<bool>> complete(static_cast<size_t>(kOuter));
    qbpdf::ParallelChunks::run(kOuter, 1, [&](qsizetype outer, qsizetype) {
        std::vector<std::atomic<int>> prepared(static_cast<size_t>(kInner));
        qsizetype nextConsumed = 0;
        bool inOrder = true;
        qbpdf::OrderedChunks::run(
            kInner, 8,
            [&](qsizetype begin, qsizetype end) {
                for (qsizetype k = begin; k < end; ++k)
                    ++prepared[size_t(k)];
            },
            [&](qsizetype begin, qsizetype end) {
                for (qsizetype k = begin; k < end; ++k)
                    inOrder = inOrder && k == nextConsumed++ && prepared[size_t(k)].load() == 1;
            });
        complete[size_t(outer)] = inOrder && nextConsumed == kInner;
    });
    for (qsizetype outer = 0; outer < kOuter; ++outer)
        EXPECT_TRUE(complete[size_t(outer)].load()) << outer;
}
