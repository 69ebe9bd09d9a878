#include "support/ParallelChunks.h"

#include <gtest/gtest.h>

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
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

// Runs inside a chunk of another run, and runs from several threads at once, each cover their
// own indexes once and return (the helper threads are shared: a run they cannot join is done by
// its calling thread).
TEST(ParallelChunks, NestedAndConcurrentRunsEachCoverTheirIndexes)
{
    constexpr qsizetype kOuter = 40;
    constexpr qsizetype kInner = 500;
    const auto nestedRun = [] {
        std::vector<std::atomic<int>> visits(size_t(kOuter * kInner));
        qbpdf::ParallelChunks::run(kOuter, 1, [&](qsizetype begin, qsizetype) {
            qbpdf::ParallelChunks::run(kInner, 16, [&](qsizetype innerBegin, qsizetype innerEnd) {
                for (qsizetype k = innerBegin; k < innerEnd; ++k)
                    ++visits[size_t(begin * kInner + k)];
            });
        });
        return std::all_of(visits.begin(), visits.end(), [](const std::atomic<int> &v) { return v.load() == 1; });
    };
    std::vector<std::future<bool>> callers;
    for (int c = 0; c < 3; ++c)
        callers.push_back(std::async(std::launch::async, nestedRun));
    for (auto &caller : callers)
        EXPECT_TRUE(caller.get());
}

// A caller allowed on one processor only (an affinity mask, a container's processor set) does
// every chunk itself: helpers would only take turns with it on that processor.
TEST(ParallelChunks, CallerOnOneProcessorWorksAlone)
{
    cpu_set_t allowed;
    ASSERT_EQ(sched_getaffinity(0, sizeof(allowed), &allowed), 0);
    int first = 0;
    while (!CPU_ISSET(first, &allowed))
        ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof(one), &one), 0);
    std::mutex mutex;
    std::set<std::thread::id> workers;
    // Chunks long enough for helpers to join, if any were asked.
    qbpdf::ParallelChunks::run(100, 1, [&](qsizetype, qsizetype) {
        {
            const std::lock_guard lock(mutex);
            workers.insert(std::this_thread::get_id());
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    });
    sched_setaffinity(0, sizeof(allowed), &allowed);
    EXPECT_EQ(workers, std::set{std::this_thread::get_id()});
}
