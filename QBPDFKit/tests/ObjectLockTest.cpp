#include "objects/ObjectLocker.h"

#include <gtest/gtest.h>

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
