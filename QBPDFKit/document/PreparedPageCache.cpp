#include "document/PreparedPageCache.h"

#include <QBPDFKit/page/QBPDFPage.h>

namespace qbpdf {

PreparedPageCache::PreparedPageCache()
    : m_cache(QStringLiteral("QBPDFDocument preparedForSelectionCache"), 100 * 1024 * 1024)
{
    // The cache is this component's member, so it never outlives the component it calls.
    m_cache.setEvictionCallback([this](Cache &cache, const QString &, const std::shared_ptr<QBPDFPage> &page) {
        cacheWillEvictObject(cache, page);
    });
}

quint64 PreparedPageCache::lastEvictedCost() const
{
    std::lock_guard guard(m_evictionMutex);
    return m_lastEvictedCost;
}

QString PreparedPageCache::lastEvictedUUID() const
{
    std::lock_guard guard(m_evictionMutex);
    return m_lastEvictedUUID;
}

void PreparedPageCache::cacheWillEvictObject(Cache &cache, const std::shared_ptr<QBPDFPage> &page)
{
    if (&cache != &m_cache || !page)
        return;
    const quint64 limit = cache.totalCostLimit();
    bool thrashing = false;
    const bool keepsSelectionData = page->pageNumber() == 0;
    {
        std::lock_guard guard(m_evictionMutex);
        // The same page, too large for the cache on its own, keeps coming back.
        thrashing = m_lastEvictedCost > limit && page->uuid() == m_lastEvictedUUID;
        if (!keepsSelectionData && page->cacheCost() != 0) {
            m_lastEvictedCost = page->cacheCost();
            m_lastEvictedUUID = page->uuid();
        }
    }
    // The cache calls this outside its lock and raising the limit evicts nothing, so the new
    // limit can be set at once.
    if (thrashing)
        cache.setTotalCostLimit(quint64(double(limit) * 1.2));
    if (!keepsSelectionData)
        page->doneWithSelection();
}

} // namespace qbpdf
