#include "support/SpinningRecursiveMutex.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <vector>

// Threads hammering a counter under the lock (taken twice over, as the store does) lose no
// increment, and the lock is free again afterwards.
TEST(SpinningRecursiveMutex, ExcludesOtherThreadsAndReenters)
{
    qbpdf::SpinningRecursiveMutex mutex;
    long counter = 0;
    constexpr int kThreads = 4;
    constexpr int kRounds = 20000;
    {
        std::vector<std::jthread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&] {
                for (int i = 0; i < kRounds; ++i) {
                    std::lock_guard outer(mutex);
                    std::lock_guard inner(mutex);
                    ++counter;
                }
            });
    }
    EXPECT_EQ(counter, long(kThreads) * kRounds);
    std::jthread([&] { std::lock_guard guard(mutex); ++counter; }).join();
    EXPECT_EQ(counter, long(kThreads) * kRounds + 1);
}

// A try takes the lock when it is free or held by the same thread, never while another holds it.
TEST(SpinningRecursiveMutex, TryTakesOnlyWithoutWaiting)
{
    qbpdf::SpinningRecursiveMutex mutex;
    ASSERT_TRUE(mutex.try_lock());
    EXPECT_TRUE(mutex.try_lock());
    std::jthread([&] { EXPECT_FALSE(mutex.try_lock()); }).join();
    mutex.unlock();
    std::jthread([&] { EXPECT_FALSE(mutex.try_lock()); }).join();
    mutex.unlock();
    std::jthread([&] {
        ASSERT_TRUE(mutex.try_lock());
        mutex.unlock();
    }).join();
}
