/*
 * Locates files in the engine's private folder and resolves entry points in the modules there. The
 * folder is derived from the address of the engine's own code, so the working directory plays no
 * part.
 */
#include "platform/PlatformModule.h"

#include "support/Log.h"

#include <QFileInfo>
#include <QLibrary>
#include <dlfcn.h>

namespace qbpdf {

QString inPrivateFolder(const QString &fileName)
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void *>(&inPrivateFolder), &info) == 0 || !info.dli_fname)
        return {};
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath()
           + QStringLiteral("/" QBPDFKIT_PRIVATE_FOLDER "/") + fileName;
}

void *platformModuleEntry(const QString &fileName, const char *symbol, const QString &service)
{
    const QString path = inPrivateFolder(fileName);
    if (path.isEmpty()) {
        logLine(QStringLiteral("The %1 cannot be loaded: the engine's own location is unknown").arg(service));
        return nullptr;
    }
    // QLibrary does not unload a module when the object goes: it stays loaded.
    QLibrary module(path);
    // resolve() loads the module first if needed, so a missing file and a missing symbol both end
    // here as null, told apart by errorString().
    const auto entry = reinterpret_cast<void *>(module.resolve(symbol));
    if (!entry)
        logLine(QStringLiteral("The %1 cannot be loaded: %2").arg(service, module.errorString()));
    return entry;
}

} // namespace qbpdf
