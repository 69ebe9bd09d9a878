#pragma once

#include <QBPDFKit/support/QBPDFKitExport.h>

#include <QByteArray>

class QBPDFDocument;

namespace qbpdf {

// The document's full rewrite (QBPDFDocument::dataRepresentationForUpdatedDocument), or, when
// smaller, the same objects with every one that is no stream packed into compressed object
// streams and listed by a compressed cross-reference stream (PDF 1.5). An encrypted document
// keeps the plain layout. Empty when nothing could be written. The document reads on from the
// plain rewrite. Main thread, like the save.
QBPDFKIT_EXPORT QByteArray compactRewrite(QBPDFDocument &document);

} // namespace qbpdf
