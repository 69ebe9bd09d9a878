/*
 * Supplies the outline of a rectangle or an oval to the base class for drawn annotations, which is
 * handed the family settings on construction. The outline is worked out afresh from the geometry
 * and the stroke width on each call, so it follows changes to either.
 */
#include "model/annotations/RZPDFAnnotationShape.h"

#include <QBPDFKit/annotations/QBPDFAnnotationShape.h>

using namespace Qt::StringLiterals;

namespace {

const RZPDFAnnotationDrawn::Family kShapeFamily{RZPDFAnnotationDrawn::Coupling::partialAlphaPasses, false, false, true};

} // namespace

RZPDFAnnotationShape::RZPDFAnnotationShape(const std::shared_ptr<QBPDFAnnotation> &annotation,
                                           const std::shared_ptr<RZImprintPageLink> &page)
    : RZPDFAnnotationDrawn(annotation, page, kShapeFamily)
{
    finishLoading();
}

std::shared_ptr<RZPDFAnnotationShape> RZPDFAnnotationShape::imprintWith(const std::shared_ptr<QBPDFAnnotation> &annotation,
                                                                        const std::shared_ptr<RZImprintPageLink> &page)
{
    return std::shared_ptr<RZPDFAnnotationShape>(new RZPDFAnnotationShape(annotation, page));
}

std::shared_ptr<RZPDFImprint> RZPDFAnnotationShape::newInstance(const std::shared_ptr<QBPDFImprint> &pdfImprint) const
{
    auto copied = imprintWith(std::dynamic_pointer_cast<QBPDFAnnotation>(pdfImprint), nullptr);
    // Marks only copies made through newInstance; shapes made by imprintWith directly stay
    // unmarked.
    copied->markCopied();
    return copied;
}

QPainterPath RZPDFAnnotationShape::bezierPath() const
{
    // A stroke lies half on each side of its path. At width 4 the inset is 2, so a 100 × 50
    // rectangle gives a 96 × 46 path whose stroke just reaches the edge.
    const double inset = strokeWidthF() * 0.5;
    const QRectF inside = geometry().boundsWithRotation().rect.adjusted(inset, inset, -inset, -inset);
    QPainterPath path;
    const auto shape = std::dynamic_pointer_cast<QBPDFAnnotationShape>(pdfAnnotation());
    if (shape && shape->subtype() == u"Square")
        path.addRect(inside);
    else
        path.addEllipse(inside);
    return path;
}
