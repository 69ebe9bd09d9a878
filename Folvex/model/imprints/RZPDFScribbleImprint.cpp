/*
 * Builds free-hand strokes over the given engine object, or over a blank one when there is none,
 * and smooths them by swapping all their paths for a single one.
 */
#include "model/imprints/RZPDFScribbleImprint.h"

#include "model/imprints/RZBezierSmoothing.h"

std::shared_ptr<RZPDFScribbleImprint> RZPDFScribbleImprint::imprintWith(const std::shared_ptr<QBPDFImprint> &pdfImprint,
                                                                        const std::shared_ptr<RZImprintPageLink> &page)
{
    return std::shared_ptr<RZPDFScribbleImprint>(new RZPDFScribbleImprint(engineOrBlank(pdfImprint), page));
}

std::shared_ptr<RZPDFStrokeImprint> RZPDFScribbleImprint::makeSameKind(const std::shared_ptr<QBPDFImprint> &pdfImprint) const
{
    return std::shared_ptr<RZPDFScribbleImprint>(new RZPDFScribbleImprint(engineOrBlank(pdfImprint), nullptr));
}

void RZPDFScribbleImprint::smoothPath()
{
    // setBezierPath also refits the object's box, unless the object is still being created.
    setBezierPath(RZBezierSmoothing::smoothPath(bezierPath()));
}
