/*
 * Presents a file attachment annotation as a page object of fixed size and gives access to the
 * file it carries. Creating one takes two steps: attachmentAt makes the annotation without a file,
 * and attachFileAtPath then puts a local file into it.
 */
#include "model/annotations/RZPDFAnnotationFileAttachment.h"

#include "model/imprints/RZImprintPageLink.h"

#include <QBPDFKit/annotations/QBPDFAnnotationFileAttachment.h>
#include <QBPDFKit/files/QBPDFFile.h>

RZPDFAnnotationFileAttachment::RZPDFAnnotationFileAttachment(const std::shared_ptr<QBPDFAnnotation> &annotation,
                                                             const std::shared_ptr<RZImprintPageLink> &page)
    : RZPDFAnnotation(annotation, page)
{
    capabilitiesToFill().canResize = false;
    publishSnapshot();
}

std::shared_ptr<RZPDFAnnotationFileAttachment> RZPDFAnnotationFileAttachment::imprintWith(
    const std::shared_ptr<QBPDFAnnotation> &annotation, const std::shared_ptr<RZImprintPageLink> &page)
{
    return std::shared_ptr<RZPDFAnnotationFileAttachment>(new RZPDFAnnotationFileAttachment(annotation, page));
}

std::shared_ptr<RZPDFImprint> RZPDFAnnotationFileAttachment::newInstance(const std::shared_ptr<QBPDFImprint> &pdfImprint) const
{
    return imprintWith(std::dynamic_pointer_cast<QBPDFAnnotation>(pdfImprint), nullptr);
}

std::shared_ptr<QBPDFAnnotationFileAttachment> RZPDFAnnotationFileAttachment::pdfAnnotationFileAttachment() const
{
    return std::dynamic_pointer_cast<QBPDFAnnotationFileAttachment>(pdfImprint());
}

// Null when the engine object is not a file attachment.
std::shared_ptr<QBPDFFile> RZPDFAnnotationFileAttachment::file() const
{
    const auto engine = pdfAnnotationFileAttachment();
    return engine ? engine->file() : nullptr;
}

std::shared_ptr<RZPDFAnnotationFileAttachment> RZPDFAnnotationFileAttachment::attachmentAt(
    QPointF point, const std::shared_ptr<RZImprintPageLink> &page)
{
    // The point is the corner with the smallest coordinates: (100, 200) gives a square reaching to
    // (124, 224).
    const auto engine = QBPDFAnnotationFileAttachment::annotationWithFile(
        nullptr, QRectF(point, QSizeF(24, 24)), QBPDFColor::blueColor(), page ? page->contentPage() : nullptr);
    return imprintWith(engine, page);
}

bool RZPDFAnnotationFileAttachment::attachFileAtPath(const QString &path)
{
    const auto engine = pdfAnnotationFileAttachment();
    // The file is loaded before the engine is touched, so a failure returns false and leaves the
    // previous file and contents in place.
    const auto attached = engine ? QBPDFFile::fileWithURL(QUrl::fromLocalFile(path)) : nullptr;
    if (!attached)
        return false;
    engine->setFile(attached);
    // The file name replaces the annotation's contents, including any note text already there.
    engine->setContents(attached->fileName());
    return true;
}
