/*
 * Turns a path into straight segments laid end to end and answers questions by distance along
 * them: the point, the direction and an underline between two distances. The constructor fills
 * m_segments and m_length, and the other methods just read them. lineSegmentAtDistance() finds the
 * index that the point and angle methods take with the distance.
 */
#include "model/imprints/text/RZBezierPathFlattener.h"

#include <QPolygonF>

#include <algorithm>
#include <cmath>

RZBezierPathFlattener::RZBezierPathFlattener(const QPainterPath &path, float offset) : m_yOffset(offset)
{
    const QList<QPolygonF> pieces = path.toSubpathPolygons();
    for (const QPolygonF &piece : pieces) {
        for (qsizetype i = 1; i < piece.size(); ++i) {
            const QPointF a = piece.at(i - 1);
            const QPointF b = piece.at(i);
            // Dropping repeated points keeps the later divisions by a segment's length away from
            // zero. The jump between two subpaths adds no distance either.
            if (a == b)
                continue;
            const float dx = float(b.x() - a.x());
            const float dy = float(b.y() - a.y());
            const float length = std::sqrt(dx * dx + dy * dy);
            m_segments.append({a, b, length, m_length});
            m_length += length;
        }
    }
}

bool RZBezierPathFlattener::pathIsClosed() const
{
    return !m_segments.isEmpty() && m_segments.first().start == m_segments.last().end;
}

// Needs a length above 0, which both callers test. Negative distances become 0; at length 10, 23
// becomes 23 - 2 * 10 = 3.
float RZBezierPathFlattener::wrapped(float d) const
{
    d = std::max(0.0f, d);
    return d >= m_length ? d - std::trunc(d / m_length) * m_length : d;
}

qsizetype RZBezierPathFlattener::lineSegmentAtDistance(float d) const
{
    if (!(m_length >= 0.5f))
        return 0;
    d = wrapped(d);
    // Finds the first segment starting after d and steps back one: with starts 0, 4 and 9, d = 4
    // gives index 1.
    const auto after = std::upper_bound(m_segments.cbegin(), m_segments.cend(), d,
                                        [](float value, const Segment &s) { return value < s.startDistance; });
    return std::max<qsizetype>(0, (after - m_segments.cbegin()) - 1);
}

QPointF RZBezierPathFlattener::pointAtDistance(float d, qsizetype index) const
{
    if (m_segments.isEmpty())
        return {};
    const Segment &s = m_segments.at(std::clamp<qsizetype>(index, 0, count() - 1));
    // On a closed path the distance wraps as it does in lineSegmentAtDistance(), so index and
    // distance still match.
    if (m_length > 0 && d >= m_length && pathIsClosed())
        d = wrapped(d);
    const double t = (d - s.startDistance) / s.length;
    return s.start + t * (s.end - s.start);
}

QPointF RZBezierPathFlattener::pointAtDistance(float d, qsizetype index, float offset) const
{
    if (m_segments.isEmpty())
        return {};
    const Segment &s = m_segments.at(std::clamp<qsizetype>(index, 0, count() - 1));
    // A unit vector; turned by 90 degrees it is the normal. Direction (1, 0) gives (0, 1), so a
    // positive offset moves towards larger y.
    const QPointF direction = (s.end - s.start) / s.length;
    return pointAtDistance(d, index) + offset * QPointF(-direction.y(), direction.x());
}

float RZBezierPathFlattener::angleDegreesOfLineSegment(qsizetype index) const
{
    if (m_segments.isEmpty())
        return 360;
    const Segment &s = m_segments.at(std::clamp<qsizetype>(index, 0, count() - 1));
    float degrees = float(std::atan2(s.end.y() - s.start.y(), s.end.x() - s.start.x()) * 180 / M_PI);
    // Keeps the result above 0 and up to 360: 0 becomes 360 and -90 becomes 270.
    if (degrees <= 0)
        degrees += 360;
    return degrees;
}

QPainterPath RZBezierPathFlattener::underlineFrom(float from, float to, float baselineOffset) const
{
    QPainterPath line;
    if (m_segments.isEmpty() || to <= from)
        return line;
    const qsizetype first = lineSegmentAtDistance(from);
    const qsizetype last = lineSegmentAtDistance(to);
    line.moveTo(pointAtDistance(from, first, -baselineOffset));
    // Adds a corner at the start of each segment entered on the way, so the line bends with the
    // path. With starts 0, 4 and 9, going from 2 to 10 adds corners at 4 and 9.
    for (qsizetype i = first + 1; i <= last; ++i)
        line.lineTo(pointAtDistance(m_segments.at(i).startDistance, i, -baselineOffset));
    line.lineTo(pointAtDistance(to, last, -baselineOffset));
    return line;
}
