#include "page/PageAnnotations.h"

#include <QBPDFKit/annotations/QBPDFAnnotationLink.h>
#include <QBPDFKit/navigation/QBPDFDestination.h>

namespace qbpdf {

QList<std::shared_ptr<QBPDFAnnotation>> copiedPageAnnotations(const QList<std::shared_ptr<QBPDFAnnotation>> &annotations)
{
    QList<std::shared_ptr<QBPDFAnnotation>> copies;
    for (const auto &annotation : annotations) {
        const auto link = std::dynamic_pointer_cast<QBPDFAnnotationLink>(annotation);
        if (link && link->destination() && link->destination()->type() == QBPDFDestinationTypePage)
            continue;
        copies.append(annotation->copy());
    }
    return copies;
}

}
