#include <QBPDFKit/document/CrossReferenceListing.h>

#include <QBPDFKit/document/QBPDFDocument.h>

#include "document/QBPDFDocumentDetail.h"
#include <QBPDFKit/xref/XrefView.h>

QList<qbpdf::CrossReferenceEntry> qbpdf::crossReferenceEntries(const QBPDFDocument &document)
{
    const QList<XrefView::Entry> entries = documentDetail(document).crossReferenceView().sortedEntries();
    QList<CrossReferenceEntry> listed;
    listed.reserve(entries.size());
    for (const XrefView::Entry &entry : entries)
        listed.append({entry.number, entry.generation, entry.compressed, entry.offset, entry.objectStream, entry.index});
    return listed;
}
