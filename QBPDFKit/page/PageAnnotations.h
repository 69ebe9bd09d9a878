#pragma once

#include <QList>
#include <memory>

#include <QBPDFKit/objects/QBPDFObjectTypes.h>

class QBPDFAnnotation;
class QBPDFMeasurements;
class QBPDFPage;

namespace qbpdf {

// The page's side of its annotations. Annotations sit in a layer above the page, so the page
// names these and the annotation layer defines them.

// The annotation objects of the page's "Annots", in order, with pop-ups linked to their parents.
QList<std::shared_ptr<QBPDFAnnotation>> readPageAnnotations(const std::shared_ptr<QBPDFPage> &page);
// The measurement viewports of a page's "VP" value.
std::shared_ptr<QBPDFMeasurements> readPageMeasurements(const QBPDFObjectPtr &viewports);
// The annotations of `type` (an annotation type number) among `annotations`, in order.
QList<std::shared_ptr<QBPDFAnnotation>> annotationsOfType(const QList<std::shared_ptr<QBPDFAnnotation>> &annotations,
                                                          quint8 type);

}
