#include "images/DocumentStoreHost.h"

namespace qbpdf {

namespace {

// Set once while the library is loaded, before any document exists; read-only afterwards.
std::unique_ptr<DocumentStoreHost> &installedHost()
{
    static std::unique_ptr<DocumentStoreHost> host;
    return host;
}

} // namespace

DocumentStoreHost &DocumentStoreHost::installed()
{
    return *installedHost();
}

void DocumentStoreHost::install(std::unique_ptr<DocumentStoreHost> host)
{
    installedHost() = std::move(host);
}

} // namespace qbpdf
