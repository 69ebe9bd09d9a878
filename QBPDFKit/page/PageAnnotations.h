#pragma once

#include "support/Installed.h"

#include <QList>
#include <memory>

#include <QBPDFKit/objects/QBPDFObjectTypes.h>
#include "objects/ObjectTranslation.h"

class QBPDFAdditionalActions;
class QBPDFAnnotation;
class QBPDFDigitalSignature;
class QBPDFImprint;
class QBPDFMeasurements;
class QBPDFObjectDictionary;
class QBPDFPage;

namespace qbpdf {

// The page's side of its annotations, measurements and additional actions. They sit in layers
// above the page, which install these functions when the library loads.

struct PageAnnotationFunctions
{
    // The annotation objects of the page's "Annots", in order, with pop-ups linked to their parents.
    QList<std::shared_ptr<QBPDFImprint>> (*readPageAnnotations)(const std::shared_ptr<QBPDFPage> &page);
    // Links the annotation to `page` ("P" written); a stored page object has no page link.
    void (*associateWithPage)(const std::shared_ptr<QBPDFImprint> &imprint, const std::shared_ptr<QBPDFPage> &page);
    // The annotations (imprintType 2) among a page's objects, in order.
    QList<std::shared_ptr<QBPDFAnnotation>> (*annotationsAmong)(const QList<std::shared_ptr<QBPDFImprint>> &imprints);
    // The measurement viewports of a page's "VP" value.
    std::shared_ptr<QBPDFMeasurements> (*readPageMeasurements)(const QBPDFObjectPtr &viewports);
    // The objects of a copy of the page: each copied, except links to pages of the document (the
    // copy's links would lead into the page list of the original).
    QList<std::shared_ptr<QBPDFImprint>> (*copiedPageImprints)(const QList<std::shared_ptr<QBPDFImprint>> &imprints);
    // After the page's objects were copied into another document: each annotation whose
    // dictionary the table translates takes the copy, and one made in memory has its references
    // re-pointed to the copies, so that nothing leads back into the source document.
    void (*repointPageAnnotations)(const QList<std::shared_ptr<QBPDFAnnotation>> &annotations,
                                   const ObjectTranslation::Table &table);
    // The annotation's dictionary, as the writer writes it.
    std::shared_ptr<QBPDFObjectDictionary> (*annotationRecord)(const QBPDFAnnotation &annotation);
    // The annotation takes its dictionary as turned in place with its page.
    void (*takeTurnedRecord)(QBPDFAnnotation &annotation);
    // The page's additional actions (navigation layer).
    std::shared_ptr<QBPDFAdditionalActions> (*pageAdditionalActions)(const QBPDFPage &page);
    // The first of `annotations` whose dictionary has object number `number`, else none.
    std::shared_ptr<QBPDFAnnotation> (*annotationWithObjectNumber)(
        const QList<std::shared_ptr<QBPDFAnnotation>> &annotations, quint32 number);
    // The annotations of `type` (an annotation type number) among `annotations`, in order.
    QList<std::shared_ptr<QBPDFAnnotation>> (*annotationsOfType)(
        const QList<std::shared_ptr<QBPDFAnnotation>> &annotations, quint8 type);
    // Whether a form widget (of a known field type) is among `annotations`.
    bool (*hasFormWidget)(const QList<std::shared_ptr<QBPDFAnnotation>> &annotations);
    // The signature models of the signature widgets among `annotations` that carry one, in order.
    QList<std::shared_ptr<QBPDFDigitalSignature>> (*widgetSignatures)(
        const QList<std::shared_ptr<QBPDFAnnotation>> &annotations);
};
inline const PageAnnotationFunctions &pageAnnotationFunctions()
{
    return Installed<PageAnnotationFunctions>::functions();
}

}
