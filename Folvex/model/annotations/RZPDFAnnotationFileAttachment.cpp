#include "model/annotations/RZPDFAnnotationFileAttachment.h"

#include <QBPDFKit/annotations/QBPDFAnnotationFileAttachment.h>

RZPDFAnnotationFileAttachment::RZPDFAnnotationFileAttachment(const std::shared_ptr<QBPDFAnnotation> &annotation,
                                                             const std::shared_ptr<RZImprintPageLink> &page)
    : RZPDFAnnotation(annotation, page)
{
    capabilitiesToFill().canResize = false;
    publishSnapshot();
}

std::shared_ptr<RZPDFAnnotationFileAttachment> RZPDFAnnotationFileAttachment::imprintWith(
    const std::shared_ptr<QBPDFAnnotation> &annotation, const std::shared_ptr<RZImprintPageLink> &page)
{
    return std::shared_ptr<RZPDFAnnotationFileAttachment>(new RZPDFAnnotationFileAttachment(annotation, page));
}

std::shared_ptr<RZPDFImprint> RZPDFAnnotationFileAttachment::newInstance(const std::shared_ptr<QBPDFImprint> &pdfImprint) const
{
    return imprintWith(std::dynamic_pointer_cast<QBPDFAnnotation>(pdfImprint), nullptr);
}

std::shared_ptr<QBPDFAnnotationFileAttachment> RZPDFAnnotationFileAttachment::pdfAnnotationFileAttachment() const
{
    return std::dynamic_pointer_cast<QBPDFAnnotationFileAttachment>(pdfImprint());
}

std::shared_ptr<QBPDFFile> RZPDFAnnotationFileAttachment::file() const
{
    const auto engine = pdfAnnotationFileAttachment();
    return engine ? engine->file() : nullptr;
}
