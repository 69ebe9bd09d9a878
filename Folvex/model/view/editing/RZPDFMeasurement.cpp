#include "model/view/editing/RZPDFMeasurement.h"

#include "model/imprints/RZGraphicsUtil.h"

#include <QBPDFKit/annotations/QBPDFMeasurements.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>

#include <cmath>
#include <numbers>

using namespace Qt::StringLiterals;

namespace {

constexpr double kPi = std::numbers::pi;

// A measure's conversion factors must be finite and not zero, and it needs number formats;
// otherwise its text would be nonsense and the user's units serve instead.
bool formatsScale(const QBPDFArrayList &formats)
{
    if (formats.isEmpty())
        return false;
    for (const QBPDFObjectPtr &format : formats) {
        const auto entries = format ? format->asDictionary() : nullptr;
        const QBPDFObjectPtr factor = entries ? entries->object(u"C"_s) : nullptr;
        const double value = factor ? factor->asNumber().value_or(0) : 0;
        if (value == 0 || !std::isfinite(value))
            return false;
    }
    return true;
}

QPointF polar(double length, double angle)
{
    return {length * std::cos(angle), length * std::sin(angle)};
}

} // namespace

RZPDFMeasurement::RZPDFMeasurement(qsizetype page, QPointF startPoint, std::shared_ptr<QBPDFMeasurements> measurements)
    : m_page(page), m_start(startPoint), m_end(startPoint), m_measurements(std::move(measurements))
{
}

void RZPDFMeasurement::setEndPoint(QPointF point)
{
    m_end = point;
    m_hasEnd = true;
}

double RZPDFMeasurement::distance() const
{
    return RZGraphicsUtil::distance(m_start, m_end);
}

double RZPDFMeasurement::angleDegrees() const
{
    return angle() * 180 / kPi;
}

double RZPDFMeasurement::angle() const
{
    const double theta = std::atan2(m_end.y() - m_start.y(), m_end.x() - m_start.x());
    return theta <= 0 ? theta + 2 * kPi : theta;
}

QString RZPDFMeasurement::viewportLabel() const
{
    const auto viewport = m_measurements ? m_measurements->viewportForPoint(m_start) : nullptr;
    if (!viewport || !formatsScale(viewport->X()) || (!viewport->D().isEmpty() && !formatsScale(viewport->D())))
        return {};
    return viewport->distanceStringFrom(m_start, m_end).trimmed();
}

QString RZPDFMeasurement::labelString(qint64 units) const
{
    const QString scaled = viewportLabel();
    return scaled.isEmpty() ? formatUnits(distance(), units) : scaled;
}

QString RZPDFMeasurement::formatUnits(double points, qint64 units)
{
    // Single precision, as the label has always been worked out.
    const float length = float(points);
    switch (units) {
    case RZPDFMeasurement::points:
        return u"%1 pts"_s.arg(double(length), 0, 'f', 1);
    case inches:
        return u"%1 in"_s.arg(double(length) / 72, 0, 'f', 2);
    case millimetres:
        return u"%1 mm"_s.arg(double(length) / 72 * 25.4, 0, 'f', 1);
    default:
        return {};
    }
}

RZPDFMeasurement::Drawing RZPDFMeasurement::drawing(float zoom, QSizeF labelSize, const QRectF &visible) const
{
    Drawing drawn;
    const double s = 1.0 / zoom;
    const double theta = angle();
    // The dimension line lies on the side that puts it above a level segment.
    const double side = theta < kPi / 2 || theta > 3 * kPi / 2 ? -16 : 16;
    const QPointF offset = polar(side * s, theta + kPi / 2);
    const QPointF arm1 = polar(4 * s, theta + 5 * kPi / 6), arm2 = polar(4 * s, theta - 5 * kPi / 6);
    const QPointF a = m_start - 0.75 * offset, b = m_end - 0.75 * offset;
    drawn.dimension = QLineF(a, b);
    drawn.startWitness = QLineF(m_start - offset, m_start);
    drawn.endWitness = QLineF(m_end - offset, m_end);
    drawn.startArrow = QPolygonF({a - arm1, a, a - arm2});
    drawn.endArrow = QPolygonF({b + arm1, b, b + arm2});
    drawn.lineWidth = s;
    drawn.fontSize = 12 * s;
    // Compared in page space, so the side is right at any zoom: to the right of the end point,
    // or to its left in the right half of what is visible; below it where it would leave the top.
    const double x = visible.center().x() > m_end.x() ? m_end.x() + 16 * s : m_end.x() - labelSize.width() - 16 * s;
    const double y = m_end.y() + labelSize.height() > visible.y() + visible.height() ? m_end.y() - labelSize.height()
                                                                                      : m_end.y();
    drawn.labelAt = QPointF(x, y);
    return drawn;
}
