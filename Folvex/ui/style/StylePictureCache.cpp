/*
 * Paints small pictures on demand and keeps them by key in a cache bounded by bytes. The stored
 * pictures all share one ink and one pixel ratio, which is why picture() compares both before it
 * looks up a key.
 */
#include "ui/style/StylePictureCache.h"

#include <QPainter>

#include <cmath>

namespace {

// Enough for every combination of line ends and dashes at twice the pixel ratio.
constexpr qsizetype kBudgetBytes = 2 * 1024 * 1024;

QColor noneInkFor(const QColor &ink)
{
    QColor grey = ink;
    grey.setAlphaF(0.35f);
    return grey;
}

} // namespace

StylePictureCache &StylePictureCache::lines()
{
    static StylePictureCache cache(kBudgetBytes);
    return cache;
}

StylePictureCache &StylePictureCache::widths()
{
    static StylePictureCache cache(kBudgetBytes / 8);
    return cache;
}

QPixmap StylePictureCache::paint(QSizeF size, qreal pixelRatio, const QColor &ink, const Painter &paint)
{
    // Rounds up so that no part of a picture is cut off at fractional ratios: 30.5 points at 1.5
    // give 45.75, thus 46 pixels.
    const QSize pixels(int(std::ceil(size.width() * pixelRatio)), int(std::ceil(size.height() * pixelRatio)));
    QPixmap pixmap(pixels);
    pixmap.setDevicePixelRatio(pixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    // Pictures are drawn with y up.
    painter.translate(0, size.height());
    painter.scale(1, -1);
    paint(painter, ink, noneInkFor(ink));
    return pixmap;
}

QPixmap StylePictureCache::picture(const QString &key, QSizeF size, qreal pixelRatio, const QColor &ink,
                                   const Painter &painter)
{
    if (!m_enabled)
        return paint(size, pixelRatio, ink, painter);
    if (ink != m_ink || pixelRatio != m_pixelRatio) {
        m_pictures.clear();
        m_ink = ink;
        m_pixelRatio = pixelRatio;
    }
    if (const QPixmap *cached = m_pictures.object(key))
        return *cached;
    const QPixmap pixmap = paint(size, pixelRatio, ink, painter);
    // The cost is counted at four bytes a pixel: 100 by 20 pixels cost 8000.
    const qsizetype bytes = qsizetype(pixmap.width()) * pixmap.height() * 4;
    // The cache owns the copy and may delete it at once if it exceeds the budget, so the local
    // pixmap is returned instead.
    m_pictures.insert(key, new QPixmap(pixmap), bytes);
    return pixmap;
}
