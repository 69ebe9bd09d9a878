#include "render/ZoomedTileCache.h"

#include "model/page/RZPDFPage.h"
#include "render/RZPDFBackgroundPageRenderer.h"

#include <QPointer>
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
    if (!(area > 0))
        return scale;
    return std::min(scale, std::sqrt(double(pageImagePixels) / area));
}

bool ZoomedTileCache::needsTiles(const QSizeF &pageSize, double scale)
{
    return scale > pageImageScale(pageSize, scale) * 1.001;
}

QList<ZoomedArea> ZoomedTileCache::tiles(const std::shared_ptr<RZPDFPage> &page, const QRectF &visible, double scale)
{
    QList<ZoomedArea> found;
    for (const QRectF &section : PageDrawing::visibleTiles(visible, PageDrawing::drawableBounds(*page), scale)) {
        const PageImageKey key = PageDrawing::zoomedKey(*page, section, scale);
        if (const std::optional<QImage> image = m_renderer.cache().find(key)) {
            found.append({section, *image});
        } else if (!m_pending.contains(key) && !m_notedKeys.contains(key)) {
            m_noted.push_back({page, section, scale, key});
            m_notedKeys.insert(key);
        }
    }
    // Every paint restarts the wait, so renders start once painting pauses.
    if (!m_noted.empty())
        m_debounce.start();
    return found;
}

void ZoomedTileCache::startPaint(bool wholeSight)
{
    if (!wholeSight)
        return;
    m_noted.clear();
    m_notedKeys.clear();
}

void ZoomedTileCache::renderNoted()
{
    m_debounce.stop();
    std::vector<Noted> noted;
    noted.swap(m_noted);
    m_notedKeys.clear();
    for (const Noted &each : noted) {
        const std::shared_ptr<RZPDFPage> page = each.page.lock();
        if (!page)
            continue;
        m_pending.insert(each.key);
        m_renderer.computeZoomedRender(page, each.section, each.scale, *this,
                                       [cache = QPointer(this), weakPage = each.page, key = each.key](const QImage &) {
                                           if (!cache)
                                               return;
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
    m_notedKeys.clear();
    m_pending.clear();
    m_renderingSeq.advance();
}

void ZoomedTileCache::removePage(const RZPDFPage &page)
{
    const QString identifier = PageDrawing::pageIdentifier(page);
    std::erase_if(m_noted, [&](const Noted &each) {
        if (each.key.page != identifier)
            return false;
        m_notedKeys.remove(each.key);
        return true;
    });
}
