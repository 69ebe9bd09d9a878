#include <QBPDFKit/document/QBPDFDocument.h>

#include <QBPDFKit/page/QBPDFPage.h>

quint64 QBPDFDocument::lastEvictedCost() const
{
    std::lock_guard guard(m_evictionLock);
    return m_lastEvictedCost;
}

QString QBPDFDocument::lastEvictedUUID() const
{
    std::lock_guard guard(m_evictionLock);
    return m_lastEvictedUUID;
}

void QBPDFDocument::cacheWillEvictObject(QBPDFPreparedPageCache &cache, const std::shared_ptr<QBPDFPage> &page)
{
    if (&cache != &m_preparedForSelectionCache || !page)
        return;
    const quint64 limit = cache.totalCostLimit();
    bool thrashing = false;
    const bool keepsSelectionData = page->pageNumber() == 0;
    {
        std::lock_guard guard(m_evictionLock);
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
