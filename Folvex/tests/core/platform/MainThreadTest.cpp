#include "platform/MainThread.h"

#include <gtest/gtest.h>
#include <thread>

namespace {

// The model's thread check holds on the thread that runs the application and nowhere else.
TEST(MainThread, IsTheApplicationsThreadOnly)
{
    EXPECT_TRUE(MainThread::isCurrent());
    bool onWorker = true;
    std::thread([&onWorker] { onWorker = MainThread::isCurrent(); }).join();
    EXPECT_FALSE(onWorker);
}

} // namespace
