/*
 * Sets up how a stamp may be handled and chooses its text for lists; drawing is left to the base
 * class. The capabilities are filled in the constructor and then published, and copies made by
 * newInstance pass through the same constructor.
 */
#include "model/annotations/RZPDFAnnotationStamp.h"

#include <QBPDFKit/annotations/QBPDFAnnotation.h>

using namespace Qt::StringLiterals;

RZPDFAnnotationStamp::RZPDFAnnotationStamp(const std::shared_ptr<QBPDFAnnotation> &annotation,
                                           const std::shared_ptr<RZImprintPageLink> &page)
    : RZPDFAnnotation(annotation, page)
{
    ImprintCapabilities &capabilities = capabilitiesToFill();
    capabilities.canBeCachedForScreen = true;
    capabilities.shouldResizeProportionally = true;
    capabilities.isUsedWithGuides = false;
    publishSnapshot();
}

std::shared_ptr<RZPDFAnnotationStamp> RZPDFAnnotationStamp::imprintWith(const std::shared_ptr<QBPDFAnnotation> &annotation,
                                                                        const std::shared_ptr<RZImprintPageLink> &page)
{
    return std::shared_ptr<RZPDFAnnotationStamp>(new RZPDFAnnotationStamp(annotation, page));
}

std::shared_ptr<RZPDFImprint> RZPDFAnnotationStamp::newInstance(const std::shared_ptr<QBPDFImprint> &pdfImprint) const
{
    // The copy gets no page here, and a null annotation if the given imprint is not one.
    return imprintWith(std::dynamic_pointer_cast<QBPDFAnnotation>(pdfImprint), nullptr);
}

QString RZPDFAnnotationStamp::displayStringRep() const
{
    const QString text = RZPDFAnnotation::displayStringRep();
    const auto annotation = pdfAnnotation();
    // Subject and title are consulted only when the base class gives no text, so a comment always
    // wins. Either one must be exactly "Highlight", with the same capitals.
    if (text.isEmpty() && annotation && (annotation->subject() == u"Highlight" || annotation->title() == u"Highlight"))
        return u"Highlight"_s;
    return text;
}
