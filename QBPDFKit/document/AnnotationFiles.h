#pragma once

#include "support/Installed.h"

#include <QList>
#include <memory>

class QBPDFAnnotation;
class QBPDFFile;

namespace qbpdf {

// The files that file-attachment annotations carry. Annotations sit above the document, and
// their layer installs this function when the library loads.

struct AnnotationFileFunctions
{
    // The files of the file-attachment annotations among `annotations` that have a name, in order.
    QList<std::shared_ptr<QBPDFFile>> (*namedFilesOfAttachments)(
        const QList<std::shared_ptr<QBPDFAnnotation>> &annotations);
};
inline const AnnotationFileFunctions &annotationFileFunctions()
{
    return Installed<AnnotationFileFunctions>::functions();
}

}
