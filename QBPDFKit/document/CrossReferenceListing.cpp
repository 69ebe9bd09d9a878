#include <QBPDFKit/document/CrossReferenceListing.h>

#include <QBPDFKit/document/QBPDFDocument.h>

#include "xref/XrefView.h"

QList<qbpdf::CrossReferenceEntry> qbpdf::crossReferenceEntries(const QBPDFDocument &document)
{
    return document.crossReferenceView().sortedEntries();
}
