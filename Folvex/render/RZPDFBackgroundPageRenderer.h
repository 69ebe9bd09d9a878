#pragma once

#include "render/ConcurrentTaskQueue.h"
#include "render/PageImageCache.h"
#include "render/RenderingCopyPool.h"
#include "render/SeqNumberProvider.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QRectF>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

class RZPDFDocument;
class RZPDFImager;
class RZPDFPage;

// One render the background renderer asks its render function for.
struct RenderJob
{
    enum class Kind { thumbnail, pageCache, zoomed };
    Kind kind = Kind::pageCache;
    std::shared_ptr<RZPDFPage> page;
    // Thumbnails: the width in pixels. Page caches and zoomed sections: pixels per point.
    double scale = 1;
    // Zoomed sections: the part of the page, in page space.
    QRectF section;
};

// Renders thumbnails, page caches and zoomed sections of pages off the requester's thread on a
// ConcurrentTaskQueue, and keeps them in the one PageImageCache the page drawing reads.
//
// Requests come on one thread, the requester's (the thread the renderer was made on: the main
// thread in the application); results are delivered there through its event loop, never on a
// render thread. A result is dropped without a callback when its request was cancelled, or
// when the requester's sequence number moved on since the request: render threads read that
// number from the cell captured at request time (SeqNumberProvider), so no render thread ever
// waits for the requester's thread. A page-cache result whose provider reads −1 at delivery is
// still delivered. Thumbnails of pages with objects that cannot draw off the main thread are
// rendered on the requester's thread. The application has one, made by its document opener with
// the cache budget the user chose and lent to every window and the magnifier.
class RZPDFBackgroundPageRenderer
{
public:
    // Renders the job on a render thread (or, for some thumbnails, the requester's) and answers
    // its image; a null image when the page cannot be drawn. `imager` draws from the render
    // thread's own rendering copy (none on the requester's thread).
    using RenderFunction = std::function<QImage(const RenderJob &job, RZPDFImager *imager)>;
    using PageCallback = std::function<void(const std::shared_ptr<RZPDFPage> &)>;
    using ImageCallback = std::function<void(const QImage &)>;

    // A renderer with `workers` render threads and a cache of `cacheBudget` bytes; without a
    // render function it draws the pages (PageDrawing). Requests must then come on this thread.
    explicit RZPDFBackgroundPageRenderer(int workers = ConcurrentTaskQueue::defaultWorkerCount(),
                                         qint64 cacheBudget = PageImageCache::defaultBudget,
                                         RenderFunction render = {});
    // Waits for the renders running; waiting ones are dropped, nothing more is delivered.
    ~RZPDFBackgroundPageRenderer();
    RZPDFBackgroundPageRenderer(const RZPDFBackgroundPageRenderer &) = delete;
    RZPDFBackgroundPageRenderer &operator=(const RZPDFBackgroundPageRenderer &) = delete;

    PageImageCache &cache() { return m_cache; }
    // The real render function: page content from the imager, thumbnails with their objects.
    static QImage renderPage(const RenderJob &job, RZPDFImager *imager);

    // Queues a thumbnail `width` pixels wide per page that has none pending (with a delay: after
    // cancelling the pages' pending ones, every page). Each one done is kept in the cache and the
    // page's thumbnail marked current, then `callback` gets the page.
    void computeThumbnails(const QList<std::shared_ptr<RZPDFPage>> &pages, double width, std::optional<double> delay,
                           PageCallback callback);
    void cancelThumbnailGeneration(const QList<std::shared_ptr<RZPDFPage>> &pages);
    // Renders the page's image at `scale` pixels per point unless one is pending for the page,
    // whose callbacks then get this request's result too. `provider` is the page's view (none:
    // −1). The image is kept in the cache as the page's image before the callbacks run.
    void computeCache(const std::shared_ptr<RZPDFPage> &page, double scale, const SeqNumberProvider *provider,
                      ImageCallback callback,
                      PageImageCache::Admission admission = PageImageCache::Admission::visible);
    void cancelCacheGeneration(const QList<std::shared_ptr<RZPDFPage>> &pages);
    // Renders `section` of the page at `scale`; kept in the cache under PageDrawing::zoomedKey.
    // Never cancelled: dropped when the provider's number changed at any check.
    void computeZoomedRender(const std::shared_ptr<RZPDFPage> &page, const QRectF &section, double scale,
                             const SeqNumberProvider &provider, ImageCallback callback);
    // Cancels the thumbnail and page-cache renders of every page of the document.
    void clearAllTasksFor(const RZPDFDocument &document);
    // Lets the rendering copies of documents that went away go (each render does too, as it
    // lets its page go).
    void dropCopiesOfClosedDocuments() { m_copies.dropCopiesOfGoneDocuments(); }
    // Renders queued or running (thumbnails and page caches).
    qsizetype pendingCount() const;

private:
    struct PendingCache
    {
        std::shared_ptr<WorkItem> item;
        std::vector<ImageCallback> callbacks;
    };

    // Runs on the requester's thread, after the requests already queued there.
    void deliver(std::function<void()> step);
    QImage render(const RenderJob &job);
    void queueThumbnail(const std::shared_ptr<RZPDFPage> &page, double width, std::optional<double> delay,
                        const PageCallback &callback);

    RenderFunction m_render;
    PageImageCache m_cache;
    RenderingCopyPool m_copies;
    QObject m_home; // lives on the requester's thread; deliveries are queued to it
    mutable std::mutex m_mutex; // guards the three tables
    std::map<const RZPDFPage *, std::shared_ptr<WorkItem>> m_thumbnails;
    std::map<const RZPDFPage *, PendingCache> m_caches;
    std::map<const WorkItem *, std::shared_ptr<WorkItem>> m_zoomed;
    // Last, so that its workers stop before anything they use goes.
    ConcurrentTaskQueue m_queue;
};
