#pragma once

#include <QBPDFKit/support/QBPDFKitExport.h>

#include <QString>
#include <QUrl>

namespace qbpdf {

// The path from `base` (the document's folder) to `url`, for a link to another file: "../"
// once for every component of the base left behind, "./" when none is, then the components of
// the target below the common part, "/" between them. Both URLs are compared as their whole
// encoded strings (scheme included, percent escapes kept), standardised as paths ("." and
// empty components dropped, ".." taking its predecessor). Never fails; any thread.
QBPDFKIT_EXPORT QString pathStringRelativeToFileURL(const QUrl &url, const QUrl &base);

}
