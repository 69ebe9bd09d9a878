/*
 * Checks the order, limits, cancelling and stopping of ConcurrentTaskQueue with work items that
 * can be held while they run. StartLog makes items that write down their number when they start
 * and then wait on a shared future, so a test can fill the workers, change something and let them
 * go. Short sleeps give an item that should not start the time to show up in the log. waitFinished
 * then marks the point where the log can be compared.
 */
#include "render/ConcurrentTaskQueue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <numeric>
#include <vector>

using namespace std::chrono_literals;

namespace {

// Records the order in which items start; each item can be held at its start until released.
class StartLog
{
public:
    std::shared_ptr<WorkItem> item(int name, std::shared_future<void> hold = {})
    {
        return WorkItem::create([this, name, hold] {
            {
                // The lock covers only the entry. Waiting below while holding it would keep other
                // items from logging and the test from reading the log.
                std::lock_guard guard(m_mutex);
                m_started.push_back(name);
            }
            if (hold.valid())
                hold.wait();
        });
    }
    // Returns a copy, as workers may still be adding entries.
    std::vector<int> started()
    {
        std::lock_guard guard(m_mutex);
        return m_started;
    }
    // Polls for up to 500 times 10 ms, about 5 seconds, and gives false if too few items have
    // started by then.
    bool waitFor(std::size_t count)
    {
        for (int tries = 0; tries < 500; ++tries) {
            if (started().size() >= count)
                return true;
            std::this_thread::sleep_for(10ms);
        }
        return false;
    }

private:
    std::mutex m_mutex;
    std::vector<int> m_started;
};

// The item may have ended before this is called, so the tests rely on notify calling back in that
// case too.
void waitFinished(const std::shared_ptr<WorkItem> &item)
{
    std::promise<void> done;
    item->notify([&done] { done.set_value(); });
    ASSERT_EQ(done.get_future().wait_for(5s), std::future_status::ready);
}

} // namespace

TEST(ConcurrentTaskQueue, WorkersLeaveOneProcessorButNeverNone)
{
    const std::vector<std::pair<int, int>> table{{0, 1}, {1, 1}, {2, 1}, {4, 3}, {8, 7}};
    for (const auto &[processors, workers] : table)
        EXPECT_EQ(ConcurrentTaskQueue::workerCountFor(processors), workers) << processors;
    // A request for no workers at all is raised to one.
    EXPECT_EQ(ConcurrentTaskQueue("test", 0).maxConcurrency(), 1);
}

TEST(ConcurrentTaskQueue, OneWorkerStartsItemsInEnqueueOrder)
{
    ConcurrentTaskQueue queue("test", 1);
    StartLog log;
    std::vector<std::shared_ptr<WorkItem>> items;
    for (int name = 0; name < 20; ++name) {
        items.push_back(log.item(name));
        queue.enqueue(std::nullopt, items.back());
    }
    // With one worker in enqueue order, the end of the last item means that all the others have
    // started.
    waitFinished(items.back());
    std::vector<int> expected(20);
    std::iota(expected.begin(), expected.end(), 0);
    EXPECT_EQ(log.started(), expected);
}

TEST(ConcurrentTaskQueue, AFullQueueHoldsBackEveryLaterItem)
{
    ConcurrentTaskQueue queue("test", 2);
    StartLog log;
    // Item 0 has a promise of its own, so exactly one of the two workers can be freed while item 1
    // keeps the other.
    std::promise<void> releaseFirst;
    std::promise<void> releaseRest;
    const std::shared_future<void> rest = releaseRest.get_future().share();
    // Item 3 is not held, so it would log itself at once if it could overtake item 2.
    std::vector<std::shared_ptr<WorkItem>> items{log.item(0, releaseFirst.get_future().share()), log.item(1, rest),
                                                 log.item(2, rest), log.item(3)};
    for (const auto &item : items)
        queue.enqueue(std::nullopt, item);
    ASSERT_TRUE(log.waitFor(2));
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(log.started().size(), 2u) << "at most two run at once";
    releaseFirst.set_value();
    ASSERT_TRUE(log.waitFor(3));
    std::this_thread::sleep_for(100ms);
    std::vector<int> started = log.started();
    std::sort(started.begin(), started.begin() + 2); // the first two start side by side
    EXPECT_EQ(started, (std::vector<int>{0, 1, 2})) << "item 3 waits behind item 2";
    releaseRest.set_value();
    waitFinished(items[3]);
    EXPECT_EQ(log.started().size(), 4u);
}

TEST(ConcurrentTaskQueue, CancelledItemsNeverRunAndGiveBackTheirWorker)
{
    ConcurrentTaskQueue queue("test", 1);
    StartLog log;
    std::promise<void> release;
    const auto running = log.item(0, release.get_future().share());
    const auto cancelledBeforeAdmission = log.item(1);
    const auto cancelledAfterAdmission = log.item(2);
    const auto last = log.item(3);
    queue.enqueue(std::nullopt, running);
    // The cancelling below only means something once item 0 occupies the single worker.
    ASSERT_TRUE(log.waitFor(1));
    // Item 2 waits in admission for the busy worker; item 1 is cancelled before it gets there.
    cancelledBeforeAdmission->cancel();
    queue.enqueue(std::nullopt, cancelledBeforeAdmission);
    queue.enqueue(std::nullopt, cancelledAfterAdmission);
    queue.enqueue(std::nullopt, last);
    // Gives item 2 time to reach admission, so that its cancelling is met there and not before.
    std::this_thread::sleep_for(50ms);
    cancelledAfterAdmission->cancel();
    release.set_value();
    waitFinished(last);
    // Item 3 could only run because the cancelled items did not keep the worker.
    EXPECT_EQ(log.started(), (std::vector<int>{0, 3}));
    EXPECT_TRUE(cancelledBeforeAdmission->isCancelled());
}

TEST(ConcurrentTaskQueue, StoppingWaitsForARunningItemOnlyAsLongAsItIsTold)
{
    ConcurrentTaskQueue queue("test", 2);
    StartLog log;
    std::promise<void> release;
    const std::shared_future<void> held = release.get_future().share();
    const auto first = log.item(0, held);
    const auto second = log.item(1, held);
    const auto dropped = log.item(2);
    queue.enqueue(std::nullopt, first);
    queue.enqueue(std::nullopt, second);
    ASSERT_TRUE(log.waitFor(2));
    queue.enqueue(std::nullopt, dropped);
    // The first call gives up after 200 ms while both items are held. The second, after the
    // release, sees them end; item 2 stays unstarted although workers are free by then.
    EXPECT_FALSE(queue.stop(200ms)) << "the held items outlast the wait";
    release.set_value();
    EXPECT_TRUE(queue.stop(5s));
    // The two workers start their items at once, in either order; the dropped one never starts.
    std::vector<int> started = log.started();
    std::sort(started.begin(), started.end());
    EXPECT_EQ(started, (std::vector<int>{0, 1}));
}

TEST(ConcurrentTaskQueue, AnItemNobodyHoldsIsSkippedAndItsWorkerFreed)
{
    ConcurrentTaskQueue queue("test", 1);
    StartLog log;
    std::promise<void> release;
    const auto running = log.item(0, release.get_future().share());
    queue.enqueue(std::nullopt, running);
    ASSERT_TRUE(log.waitFor(1));
    queue.enqueue(std::nullopt, log.item(1)); // nobody keeps it once it is admitted
    const auto last = log.item(2);
    queue.enqueue(std::nullopt, last);
    std::this_thread::sleep_for(50ms);
    release.set_value();
    waitFinished(last);
    // Item 1 had only the temporary pointer passed to enqueue, which is gone before the worker
    // comes free.
    EXPECT_EQ(log.started(), (std::vector<int>{0, 2}));
}

TEST(ConcurrentTaskQueue, ADelayedItemStartsAfterALaterUndelayedOne)
{
    ConcurrentTaskQueue queue("test", 2);
    StartLog log;
    const auto delayed = log.item(0);
    const auto immediate = log.item(1);
    // Taken before the enqueue, so the measured time can't come out shorter than a delay that was
    // kept.
    const auto enqueued = std::chrono::steady_clock::now();
    // The delay is in seconds: 0.3 is the 300 ms checked below.
    queue.enqueue(0.3, delayed);
    queue.enqueue(std::nullopt, immediate);
    waitFinished(delayed);
    EXPECT_GE(std::chrono::steady_clock::now() - enqueued, 300ms);
    EXPECT_EQ(log.started(), (std::vector<int>{1, 0}));
}

TEST(ConcurrentTaskQueue, WorkersKnowTheirNumber)
{
    ConcurrentTaskQueue queue("test", 3);
    // Starts at a value that is neither a worker number nor the -1 given outside the workers, so
    // an item that never ran would be noticed.
    std::atomic<int> seen{-2};
    const auto item = WorkItem::create([&] { seen = queue.currentWorker(); });
    queue.enqueue(std::nullopt, item);
    waitFinished(item);
    EXPECT_GE(seen.load(), 0);
    EXPECT_LT(seen.load(), 3);
    EXPECT_EQ(queue.currentWorker(), -1);
}
