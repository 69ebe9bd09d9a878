#pragma once

#include "model/style/ColorRamp.h"

#include <QBPDFKit/graphics/QBPDFColor.h>

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QStringList>
#include <optional>

class QPainter;
class QPainterPath;
class ShadowStyle;

// How a shape's inside is painted: not at all, a solid colour, or an axial or radial gradient
// over a colour ramp between two points given as fractions of the shape's rectangle. Text
// form: the type's name ("none", "solid", "axial", "radial"; "image" has a name only), then
// for a solid ":" and the colour text, for a gradient ":%.3f,%.3f,%.3f,%.3f:" (the points) and
// the ramp's text.
class FillStyle
{
public:
    enum class Type { none = 0, solid = 1, axial = 2, radial = 3, image = 4 };

    static const QStringList &typeNames();

    FillStyle() = default;
    static FillStyle solid(const std::optional<QBPDFColor> &color);
    static FillStyle axial(const ColorRamp &ramp, QPointF p0, QPointF p1);
    static FillStyle radial(const ColorRamp &ramp, QPointF p0, QPointF p1);
    // An unknown name reads as none; missing numbers read as 0, a missing ramp as empty.
    static FillStyle fromString(const QString &text);
    QString asString() const;

    Type type() const { return m_type; }
    bool fills() const { return m_type != Type::none; }
    const std::optional<QBPDFColor> &solidColor() const { return m_solidColor; }
    const std::optional<ColorRamp> &colorRamp() const { return m_ramp; }
    QPointF p0() const { return m_p0; }
    QPointF p1() const { return m_p1; }
    // One colour for the fill: the solid colour, clear white for none, else the ramp's middle.
    QColor asColor() const;
    // The gradient's direction in degrees, in [0, 360): 0 from left to right.
    float angle() const;

    // Paints `path`, an object whose rectangle is `rect` turned by `angleDegrees` (y up);
    // `shadow`, when given, is cast first.
    void fillPath(QPainter &painter, const QPainterPath &path, const QRectF &rect, float angleDegrees,
                  const ShadowStyle *shadow = nullptr) const;

private:
    FillStyle(Type type, const std::optional<ColorRamp> &ramp, QPointF p0, QPointF p1);

    Type m_type = Type::none;
    std::optional<QBPDFColor> m_solidColor;
    std::optional<ColorRamp> m_ramp;
    QPointF m_p0;
    QPointF m_p1;
};
