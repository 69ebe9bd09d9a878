#pragma once

#include <QCache>
#include <QColor>
#include <QPixmap>
#include <QString>
#include <functional>

class QPainter;

// The stroke pop-ups' pictures, painted at the screen's pixel ratio in the palette's text
// colour and kept under their keys ("start,style,end" for lines, the tag for widths) within a
// byte budget; a change of colour or pixel ratio starts afresh. Main thread.
class StylePictureCache
{
public:
    using Painter = std::function<void(QPainter &painter, const QColor &ink, const QColor &noneInk)>;

    // One cache for line pictures, one for widths.
    static StylePictureCache &lines();
    static StylePictureCache &widths();

    // The picture of `size` points for `key`, painted by `paint` (y up) unless cached.
    QPixmap picture(const QString &key, QSizeF size, qreal pixelRatio, const QColor &ink, const Painter &paint);
    // Paints without looking at or filling the cache.
    static QPixmap paint(QSizeF size, qreal pixelRatio, const QColor &ink, const Painter &paint);
    // Off: every request paints (for comparing).
    void setEnabled(bool enabled) { m_enabled = enabled; }
    void clear() { m_pictures.clear(); }

private:
    explicit StylePictureCache(qsizetype budgetBytes) : m_pictures(budgetBytes) { }

    QCache<QString, QPixmap> m_pictures;
    QColor m_ink;
    qreal m_pixelRatio = 0;
    bool m_enabled = true;
};
