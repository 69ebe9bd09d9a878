/*
 * Forwards the document's page-cache calls to two members: m_preparedPages, which also answers for
 * the last eviction's cost and UUID, and m_parsedPages.
 */
#include <QBPDFKit/document/QBPDFDocument.h>
#include "document/QBPDFDocumentDetail.h"

#include "document/ParsedPageCache.h"
#include "document/PreparedPageCache.h"

qbpdf::PreparedForSelectionCache &qbpdf::QBPDFDocumentPrivate::preparedForSelectionCache()
{
    return m_preparedPages->cache();
}

quint64 QBPDFDocument::lastEvictedCost() const
{
    return d->m_preparedPages->lastEvictedCost();
}

QString QBPDFDocument::lastEvictedUUID() const
{
    return d->m_preparedPages->lastEvictedUUID();
}

void qbpdf::QBPDFDocumentPrivate::cacheWillEvictObject(qbpdf::PreparedForSelectionCache &cache, const std::shared_ptr<QBPDFPage> &page)
{
    m_preparedPages->cacheWillEvictObject(cache, page);
}

qbpdf::ParsedPageCache &qbpdf::QBPDFDocumentPrivate::parsedPageCache()
{
    // Dereferenced unchecked, so m_parsedPages must be set before the first call.
    return *m_parsedPages;
}
