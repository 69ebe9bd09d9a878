#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

class QJSEngine;

// Interrupts a script engine when the time limit passes before the watchdog is dismissed (goes
// out of scope), so that a script that loops or recurses cannot hold the thread that runs it.
// Made and dismissed on the engine's thread; it watches from a thread of its own.
class ScriptWatchdog
{
public:
    ScriptWatchdog(QJSEngine &engine, std::chrono::milliseconds limit);
    ~ScriptWatchdog();
    ScriptWatchdog(const ScriptWatchdog &) = delete;
    ScriptWatchdog &operator=(const ScriptWatchdog &) = delete;

private:
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_dismissed = false;
    std::thread m_thread; // last: it starts once the fields it uses exist
};
