#include "model/view/editing/SnapEngine.h"

#include <cmath>

namespace {

constexpr double kDefaultGridSpacing = 18;
// Below this distance off the axis a new line snaps to it.
constexpr double kLineAxisReach = 16;

double gridCoordinate(double c, double s)
{
    const int steps = int((c + s / 2) / s);
    return double(float(steps) * float(s));
}

double signedLike(double magnitude, bool positive)
{
    return positive ? magnitude : -magnitude;
}

} // namespace

QPointF SnapEngine::gridSnap(QPointF point, double spacing)
{
    const double s = spacing > 0 ? spacing : kDefaultGridSpacing;
    return {gridCoordinate(point.x(), s), gridCoordinate(point.y(), s)};
}

SnapEngine::AxisLock SnapEngine::constrainToAxis(QPointF point, QPointF start)
{
    if (std::abs(point.x() - start.x()) > std::abs(point.y() - start.y()))
        return {{point.x(), start.y()}, false, true};
    return {{start.x(), point.y()}, true, false};
}

QPointF SnapEngine::constrainToSquare(QPointF point, QPointF origin)
{
    const double dx = std::abs(point.x() - origin.x());
    const double dy = std::abs(point.y() - origin.y());
    if (dx > dy)
        return {point.x(), origin.y() + signedLike(dx, point.y() > origin.y())};
    return {origin.x() + signedLike(dy, point.x() > origin.x()), point.y()};
}

QPointF SnapEngine::constrainLine(QPointF point, QPointF origin)
{
    const double dx = std::abs(point.x() - origin.x());
    const double dy = std::abs(point.y() - origin.y());
    if (dx > dy && dy < kLineAxisReach)
        return {point.x(), origin.y()};
    if (dx <= dy && dx < kLineAxisReach)
        return {origin.x(), point.y()};
    return constrainToSquare(point, origin);
}

QPointF SnapEngine::constrainTo90Degrees(QPointF point, QPointF start)
{
    if (std::abs(point.x() - start.x()) > std::abs(point.y() - start.y()))
        return {point.x(), start.y()};
    return {start.x(), point.y()};
}

double SnapEngine::translationOnAxis(AxisSnap &snap, const std::optional<SnapGuides::Guide> &closest, double location,
                                     double proposed)
{
    double d = proposed;
    if (snap.guide && !closest) {
        // The pointer left the guide's reach: catch up with it in one step.
        d = location - snap.location;
        snap.location = location;
    } else if (snap.guide && closest->id == *snap.guide) {
        d = 0;
    } else if (snap.guide) {
        d = location - snap.location + closest->offset;
        snap.location = location;
    } else if (closest) {
        d = proposed + closest->offset;
        snap.location = location;
    }
    snap.guide = closest ? std::optional<int>(closest->id) : std::nullopt;
    return d;
}

QPointF SnapEngine::guideTranslation(const QRectF &bounds, QPointF location, QPointF proposed, bool xLocked,
                                     bool yLocked)
{
    if (!m_guides)
        return proposed;
    // While stuck to a guide, the candidates are searched from where the selection snapped.
    const double gx = m_vertical.guide ? location.x() - m_vertical.location : proposed.x();
    const double gy = m_horizontal.guide ? location.y() - m_horizontal.location : proposed.y();
    m_guides->setRect(bounds.translated(gx, gy));
    QPointF result = proposed;
    if (xLocked)
        m_vertical.guide.reset();
    else
        result.setX(translationOnAxis(m_vertical, m_guides->closestVerticalGuide(), location.x(), proposed.x()));
    if (yLocked)
        m_horizontal.guide.reset();
    else
        result.setY(translationOnAxis(m_horizontal, m_guides->closestHorizontalGuide(), location.y(), proposed.y()));
    return result;
}

QPointF SnapEngine::snapPointToGuides(QPointF point)
{
    if (!m_guides)
        return point;
    m_guides->setRect(QRectF(point, QSizeF(0, 0)));
    if (const auto horizontal = m_guides->closestHorizontalGuide())
        point.setY(horizontal->coordinate);
    if (const auto vertical = m_guides->closestVerticalGuide())
        point.setX(vertical->coordinate);
    return point;
}

void SnapEngine::clearSnappedGuides()
{
    m_vertical = {};
    m_horizontal = {};
}
