#include "model/imprints/RZPDFLineImprint.h"

#include "model/imprints/RZBezierShapes.h"

using namespace Qt::StringLiterals;

std::shared_ptr<RZPDFLineImprint> RZPDFLineImprint::imprintWith(const std::shared_ptr<QBPDFImprint> &pdfImprint,
                                                                const std::shared_ptr<RZImprintPageLink> &page)
{
    auto line = std::shared_ptr<RZPDFLineImprint>(new RZPDFLineImprint(engineOrBlank(pdfImprint), page));
    // A new line starts as two points at the origin.
    if (!pdfImprint)
        line->setControlPointsNoSideEffects(RZControlPoints(QList<QPointF>{QPointF(0, 0), QPointF(0, 0)}));
    return line;
}

std::shared_ptr<RZPDFStrokeImprint> RZPDFLineImprint::makeSameKind(const std::shared_ptr<QBPDFImprint> &pdfImprint) const
{
    return imprintWith(pdfImprint, nullptr);
}

void RZPDFLineImprint::setLineControlPointsOrigin(QPointF start, QPointF end)
{
    setControlPoints(RZControlPoints(QList<QPointF>{start, end}));
}

QPointF RZPDFLineImprint::end() const
{
    return nControlPoints() >= 2 ? controlPoints().at(1) : QPointF(0, 0);
}

void RZPDFLineImprint::setX2(double x)
{
    const QPointF start = nControlPoints() >= 1 ? controlPoints().at(0) : QPointF(0, 0);
    setLineControlPointsOrigin(start, QPointF(x, y2()));
    rerender();
}

void RZPDFLineImprint::setY2(double y)
{
    const QPointF start = nControlPoints() >= 1 ? controlPoints().at(0) : QPointF(0, 0);
    setLineControlPointsOrigin(start, QPointF(x2(), y));
    rerender();
}

QList<RZBezierPath> RZPDFLineImprint::bezierPaths()
{
    RZBezierPath path;
    if (nControlPoints() >= 2) {
        path.moveTo(controlPoints().at(0));
        path.lineTo(controlPoints().at(1));
    }
    return {path};
}

QRectF RZPDFLineImprint::drawnBounds() const
{
    if (nControlPoints() < 2)
        return {};
    const QRectF box = QRectF(controlPoints().at(0), controlPoints().at(1)).normalized();
    const double half = strokeWidthF() / 2;
    return box.adjusted(-half, -half, half, half);
}

QPainterPath RZPDFLineImprint::boundsPath() const
{
    if (nControlPoints() < 2)
        return {};
    const float w = strokeWidthF();
    return RZBezierShapes::bezierPathSelectingLine(controlPoints().at(0), controlPoints().at(1), w < 4 ? 2.0 : w / 2.0)
        .painterPath();
}

QVariantMap RZPDFLineImprint::storedDictionary() const
{
    QVariantMap dictionary = RZPDFStrokeImprint::storedDictionary();
    dictionary.remove(QString::fromLatin1(kPathKey));
    dictionary.insert(u"line"_s, u"line"_s);
    return dictionary;
}
