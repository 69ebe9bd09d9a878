/*
 * Both calls delegate to a PageTransfer built on this document for that one call, so no transfer
 * object outlives it.
 */
#include <QBPDFKit/document/QBPDFDocument.h>
#include "document/QBPDFDocumentDetail.h"

#include "document/PageTransfer.h"

void QBPDFDocument::addObjectsForPages(const QList<std::shared_ptr<QBPDFPage>> &pages)
{
    qbpdf::PageTransfer(*this).addObjectsForPages(pages);
}

void QBPDFDocument::removeObjectsForPages(const QList<std::shared_ptr<QBPDFPage>> &pages)
{
    qbpdf::PageTransfer(*this).removeObjectsForPages(pages);
}
