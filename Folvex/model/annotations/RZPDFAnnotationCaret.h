#pragma once

#include "model/annotations/RZPDFAnnotation.h"

// A Caret annotation, an insertion mark: drawn from its appearance only, never resized, with a
// note that opens in the floating note window.
class RZPDFAnnotationCaret : public RZPDFAnnotation
{
public:
    static std::shared_ptr<RZPDFAnnotationCaret> imprintWith(const std::shared_ptr<QBPDFAnnotation> &annotation,
                                                             const std::shared_ptr<RZImprintPageLink> &page);

    ImprintKind kind() const override { return ImprintKind::caret; }
    bool supportsPopups() const override { return true; }

protected:
    std::shared_ptr<RZPDFImprint> newInstance(const std::shared_ptr<QBPDFImprint> &pdfImprint) const override;

private:
    RZPDFAnnotationCaret(const std::shared_ptr<QBPDFAnnotation> &annotation, const std::shared_ptr<RZImprintPageLink> &page);
};
