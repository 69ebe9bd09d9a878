#pragma once

#include <QString>
#include <chrono>
#include <memory>

class FormScriptContext;
class FormScriptHost;

// How a script run ended.
enum class ScriptOutcome { Completed, Failed, Interrupted };

// The JavaScript runtime documents' scripts run in. Qt's script engine, and Qt Network with the
// Kerberos and proxy libraries it brings, live in a module of their own (scriptengine/), loaded
// the first time a script is to run: a program that runs none never loads them. The module sits
// in the folder "folvex" beside the engine's library the program runs with: lib/folvex when
// installed, and one place that every program of the build tree finds. Main thread.
class ScriptRuntime
{
public:
    // The module's entry point, `extern "C"`: its one runtime, alive as long as the process.
    static constexpr const char *entryName = "folvexScriptRuntime";
    using Entry = ScriptRuntime *(*)();

    // What loading a module gave: the runtime, or why there is none.
    struct Loaded
    {
        ScriptRuntime *runtime = nullptr;
        QString error;
    };

    virtual ~ScriptRuntime() = default;

    // Runs the code in a bare engine of its own (the language alone: no file, network, module or
    // timer objects), interrupting it after the time limit. `origin` names the code in errors;
    // `error` takes the text of a failure.
    virtual ScriptOutcome runBare(const QString &code, const QString &origin, std::chrono::milliseconds timeLimit,
                                  QString &error) = 0;
    // A form's script context over the host's fields; the host outlives it.
    virtual std::unique_ptr<FormScriptContext> makeFormContext(const FormScriptHost &host,
                                                               std::chrono::milliseconds timeLimit) = 0;

    // The runtime, its module loaded the first time; null when the module cannot be loaded (then
    // loadError() says why: "The script runtime cannot be loaded: WHY").
    static ScriptRuntime *shared();
    static QString loadError();
    // Loads the runtime from that module file; it stays loaded for the life of the process.
    static Loaded load(const QString &moduleFile);
    // Where the module is: empty when the engine's library cannot be found.
    static QString moduleFile();
};
