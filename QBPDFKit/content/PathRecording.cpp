/*
 * Records path construction as a flat list of steps and replays it into a QPainterPath on request.
 * The current point and the subpath start are tracked beside the steps, so the position is known
 * without a replay.
 */
#include "content/PathRecording.h"

void qbpdf::PathRecording::moveTo(QPointF point)
{
    m_steps.push_back({point, Step::moveTo});
    m_current = m_subpathStart = point;
}

void qbpdf::PathRecording::lineTo(QPointF point)
{
    m_steps.push_back({point, Step::lineTo});
    m_current = point;
}

void qbpdf::PathRecording::cubicTo(QPointF control1, QPointF control2, QPointF end)
{
    m_steps.push_back({control1, Step::curveTo});
    m_steps.push_back({control2, Step::curveData});
    m_steps.push_back({end, Step::curveData});
    m_current = end;
}

void qbpdf::PathRecording::closeSubpath()
{
    // The point stored here serves readers of the steps; the replay closes the subpath without it.
    m_steps.push_back({m_subpathStart, Step::close});
    m_current = m_subpathStart;
}

void qbpdf::PathRecording::clear()
{
    m_steps.clear();
    m_current = m_subpathStart = QPointF();
}

QPainterPath qbpdf::PathRecording::painterPath(std::span<const Step> steps)
{
    QPainterPath path;
    for (size_t i = 0; i < steps.size(); ++i) {
        const Step &step = steps[i];
        switch (step.kind) {
        case Step::moveTo:
            path.moveTo(step.point);
            break;
        case Step::lineTo:
            path.lineTo(step.point);
            break;
        case Step::curveTo:
            // A curve needs its two data steps. With four steps and the curve at index 1, 1 + 2 <
            // 4 holds and i moves on to 3; a curve cut short is dropped.
            if (i + 2 < steps.size()) {
                path.cubicTo(step.point, steps[i + 1].point, steps[i + 2].point);
                i += 2;
            }
            break;
        case Step::curveData:
            break;
        case Step::close:
            path.closeSubpath();
            break;
        }
    }
    return path;
}
