/*
 * Turns a stamp annotation's appearance into an imprint: the appearance is taken as PDF bytes,
 * reopened as a document of its own and paired with the stamp's location. A failure at either step
 * gives nullopt.
 */
#include "annotations/StampImprint.h"

#include <QBPDFKit/annotations/QBPDFAnnotationStamp.h>
#include <QBPDFKit/document/QBPDFDocument.h>

namespace qbpdf {

std::optional<QBPDFImprint> imprintOfStamp(QBPDFAnnotationStamp &stamp)
{
    const QByteArray appearance = stamp.pdfDataForAppearance();
    if (appearance.isEmpty())
        return std::nullopt;
    const QVariantMap options{{QBPDFDocumentOptionNoRemoveImprintsKey, true},
                              {QBPDFDocumentOptionNoRemoveRotationKey, true}};
    const auto document = QBPDFDocument::initWithData(appearance, options);
    if (!document || document->pageCount() == 0)
        return std::nullopt;
    return QBPDFImprint(document, stamp.location());
}

}
