#pragma once

#include <QBPDFKit/graphics/QBPDFColor.h>

#include <QColor>
#include <QPointF>
#include <QString>
#include <optional>

class QPainter;
class QPainterPath;

// A drop shadow: a colour, a direction in degrees (90 casts to +x, 0 to +y with y up), a blur
// radius and a distance in points, and whether it is drawn. Text form: empty when off, else
// the colour text and ":%.2f:%.2f:%.2f" (angle, blur, distance). Painters keep no shadow
// state: painting one draws a blurred, offset copy of the shape's mask.
class ShadowStyle
{
public:
    ShadowStyle() = default;
    ShadowStyle(const std::optional<QBPDFColor> &color, float angle, float blurRadius, float distance);
    // An enabled shadow that casts `offset` (y up) with `blurRadius`.
    static ShadowStyle fromOffset(QPointF offset, float blurRadius, const std::optional<QBPDFColor> &color);
    // Fewer than four parts keep the defaults (off); a colour text that is not four numbers
    // gives no colour.
    static ShadowStyle fromString(const QString &text);
    QString asString() const;

    bool isEnabled() const { return m_enabled; }
    const std::optional<QBPDFColor> &shadowColor() const { return m_color; }
    float angle() const { return m_angle; }
    float blurRadius() const { return m_blurRadius; }
    float distance() const { return m_distance; }
    // The offset and the blur at a scale, whether enabled or not.
    QPointF offset(float scale) const;
    float blur(float scale) const { return scale * m_blurRadius; }
    // The colour when enabled (invalid without one), else clear white.
    QColor asColor() const;

    // Paints the shadow `shape` casts at `scale` (nothing when off), in the painter's
    // coordinates, which have y up.
    void paint(QPainter &painter, const QPainterPath &shape, float scale) const;

private:
    bool m_enabled = false;
    std::optional<QBPDFColor> m_color;
    float m_angle = 90;
    float m_blurRadius = 3;
    float m_distance = 3;
};
