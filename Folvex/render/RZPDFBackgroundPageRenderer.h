#pragma once

#include "render/ConcurrentTaskQueue.h"
#include "render/PageImageCache.h"
#include "render/PageImageRequest.h"
#include "render/RenderingCopyPool.h"
#include "render/SeqNumberProvider.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QRectF>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <queue>
#include <vector>

class QBPDFPage;
class RZPDFDocument;
class RZPDFImager;
class RZPDFPage;

// One render the background renderer asks its render function for.
struct RenderJob
{
    enum class Kind { thumbnail, pageCache, zoomed, pageImage };
    Kind kind = Kind::pageCache;
    // The page; none for page images, which name their engine page.
    std::shared_ptr<RZPDFPage> page;
    // Thumbnails: the width in pixels. Others: pixels per point.
    double scale = 1;
    // Zoomed sections: the part of the page, in page space. Page images: as PageImageRequest.
    QRectF section;
    // Page images: the engine page and the size the image must have (PageImageRequest).
    std::shared_ptr<QBPDFPage> pdfPage;
    QSize pixels;
};

// The application's one page-image service: renders thumbnails, page caches and zoomed sections
// of pages off the requester's thread on a ConcurrentTaskQueue, and keeps them in the one
// PageImageCache the page drawing reads; and draws the page images that exports, prints,
// previews and command-line tools wait for on the same queue.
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
// Page images (pageImage) may be asked for on any thread, and the caller waits: no render thread
// ever waits for another thread than a render thread, so a caller on the main thread is safe;
// one of the renderer's own render threads draws its request itself.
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
    // The page image the request asks for, drawn on a render thread while the caller waits
    // (waiting requests most urgent first, then in the order asked), not kept in the cache. Null
    // when the page cannot be drawn or the request was cancelled before it was drawn. Any thread.
    QImage pageImage(const PageImageRequest &request);
    // Runs `work` on a render thread, where the page images it asks for are drawn on that thread
    // from its own rendering copy, then `done` on the requester's thread. Neither runs when the
    // renderer stops or goes away first. For page work that must stay off the requester's thread.
    void computeInBackground(std::function<void()> work, std::function<void()> done);
    // Renders queued or running (thumbnails, page caches, zoomed sections, page images and
    // background work).
    qsizetype pendingCount() const;
    // For the end of the program: starts no more renders (nothing asked later is drawn) and waits
    // at most `limit` for the running ones; whether none is left. A render cannot be interrupted
    // inside the engine's renderer, and destroying this renderer waits for it: a program that
    // must end leaves a renderer that answered false alive.
    bool stop(std::chrono::milliseconds limit) { return m_queue.stop(limit); }

private:
    struct PendingCache
    {
        std::shared_ptr<WorkItem> item;
        std::vector<ImageCallback> callbacks;
    };
    struct WaitingImage
    {
        PageImageRequest request;
        // Hands the image (null: none) to the waiting caller.
        ImageCallback answer;
        quint64 order = 0;
    };
    struct LaterFirst
    {
        bool operator()(const WaitingImage &a, const WaitingImage &b) const;
    };

    // Runs on the requester's thread, after the requests already queued there.
    void deliver(std::function<void()> step);
    QImage render(const RenderJob &job);
    void queueThumbnail(const std::shared_ptr<RZPDFPage> &page, double width, std::optional<double> delay,
                        const PageCallback &callback);
    // Draws the most urgent waiting page image, answering the cancelled ones it passes; runs on
    // a render thread for the ticket of one request, not necessarily that one's.
    void drawNextImage(quint64 ticket);
    std::optional<WaitingImage> takeNextImage();

    RenderFunction m_render;
    PageImageCache m_cache;
    RenderingCopyPool m_copies;
    QObject m_home; // lives on the requester's thread; deliveries are queued to it
    mutable std::mutex m_mutex; // guards the tables and the waiting page images
    std::map<const RZPDFPage *, std::shared_ptr<WorkItem>> m_thumbnails;
    std::map<const RZPDFPage *, PendingCache> m_caches;
    std::map<const WorkItem *, std::shared_ptr<WorkItem>> m_zoomed;
    std::map<const WorkItem *, std::shared_ptr<WorkItem>> m_background;
    std::priority_queue<WaitingImage, std::vector<WaitingImage>, LaterFirst> m_images;
    // One work item per page image asked for, kept here because the queue holds admitted items
    // weakly.
    std::map<quint64, std::shared_ptr<WorkItem>> m_imageTickets;
    quint64 m_nextImageOrder = 0;
    // Starts the platform renderer on a render thread as the renderer is made, while the first
    // document still opens.
    std::shared_ptr<WorkItem> m_rendererStart;
    // Last, so that its workers stop before anything they use goes.
    ConcurrentTaskQueue m_queue;
};
