#pragma once

#include <QList>
#include <memory>

class QBPDFAnnotation;
class QBPDFFile;

namespace qbpdf {

// The files that file-attachment annotations carry. Annotations sit above the document, so the
// document names this and the annotation layer defines it.

// The files of the file-attachment annotations among `annotations` that have a name, in order.
QList<std::shared_ptr<QBPDFFile>> namedFilesOfAttachments(const QList<std::shared_ptr<QBPDFAnnotation>> &annotations);

}
