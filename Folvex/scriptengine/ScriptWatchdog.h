#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>

class QJSEngine;

// Interrupts a script engine when a watched run passes its time limit, so that a script that
// loops or recurses cannot hold the thread that runs it. One watching thread serves every run
// of the engine: starting and ending a watch costs a lock, not a thread. Made, used and
// destroyed on the engine's thread; it must not outlive the engine.
class ScriptWatchdog
{
public:
    explicit ScriptWatchdog(QJSEngine &engine);
    ~ScriptWatchdog();
    ScriptWatchdog(const ScriptWatchdog &) = delete;
    ScriptWatchdog &operator=(const ScriptWatchdog &) = delete;

    // Watches the run until the returned guard goes out of scope.
    class Watch
    {
    public:
        explicit Watch(ScriptWatchdog &watchdog) : m_watchdog(watchdog) {}
        ~Watch() { m_watchdog.disarm(); }
        Watch(const Watch &) = delete;
        Watch &operator=(const Watch &) = delete;

    private:
        ScriptWatchdog &m_watchdog;
    };
    [[nodiscard]] Watch watch(std::chrono::milliseconds limit);

    // Stops the clock of the watched run until the guard goes out of scope (while the user
    // answers an alert, the script is not running).
    class Pause
    {
    public:
        explicit Pause(ScriptWatchdog &watchdog);
        ~Pause();
        Pause(const Pause &) = delete;
        Pause &operator=(const Pause &) = delete;

    private:
        ScriptWatchdog &m_watchdog;
        std::optional<std::chrono::steady_clock::duration> m_remaining;
    };

private:
    void disarm();
    void run();

    QJSEngine &m_engine;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::optional<std::chrono::steady_clock::time_point> m_deadline;
    // Counts watches, so that a deadline is only acted on for the run it was set for.
    std::uint64_t m_generation = 0;
    bool m_stopping = false;
    // The deadline the thread waits for; none while it waits for a run.
    std::optional<std::chrono::steady_clock::time_point> m_timing;
    std::thread m_thread; // last: it starts once the fields it uses exist
};
