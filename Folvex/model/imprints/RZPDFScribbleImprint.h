#pragma once

#include "model/imprints/RZPDFStrokeImprint.h"

// A free-hand scribble, which can be smoothed into curves. Stored like any stroke, so it reads
// back as a plain stroke object.
class RZPDFScribbleImprint : public RZPDFStrokeImprint
{
public:
    static std::shared_ptr<RZPDFScribbleImprint> imprintWith(const std::shared_ptr<QBPDFImprint> &pdfImprint,
                                                             const std::shared_ptr<RZImprintPageLink> &page);

    ImprintKind kind() const override { return ImprintKind::scribble; }
    // Replaces the paths by the smoothed form of their joined path.
    void smoothPath();

protected:
    using RZPDFStrokeImprint::RZPDFStrokeImprint;
    std::shared_ptr<RZPDFStrokeImprint> makeSameKind(const std::shared_ptr<QBPDFImprint> &pdfImprint) const override;
};
