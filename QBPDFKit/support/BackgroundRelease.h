#pragma once

#include <future>
#include <memory>
#include <mutex>
#include <vector>

namespace qbpdf {

// Lets go of what it is handed on a thread of its own, so that freeing a large graph of objects
// (a document's old store after a save re-reads its bytes) does not hold up the caller. What is
// handed over must be reachable from nowhere else that could change it meanwhile, and its
// destructors must only free. Releases still running are waited for when the releaser goes.
// Any thread.
class BackgroundRelease
{
public:
    BackgroundRelease() = default;
    ~BackgroundRelease();
    BackgroundRelease(const BackgroundRelease &) = delete;
    BackgroundRelease &operator=(const BackgroundRelease &) = delete;

    // Destroys `held` on another thread; here, at once, when no thread can be started.
    template<typename T>
    void release(T &&held)
    {
        start(std::make_shared<std::decay_t<T>>(std::forward<T>(held)));
    }
    // Waits for every release started so far.
    void wait();

private:
    void start(std::shared_ptr<void> held);

    std::mutex m_mutex;
    std::vector<std::future<void>> m_running;
};

}
