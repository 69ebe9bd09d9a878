#pragma once

#include <QPainterPath>
#include <QPointF>
#include <span>
#include <vector>

namespace qbpdf {
// One point of a recorded path, laid out as QPainterPath's own elements: a curve is a curveTo
// step (its first control point) followed by two curveData steps.
struct PathStep
{
    enum Kind : quint8 { moveTo, lineTo, curveTo, curveData, close };
    QPointF point;
    Kind kind;
};

// The construction of a content path as the parser meets it (points already in page space),
// kept as plain steps: the parser records thousands of paths, and a QPainterPath, with its
// allocations, is made only for the paths that are looked at.
class PathRecording
{
public:
    using Step = PathStep;

    // Room for the usual path from the start: growing step by step costs more than the
    // few kilobytes.
    PathRecording() { m_steps.reserve(256); }

    void moveTo(QPointF point);
    void lineTo(QPointF point);
    void cubicTo(QPointF control1, QPointF control2, QPointF end);
    void closeSubpath();
    // Where the path stands, as QPainterPath::currentPosition would say.
    QPointF currentPosition() const { return m_current; }
    std::span<const Step> steps() const { return m_steps; }
    // Empties the recording, keeping its memory for the next path.
    void clear();

    // The steps replayed into a painter path.
    static QPainterPath painterPath(std::span<const Step> steps);

private:
    std::vector<Step> m_steps;
    QPointF m_current;
    QPointF m_subpathStart;
};
} // namespace qbpdf
