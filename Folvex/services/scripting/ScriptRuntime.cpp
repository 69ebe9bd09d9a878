#include "services/scripting/ScriptRuntime.h"

#include <QBPDFKit/document/QBPDFDocument.h>

#include <QFileInfo>
#include <QLibrary>
#include <dlfcn.h>

using namespace Qt::StringLiterals;

namespace {

const ScriptRuntime::Loaded &sharedLoad()
{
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
    if (moduleFile.isEmpty())
        return {nullptr, u"The script runtime cannot be loaded: the engine's library cannot be found"_s};
    if (!QFileInfo::exists(moduleFile))
        return {nullptr, u"The script runtime cannot be loaded: %1 is missing"_s.arg(moduleFile)};
    // QLibrary does not unload a module when the object goes: it stays loaded.
    QLibrary module(moduleFile);
    const auto entry = reinterpret_cast<Entry>(module.resolve(entryName));
    ScriptRuntime *runtime = entry ? entry() : nullptr;
    if (!runtime)
        return {nullptr, u"The script runtime cannot be loaded: %1"_s.arg(module.errorString())};
    return {runtime, {}};
}

QString ScriptRuntime::moduleFile()
{
    // Any function of the engine's library tells where that library is.
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void *>(&QBPDFDocument::create), &info) == 0 || !info.dli_fname)
        return {};
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath()
           + QStringLiteral("/" FOLVEX_PRIVATE_FOLDER "/" FOLVEX_SCRIPT_RUNTIME_FILE);
}
