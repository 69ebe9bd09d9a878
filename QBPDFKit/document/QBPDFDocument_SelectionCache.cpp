#include <QBPDFKit/document/QBPDFDocument.h>

#include "document/ParsedPageCache.h"
#include "document/PreparedPageCache.h"

QBPDFPreparedPageCache &QBPDFDocument::preparedForSelectionCache()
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

void QBPDFDocument::cacheWillEvictObject(QBPDFPreparedPageCache &cache, const std::shared_ptr<QBPDFPage> &page)
{
    m_preparedPages->cacheWillEvictObject(cache, page);
}

qbpdf::ParsedPageCache &QBPDFDocument::parsedPageCache()
{
    return *m_parsedPages;
}
