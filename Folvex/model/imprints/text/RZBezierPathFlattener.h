#pragma once

#include <QList>
#include <QPainterPath>
#include <QPointF>

// A path measured as a chain of straight segments, so that text can be laid along it: the
// point at a distance, the direction there, points offset across the path (baselines,
// underlines, the insertion point) and underline paths between two distances.
class RZBezierPathFlattener
{
public:
    struct Segment
    {
        QPointF start;
        QPointF end;
        float length;
        float startDistance;
    };

    // Curves are flattened first; segments of no length are left out. `offset` is the height of
    // the line the path serves.
    RZBezierPathFlattener(const QPainterPath &path, float offset);

    qsizetype count() const { return m_segments.size(); }
    const Segment &lineSegment(qsizetype index) const { return m_segments.at(index); }
    float lengthOfLineSegment(qsizetype index) const { return m_segments.at(index).length; }
    float length() const { return m_length; }
    bool pathIsClosed() const;
    float yLocation() const { return m_yLocation; }
    void setYLocation(float y) { m_yLocation = y; }
    float yOffset() const { return m_yOffset; }

    // The segment holding distance `d` (wrapped around a closed length; 0 on a path shorter
    // than half a point).
    qsizetype lineSegmentAtDistance(float d) const;
    // The point at `d` on segment `index`'s line (extrapolated outside the segment).
    QPointF pointAtDistance(float d, qsizetype index) const;
    // The same, moved `offset` along the direction turned a quarter counterclockwise (y up):
    // up on a rightward line in a y-up frame, down in a y-down one.
    QPointF pointAtDistance(float d, qsizetype index, float offset) const;
    // Direction in counterclockwise degrees in (0, 360].
    float angleDegreesOfLineSegment(qsizetype index) const;
    // The line under the text from distance `from` to `to`, `baselineOffset` below the path.
    QPainterPath underlineFrom(float from, float to, float baselineOffset) const;

private:
    float wrapped(float d) const;

    QList<Segment> m_segments;
    float m_length = 0;
    float m_yLocation = 0;
    float m_yOffset = 0;
};
