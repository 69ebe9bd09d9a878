#pragma once

#include "render/CancelToken.h"
#include "render/ConcurrentTaskQueue.h"
#include "render/PageImageCache.h"
#include "render/RenderingCopyPool.h"

#include <QImage>
#include <QRectF>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <queue>
#include <vector>

class QBPDFPage;

// One page image to draw: the engine page upright as on screen, at `scale` pixels per point, all
// of it or the `section` of it (points from the upright page's top-left corner, y down).
struct PageImageRequest
{
    std::shared_ptr<QBPDFPage> page;
    double scale = 1;
    QRectF section;
    // Higher first among the requests still waiting.
    int priority = 0;
    CancelToken cancel;
};

// Draws page images off the calling thread on a ConcurrentTaskQueue, through RZPDFImager, and
// keeps them in a PageImageCache. Workers draw from rendering copies lent to one of them at a
// time (RenderingCopyPool), so pages of one document are drawn side by side while each copy
// stays on one thread.
// Requests may come from any thread; each result goes to the request's delivery, called on the
// worker that drew it (the caller decides where to hand it on; no worker ever waits for the
// thread that asked). A request cancelled before it is drawn costs nothing and is never delivered.
class PageImageService
{
public:
    // The image, or a null image when the page could not be drawn.
    using Delivery = std::function<void(const QImage &)>;

    explicit PageImageService(int workers = ConcurrentTaskQueue::defaultWorkerCount(),
                              qint64 cacheBudget = PageImageCache::defaultBudget);
    // Waits for the images being drawn; waiting requests are dropped.
    ~PageImageService();

    void request(const PageImageRequest &request, Delivery delivery);
    PageImageCache &cache() { return m_cache; }


private:
    struct Pending
    {
        PageImageRequest request;
        Delivery delivery;
        quint64 order;
    };
    struct LaterFirst
    {
        bool operator()(const Pending &a, const Pending &b) const;
    };

    // Draws the most urgent waiting request; runs on a worker.
    void drawNext(quint64 ticket);
    std::optional<Pending> takeNext();
    QImage draw(const PageImageRequest &request);

    PageImageCache m_cache;
    std::mutex m_mutex;
    std::priority_queue<Pending, std::vector<Pending>, LaterFirst> m_pending;
    // One work item per request, kept here because the queue holds admitted items weakly.
    std::map<quint64, std::shared_ptr<WorkItem>> m_tickets;
    quint64 m_nextOrder = 0;
    RenderingCopyPool m_copies;
    // Last, so that its workers stop before anything they use goes.
    ConcurrentTaskQueue m_queue;
};
