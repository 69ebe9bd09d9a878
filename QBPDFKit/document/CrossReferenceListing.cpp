/*
 * Hands out the entries of a document's cross-reference view, in the order sortedEntries() gives.
 */
#include <QBPDFKit/document/CrossReferenceListing.h>

#include <QBPDFKit/document/QBPDFDocument.h>

#include "document/QBPDFDocumentDetail.h"
#include "xref/XrefView.h"

QList<qbpdf::CrossReferenceEntry> qbpdf::crossReferenceEntries(const QBPDFDocument &document)
{
    return documentDetail(document).crossReferenceView().sortedEntries();
}
