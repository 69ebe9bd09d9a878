#include "model/view/tools/StrokeTools.h"

#include "model/imprints/RZBezierShapes.h"
#include "model/imprints/RZPDFHighlightImprint.h"
#include "model/imprints/RZPDFLineImprint.h"
#include "model/imprints/RZPDFScribbleImprint.h"
#include "model/page/RZPDFPage.h"

namespace {

// The unit box the built-in shapes are drawn in; rendering fits them to the object's box.
const QRectF kShapeBox(0, 0, 100, 100);

RZBezierPath ellipseIn(const QRectF &r)
{
    // Four quarter arcs, each a cubic with the usual circle constant.
    constexpr double k = 0.5522847498;
    const QPointF c = r.center();
    const double rx = r.width() / 2;
    const double ry = r.height() / 2;
    RZBezierPath path;
    path.moveTo({c.x() + rx, c.y()});
    path.curveTo({c.x() + rx, c.y() + k * ry}, {c.x() + k * rx, c.y() + ry}, {c.x(), c.y() + ry});
    path.curveTo({c.x() - k * rx, c.y() + ry}, {c.x() - rx, c.y() + k * ry}, {c.x() - rx, c.y()});
    path.curveTo({c.x() - rx, c.y() - k * ry}, {c.x() - k * rx, c.y() - ry}, {c.x(), c.y() - ry});
    path.curveTo({c.x() + k * rx, c.y() - ry}, {c.x() + rx, c.y() - k * ry}, {c.x() + rx, c.y()});
    path.closePath();
    return path;
}

std::shared_ptr<RZPDFImprint> freeHand(std::shared_ptr<RZPDFStrokeImprint> stroke, QPointF start)
{
    RZBezierPath path;
    path.moveTo(start);
    stroke->setBeingCreated(true);
    stroke->setBezierPath(path);
    return stroke;
}

std::shared_ptr<RZPDFImprint> shape(const std::shared_ptr<RZPDFPage> &page, QPointF start, const RZBezierPath &path)
{
    const auto stroke = RZPDFStrokeImprint::imprintWith(nullptr, page);
    stroke->setBeingCreated(true);
    stroke->setBezierPath(path);
    stroke->geometry().setRectControlPointsOrigin(start, start, 0);
    return stroke;
}

} // namespace

std::shared_ptr<RZPDFImprint> StrokeTools::scribble(const std::shared_ptr<RZPDFPage> &page, QPointF start)
{
    return freeHand(RZPDFScribbleImprint::imprintWith(nullptr, page), start);
}

std::shared_ptr<RZPDFImprint> StrokeTools::highlight(const std::shared_ptr<RZPDFPage> &page, QPointF start)
{
    return freeHand(RZPDFHighlightImprint::imprintWith(nullptr, page), start);
}

std::shared_ptr<RZPDFImprint> StrokeTools::line(const std::shared_ptr<RZPDFPage> &page, QPointF start)
{
    const auto line = RZPDFLineImprint::imprintWith(nullptr, page);
    line->setBeingCreated(true);
    line->setLineControlPointsOrigin(start, start);
    return line;
}

std::shared_ptr<RZPDFImprint> StrokeTools::polygon(const std::shared_ptr<RZPDFPage> &page, QPointF start)
{
    const auto stroke = RZPDFStrokeImprint::imprintWith(nullptr, page);
    stroke->setBeingCreated(true);
    stroke->geometry().setRectControlPointsOrigin(start, start, 0);
    return stroke;
}

std::shared_ptr<RZPDFImprint> StrokeTools::rectangle(const std::shared_ptr<RZPDFPage> &page, QPointF start)
{
    return shape(page, start, RZBezierShapes::bezierPathWithRect(kShapeBox));
}

std::shared_ptr<RZPDFImprint> StrokeTools::circle(const std::shared_ptr<RZPDFPage> &page, QPointF start)
{
    return shape(page, start, ellipseIn(kShapeBox));
}

std::shared_ptr<RZPDFImprint> StrokeTools::roundedRectangle(const std::shared_ptr<RZPDFPage> &page, QPointF start)
{
    return shape(page, start, RZBezierShapes::bezierPathWithRoundRectInRect(kShapeBox, 10));
}
