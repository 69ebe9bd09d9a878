#pragma once

#include "model/annotations/RZPDFAnnotationDrawn.h"

// A Square or Circle annotation: a rectangle or the oval inside it, its stroke kept inside the
// annotation's rectangle, filled with the interior colour; a translucent colour chosen for either
// the border or the interior makes the whole shape translucent. When an edit dropped the stored
// appearance, saving writes one from the shape's own drawing.
class RZPDFAnnotationShape : public RZPDFAnnotationDrawn
{
public:
    static std::shared_ptr<RZPDFAnnotationShape> imprintWith(const std::shared_ptr<QBPDFAnnotation> &annotation,
                                                             const std::shared_ptr<RZImprintPageLink> &page);

    ImprintKind kind() const override { return ImprintKind::shape; }
    // The unturned bounds inset by half the width: a rectangle for squares, else the oval in it.
    QPainterPath bezierPath() const override;

protected:
    std::shared_ptr<RZPDFImprint> newInstance(const std::shared_ptr<QBPDFImprint> &pdfImprint) const override;

private:
    RZPDFAnnotationShape(const std::shared_ptr<QBPDFAnnotation> &annotation, const std::shared_ptr<RZImprintPageLink> &page);
};
