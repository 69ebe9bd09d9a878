#include "platform/PlatformRenderer.h"

#include "platform/QBPDFLog.h"

#include <QFileInfo>
#include <QLibrary>
#include <dlfcn.h>

namespace {
// The module's file beside the engine's own library, wherever that was loaded from.
QString rendererPath()
{
    const QString file = QStringLiteral(QBPDFKIT_RENDERER_FILE);
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void *>(&platformRendererOpen), &info) == 0 || !info.dli_fname)
        return file;
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath() + u'/' + file;
}
}

PlatformRendererOpen platformRendererOpen()
{
    static const PlatformRendererOpen open = [] {
        // The module stays loaded for the life of the process.
        QLibrary module(rendererPath());
        const auto entry = reinterpret_cast<PlatformRendererOpen>(module.resolve(kPlatformRendererOpenSymbol));
        if (!entry)
            QBPDFLog(QStringLiteral("The PDF renderer cannot be loaded: %1").arg(module.errorString()));
        return entry;
    }();
    return open;
}
