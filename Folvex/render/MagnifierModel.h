#pragma once

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <array>
#include <memory>

class RZPDFPage;

// What the magnifier shows and when it renders: the zoom position among seven fixed factors,
// the page area around the pointer, the last rendering kept as a cache one and a half times the
// area in each direction, and at most one render outstanding. No widgets: the window shows what
// this decides. Rectangles are in page space (the space of the page's bounds, y up). Main thread.
class MagnifierModel
{
public:
    static constexpr std::array<double, 7> zoomLevels{1, 1.5, 2, 4, 8, 12, 20};
    static constexpr int maxZoomPosition = int(zoomLevels.size()) - 1;

    // The area of `bounds` around `location` that a view of `viewSize` pixels shows at `zoom`:
    // centred on the location, but never past the right or top edge, nor below 0.
    static QRectF areaFor(const QRectF &bounds, const QPointF &location, const QSizeF &viewSize, double zoom);
    // The largest the window may be on a screen of that size.
    static QSize maximumWindowSize(const QSize &screenSize) { return {screenSize.width() / 2, screenSize.height() / 2}; }

    // What a refresh asks of the caller.
    struct Refresh
    {
        enum Kind { ShowCached, Dropped, Render };
        Kind kind = Dropped;
        QRectF area;
        // For Render: the page area to draw, its sequence number and the factor.
        QRectF renderRect;
        qint64 seqNumber = 0;
        double zoom = 0;
    };

    int zoomPosition() const { return m_zoomPosition; }
    double zoomLevel() const { return zoomLevels[size_t(m_zoomPosition)]; }
    // Clamped to the levels; answers the position taken.
    int setZoomPosition(int position);
    bool canZoomIn() const { return m_zoomPosition < maxZoomPosition; }
    bool canZoomOut() const { return m_zoomPosition > 0; }

    // The area of the page around the location, shown from the cache when the cache covers it at
    // this factor; else rendered, unless a render is outstanding (then nothing happens).
    Refresh refresh(const std::shared_ptr<RZPDFPage> &page, const QRectF &pageBounds, const QPointF &location,
                    const QSizeF &viewSize);
    // The render of `seqNumber` arrived (drawn over `renderRect` at `zoom`): it becomes the cache.
    // A late answer to an older request is ignored.
    void completed(qint64 seqNumber, const QImage &image, const QRectF &renderRect, double zoom);
    // The renderer dropped the request without an image: the magnifier is idle again.
    void dropped(qint64 seqNumber);

    bool isRendering() const { return m_rendering; }
    // The current request number, which the renderer compares with the one it captured.
    qint64 seqNumber() const { return m_seqNumber; }
    std::shared_ptr<RZPDFPage> lastPage() const { return m_lastPage.lock(); }
    QPointF lastLocation() const { return m_lastLocation; }
    const QImage &cachedImage() const { return m_cachedImage; }
    QRectF cachedRect() const { return m_cachedRect; }
    // The part of the cached image that shows `area`, in the image's pixels (y down).
    QRectF sourceRect(const QRectF &area) const;

private:
    int m_zoomPosition = 0;
    std::weak_ptr<RZPDFPage> m_lastPage;
    QPointF m_lastLocation;
    double m_lastZoomLevel = 0;
    qint64 m_seqNumber = 1;
    QImage m_cachedImage;
    QRectF m_cachedRect;
    bool m_rendering = false;
};
