/*
 * Runs standalone code in a throwaway engine, or makes a form context that keeps its engine.
 * Nothing carries over from one bare run to the next.
 */
#include "scriptengine/JSScriptRuntime.h"

#include "scriptengine/JSFormContext.h"
#include "scriptengine/ScriptWatchdog.h"

#include <QJSEngine>

ScriptOutcome JSScriptRuntime::runBare(const QString &code, const QString &origin, std::chrono::milliseconds timeLimit,
                                       QString &error)
{
    // No extensions installed: no console, no timers, no file or network objects.
    QJSEngine engine;
    QJSValue result;
    {
        // Leaving this block ends the watch and joins the watchdog's thread, so the interrupted
        // flag is final when it is read below.
        ScriptWatchdog watchdog(engine);
        const auto watch = watchdog.watch(timeLimit);
        result = engine.evaluate(code, origin);
    }
    // Tested first, because an interrupted evaluation also returns an error object.
    if (engine.isInterrupted())
        return ScriptOutcome::Interrupted;
    if (result.isError()) {
        error = result.toString();
        return ScriptOutcome::Failed;
    }
    return ScriptOutcome::Completed;
}

std::unique_ptr<FormScriptContext> JSScriptRuntime::makeFormContext(const FormScriptHost &host,
                                                                    std::chrono::milliseconds timeLimit)
{
    return std::make_unique<JSFormContext>(host, timeLimit);
}

extern "C" Q_DECL_EXPORT ScriptRuntime *folvexScriptRuntime()
{
    // Made on the first call and kept by the module; callers share it and must not delete it.
    static JSScriptRuntime runtime;
    return &runtime;
}
