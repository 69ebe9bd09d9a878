#pragma once

#include <QBPDFKit/support/QBPDFKitExport.h>
#include <QBPDFKit/xref/CrossReferenceEntry.h>

#include <QList>

class QBPDFDocument;

namespace qbpdf {

// Every object in use as the newest cross-reference view of the document has it, sorted by
// number then generation; empty before the cross-reference data were read. A copy the caller
// owns; any thread once the document is open; never throws.
QBPDFKIT_EXPORT QList<CrossReferenceEntry> crossReferenceEntries(const QBPDFDocument &document);

} // namespace qbpdf
