/*
 * Makes the object each stroke tool starts with. scribble and highlight go through freeHand, which
 * begins a path at the press point, while the built-in shapes go through shape, which gives a
 * ready outline an empty box. polygon uses neither, since it sets no path at the press.
 */
#include "model/view/tools/StrokeTools.h"

#include "model/imprints/RZBezierShapes.h"
#include "model/imprints/RZPDFHighlightImprint.h"
#include "model/imprints/RZPDFScribbleImprint.h"
#include "model/page/RZPDFPage.h"

namespace {

// The parameter is the base stroke type, so scribble and highlight share this code and the object
// returned keeps its own class.
std::shared_ptr<RZPDFImprint> freeHand(std::shared_ptr<RZPDFStrokeImprint> stroke, QPointF start)
{
    RZBezierPath path;
    // The path holds one move and no segment yet.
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
    // Both corners are the press point: a press at (50, 80) gives a box from (50, 80) to (50, 80),
    // with no width or height.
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

std::shared_ptr<RZPDFImprint> StrokeTools::polygon(const std::shared_ptr<RZPDFPage> &page, QPointF start)
{
    const auto stroke = RZPDFStrokeImprint::imprintWith(nullptr, page);
    stroke->setBeingCreated(true);
    stroke->geometry().setRectControlPointsOrigin(start, start, 0);
    return stroke;
}

std::shared_ptr<RZPDFImprint> StrokeTools::rectangle(const std::shared_ptr<RZPDFPage> &page, QPointF start)
{
    return shape(page, start, RZBezierShapes::builtInShape(RZBezierShapes::BuiltIn::rectangle));
}

std::shared_ptr<RZPDFImprint> StrokeTools::circle(const std::shared_ptr<RZPDFPage> &page, QPointF start)
{
    return shape(page, start, RZBezierShapes::builtInShape(RZBezierShapes::BuiltIn::oval));
}

std::shared_ptr<RZPDFImprint> StrokeTools::roundedRectangle(const std::shared_ptr<RZPDFPage> &page, QPointF start)
{
    return shape(page, start, RZBezierShapes::builtInShape(RZBezierShapes::BuiltIn::roundedRectangle));
}
