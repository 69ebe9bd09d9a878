#pragma once

#include "model/annotations/RZPDFAnnotation.h"

class QBPDFFile;
class QBPDFAnnotationFileAttachment;

// A FileAttachment annotation: an icon carrying an attached file, drawn from its appearance and
// never resized.
class RZPDFAnnotationFileAttachment : public RZPDFAnnotation
{
public:
    static std::shared_ptr<RZPDFAnnotationFileAttachment> imprintWith(const std::shared_ptr<QBPDFAnnotation> &annotation,
                                                                 const std::shared_ptr<RZImprintPageLink> &page);

    // A new paper-clip icon at `point` (page space), without a file until one is attached.
    static std::shared_ptr<RZPDFAnnotationFileAttachment> attachmentAt(QPointF point,
                                                                       const std::shared_ptr<RZImprintPageLink> &page);
    // Embeds the file at `path` and names it in the contents; false, nothing changed, when it
    // cannot be read.
    bool attachFileAtPath(const QString &path);

    ImprintKind kind() const override { return ImprintKind::fileAttachment; }
    std::shared_ptr<QBPDFAnnotationFileAttachment> pdfAnnotationFileAttachment() const;
    // The attached file; none before one is chosen.
    std::shared_ptr<QBPDFFile> file() const;

protected:
    std::shared_ptr<RZPDFImprint> newInstance(const std::shared_ptr<QBPDFImprint> &pdfImprint) const override;

private:
    RZPDFAnnotationFileAttachment(const std::shared_ptr<QBPDFAnnotation> &annotation, const std::shared_ptr<RZImprintPageLink> &page);
};
