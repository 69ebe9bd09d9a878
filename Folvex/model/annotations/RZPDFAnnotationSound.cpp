#include "model/annotations/RZPDFAnnotationSound.h"

#include <QBPDFKit/annotations/QBPDFAnnotationSound.h>

RZPDFAnnotationSound::RZPDFAnnotationSound(const std::shared_ptr<QBPDFAnnotation> &annotation,
                                                             const std::shared_ptr<RZImprintPageLink> &page)
    : RZPDFAnnotation(annotation, page)
{
    capabilitiesToFill().canResize = false;
    publishSnapshot();
}

std::shared_ptr<RZPDFAnnotationSound> RZPDFAnnotationSound::imprintWith(
    const std::shared_ptr<QBPDFAnnotation> &annotation, const std::shared_ptr<RZImprintPageLink> &page)
{
    return std::shared_ptr<RZPDFAnnotationSound>(new RZPDFAnnotationSound(annotation, page));
}

std::shared_ptr<RZPDFImprint> RZPDFAnnotationSound::newInstance(const std::shared_ptr<QBPDFImprint> &pdfImprint) const
{
    return imprintWith(std::dynamic_pointer_cast<QBPDFAnnotation>(pdfImprint), nullptr);
}

std::shared_ptr<QBPDFAnnotationSound> RZPDFAnnotationSound::pdfAnnotationSound() const
{
    return std::dynamic_pointer_cast<QBPDFAnnotationSound>(pdfImprint());
}

std::shared_ptr<QBPDFSound> RZPDFAnnotationSound::sound() const
{
    const auto engine = pdfAnnotationSound();
    return engine ? engine->sound() : nullptr;
}
