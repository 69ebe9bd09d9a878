/*
 * Interrupts a script engine from a second thread unless the destructor dismisses it within the
 * time limit.
 */
#include "services/scripting/ScriptWatchdog.h"

#include <QJSEngine>

ScriptWatchdog::ScriptWatchdog(QJSEngine &engine, std::chrono::milliseconds limit)
    : m_thread([this, &engine, limit] {
          std::unique_lock lock(m_mutex);
          // The predicate ignores spurious wakeups and sees a dismissal made before the wait
          // began.
          if (!m_done.wait_for(lock, limit, [this] { return m_dismissed; }))
              engine.setInterrupted(true);
      })
{
}

ScriptWatchdog::~ScriptWatchdog()
{
    {
        std::lock_guard lock(m_mutex);
        m_dismissed = true;
    }
    m_done.notify_one();
    m_thread.join();
}
