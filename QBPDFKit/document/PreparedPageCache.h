#pragma once

#include "support/CostLimitedCache.h"

#include <QString>
#include <memory>
#include <mutex>

class QBPDFPage;

namespace qbpdf {

// The pages of a document whose text is prepared for selection, by page uuid, costed by their
// cacheCost and bounded at first to 100 MiB; remembers the last page an eviction dropped.
// The cache and the eviction record each have their own lock. Any thread.
class PreparedPageCache
{
public:
    using Cache = qbpdf::CostLimitedCache<QString, std::shared_ptr<QBPDFPage>>;

    PreparedPageCache();

    Cache &cache() { return m_cache; }
    quint64 lastEvictedCost() const;
    QString lastEvictedUUID() const;
    // Called by the cache for each page it evicts, on the evicting thread: the page drops its
    // selection data, except the document's first page, which keeps it. A page that alone
    // exceeds the limit and is evicted a second time in a row raises the limit by 20 %.
    void cacheWillEvictObject(Cache &cache, const std::shared_ptr<QBPDFPage> &page);

private:
    mutable std::mutex m_evictionMutex;
    quint64 m_lastEvictedCost = 0;
    QString m_lastEvictedUUID;
    // Declared last so that it is released first.
    Cache m_cache;
};

} // namespace qbpdf
