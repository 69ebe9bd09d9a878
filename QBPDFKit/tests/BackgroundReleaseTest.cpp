#include "support/BackgroundRelease.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

namespace {
// Records the thread its destructor runs on.
struct Witness
{
    explicit Witness(std::thread::id *at) : freedOn(at) {}
    std::thread::id *freedOn;
    ~Witness() { *freedOn = std::this_thread::get_id(); }
};
}

// What is handed over is freed by another thread, and by the time wait() or the releaser's end
// returns: nothing of it outlives the releaser.
TEST(BackgroundRelease, FreesOnAnotherThreadBeforeItsEnd)
{
    std::thread::id first;
    std::thread::id second;
    std::weak_ptr<Witness> watched;
    {
        qbpdf::BackgroundRelease release;
        std::vector<std::shared_ptr<Witness>> held;
        held.push_back(std::make_shared<Witness>(&first));
        watched = held.front();
        release.release(std::move(held));
        release.wait();
        EXPECT_TRUE(watched.expired());
        release.release(std::make_unique<Witness>(&second));
    }
    EXPECT_NE(first, std::thread::id());
    EXPECT_NE(first, std::this_thread::get_id());
    EXPECT_NE(second, std::thread::id()) << "freed when the releaser went";
    EXPECT_NE(second, std::this_thread::get_id());
}
