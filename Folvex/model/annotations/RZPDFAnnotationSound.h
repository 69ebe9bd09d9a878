#pragma once

#include "model/annotations/RZPDFAnnotation.h"

class QBPDFSound;
class QBPDFAnnotationSound;

// A Sound annotation: a speaker icon carrying a recorded sound, drawn from its appearance and
// never resized. Sounds list no text.
class RZPDFAnnotationSound : public RZPDFAnnotation
{
public:
    static std::shared_ptr<RZPDFAnnotationSound> imprintWith(const std::shared_ptr<QBPDFAnnotation> &annotation,
                                                                 const std::shared_ptr<RZImprintPageLink> &page);

    ImprintKind kind() const override { return ImprintKind::sound; }
    std::shared_ptr<QBPDFAnnotationSound> pdfAnnotationSound() const;
    // The recorded sound; none before one is stored.
    std::shared_ptr<QBPDFSound> sound() const;
    QString displayStringRep() const override { return QString(); }

protected:
    std::shared_ptr<RZPDFImprint> newInstance(const std::shared_ptr<QBPDFImprint> &pdfImprint) const override;

private:
    RZPDFAnnotationSound(const std::shared_ptr<QBPDFAnnotation> &annotation, const std::shared_ptr<RZImprintPageLink> &page);
};
