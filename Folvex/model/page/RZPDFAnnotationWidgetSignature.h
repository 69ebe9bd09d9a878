#pragma once

#include "model/forms/SignatureFieldMarker.h"
#include "model/page/PageObjectStandIn.h"

#include <optional>

class QBPDFAnnotationWidgetSignature;

// A signature form field on a page. Once a signature is drawn into it, it shows its appearance;
// while empty, it shows a marker in its corners and a small sign-here stamp, so that the reader
// sees where to sign. Signed digitally without a drawing, it shows in the stamp's place whether
// its signature validated when the document's signatures were last checked.
class RZPDFAnnotationWidgetSignature : public PageObjectStandIn
{
public:
    RZPDFAnnotationWidgetSignature(ImprintKind kind, const std::shared_ptr<QBPDFAnnotationWidgetSignature> &widget,
                                   const std::shared_ptr<RZImprintPageLink> &page);

    void draw(RZImprintDrawing &drawing) const override;
    // The stamp it shows while it has no appearance of its own.
    SignatureFieldMarker::Stamp stamp() const;

private:
    // The number of the signature dictionary its value names; none while unsigned.
    std::optional<quint32> signatureObject() const;
};
