#include "services/scripting/PageOpenScript.h"

#include "platform/QBLogging.h"

#include <QBPDFKit/navigation/QBPDFAction.h>
#include <QBPDFKit/navigation/QBPDFAdditionalActions.h>
#include <QBPDFKit/page/QBPDFPage.h>

#include <QJSEngine>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// Interrupts the engine when the time limit passes before it is dismissed.
class Watchdog
{
public:
    Watchdog(QJSEngine &engine, std::chrono::milliseconds limit)
        : m_thread([this, &engine, limit] {
              std::unique_lock lock(m_mutex);
              if (!m_done.wait_for(lock, limit, [this] { return m_dismissed; }))
                  engine.setInterrupted(true);
          })
    {
    }
    ~Watchdog()
    {
        {
            std::lock_guard lock(m_mutex);
            m_dismissed = true;
        }
        m_done.notify_one();
        m_thread.join();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_dismissed = false;
    std::thread m_thread; // last: it starts once the fields it uses exist
};

} // namespace

std::optional<QString> PageOpenScript::takeScript(QBPDFPage &page)
{
    if (page.jsOpenPageActionWasPerformed())
        return std::nullopt;
    const auto actions = page.actions();
    const auto action = actions ? actions->actionForAdditionalActionType(QBPDFAdditionalActionTypePageOpen) : nullptr;
    if (!action)
        return std::nullopt;
    page.setJsOpenPageActionWasPerformed(true);
    const QString code = action->javaScriptCode();
    return code.isEmpty() ? std::nullopt : std::optional(code);
}

PageOpenScript::Outcome PageOpenScript::run(const QString &code, std::chrono::milliseconds timeLimit)
{
    // No extensions installed: no console, no timers, no file or network objects.
    QJSEngine engine;
    QJSValue result;
    {
        Watchdog watchdog(engine, timeLimit);
        result = engine.evaluate(code, QStringLiteral("page-open"));
    }
    if (engine.isInterrupted()) {
        QBLogging::write(QStringLiteral("Page-open script stopped: it ran longer than %1 ms").arg(timeLimit.count()));
        return Outcome::Interrupted;
    }
    if (result.isError()) {
        QBLogging::write(QStringLiteral("Page-open script failed: %1").arg(result.toString()));
        return Outcome::Failed;
    }
    return Outcome::Completed;
}
