#include "services/webimport/WebPagePrinter.h"

#include "services/scripting/ScriptRuntime.h"

#include <QFileInfo>
#include <QLibrary>

using namespace Qt::StringLiterals;

std::unique_ptr<WebPagePrinter> WebPagePrinter::create(const QPageLayout &layout, QString *error)
{
    const QString file = moduleFile();
    if (file.isEmpty() || !QFileInfo::exists(file)) {
        *error = u"The web engine cannot be loaded: %1 is missing"_s.arg(file);
        return nullptr;
    }
    // QLibrary does not unload a module when the object goes: it stays loaded.
    QLibrary module(file);
    const auto entry = reinterpret_cast<Entry>(module.resolve(entryName));
    if (!entry) {
        *error = u"The web engine cannot be loaded: %1"_s.arg(module.errorString());
        return nullptr;
    }
    return std::unique_ptr<WebPagePrinter>(entry(layout));
}

QString WebPagePrinter::moduleFile()
{
    const QString scriptModule = ScriptRuntime::moduleFile();
    return scriptModule.isEmpty() ? QString()
                                  : QFileInfo(scriptModule).absolutePath() + QStringLiteral("/" FOLVEX_WEB_ENGINE_FILE);
}
