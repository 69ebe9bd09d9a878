#include "render/PageImageService.h"

#include "render/RZPDFImager.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/document/QBPDFRenderingCopy.h>
#include <QBPDFKit/page/QBPDFPage.h>

#include <QPainter>

namespace {

// The renderer keeps data for every page it has drawn: a worker opens a fresh copy after this
// many pages, as the engine does with its own copy.
constexpr int maxPagesPerCopy = 100;
// Copies of documents a worker drew lately; older ones are closed.
constexpr std::size_t maxCopiesPerWorker = 4;

// The page's visible area turned by its rotation: the upright page as on screen.
QSizeF uprightSize(QBPDFPage &page)
{
    const QSizeF size = page.visibleArea().size();
    return page.rotationAngle() % 180 == 90 ? size.transposed() : size;
}

PageImageKey keyFor(const PageImageRequest &request)
{
    QBPDFPage &page = *request.page;
    const auto document = page.document();
    QRect section;
    if (!request.section.isNull())
        section = QRect((request.section.topLeft() * request.scale).toPoint(),
                        PageImageService::imageSize(page, request.scale, request.section));
    return {page.uuid(), document ? document->renderingCopyGeneration() : 0,
            PageImageService::imageSize(page, request.scale, {}), section};
}

} // namespace

bool PageImageService::LaterFirst::operator()(const Pending &a, const Pending &b) const
{
    if (a.request.priority != b.request.priority)
        return a.request.priority < b.request.priority;
    return a.order > b.order;
}

PageImageService::PageImageService(int workers, qint64 cacheBudget)
    : m_cache(cacheBudget),
      m_workerCopies(std::size_t(std::max(1, workers))),
      m_queue(QStringLiteral("org.folvex.pageRenderer"), workers)
{
}

PageImageService::~PageImageService() = default;

QSize PageImageService::imageSize(QBPDFPage &page, double scale, const QRectF &section)
{
    // The renderer rounds a page's size in pixels to the nearest whole pixel.
    const QSizeF points = section.isNull() ? uprightSize(page) : section.size();
    return QSize(std::max(1, int(points.width() * scale + 0.5)), std::max(1, int(points.height() * scale + 0.5)));
}

void PageImageService::request(const PageImageRequest &request, Delivery delivery)
{
    std::shared_ptr<WorkItem> ticket;
    {
        std::lock_guard guard(m_mutex);
        const quint64 order = m_nextOrder++;
        m_pending.push({request, std::move(delivery), order});
        // Any ticket draws the most urgent request waiting when it runs, not necessarily its own.
        ticket = WorkItem::create([this, order] { drawNext(order); });
        m_tickets.emplace(order, ticket);
    }
    m_queue.enqueue(std::nullopt, std::move(ticket));
}

std::optional<PageImageService::Pending> PageImageService::takeNext()
{
    std::lock_guard guard(m_mutex);
    while (!m_pending.empty()) {
        Pending next = m_pending.top();
        m_pending.pop();
        if (!next.request.cancel.isCancelled())
            return next;
    }
    return std::nullopt;
}

void PageImageService::drawNext(quint64 ticket)
{
    if (std::optional<Pending> next = takeNext()) {
        const PageImageRequest &request = next->request;
        const PageImageKey key = keyFor(request);
        std::optional<QImage> image = m_cache.find(key);
        if (!image) {
            image = draw(request, key);
            if (!image->isNull())
                m_cache.insert(key, *image);
        }
        if (!request.cancel.isCancelled())
            next->delivery(*image);
    }
    std::lock_guard guard(m_mutex);
    m_tickets.erase(ticket);
}

QImage PageImageService::draw(const PageImageRequest &request, const PageImageKey &key)
{
    const auto copy = copyFor(request.page->document());
    if (!copy)
        return {};
    QImage image(key.section.isNull() ? key.size : key.section.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    RZPDFImager imager(copy);
    imager.setHasTransparencyGroup(request.page->hasTransparencyGroup());
    const bool drawn = imager.drawUpright(*request.page, painter, request.scale, request.section);
    painter.end();
    return drawn ? image : QImage();
}

std::shared_ptr<QBPDFRenderingCopy> PageImageService::copyFor(const std::shared_ptr<QBPDFDocument> &document)
{
    if (!document)
        return nullptr;
    std::vector<WorkerCopy> &copies = m_workerCopies[std::size_t(m_queue.currentWorker())];
    std::erase_if(copies, [](const WorkerCopy &copy) { return copy.document.expired(); });
    auto found = std::find_if(copies.begin(), copies.end(),
                              [&](const WorkerCopy &copy) { return copy.document.lock() == document; });
    const bool stale = found != copies.end()
                       && (found->copy->generation() != document->renderingCopyGeneration()
                           || found->pagesDrawn >= maxPagesPerCopy);
    if (stale)
        copies.erase(found);
    if (stale || found == copies.end()) {
        auto copy = document->newRenderingCopy();
        if (!copy)
            return nullptr;
        if (copies.size() >= maxCopiesPerWorker)
            copies.erase(copies.begin());
        copies.push_back({document, std::move(copy), 0});
        found = std::prev(copies.end());
    }
    ++found->pagesDrawn;
    return found->copy;
}
