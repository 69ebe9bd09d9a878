/*
 * Fetches the JavaScript of a page's open action, at most once per page, and runs it under a time
 * limit. The two steps are separate calls: taking the code marks the page as done, whether or not
 * the code is then run.
 */
#include "services/scripting/PageOpenScript.h"

#include "platform/QBLogging.h"

#include <QBPDFKit/navigation/QBPDFAction.h>
#include <QBPDFKit/navigation/QBPDFAdditionalActions.h>
#include <QBPDFKit/page/QBPDFPage.h>

std::optional<QString> PageOpenScript::takeScript(QBPDFPage &page)
{
    if (page.jsOpenPageActionWasPerformed())
        return std::nullopt;
    const auto actions = page.actions();
    const auto action = actions ? actions->actionForAdditionalActionType(QBPDFAdditionalActionTypePageOpen) : nullptr;
    if (!action)
        return std::nullopt;
    // Marked before the code is read, so an action with empty code also counts as done. A page
    // without the action returned above unmarked and is looked up again next time.
    page.setJsOpenPageActionWasPerformed(true);
    const QString code = action->javaScriptCode();
    return code.isEmpty() ? std::nullopt : std::optional(code);
}

PageOpenScript::Outcome PageOpenScript::run(const QString &code, std::chrono::milliseconds timeLimit)
{
    ScriptRuntime *runtime = ScriptRuntime::shared();
    // Without a runtime this holds the load error, which the Failed branch below logs.
    QString error = runtime ? QString() : ScriptRuntime::loadError();
    const Outcome outcome = runtime ? runtime->runBare(code, QStringLiteral("page-open"), timeLimit, error) : Outcome::Failed;
    if (outcome == Outcome::Interrupted)
        QBLogging::write(QStringLiteral("Page-open script stopped: it ran longer than %1 ms").arg(timeLimit.count()));
    else if (outcome == Outcome::Failed)
        QBLogging::write(QStringLiteral("Page-open script failed: %1").arg(error));
    return outcome;
}
