#pragma once

#include "model/page/PageObjectStandIn.h"

class QBPDFAnnotationWidgetSignature;

// A signature form field on a page. Once a signature is drawn or signed into it, it shows its
// appearance; while empty, it shows a marker in its corners and a small sign-here stamp, so
// that the reader sees where to sign.
class RZPDFAnnotationWidgetSignature : public PageObjectStandIn
{
public:
    RZPDFAnnotationWidgetSignature(ImprintKind kind, const std::shared_ptr<QBPDFAnnotationWidgetSignature> &widget,
                                   const std::shared_ptr<RZImprintPageLink> &page);

    void draw(RZImprintDrawing &drawing) const override;
};
