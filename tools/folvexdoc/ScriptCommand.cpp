/*
 * Runs script code from the command line against an opened document and prints what comes of it as
 * lines that start with result, exception, console, error or alert. One bridge evaluates the codes
 * in the order given. Work the bridge hands over for later goes into a local queue that is emptied
 * after each code, and alerts are answered from a list made beforehand, so nobody has to be at the
 * screen.
 */
#include "DocCommand.h"
#include "OpenedDocument.h"

#include "model/document/RZPDFDocument.h"
#include "services/pageview/FormScriptBridge.h"
#include "services/pageview/ScriptAlert.h"
#include "services/pageview/ScriptConsoleLog.h"
#include "services/scripting/ScriptRuntime.h"

#include <deque>

using namespace Qt::StringLiterals;

namespace {

// After the page view's script context is set up (its failures printed), runs each code in it as
// the console does, printing the result, the console's lines and each alert with its answer.
int runScript(QStringList arguments, const OpenAnswers &answers)
{
    QStringList codes = DocArgs::takeOptions(arguments, u"-e"_s);
    const QStringList given = DocArgs::takeOptions(arguments, u"--answer"_s);
    DocArgs::expectPositional(arguments, 1);
    if (codes.isEmpty())
        throw DocUsageError{u"usage: folvexdoc script FILE [--answer K]... -e CODE..."_s};
    std::deque<qsizetype> buttons;
    for (const QString &answer : given)
        buttons.push_back(DocArgs::indexFromZero(answer));
    const OpenedDocument opened = openDocument(arguments.first(), answers);
    if (!ScriptRuntime::shared())
        throw DocFailure{ScriptRuntime::loadError()};

    // Declared before the bridge and so destroyed after it, since the bridge's callback refers to
    // this queue.
    std::deque<std::function<void()>> queued;
    FormScriptBridge bridge(opened.document, [] { return true; },
                            [&queued](std::function<void()> work) { queued.push_back(std::move(work)); });
    QObject::connect(&bridge.consoleLog(), &ScriptConsoleLog::linePrinted, [](const ConsoleLine &line) {
        // The message must have at least one character, because chopped(1) removes its last.
        writeLine((line.isError ? u"error "_s : u"console "_s) + line.message.chopped(1));
    });
    bridge.setAsker([&buttons](const ScriptAlert &alert) {
        writeLine(u"alert %1|%2|%3"_s.arg(alert.title.value_or(QString()), alert.message, alert.buttons().join(u',')));
        // Each alert uses up one answer; once they run out, the answer is 0.
        const qsizetype button = buttons.empty() ? 0 : buttons.front();
        if (!buttons.empty())
            buttons.pop_front();
        return button;
    });
    bridge.javaScript();
    for (const QString &code : codes) {
        const auto result = bridge.evaluate(code);
        writeLine(result ? u"result "_s + *result : u"exception"_s);
        // Work that queues more work is served by the same loop. An item is popped only after it
        // has run, and push_back on a deque keeps the reference to it valid meanwhile.
        for (; !queued.empty(); queued.pop_front())
            queued.front()();
    }
    return 0;
}

const DocCommand scriptCommand("script", "script FILE [--answer K]... -e CODE...",
                               "runs code in the page view's form script context, printing results, console lines and alerts",
                               runScript, DocCommand::Needs::Gui);

} // namespace
