/*
 * Draws pages on worker threads and brings thumbnails, page caches, zoomed sections and background
 * work back to the thread m_home lives on. Such a request becomes a work item registered in a
 * table; a render leaves its image in a shared slot, and the item's notification posts a delivery
 * that removes the entry, checks the result is still wanted, caches it and calls back. Page images
 * go another way: requests wait in a priority queue, tickets draw the most urgent one, and the
 * caller blocks on a future. One mutex guards these tables and is released before drawing or
 * calling back.
 */
#include "render/RZPDFBackgroundPageRenderer.h"

#include "model/document/RZPDFDocument.h"
#include "model/page/RZPDFPage.h"
#include "render/PageDrawing.h"
#include "render/RZPDFImager.h"

#include <QBPDFKit/document/QBPDFDocDataRebuild.h>
#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/document/QBPDFRenderingCopy.h>
#include <QBPDFKit/page/QBPDFPage.h>

#include <future>
#include <malloc.h>

namespace {

// Without a cell the number stays -1, so a request made without a provider compares -1 with -1 and
// is not dropped as outdated.
qint64 currentNumber(const std::shared_ptr<const std::atomic<qint64>> &cell)
{
    return cell ? cell->load() : -1;
}

// The section of page space as the imager counts it: from the upright page's top-left corner, y down.
QRectF uprightSection(const QRectF &section, const QRectF &bounds)
{
    // With bounds starting at x 10 and ending at y 800, a section at x 60 from y 700 to 750
    // becomes (50, 50) with its size unchanged.
    return {section.x() - bounds.x(), bounds.bottom() - section.bottom(), section.width(), section.height()};
}

RenderJob imageJob(const PageImageRequest &request)
{
    // The values follow RenderJob's field order. The page stays null for this kind, which names
    // only its engine page.
    return {RenderJob::Kind::pageImage, nullptr, request.scale, request.section, request.page, request.pixels};
}

// Render threads read the engine document's bytes as they are; a rebuild an edit left for later
// is made only on the thread of the edit, so the requester makes it before queueing, unless one
// is being made off that thread, which has the changed pages drawn again once it is taken.
void bringBytesUpToDate(const std::shared_ptr<QBPDFPage> &pdfPage)
{
    if (const auto document = pdfPage ? pdfPage->document() : nullptr)
        QBPDFUpdateDocDataUnlessRebuildingAhead(*document);
}

// Page images are megabytes each and come and go all the time. Left alone, the allocator raises
// its threshold for mapping memory to the size of the first image freed and serves later ones
// from its heap, which then keeps its peak for good; a fixed threshold maps and unmaps them.
void mapLargeBuffers()
{
    // The setting holds for the whole process, so it is made once however many renderers there
    // are. The threshold is 1 MiB; a 1000 by 1400 image at 4 bytes a pixel takes 5.6 million bytes
    // and so is mapped.
    static std::once_flag once;
    std::call_once(once, [] { mallopt(M_MMAP_THRESHOLD, 1 << 20); });
}

} // namespace

RZPDFBackgroundPageRenderer::RZPDFBackgroundPageRenderer(int workers, qint64 cacheBudget, RenderFunction render)
    : m_render(std::move(render)),
      m_cache(cacheBudget),
      m_copies(workers),
      m_rendererStart(WorkItem::create(&QBPDFRenderingCopy::startRenderer)),
      m_queue(QStringLiteral("org.folvex.pageRenderer"), workers)
{
    // Done before the first item is queued, so this renderer's images are allocated under the
    // fixed threshold.
    mapLargeBuffers();
    m_queue.enqueue(std::nullopt, m_rendererStart);
}

// Members go in reverse order of declaration: the queue first, then the tables, then m_home, whose
// end discards the deliveries still posted to it. A delivery therefore cannot run against a
// renderer that is gone.
RZPDFBackgroundPageRenderer::~RZPDFBackgroundPageRenderer() = default;

QImage RZPDFBackgroundPageRenderer::renderPage(const RenderJob &job, RZPDFImager *imager)
{
    // This kind has to return here, because the code below dereferences job.page.
    if (job.kind == RenderJob::Kind::pageImage) {
        if (!imager)
            return {};
        // A default QSize is invalid and leaves the size to follow from the scale and section; a
        // valid one is met exactly, if need be by painting the page again.
        return job.pixels.isValid() ? imager->uprightImageOfSize(*job.pdfPage, job.scale, job.section, job.pixels)
                                    : imager->uprightImage(*job.pdfPage, job.scale, job.section);
    }
    RZPDFPage &page = *job.page;
    if (job.kind == RenderJob::Kind::thumbnail)
        return PageDrawing::renderThumbnail(page, job.scale, imager);
    const auto pdfPage = page.pdfPage();
    const QRectF bounds = PageDrawing::drawableBounds(page);
    const bool zoomed = job.kind == RenderJob::Kind::zoomed;
    // The section is cut to the drawable bounds before the scale is worked out, so the cap depends
    // on the part really drawn. The same scale then serves the render and the failure image.
    const QRectF section = zoomed ? job.section.intersected(bounds) : bounds;
    const double scale = PageDrawing::cappedScale(section.size(), job.scale);
    QImage image;
    // Boxes that had to be clamped are never handed to the renderer.
    if (imager && pdfPage && bounds == page.bounds())
        image = imager->uprightImage(*pdfPage, scale, zoomed ? uprightSection(section, bounds) : QRectF());
    // A missing imager, a missing engine page, clamped boxes and a failed render all end in the
    // same failure image.
    return image.isNull() ? PageDrawing::failedPageImage(page, scale) : image;
}

QImage RZPDFBackgroundPageRenderer::render(const RenderJob &job)
{
    // A render function given to the constructor replaces the whole path below: no copy is
    // borrowed and it gets no imager.
    if (m_render)
        return m_render(job, nullptr);
    // Page-image jobs bring their engine page; the other kinds have only job.page, which is read
    // just when pdfPage is null.
    const auto pdfPage = job.pdfPage ? job.pdfPage : job.page->pdfPage();
    // The loan lasts until this function returns and is declared before the imager, so the copy is
    // given back only after the drawing is over and the imager is gone.
    const RenderingCopyPool::Loan loan = m_copies.borrow(pdfPage ? pdfPage->document() : nullptr);
    if (!loan.copy())
        return renderPage(job, nullptr);
    RZPDFImager imager(loan.copy());
    return renderPage(job, &imager);
}

// Posts the step even when the caller is already on m_home's thread. The step therefore never runs
// inside the call that posted it, which matters because steps lock m_mutex and that mutex is not
// recursive.
void RZPDFBackgroundPageRenderer::deliver(std::function<void()> step)
{
    // A delivery is the last a render holds of its page: once it is done, a document that went
    // away meanwhile (its window closed while the page was drawn) lets its rendering copies go.
    QMetaObject::invokeMethod(
        &m_home,
        [this, step = std::move(step)] {
            step();
            m_copies.dropCopiesOfGoneDocuments();
        },
        Qt::QueuedConnection);
}

qsizetype RZPDFBackgroundPageRenderer::pendingCount() const
{
    // Page-cache requests that joined one render count once. A page image is counted by its
    // ticket, which stays until its draw is over.
    std::lock_guard guard(m_mutex);
    return qsizetype(m_thumbnails.size() + m_caches.size() + m_zoomed.size() + m_imageTickets.size() + m_background.size());
}

// --- Thumbnails ---

void RZPDFBackgroundPageRenderer::computeThumbnails(const QList<std::shared_ptr<RZPDFPage>> &pages, double width,
                                                    std::optional<double> delay, PageCallback callback)
{
    // A delay starts the pages over: pending items are cancelled first, so asking again and again
    // keeps pushing the thumbnails back. Without one, a page already pending keeps its item.
    if (delay)
        cancelThumbnailGeneration(pages);
    for (const auto &page : pages) {
        bool pending = false;
        {
            // The lock covers only the lookup, since queueThumbnail takes the same mutex itself.
            // Nothing slips in between because requests come on one thread.
            std::lock_guard guard(m_mutex);
            pending = m_thumbnails.count(page.get()) > 0;
        }
        if (!pending)
            queueThumbnail(page, width, delay, callback);
    }
}

void RZPDFBackgroundPageRenderer::queueThumbnail(const std::shared_ptr<RZPDFPage> &page, double width,
                                                 std::optional<double> delay, const PageCallback &callback)
{
    bringBytesUpToDate(page->pdfPage());
    // A weak reference lets the page go while its thumbnail waits; the work then draws nothing and
    // the slot stays null.
    const std::weak_ptr<RZPDFPage> weakPage = page;
    const auto image = std::make_shared<QImage>();
    auto item = WorkItem::create([this, weakPage, width, image] {
        if (const auto page = weakPage.lock())
            *image = render({RenderJob::Kind::thumbnail, page, width, {}, nullptr, {}});
    });
    // Both raw pointers are only compared or looked up, never followed, so they may outlive what
    // they point to.
    const WorkItem *identity = item.get();
    const RZPDFPage *key = page.get();
    item->notify([this, key, identity, weakPage, image, callback] {
        deliver([this, key, identity, weakPage, image, callback] {
            {
                std::lock_guard guard(m_mutex);
                const auto found = m_thumbnails.find(key);
                // If item A was cancelled and B queued for the same page, A's delivery finds B
                // here and must leave B's entry alone.
                if (found == m_thumbnails.end() || found->second.get() != identity)
                    return; // cancelled
                // Removed before the callback runs, so a callback that asks for this page again
                // gets a new item instead of being taken for pending.
                m_thumbnails.erase(found);
            }
            const auto page = weakPage.lock();
            if (!page || image->isNull())
                return;
            m_cache.insert(PageDrawing::thumbnailKey(*page), *image);
            page->setNeedsThumbnailRefresh(false);
            callback(page);
        });
    });
    {
        // This entry keeps the item alive while it waits, as the queue holds admitted items only
        // weakly.
        std::lock_guard guard(m_mutex);
        m_thumbnails[key] = item;
    }
    // A page that cannot be drawn on a worker has its item performed on m_home's thread as a
    // posted step; the delay applies only to the queued path.
    if (PageDrawing::canDrawThumbnailInBackground(*page))
        m_queue.enqueue(delay, item);
    else
        deliver([item] { item->perform(); });
}

void RZPDFBackgroundPageRenderer::cancelThumbnailGeneration(const QList<std::shared_ptr<RZPDFPage>> &pages)
{
    std::lock_guard guard(m_mutex);
    for (const auto &page : pages) {
        if (const auto found = m_thumbnails.find(page.get()); found != m_thumbnails.end()) {
            // Erasing the entry also stops a render that has already begun: it may finish, but its
            // delivery finds no entry and returns.
            found->second->cancel();
            m_thumbnails.erase(found);
        }
    }
}

// --- Page caches ---

void RZPDFBackgroundPageRenderer::computeCache(const std::shared_ptr<RZPDFPage> &page, double scale,
                                               const SeqNumberProvider *provider, ImageCallback callback,
                                               PageImageCache::Admission admission)
{
    bringBytesUpToDate(page->pdfPage());
    // Held to the end, so that looking for a pending render and registering a new one are a single
    // step.
    std::lock_guard guard(m_mutex);
    // A request that joins adds only its callback. The scale, provider and admission of the first
    // request stay in force for the shared render.
    if (const auto found = m_caches.find(page.get()); found != m_caches.end()) {
        found->second.callbacks.push_back(std::move(callback));
        return;
    }
    const auto cell = provider ? provider->seqNumberCell() : nullptr;
    // The number the request belongs to. If it is 7 here and 8 when a worker starts, the worker
    // skips the draw and the null image ends the delivery.
    const qint64 captured = currentNumber(cell);
    const std::weak_ptr<RZPDFPage> weakPage = page;
    const auto image = std::make_shared<QImage>();
    // The page as it is asked for: one changed meanwhile (cropped, say) gets a render of its own.
    const PageImageKey asked = PageDrawing::pageImageKey(*page);
    auto item = WorkItem::create([this, weakPage, scale, cell, captured, image] {
        const auto page = weakPage.lock();
        if (!page || !page->document() || currentNumber(cell) != captured)
            return;
        *image = render({RenderJob::Kind::pageCache, page, scale, {}, nullptr, {}});
    });
    const WorkItem *identity = item.get();
    const RZPDFPage *key = page.get();
    item->notify([this, key, identity, weakPage, cell, captured, image, admission, asked] {
        deliver([this, key, identity, weakPage, cell, captured, image, admission, asked] {
            std::vector<ImageCallback> callbacks;
            {
                std::lock_guard guard(m_mutex);
                const auto found = m_caches.find(key);
                if (found == m_caches.end() || found->second.item.get() != identity)
                    return; // cancelled
                // Callbacks are taken out and the entry erased under the lock, then called without
                // it, so a callback may call computeCache for the same page.
                callbacks = std::move(found->second.callbacks);
                m_caches.erase(found);
            }
            const auto page = weakPage.lock();
            const qint64 now = currentNumber(cell);
            // With 7 captured, 8 drops the result but -1 lets it through. The worker's check is
            // stricter: there -1 prevents the draw as well.
            if (!page || !page->document() || image->isNull() || (now != -1 && now != captured))
                return;
            // A render of the page before it changed is not its image now: the requesters,
            // told it came, find none and ask again.
            if (PageDrawing::pageImageKey(*page) == asked) {
                m_cache.insert(asked, *image, admission);
                page->setNeedsCacheRefresh(false);
            }
            for (const ImageCallback &each : callbacks)
                each(*image);
        });
    });
    m_caches[key] = {item, {std::move(callback)}};
    m_queue.enqueue(std::nullopt, std::move(item));
}

// Drops the shared render with the callbacks of all the requests that joined it, not just those of
// the caller who cancels.
void RZPDFBackgroundPageRenderer::cancelCacheGeneration(const QList<std::shared_ptr<RZPDFPage>> &pages)
{
    std::lock_guard guard(m_mutex);
    for (const auto &page : pages) {
        if (const auto found = m_caches.find(page.get()); found != m_caches.end()) {
            found->second.item->cancel();
            m_caches.erase(found);
        }
    }
}

// --- Zoomed sections ---

void RZPDFBackgroundPageRenderer::computeZoomedRender(const std::shared_ptr<RZPDFPage> &page, const QRectF &section,
                                                      double scale, const SeqNumberProvider &provider,
                                                      ImageCallback callback)
{
    // A page without a document is turned away at once, and its callback is not called.
    if (!page->document())
        return;
    bringBytesUpToDate(page->pdfPage());
    const auto cell = provider.seqNumberCell();
    const qint64 captured = currentNumber(cell);
    const std::weak_ptr<RZPDFPage> weakPage = page;
    const auto image = std::make_shared<QImage>();
    auto item = WorkItem::create([this, weakPage, section, scale, cell, captured, image] {
        const auto page = weakPage.lock();
        if (!page || !page->document() || currentNumber(cell) != captured)
            return;
        *image = render({RenderJob::Kind::zoomed, page, scale, section, nullptr, {}});
    });
    // The table is keyed by item, not by page, so several sections of one page can wait side by
    // side; the same section asked for twice is drawn twice.
    const WorkItem *identity = item.get();
    item->notify([this, identity, weakPage, section, scale, cell, captured, image, callback] {
        deliver([this, identity, weakPage, section, scale, cell, captured, image, callback] {
            {
                std::lock_guard guard(m_mutex);
                // Comes before the checks, so results that are dropped leave the table too.
                m_zoomed.erase(identity);
            }
            const auto page = weakPage.lock();
            const qint64 now = currentNumber(cell);
            if (!page || !page->document() || image->isNull() || (now != -1 && now != captured))
                return;
            // The key uses the section and scale as requested, although renderPage may have cut
            // the one and capped the other, so a lookup with the requested values finds the image.
            m_cache.insert(PageDrawing::zoomedKey(*page, section, scale), *image);
            callback(*image);
        });
    });
    {
        std::lock_guard guard(m_mutex);
        m_zoomed[identity] = item;
    }
    m_queue.enqueue(std::nullopt, std::move(item));
}

// Zoomed sections are left alone; they lapse when the sequence number moves on or the page goes
// away.
void RZPDFBackgroundPageRenderer::clearAllTasksFor(const RZPDFDocument &document)
{
    const QList<std::shared_ptr<RZPDFPage>> pages = document.pages();
    cancelThumbnailGeneration(pages);
    cancelCacheGeneration(pages);
}

// --- Background work ---

void RZPDFBackgroundPageRenderer::computeInBackground(std::function<void()> work, std::function<void()> done)
{
    // The work runs without the mutex, so it may call pageImage, which draws directly when called
    // on a worker.
    auto item = WorkItem::create(std::move(work));
    const WorkItem *identity = item.get();
    item->notify([this, identity, done = std::move(done)] {
        deliver([this, identity, done] {
            {
                std::lock_guard guard(m_mutex);
                // Erased before done runs, so pendingCount no longer includes this work when done
                // asks.
                m_background.erase(identity);
            }
            done();
        });
    });
    {
        std::lock_guard guard(m_mutex);
        m_background[identity] = item;
    }
    m_queue.enqueue(std::nullopt, std::move(item));
}

// --- Page images ---

bool RZPDFBackgroundPageRenderer::LaterFirst::operator()(const WaitingImage &a, const WaitingImage &b) const
{
    // The priority queue puts the greatest element on top, so "less" means drawn later. Of
    // priorities 5 and 1, 5 comes first; of equal ones with orders 3 and 4, 3 does.
    if (a.request.priority != b.request.priority)
        return a.request.priority < b.request.priority;
    return a.order > b.order;
}

QImage RZPDFBackgroundPageRenderer::pageImage(const PageImageRequest &request)
{
    if (!request.page)
        return {};
    bringBytesUpToDate(request.page);
    // A render thread waiting for the others could leave none to draw.
    if (m_queue.currentWorker() >= 0)
        return request.cancel.isCancelled() ? QImage() : render(imageJob(request));
    // Shared because std::function needs a callable it can copy, and a promise can only be moved.
    auto answer = std::make_shared<std::promise<QImage>>();
    std::future<QImage> image = answer->get_future();
    std::shared_ptr<WorkItem> ticket;
    {
        // The request and its ticket are added under one lock, one for one, so a waiting request
        // has a ticket still to run. The order number both breaks ties and names the ticket.
        std::lock_guard guard(m_mutex);
        const quint64 order = m_nextImageOrder++;
        m_images.push({request, [answer](const QImage &drawn) { answer->set_value(drawn); }, order});
        // Any ticket draws the most urgent request waiting when it runs, not necessarily its own.
        ticket = WorkItem::create([this, order] { drawNextImage(order); });
        m_imageTickets.emplace(order, ticket);
    }
    m_queue.enqueue(std::nullopt, std::move(ticket));
    try {
        return image.get();
    } catch (const std::future_error &) {
        return {}; // the renderer went away first
    }
}

std::optional<RZPDFBackgroundPageRenderer::WaitingImage> RZPDFBackgroundPageRenderer::takeNextImage()
{
    std::vector<WaitingImage> cancelled;
    std::optional<WaitingImage> next;
    {
        std::lock_guard guard(m_mutex);
        while (!next && !m_images.empty()) {
            // Copied, since top() gives only const access and pop() destroys the element.
            WaitingImage top = m_images.top();
            m_images.pop();
            if (top.request.cancel.isCancelled())
                cancelled.push_back(std::move(top));
            else
                next = std::move(top);
        }
    }
    // Cancelled requests still need an answer because their callers are blocked on it. They are
    // answered after the lock is released, so a woken caller does not run into it.
    for (const WaitingImage &each : cancelled)
        each.answer({});
    return next;
}

void RZPDFBackgroundPageRenderer::drawNextImage(quint64 ticket)
{
    // A ticket may find nothing to draw. With A cancelled and B waiting behind it, the first
    // ticket answers A with a null image and draws B; the second finds the queue empty and only
    // removes itself.
    if (std::optional<WaitingImage> next = takeNextImage())
        next->answer(render(imageJob(next->request)));
    std::lock_guard guard(m_mutex);
    m_imageTickets.erase(ticket);
}
