/*
 * Runs queued tasks on detached threads that are started on demand and never end. start() queues a
 * task under the lock and wakes a thread waiting in serve().
 */
#include "support/HelperThreads.h"

#include "support/HelperRun.h"

#include <thread>

namespace qbpdf {

HelperThreads &HelperThreads::shared()
{
    static HelperThreads *const threads = new HelperThreads(HelperRun::kMaxThreads - 1);
    return *threads;
}

void HelperThreads::start(std::function<void()> task)
{
    std::unique_lock lock(m_mutex);
    m_tasks.push_back(std::move(task));
    // Queued tasks are compared with idle threads, not just tested for one: two tasks queued with
    // one thread idle start a second thread.
    if (m_tasks.size() > size_t(m_idle) && m_threads < m_maxThreads) {
        try {
            std::thread([this] { serve(); }).detach();
            ++m_threads;
        } catch (const std::system_error &) {
            if (m_threads == 0) {
                m_tasks.pop_back();
                throw;
            }
            // The threads running take the task when they are free.
        }
    }
    lock.unlock();
    m_queued.notify_one();
}

void HelperThreads::serve()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        ++m_idle;
        m_queued.wait(lock, [this] { return !m_tasks.empty(); });
        --m_idle;
        const std::function<void()> task = std::move(m_tasks.front());
        m_tasks.pop_front();
        // Released while the task runs, so that other threads can queue and take tasks meanwhile.
        lock.unlock();
        task();
        lock.lock();
    }
}

}
