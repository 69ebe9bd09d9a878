#pragma once

#include "model/annotations/RZPDFAnnotation.h"

// A rubber-stamp annotation: its whole look is its normal appearance, kept as a bitmap on
// screen and resized proportionally, with a note that opens in the floating note window.
class RZPDFAnnotationStamp : public RZPDFAnnotation
{
public:
    static std::shared_ptr<RZPDFAnnotationStamp> imprintWith(const std::shared_ptr<QBPDFAnnotation> &annotation,
                                                             const std::shared_ptr<RZImprintPageLink> &page);

    ImprintKind kind() const override { return ImprintKind::stamp; }
    bool supportsPopups() const override { return true; }
    // The contents; a highlighter stroke kept as a stamp lists as "Highlight" without them.
    QString displayStringRep() const override;

protected:
    std::shared_ptr<RZPDFImprint> newInstance(const std::shared_ptr<QBPDFImprint> &pdfImprint) const override;

private:
    RZPDFAnnotationStamp(const std::shared_ptr<QBPDFAnnotation> &annotation, const std::shared_ptr<RZImprintPageLink> &page);
};
