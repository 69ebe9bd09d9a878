#include <QBPDFKit/document/QBPDFDocument.h>

#include "document/ParsedPageCache.h"
#include "document/PreparedPageCache.h"

qbpdf::PreparedForSelectionCache &QBPDFDocument::preparedForSelectionCache()
{
    return m_preparedPages->cache();
}

quint64 QBPDFDocument::lastEvictedCost() const
{
    return m_preparedPages->lastEvictedCost();
}

QString QBPDFDocument::lastEvictedUUID() const
{
    return m_preparedPages->lastEvictedUUID();
}

void QBPDFDocument::cacheWillEvictObject(qbpdf::PreparedForSelectionCache &cache, const std::shared_ptr<QBPDFPage> &page)
{
    m_preparedPages->cacheWillEvictObject(cache, page);
}

qbpdf::ParsedPageCache &QBPDFDocument::parsedPageCache()
{
    return *m_parsedPages;
}
