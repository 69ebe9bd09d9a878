#include "platform/PlatformRenderer.h"

#include <QBPDFKit/support/Log.h>

#include <QFileInfo>
#include <QLibrary>
#include <dlfcn.h>

namespace qbpdf {

QString besideEngine(const QString &fileName)
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void *>(&platformRendererOpen), &info) == 0 || !info.dli_fname)
        return {};
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath() + u'/' + fileName;
}

PlatformRendererOpen platformRendererOpen()
{
    static const PlatformRendererOpen open = [] {
        // The module stays loaded for the life of the process.
        const QString path = besideEngine(QStringLiteral(QBPDFKIT_RENDERER_FILE));
        if (path.isEmpty()) {
            logLine(QStringLiteral("The PDF renderer cannot be loaded: the engine's own location is unknown"));
            return PlatformRendererOpen{};
        }
        QLibrary module(path);
        const auto entry = reinterpret_cast<PlatformRendererOpen>(module.resolve(kPlatformRendererOpenSymbol));
        if (!entry)
            logLine(QStringLiteral("The PDF renderer cannot be loaded: %1").arg(module.errorString()));
        return entry;
    }();
    return open;
}

} // namespace qbpdf
