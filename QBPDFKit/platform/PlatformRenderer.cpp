#include "platform/PlatformRenderer.h"

#include "platform/PlatformModule.h"

namespace qbpdf {

PlatformRendererOpen platformRendererOpen()
{
    static const auto open = reinterpret_cast<PlatformRendererOpen>(platformModuleEntry(
        QStringLiteral(QBPDFKIT_RENDERER_FILE), kPlatformRendererOpenSymbol, QStringLiteral("PDF renderer")));
    return open;
}

} // namespace qbpdf
