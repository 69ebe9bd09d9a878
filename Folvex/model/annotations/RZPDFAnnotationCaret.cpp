/*
 * Presents a caret annotation as a page object that cannot be resized and leaves the drawing to
 * the base class, which shows the stored normal appearance.
 */
#include "model/annotations/RZPDFAnnotationCaret.h"

#include <QBPDFKit/annotations/QBPDFAnnotation.h>

RZPDFAnnotationCaret::RZPDFAnnotationCaret(const std::shared_ptr<QBPDFAnnotation> &annotation,
                                           const std::shared_ptr<RZImprintPageLink> &page)
    : RZPDFAnnotation(annotation, page)
{
    // Set before publishing, so that the first snapshot is taken from the finished object.
    capabilitiesToFill().canResize = false;
    publishSnapshot();
}

std::shared_ptr<RZPDFAnnotationCaret> RZPDFAnnotationCaret::imprintWith(const std::shared_ptr<QBPDFAnnotation> &annotation,
                                                                        const std::shared_ptr<RZImprintPageLink> &page)
{
    return std::shared_ptr<RZPDFAnnotationCaret>(new RZPDFAnnotationCaret(annotation, page));
}

// The new object wraps the given engine annotation and has no page link yet.
std::shared_ptr<RZPDFImprint> RZPDFAnnotationCaret::newInstance(const std::shared_ptr<QBPDFImprint> &pdfImprint) const
{
    return imprintWith(std::dynamic_pointer_cast<QBPDFAnnotation>(pdfImprint), nullptr);
}
