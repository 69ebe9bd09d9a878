#pragma once

#include <QList>
#include <memory>

class QBPDFAnnotation;
class QBPDFPage;

namespace qbpdf {

// The page's side of its annotations. Annotations sit in a layer above the page, so the page
// names these and the annotation layer defines them.

// The annotation objects of the page's "Annots", in order, with pop-ups linked to their parents.
QList<std::shared_ptr<QBPDFAnnotation>> readPageAnnotations(const std::shared_ptr<QBPDFPage> &page);
// The annotations of a copy of the page: each copied, except links to pages of the document
// (the copy's links would lead into the page list of the original).
QList<std::shared_ptr<QBPDFAnnotation>> copiedPageAnnotations(const QList<std::shared_ptr<QBPDFAnnotation>> &annotations);
// The annotations of `type` (an annotation type number) among `annotations`, in order.
QList<std::shared_ptr<QBPDFAnnotation>> annotationsOfType(const QList<std::shared_ptr<QBPDFAnnotation>> &annotations,
                                                          quint8 type);

}
