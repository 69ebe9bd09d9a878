#pragma once

#include "render/PageDrawing.h"
#include "render/PageImageKey.h"
#include "render/SeqNumberProvider.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QTimer>
#include <memory>

class RZPDFBackgroundPageRenderer;
class RZPDFPage;

// A page view's sharp renders of zoomed pages: square tiles of PagePixelGrid::tilePixels on a
// side per page and scale, rendered off the main thread by the background renderer and kept in
// its one page-image cache (least recently used out, within its byte budget), beside the page
// images they sharpen.
//
// Painting only looks tiles up: the missing ones are noted, and the renders of what was noted
// start once painting has noted nothing new for debounceMs. Dropping the tiles (a new zoom) moves the
// rendering sequence on, so renders asked for before then are skipped or their results dropped.
// The view is the sequence-number provider of its renders through this object. Main thread.
class ZoomedTileCache : public QObject, public SeqNumberProvider
{
    Q_OBJECT
public:
    static constexpr int debounceMs = 170;
    // The most pixels a page image of the view gets; a view drawing the page larger than that
    // sharpens it with tiles.
    static constexpr qint64 pageImagePixels = qint64(2048) * 2048;

    explicit ZoomedTileCache(RZPDFBackgroundPageRenderer &renderer, QObject *parent = nullptr);

    // The pixels per point of the page image for a view drawing a page of `pageSize` points at
    // `scale` pixels per point: the view's scale, lowered to keep within pageImagePixels.
    static double pageImageScale(const QSizeF &pageSize, double scale);
    // Whether such a view needs tiles: its page image is drawn at a lower scale than the view's.
    static bool needsTiles(const QSizeF &pageSize, double scale);

    // The tiles of the page at `scale` cached for the part `visible` of its drawable bounds
    // (page space, see PageDrawing), those missing noted for the next renders. Never renders.
    QList<ZoomedArea> tiles(const std::shared_ptr<RZPDFPage> &page, const QRectF &visible, double scale);
    // A paint begins; one that covers the whole sight lets go of what the previous one of the
    // whole sight did not note again: it has left the sight.
    void startPaint(bool wholeSight);
    // Asks the renderer for the noted tiles in the order they were noted (what the debounce
    // timer does).
    void renderNoted();
    // Forgets the noted tiles and those on the way; the rendering sequence moves on.
    void clear();
    // Forgets the page's noted tiles (its content changed; its new renders have new keys).
    void removePage(const RZPDFPage &page);

    qint64 renderingSeq() const { return m_renderingSeq.value(); }
    std::shared_ptr<const std::atomic<qint64>> seqNumberCell() const override { return m_renderingSeq.cell(); }
    // The tiles noted for the next renders.
    qsizetype notedCount() const;
    qsizetype pendingCount() const { return m_pending.size(); }
    bool isRenderScheduled() const { return m_debounce.isActive(); }

Q_SIGNALS:
    // A tile of the page came in (the page is in the cache already).
    void tileArrived(const std::shared_ptr<RZPDFPage> &page);

private:
    struct Noted
    {
        std::weak_ptr<RZPDFPage> page;
        QRectF section;
        double scale;
        // Renders go in the order the tiles were first noted.
        quint64 order;
        // The paint of the whole sight that last noted the tile.
        quint64 paint;
    };

    RZPDFBackgroundPageRenderer &m_renderer;
    RenderingSeqNumber m_renderingSeq;
    QHash<PageImageKey, Noted> m_noted;
    QSet<PageImageKey> m_pending;
    quint64 m_paint = 0;
    quint64 m_nextOrder = 0;
    QTimer m_debounce;
};
