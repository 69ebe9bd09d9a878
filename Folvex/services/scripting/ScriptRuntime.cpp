/*
 * Loads the script runtime's module on first use and keeps the result, runtime or error, for the
 * rest of the process.
 */
#include "services/scripting/ScriptRuntime.h"

#include "platform/PrivateModule.h"

using namespace Qt::StringLiterals;

namespace {

const ScriptRuntime::Loaded &sharedLoad()
{
    // Initialised once, so a failed load is not tried again, and shared and loadError speak of the
    // same attempt.
    static const ScriptRuntime::Loaded loaded = ScriptRuntime::load(ScriptRuntime::moduleFile());
    return loaded;
}

} // namespace

ScriptRuntime *ScriptRuntime::shared()
{
    return sharedLoad().runtime;
}

QString ScriptRuntime::loadError()
{
    return sharedLoad().error;
}

ScriptRuntime::Loaded ScriptRuntime::load(const QString &moduleFile)
{
    QString error;
    // The cast is unchecked: the module's function must have exactly the type Entry.
    const auto entry = reinterpret_cast<Entry>(PrivateModule::entry(moduleFile, entryName, error));
    ScriptRuntime *runtime = entry ? entry() : nullptr;
    if (!runtime)
        return {nullptr, u"The script runtime cannot be loaded: %1"_s.arg(error)};
    return {runtime, {}};
}

QString ScriptRuntime::moduleFile()
{
    return PrivateModule::path(QStringLiteral(FOLVEX_SCRIPT_RUNTIME_FILE));
}
