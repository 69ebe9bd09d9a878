#pragma once

#include "support/CostLimitedCache.h"

#include <QString>
#include <memory>
#include <mutex>
#include <vector>

class QBPDFPage;

namespace qbpdf {

// The pages of a document whose content is parsed and whose text is built, by page uuid,
// costed by the bytes their content model really holds (content read, parse tree, text
// model) and bounded by a limit. An evicted page lets its content model go; a page that is
// busy at that moment (parsing, queried, its tree held by a caller) is tried again at the
// next insert, and a page with edited content keeps it. Any thread.
class ParsedPageCache
{
public:
    static constexpr quint64 kDefaultCostLimit = 64 * 1024 * 1024;

    explicit ParsedPageCache(quint64 costLimit = kDefaultCostLimit);

    // Records `page` as the most recently parsed one; may release the content of others.
    void keep(const std::shared_ptr<QBPDFPage> &page, quint64 cost);
    quint64 totalCost() const { return m_cache.totalCost(); }
    quint64 costLimit() const { return m_cache.totalCostLimit(); }
    void setCostLimit(quint64 limit) { m_cache.setTotalCostLimit(limit); }

private:
    using Cache = CostLimitedCache<QString, std::weak_ptr<QBPDFPage>>;

    void evicted(const std::weak_ptr<QBPDFPage> &page);
    // Releases the pages that were busy when evicted; keeps those still busy for later.
    void retryBusyPages();

    std::mutex m_busyMutex;
    std::vector<std::weak_ptr<QBPDFPage>> m_busyPages;
    // Declared last so that it is released first.
    Cache m_cache;
};

} // namespace qbpdf
