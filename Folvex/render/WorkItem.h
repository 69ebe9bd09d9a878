#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

// A cancellable piece of work for a ConcurrentTaskQueue: a closure performed at most once, and
// completions that run once the item has finished, whether its closure ran or was skipped
// because the item was cancelled. Any thread; completions run on the thread that finishes it.
class WorkItem
{
public:
    static std::shared_ptr<WorkItem> create(std::function<void()> body);
    explicit WorkItem(std::function<void()> body);

    // Runs the closure unless the item is cancelled, then the completions; a second call does
    // nothing.
    void perform();
    // The closure will not start; one already running goes on.
    void cancel();
    bool isCancelled() const;
    // Adds a completion; one added after the item finished runs at once on the calling thread.
    void notify(std::function<void()> completion);

private:
    mutable std::mutex m_mutex;
    std::function<void()> m_body;
    std::vector<std::function<void()>> m_completions;
    bool m_cancelled = false;
    bool m_performed = false;
    bool m_finished = false;
};
