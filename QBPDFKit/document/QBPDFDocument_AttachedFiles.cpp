/*
 * Lists what onlyAttachedFiles gives first and then, in page order, the named files of the
 * attachments on the pages; an index that yields no page is skipped.
 */
#include <QBPDFKit/document/QBPDFDocument.h>
#include "document/QBPDFDocumentDetail.h"

#include "document/AnnotationFiles.h"

#include <QBPDFKit/files/QBPDFFile.h>
#include <QBPDFKit/page/QBPDFPage.h>

QList<std::shared_ptr<QBPDFFile>> QBPDFDocument::attachedFiles() const
{
    QList<std::shared_ptr<QBPDFFile>> files = onlyAttachedFiles();
    for (quint64 index = 0; index < pageCount(); ++index)
        if (const auto page = pageAtIndex(index))
            files.append(qbpdf::annotationFileFunctions().namedFilesOfAttachments(page->attachments()));
    return files;
}
