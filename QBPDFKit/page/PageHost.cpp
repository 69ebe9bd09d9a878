#include "page/PageHost.h"

namespace qbpdf {

namespace {

// Set once while the library is loaded, before any page exists; read-only afterwards. The
// DocumentStoreHost registry owns it.
PageHost *installedHost = nullptr;

} // namespace

PageHost &PageHost::installed()
{
    return *installedHost;
}

void PageHost::install(std::unique_ptr<PageHost> host)
{
    installedHost = host.get();
    DocumentStoreHost::install(std::move(host));
}

} // namespace qbpdf
