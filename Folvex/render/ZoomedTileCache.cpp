/*
 * Hands a painting view the cached tiles for its visible part and has the missing ones rendered
 * later. tiles() looks each section up and notes the misses; when the single-shot timer runs out,
 * renderNoted() turns the current paint's notes into renderer requests, and tileArrived tells the
 * view that painting again will find the image in the renderer's cache. The paint counter ties
 * this together: startPaint() has to run before a paint's tiles() calls, since it drops notes with
 * an older stamp and then advances the counter.
 */
#include "render/ZoomedTileCache.h"

#include "model/page/RZPDFPage.h"
#include "render/RZPDFBackgroundPageRenderer.h"

#include <QPointer>
#include <algorithm>
#include <cmath>

ZoomedTileCache::ZoomedTileCache(RZPDFBackgroundPageRenderer &renderer, QObject *parent)
    : QObject(parent), m_renderer(renderer)
{
    m_debounce.setSingleShot(true);
    m_debounce.setInterval(debounceMs);
    connect(&m_debounce, &QTimer::timeout, this, &ZoomedTileCache::renderNoted);
}

double ZoomedTileCache::pageImageScale(const QSizeF &pageSize, double scale)
{
    const double area = pageSize.width() * pageSize.height();
    // Written as a negation so that a NaN area also takes this way out, not just zero or a
    // negative one; the division below needs a positive area.
    if (!(area > 0))
        return scale;
    // Pixels grow with the square of the scale, hence the root. A 612 x 792 page covers 484704
    // square points, so its limit is about 2.94: scale 4 comes down to 2.94, scale 2 stays 2.
    return std::min(scale, std::sqrt(double(pageImagePixels) / area));
}

bool ZoomedTileCache::needsTiles(const QSizeF &pageSize, double scale)
{
    // The factor leaves 0.1 % of slack, so a view barely above the limit does without tiles.
    return scale > pageImageScale(pageSize, scale) * 1.001;
}

QList<ZoomedArea> ZoomedTileCache::tiles(const std::shared_ptr<RZPDFPage> &page, const QRectF &visible, double scale)
{
    QList<ZoomedArea> found;
    bool notedNew = false;
    for (const QRectF &section : PageDrawing::visibleTiles(visible, PageDrawing::drawableBounds(*page), scale)) {
        const PageImageKey key = PageDrawing::zoomedKey(*page, section, scale);
        if (const std::optional<QImage> image = m_renderer.cache().find(key)) {
            found.append({section, *image});
        } else if (m_pending.contains(key)) {
            continue;
        } else if (const auto noted = m_noted.find(key); noted != m_noted.end()) {
            // Only the stamp is renewed: the tile keeps its first place in the render order.
            noted->paint = m_paint;
        } else {
            m_noted.insert(key, {page, section, scale, m_nextOrder++, m_paint});
            notedNew = true;
        }
    }
    // Noting something new (the sight moved) restarts the wait, so renders start once scrolling
    // pauses; painting again what was noted (an image came in) does not put them off.
    if (notedNew || (notedCount() > 0 && !m_debounce.isActive()))
        m_debounce.start();
    return found;
}

qsizetype ZoomedTileCache::notedCount() const
{
    return std::count_if(m_noted.cbegin(), m_noted.cend(), [this](const Noted &each) { return each.paint == m_paint; });
}

void ZoomedTileCache::startPaint(bool wholeSight)
{
    if (!wholeSight)
        return;
    // What the last paint of the whole sight did not note again has left the sight.
    m_noted.removeIf([this](const auto &each) { return each.value().paint != m_paint; });
    // From here the surviving notes carry an old stamp and count as unwanted until tiles() meets
    // them again, so notedCount() starts each whole paint at 0.
    ++m_paint;
}

void ZoomedTileCache::renderNoted()
{
    m_debounce.stop();
    std::vector<std::pair<PageImageKey, Noted>> wanted;
    for (auto each = m_noted.cbegin(); each != m_noted.cend(); ++each)
        if (each->paint == m_paint)
            wanted.emplace_back(each.key(), each.value());
    // The wanted notes were copied out above; stale ones are dropped here without being rendered.
    m_noted.clear();
    std::sort(wanted.begin(), wanted.end(), [](const auto &a, const auto &b) { return a.second.order < b.second.order; });
    for (const auto &[key, each] : wanted) {
        const std::shared_ptr<RZPDFPage> page = each.page.lock();
        if (!page)
            continue;
        // Entered before the request so that the callback, whenever it runs, finds the key to
        // remove. Until then tiles() skips this section instead of noting it again.
        m_pending.insert(key);
        m_renderer.computeZoomedRender(page, each.section, each.scale, *this,
                                       [cache = QPointer(this), weakPage = each.page, key](const QImage &) {
                                           if (!cache)
                                               return;
                                           // Done even when the page is gone, or the key would
                                           // count as on its way until the next clear().
                                           cache->m_pending.remove(key);
                                           if (const auto page = weakPage.lock())
                                               Q_EMIT cache->tileArrived(page);
                                       });
    }
}

void ZoomedTileCache::clear()
{
    m_debounce.stop();
    m_noted.clear();
    m_pending.clear();
    m_renderingSeq.advance();
}

void ZoomedTileCache::removePage(const RZPDFPage &page)
{
    const QString identifier = PageDrawing::pageIdentifier(page);
    // Tiles on their way stay pending, and the timer may run on: with nothing noted, renderNoted()
    // asks for nothing.
    m_noted.removeIf([&](const auto &each) { return each.key().page == identifier; });
}

#include "moc_ZoomedTileCache.cpp"
