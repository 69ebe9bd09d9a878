/*
 * Builds a fill from its parts or its text, writes it back as text, and paints a path with it.
 * Gradient points stay fractions until fillPath, which scales them to a reference rectangle, turns
 * them and then moves them to its corner. A gradient without a ramp is treated as having an empty
 * one, and a solid fill may lack its colour.
 */
#include "model/style/FillStyle.h"

#include "model/imprints/RZColorStrings.h"
#include "model/style/ShadowStyle.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QTransform>

#include <cmath>
#include <numbers>

using namespace Qt::StringLiterals;

namespace {

QPointF rotated(QPointF point, float degrees)
{
    return QTransform().rotate(double(degrees)).map(point);
}

} // namespace

FillStyle::FillStyle(Type type, const std::optional<ColorRamp> &ramp, QPointF p0, QPointF p1)
    : m_type(type), m_ramp(ramp), m_p0(p0), m_p1(p1)
{
}

const QStringList &FillStyle::typeNames()
{
    // The order must match the values of Type, because asString uses the type as the index.
    static const QStringList names{u"none"_s, u"solid"_s, u"axial"_s, u"radial"_s, u"image"_s};
    return names;
}

FillStyle FillStyle::solid(const std::optional<QBPDFColor> &color)
{
    FillStyle fill(Type::solid, std::nullopt, {}, {});
    fill.m_solidColor = color;
    return fill;
}

FillStyle FillStyle::axial(const ColorRamp &ramp, QPointF p0, QPointF p1)
{
    return FillStyle(Type::axial, ramp, p0, p1);
}

FillStyle FillStyle::radial(const ColorRamp &ramp, QPointF p0, QPointF p1)
{
    return FillStyle(Type::radial, ramp, p0, p1);
}

FillStyle FillStyle::fromString(const QString &text)
{
    // split gives at least one part, so first() is valid even for an empty text, and value() gives
    // an empty string for a part that is missing.
    const QStringList parts = text.split(u':');
    const QString &name = parts.first();
    if (name == u"solid"_s)
        return solid(RZColorStrings::colorWithString(parts.value(1)));
    if (name != u"axial"_s && name != u"radial"_s)
        return {};
    const QStringList numbers = parts.value(1).split(u',');
    auto number = [&](qsizetype at) { return double(numbers.value(at).trimmed().toFloat()); };
    const QPointF p0(number(0), number(1));
    const QPointF p1(number(2), number(3));
    const ColorRamp ramp = ColorRamp::fromString(parts.value(2));
    return name == u"axial"_s ? axial(ramp, p0, p1) : radial(ramp, p0, p1);
}

QString FillStyle::asString() const
{
    const QString name = typeNames().at(int(m_type));
    switch (m_type) {
    case Type::solid:
        // Without a colour the name stands alone and reads back the same.
        return m_solidColor ? name + u':' + RZColorStrings::colorString(*m_solidColor) : name;
    case Type::axial:
    case Type::radial:
        // The points are rounded to thousandths, so 0.1234 reads back as 0.123. The decimal sign
        // is a point in every locale, as toFloat expects.
        return name
               + QString::asprintf(":%.3f,%.3f,%.3f,%.3f:", m_p0.x(), m_p0.y(), m_p1.x(), m_p1.y())
               + m_ramp.value_or(ColorRamp()).asString();
    default:
        return name;
    }
}

QColor FillStyle::asColor() const
{
    switch (m_type) {
    case Type::solid:
        return m_solidColor ? m_solidColor->toQColor() : QColor();
    case Type::none:
        return QColor::fromRgbF(1, 1, 1, 0);
    default: {
        const auto rgba = m_ramp.value_or(ColorRamp()).colorAtValue(0.5);
        return QColor::fromRgbF(float(rgba[0]), float(rgba[1]), float(rgba[2]), float(rgba[3]));
    }
    }
}

float FillStyle::angle() const
{
    // atan2 looks from p1 back to p0 and gives at most 180, so subtracting it from 180 starts the
    // range at 0. Points (0, 0) and (1, 0) give 180 - 180 = 0; (0, 0) and (0, 1) give 180 + 90 =
    // 270. Equal points give 180.
    const double theta = std::atan2(m_p0.y() - m_p1.y(), m_p0.x() - m_p1.x()) * 180 / std::numbers::pi;
    return float(180 - theta);
}

void FillStyle::fillPath(QPainter &painter, const QPainterPath &path, const QRectF &rect, float angleDegrees,
                         const ShadowStyle *shadow) const
{
    if (path.isEmpty() || !fills() || m_type == Type::image)
        return;
    // Painted before the fill so that the fill lies over it. The types none and image have already
    // returned, so they cast no shadow.
    if (shadow)
        shadow->paint(painter, path, 1);
    if (m_type == Type::solid) {
        // Without a colour of its own the fill takes the brush the painter already has.
        painter.fillPath(path, m_solidColor ? QBrush(m_solidColor->toQColor()) : painter.brush());
        return;
    }
    QRectF reference = rect;
    if (m_type == Type::axial) {
        // Room for the gradient's own direction across the rectangle.
        const QPointF centre = rect.center();
        // The last translate applies first, so the turn is about the centre. A 100 by 50 rectangle
        // with the points (0, 0) and (0, 1) turns by 270 degrees into 50 by 100, and the union of
        // both is 100 by 100.
        const QTransform turn = QTransform::fromTranslate(centre.x(), centre.y()).rotate(double(angle()))
                                    .translate(-centre.x(), -centre.y());
        reference = turn.mapRect(rect).united(rect);
    }
    const double w = double(float(reference.width()));
    const double h = double(float(reference.height()));
    QPointF start(m_p0.x() * w, m_p0.y() * h);
    const QPointF endUnturned(m_p1.x() * w, m_p1.y() * h);
    const ColorRamp ramp = m_ramp.value_or(ColorRamp());
    if (m_type == Type::axial && ramp.hasTransparency())
        start.ry() += 0.001;
    // The turn is about the origin, so it must come before the shift; the reference's top left
    // corner is then the pivot.
    start = rotated(start, angleDegrees) + reference.topLeft();
    const QPointF end = rotated(endUnturned, angleDegrees) + reference.topLeft();
    QBrush brush;
    if (m_type == Type::axial) {
        QLinearGradient gradient(start, end);
        gradient.setStops(ramp.gradientStops());
        // Past the two points the end colours carry on, so the gradient leaves no part of the path
        // without a colour.
        gradient.setSpread(QGradient::PadSpread);
        brush = QBrush(gradient);
    } else {
        // The second point only sets the radius: in a 100 by 50 rectangle, (0.5, 0.5) and (1, 0.5)
        // give a radius of 50 around the middle.
        QRadialGradient gradient(start, float(std::hypot(end.x() - start.x(), end.y() - start.y())));
        gradient.setStops(ramp.gradientStops());
        gradient.setSpread(QGradient::PadSpread);
        brush = QBrush(gradient);
    }
    painter.fillPath(path, brush);
}
