#include "render/PageImageRequests.h"

#include "model/page/RZPDFPage.h"
#include "render/PageDrawing.h"
#include "render/RZPDFBackgroundPageRenderer.h"

#include <QPointer>
#include <cmath>

namespace {

// A cached image within this fraction of the wanted width (or one pixel) is current.
constexpr double scaleTolerance = 0.02;

} // namespace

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
    const QRectF bounds = PageDrawing::drawableBounds(page);
    const double wanted = PageDrawing::cappedScale(bounds.size(), scale);
    const int wantedWidth = std::max(1, qRound(bounds.width() * wanted));
    return std::abs(image->width() - wantedWidth) > std::max(1.0, wantedWidth * scaleTolerance);
}

void PageImageRequests::ensure(const std::shared_ptr<RZPDFPage> &page, double scale)
{
    // A page the renderer cannot draw is asked for once while it stays in sight.
    if (m_requested.contains(page.get()) || !needsImage(*page, scale))
        return;
    m_requested.insert(page.get(), page);
    m_renderer.computeCache(page, scale, &m_provider,
                            [requests = QPointer(this), weakPage = std::weak_ptr(page)](const QImage &) {
                                const auto page = weakPage.lock();
                                if (!requests || !page)
                                    return;
                                requests->m_requested.remove(page.get());
                                Q_EMIT requests->imageArrived(page);
                            });
}

void PageImageRequests::keepOnly(const QSet<const RZPDFPage *> &pages)
{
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
}

void PageImageRequests::cancelAll()
{
    keepOnly({});
}

#include "moc_PageImageRequests.cpp"
