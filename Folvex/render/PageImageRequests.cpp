/*
 * Tracks which pages have renders on the way so that repeated calls do not queue the same work
 * twice. A page request is recorded before the renderer gets it, and its completion clears the
 * record and then signals the view. Object bitmap passes are tracked apart and, unlike page
 * requests, are not cancelled when their page leaves.
 */
#include "render/PageImageRequests.h"

#include "model/page/RZPDFPage.h"
#include "render/PageDrawing.h"
#include "render/PagePixelGrid.h"
#include "render/RZPDFBackgroundPageRenderer.h"

#include <QPointer>

PageImageRequests::PageImageRequests(RZPDFBackgroundPageRenderer &renderer, const SeqNumberProvider &provider,
                                     QObject *parent)
    : QObject(parent), m_renderer(renderer), m_provider(provider)
{
}

PageImageRequests::~PageImageRequests()
{
    cancelAll();
}

bool PageImageRequests::needsImage(RZPDFPage &page, double scale) const
{
    if (page.needsCacheRefresh())
        return true;
    const std::optional<QImage> image = m_renderer.cache().find(PageDrawing::pageImageKey(page));
    if (!image)
        return true;
    // Only an image of the page's very pixels is drawn one to one; any other is stretched.
    const QRectF bounds = PageDrawing::drawableBounds(page);
    return image->size() != PagePixelGrid(bounds, PageDrawing::cappedScale(bounds.size(), scale)).pixels();
}

void PageImageRequests::ensure(const std::shared_ptr<RZPDFPage> &page, double scale)
{
    // A page the renderer cannot draw is asked for once while it stays in sight.
    if (m_requested.contains(page.get()) || !needsImage(*page, scale))
        return;
    // The map shares ownership, so the page and its pointer key stay valid until the entry goes.
    // While it is there, a call with another scale is ignored; the next call after arrival
    // compares sizes again.
    m_requested.insert(page.get(), page);
    m_renderer.computeCache(page, scale, &m_provider,
                            [requests = QPointer(this), weakPage = std::weak_ptr(page)](const QImage &) {
                                const auto page = weakPage.lock();
                                if (!requests || !page)
                                    return;
                                // Removed before the signal so that a slot can ask again at once.
                                requests->m_requested.remove(page.get());
                                Q_EMIT requests->imageArrived(page);
                            });
}

void PageImageRequests::ensureObjectBitmaps(const std::shared_ptr<RZPDFPage> &page, double scale)
{
    if (m_objectBitmapsAsked.contains(page.get()))
        return;
    m_objectBitmapsAsked.insert(page.get());
    const std::weak_ptr<RZPDFPage> weakPage = page;
    // The work captures the cache and a weak pointer, not this object, which may be gone by the
    // time it runs.
    m_renderer.computeInBackground(
        [weakPage, scale, &cache = m_renderer.cache()] {
            if (const auto page = weakPage.lock())
                PageDrawing::drawObjectBitmaps(*page, scale, cache);
        },
        [requests = QPointer(this), key = page.get(), weakPage] {
            if (!requests)
                return;
            // Cleared even when the page is gone, as a new page could get the same address and
            // would then be turned away.
            requests->m_objectBitmapsAsked.remove(key);
            if (const auto page = weakPage.lock()) {
                requests->m_objectBitmapsMade.insert(key);
                Q_EMIT requests->imageArrived(page);
            }
        });
}

void PageImageRequests::keepOnly(const QSet<const RZPDFPage *> &pages)
{
    // Keeps the pages alive until the renderer has been told to cancel them.
    QList<std::shared_ptr<RZPDFPage>> gone;
    for (auto each = m_requested.begin(); each != m_requested.end();) {
        if (pages.contains(each.key())) {
            ++each;
        } else {
            gone.append(each.value());
            each = m_requested.erase(each);
        }
    }
    m_renderer.cancelCacheGeneration(gone);
    m_objectBitmapsMade.removeIf([&pages](const RZPDFPage *page) { return !pages.contains(page); });
}

void PageImageRequests::cancelAll()
{
    keepOnly({});
}

#include "moc_PageImageRequests.cpp"
