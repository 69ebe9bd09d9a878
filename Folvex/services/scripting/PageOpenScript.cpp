#include "services/scripting/PageOpenScript.h"

#include "platform/QBLogging.h"
#include "services/scripting/ScriptWatchdog.h"

#include <QBPDFKit/navigation/QBPDFAction.h>
#include <QBPDFKit/navigation/QBPDFAdditionalActions.h>
#include <QBPDFKit/page/QBPDFPage.h>

#include <QJSEngine>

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
        ScriptWatchdog watchdog(engine);
        const auto watch = watchdog.watch(timeLimit);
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
