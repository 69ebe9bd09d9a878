#pragma once

#include <QBPDFKit/support/QBPDFKitExport.h>

#include <QtGlobal>

#include <set>

class QBPDFDocument;

namespace qbpdf {

// Merges the identical fonts and colour spaces of the document's pages onto one object each
// and drops the copies nothing uses any more; the numbers of the references replaced.
QBPDFKIT_EXPORT std::set<quint32> compactResources(QBPDFDocument &document);

} // namespace qbpdf
