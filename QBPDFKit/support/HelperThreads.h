#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

namespace qbpdf {

// The threads that help runs (HelperRun): at most a fixed number, started when a task finds
// none idle and kept for the process's life, so that the many short runs of an open do not
// start threads each. Tasks wait in order for a free thread. Plain standard threads, locks and
// condition variables, so that ThreadSanitizer sees every hand-over (Qt's pool hands tasks over
// through locks of the uninstrumented Qt libraries). Any thread.
class HelperThreads
{
public:
    explicit HelperThreads(int maxThreads) : m_maxThreads(maxThreads) {}
    HelperThreads(const HelperThreads &) = delete;
    HelperThreads &operator=(const HelperThreads &) = delete;

    // The process's helpers, never destroyed: their threads outlive the destruction of statics.
    static HelperThreads &shared();

    // Runs `task` on a helper thread as soon as one is free. Throws std::bad_alloc, or
    // std::system_error when no thread can be started and none is running; the task is then
    // not queued.
    void start(std::function<void()> task);

private:
    void serve();

    const int m_maxThreads;
    std::mutex m_mutex;
    std::condition_variable m_queued;
    std::deque<std::function<void()>> m_tasks;
    int m_threads = 0;
    int m_idle = 0;
};

}
