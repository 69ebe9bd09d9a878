#include "objects/ObjectLocker.h"

#include <gtest/gtest.h>

#include <array>
#include <latch>
#include <memory>
#include <thread>

// The thread knows whether it holds any object lock, through reentries and for its own locks
// only, so that it never hands work needing one to threads it then waits for.
TEST(ObjectLock, KnowsWhetherTheThreadHoldsAnyLock)
{
    qbpdf::ObjectLock first;
    qbpdf::ObjectLock second;
    EXPECT_FALSE(qbpdf::ObjectLock::anyHeldByCurrentThread());
    {
        qbpdf::ObjectLocker outer(first);
        {
            qbpdf::ObjectLocker reentered(first);
            qbpdf::ObjectLocker other(second);
            ASSERT_TRUE(outer && reentered && other);
        }
        EXPECT_TRUE(qbpdf::ObjectLock::anyHeldByCurrentThread());
        bool elsewhere = true;
        std::jthread([&] { elsewhere = qbpdf::ObjectLock::anyHeldByCurrentThread(); }).join();
        EXPECT_FALSE(elsewhere);
    }
    EXPECT_FALSE(qbpdf::ObjectLock::anyHeldByCurrentThread());
}

// Two threads each holding one lock and asking for the other's would wait for each other
// forever: at least one is told no instead, and both go on.
TEST(ObjectLock, AWaitThatWouldCloseACycleIsRefused)
{
    for (int round = 0; round < 200; ++round) {
        auto locks = std::make_unique<std::array<qbpdf::ObjectLock, 2>>();
        std::latch holding(2);
        std::array<bool, 2> taken{};
        const auto cross = [&](int own) {
            qbpdf::ObjectLocker first((*locks)[own]);
            ASSERT_TRUE(first);
            holding.arrive_and_wait();
            qbpdf::ObjectLocker second((*locks)[1 - own]);
            taken[own] = bool(second);
        };
        {
            std::jthread one(cross, 0);
            std::jthread other(cross, 1);
        }
        locks.reset();
        EXPECT_FALSE(taken[0] && taken[1]) << round;
    }
}
