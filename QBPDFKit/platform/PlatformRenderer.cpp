/*
 * Resolves the renderer module's two entry points by symbol. Function-local statics make each
 * lookup run once even when threads race, and a null result is kept too, so it is not retried.
 */
#include "platform/PlatformRenderer.h"

#include "platform/PlatformModule.h"

namespace qbpdf {

namespace {

void *rendererEntry(const char *symbol)
{
    return platformModuleEntry(QStringLiteral(QBPDFKIT_RENDERER_FILE), symbol, QStringLiteral("PDF renderer"));
}

} // namespace

PlatformRendererOpen platformRendererOpen()
{
    static const auto open = reinterpret_cast<PlatformRendererOpen>(rendererEntry(kPlatformRendererOpenSymbol));
    return open;
}

void startPlatformRenderer()
{
    static const auto start = reinterpret_cast<PlatformRendererStart>(rendererEntry(kPlatformRendererStartSymbol));
    if (start)
        start();
}

} // namespace qbpdf
