/*
 * Implements a straight line as a stroke whose whole shape is two control points. The setters
 * replace those points and render again, and the path to draw is built from them on demand. A
 * geometry of its own derives the bounds and the selection outline from the same points and the
 * current stroke width.
 */
#include "model/imprints/RZPDFLineImprint.h"

#include "model/imprints/RZBezierShapes.h"

using namespace Qt::StringLiterals;

class RZPDFLineImprint::Geometry : public ImprintGeometry
{
public:
    explicit Geometry(RZPDFLineImprint &line) : ImprintGeometry(line), m_line(line) { }

    QRectF drawnBounds() const override
    {
        if (nControlPoints() < 2)
            return {};
        // Normalized because the end may lie left of or below the start. A line from (10, 10) to
        // (50, 10) with width 4 has a box of no height, which grows by 2 on each side to 44 by 4
        // at (8, 8).
        const QRectF box = QRectF(controlPoints().at(0), controlPoints().at(1)).normalized();
        const double half = m_line.strokeWidthF() / 2;
        return box.adjusted(-half, -half, half, half);
    }

    QPainterPath boundsPath() const override
    {
        if (nControlPoints() < 2)
            return {};
        const float w = m_line.strokeWidthF();
        // Half the stroke width, but at least 2: width 1 gives 2 and width 10 gives 5, so a thin
        // line keeps an outline that can be hit.
        return RZBezierShapes::bezierPathSelectingLine(controlPoints().at(0), controlPoints().at(1), w < 4 ? 2.0 : w / 2.0)
            .painterPath();
    }

private:
    RZPDFLineImprint &m_line;
};

RZPDFLineImprint::RZPDFLineImprint(const std::shared_ptr<QBPDFImprint> &pdfImprint,
                                   const std::shared_ptr<RZImprintPageLink> &page)
    : RZPDFStrokeImprint(pdfImprint, page)
{
    // The base constructors have read the points by now, and setGeometry() carries them over.
    setGeometry(std::make_unique<Geometry>(*this));
}

std::shared_ptr<RZPDFLineImprint> RZPDFLineImprint::imprintWith(const std::shared_ptr<QBPDFImprint> &pdfImprint,
                                                                const std::shared_ptr<RZImprintPageLink> &page)
{
    auto line = std::shared_ptr<RZPDFLineImprint>(new RZPDFLineImprint(engineOrBlank(pdfImprint), page));
    // A new line starts as two points at the origin.
    if (!pdfImprint)
        line->geometry().setControlPointsNoSideEffects(RZControlPoints(QList<QPointF>{QPointF(0, 0), QPointF(0, 0)}));
    return line;
}

std::shared_ptr<RZPDFStrokeImprint> RZPDFLineImprint::makeSameKind(const std::shared_ptr<QBPDFImprint> &pdfImprint) const
{
    return imprintWith(pdfImprint, nullptr);
}

void RZPDFLineImprint::setLineControlPointsOrigin(QPointF start, QPointF end)
{
    geometry().setControlPoints(RZControlPoints(QList<QPointF>{start, end}));
}

QPointF RZPDFLineImprint::end() const
{
    return geometry().nControlPoints() >= 2 ? geometry().controlPoints().at(1) : QPointF(0, 0);
}

void RZPDFLineImprint::setX2(double x)
{
    const QPointF start = geometry().nControlPoints() >= 1 ? geometry().controlPoints().at(0) : QPointF(0, 0);
    // y2() is read before the points are replaced. On a line from (0, 0) to (30, 40), setX2(50)
    // gives (0, 0) to (50, 40); with no points yet, the line starts at the origin.
    setLineControlPointsOrigin(start, QPointF(x, y2()));
    content().rerender();
}

void RZPDFLineImprint::setY2(double y)
{
    const QPointF start = geometry().nControlPoints() >= 1 ? geometry().controlPoints().at(0) : QPointF(0, 0);
    setLineControlPointsOrigin(start, QPointF(x2(), y));
    content().rerender();
}

QList<RZBezierPath> RZPDFLineImprint::bezierPaths()
{
    RZBezierPath path;
    if (geometry().nControlPoints() >= 2) {
        path.moveTo(geometry().controlPoints().at(0));
        path.lineTo(geometry().controlPoints().at(1));
    }
    // With fewer than two points the list still holds one path, an empty one.
    return {path};
}

QVariantMap RZPDFLineImprint::storedDictionary() const
{
    QVariantMap dictionary = RZPDFStrokeImprint::storedDictionary();
    // The control points already describe the segment, so a stored path would be a second account
    // of the same shape.
    dictionary.remove(QString::fromLatin1(kPathKey));
    dictionary.insert(u"line"_s, u"line"_s);
    return dictionary;
}
