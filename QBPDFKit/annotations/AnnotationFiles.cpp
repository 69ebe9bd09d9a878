/*
 * Collects the named files of file-attachment annotations, and puts that function into a table of
 * function pointers during static initialisation.
 */
#include "document/AnnotationFiles.h"

#include <QBPDFKit/annotations/QBPDFAnnotationFileAttachment.h>
#include <QBPDFKit/files/QBPDFFile.h>

namespace qbpdf {

QList<std::shared_ptr<QBPDFFile>> namedFilesOfAttachments(const QList<std::shared_ptr<QBPDFAnnotation>> &annotations)
{
    QList<std::shared_ptr<QBPDFFile>> files;
    for (const auto &annotation : annotations) {
        const auto attachment = std::dynamic_pointer_cast<QBPDFAnnotationFileAttachment>(annotation);
        const auto file = attachment ? attachment->file() : nullptr;
        // Other kinds of annotation, attachments without a file and files without a name are
        // skipped; order and repeats are kept.
        if (file && !file->name().isEmpty())
            files.append(file);
    }
    return files;
}

}

namespace {
[[maybe_unused]] const bool g_installed = [] {
    auto &functions = qbpdf::Installed<qbpdf::AnnotationFileFunctions>::toInstall();
    functions.namedFilesOfAttachments = &qbpdf::namedFilesOfAttachments;
    return true;
}();
}
