/*
 * Keeps one thread asleep on a condition variable until a deadline passes or changes. The
 * deadline, generation and stop flag are shared under one mutex.
 */
#include "scriptengine/ScriptWatchdog.h"

#include <QJSEngine>

ScriptWatchdog::ScriptWatchdog(QJSEngine &engine) : m_engine(engine), m_thread([this] { run(); })
{
}

ScriptWatchdog::~ScriptWatchdog()
{
    {
        std::lock_guard lock(m_mutex);
        // Set under the lock, so the thread cannot miss it between its check and its wait.
        m_stopping = true;
    }
    m_changed.notify_one();
    m_thread.join();
}

ScriptWatchdog::Watch ScriptWatchdog::watch(std::chrono::milliseconds limit)
{
    bool wake = false;
    {
        std::lock_guard lock(m_mutex);
        m_deadline = std::chrono::steady_clock::now() + limit;
        ++m_generation;
        wake = !m_timing || *m_deadline < *m_timing;
    }
    // A thread still timing an earlier run wakes at that run's deadline and then takes this one
    // when it ends later: only then is no wake needed, so short runs cost no thread switch.
    if (wake)
        m_changed.notify_one();
    return Watch(*this);
}

ScriptWatchdog::Pause::Pause(ScriptWatchdog &watchdog) : m_watchdog(watchdog)
{
    std::lock_guard lock(m_watchdog.m_mutex);
    if (m_watchdog.m_deadline) {
        m_remaining = *m_watchdog.m_deadline - std::chrono::steady_clock::now();
        m_watchdog.m_deadline.reset();
    }
}

ScriptWatchdog::Pause::~Pause()
{
    if (!m_remaining)
        return;
    {
        std::lock_guard lock(m_watchdog.m_mutex);
        m_watchdog.m_deadline = std::chrono::steady_clock::now() + *m_remaining;
        // The new generation makes a thread still waiting on the old deadline drop it and read the
        // new one.
        ++m_watchdog.m_generation;
    }
    m_watchdog.m_changed.notify_one();
}

void ScriptWatchdog::disarm()
{
    std::lock_guard lock(m_mutex);
    // The thread is not woken: at the old deadline it finds none set and interrupts nothing.
    m_deadline.reset();
}

void ScriptWatchdog::run()
{
    std::unique_lock lock(m_mutex);
    while (!m_stopping) {
        if (!m_deadline) {
            m_changed.wait(lock);
            continue;
        }
        const auto deadline = *m_deadline;
        const std::uint64_t generation = m_generation;
        m_timing = deadline;
        const bool changed = m_changed.wait_until(lock, deadline, [&] {
            return m_stopping || m_generation != generation || !m_deadline;
        });
        m_timing.reset();
        if (!changed) {
            // The lock is held here, so disarm cannot return between the timeout and the
            // interruption.
            m_engine.setInterrupted(true);
            m_deadline.reset();
        }
    }
}
