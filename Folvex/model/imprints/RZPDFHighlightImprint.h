#pragma once

#include "model/imprints/RZPDFStrokeImprint.h"

// A highlighter stroke: drawn in the layer under the other objects, darkening what it covers
// (a multiply blend in its content).
class RZPDFHighlightImprint : public RZPDFStrokeImprint
{
public:
    static std::shared_ptr<RZPDFHighlightImprint> imprintWith(const std::shared_ptr<QBPDFImprint> &pdfImprint,
                                                              const std::shared_ptr<RZImprintPageLink> &page);

    ImprintKind kind() const override { return ImprintKind::highlight; }
    // The first stored path; without "path", a rectangle of the object's bounds.
    RZBezierPath bezierPath() override;
    qint32 layer() const override { return -1; }

protected:
    RZPDFHighlightImprint(const std::shared_ptr<QBPDFImprint> &pdfImprint, const std::shared_ptr<RZImprintPageLink> &page);
    std::shared_ptr<RZPDFStrokeImprint> makeSameKind(const std::shared_ptr<QBPDFImprint> &pdfImprint) const override;
    QVariantMap storedDictionary() const override;
};
