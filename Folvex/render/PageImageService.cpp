#include "render/PageImageService.h"

#include "render/RZPDFImager.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/document/QBPDFRenderingCopy.h>
#include <QBPDFKit/page/QBPDFPage.h>

#include <malloc.h>
#include <mutex>


namespace {

PageImageKey keyFor(const PageImageRequest &request)
{
    QBPDFPage &page = *request.page;
    const auto document = page.document();
    const QRect section = request.section.isNull() ? QRect() : RZPDFImager::uprightPixels(page, request.scale, request.section);
    return {page.uuid(), document ? document->renderingCopyGeneration() : 0,
            RZPDFImager::uprightPixels(page, request.scale).size(), section};
}

// Page images are megabytes each and come and go all the time. Left alone, the allocator raises
// its threshold for mapping memory to the size of the first image freed and serves later ones
// from its heap, which then keeps its peak for good; a fixed threshold maps and unmaps them.
void mapLargeBuffers()
{
    static std::once_flag once;
    std::call_once(once, [] { mallopt(M_MMAP_THRESHOLD, 1 << 20); });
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
      m_copies(workers),
      m_queue(QStringLiteral("org.folvex.pageRenderer"), workers)
{
    mapLargeBuffers();
}

PageImageService::~PageImageService() = default;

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
            image = draw(request);
            if (!image->isNull())
                m_cache.insert(key, *image);
        }
        if (!request.cancel.isCancelled())
            next->delivery(*image);
    }
    std::lock_guard guard(m_mutex);
    m_tickets.erase(ticket);
}

QImage PageImageService::draw(const PageImageRequest &request)
{
    const RenderingCopyPool::Loan loan = m_copies.borrow(request.page->document());
    if (!loan.copy())
        return {};
    RZPDFImager imager(loan.copy());
    return imager.uprightImage(*request.page, request.scale, request.section);
}
