#include "document/ParsedPageCache.h"

#include <QBPDFKit/page/QBPDFPage.h>

namespace qbpdf {

namespace {
// The page this thread is putting into a cache: evicted at once when it alone exceeds the
// limit, it is still in its caller's hands and is released at a later insert instead.
thread_local const QBPDFPage *pageBeingKept = nullptr;
}

ParsedPageCache::ParsedPageCache(quint64 costLimit) : m_cache(QStringLiteral("QBPDFDocument parsedContentCache"), costLimit)
{
    // The cache is this component's member, so it never outlives the component it calls.
    m_cache.setEvictionCallback([this](Cache &, const QString &, const std::weak_ptr<QBPDFPage> &page) { evicted(page); });
}

void ParsedPageCache::keep(const std::shared_ptr<QBPDFPage> &page, quint64 cost)
{
    if (!page)
        return;
    retryBusyPages();
    const QBPDFPage *outer = std::exchange(pageBeingKept, page.get());
    m_cache.insert(page->uuid(), page, cost);
    pageBeingKept = outer;
}

void ParsedPageCache::evicted(const std::weak_ptr<QBPDFPage> &weakPage)
{
    const auto page = weakPage.lock();
    if (!page)
        return;
    if (page.get() == pageBeingKept || page->releaseContentModel() == QBPDFPage::ContentRelease::Busy) {
        std::lock_guard guard(m_busyMutex);
        m_busyPages.push_back(page);
    }
}

void ParsedPageCache::retryBusyPages()
{
    std::vector<std::weak_ptr<QBPDFPage>> pages;
    {
        std::lock_guard guard(m_busyMutex);
        pages.swap(m_busyPages);
    }
    std::vector<std::weak_ptr<QBPDFPage>> stillBusy;
    for (const auto &weakPage : pages) {
        // A page parsed again since is in the cache once more, under its new cost.
        const auto page = weakPage.lock();
        if (page && !m_cache.contains(page->uuid()) && page->releaseContentModel() == QBPDFPage::ContentRelease::Busy)
            stillBusy.push_back(page);
    }
    if (stillBusy.empty())
        return;
    std::lock_guard guard(m_busyMutex);
    m_busyPages.insert(m_busyPages.end(), stillBusy.begin(), stillBusy.end());
}

} // namespace qbpdf
