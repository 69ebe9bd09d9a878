#pragma once

#include <QBPDFKit/support/QBPDFKitExport.h>

#include <QBPDFKit/annotations/QBPDFAnnotation.h>

class QBPDFFile;

// The icons of file attachments: a disc in the annotation's colour ("%@" takes the colour
// operators) with a white glyph.
QBPDFKIT_EXPORT extern const QString QBPDFAnnotationFileAttachmentAppearance;
QBPDFKIT_EXPORT extern const QString QBPDFAnnotationFileAttachmentAppearanceTag;
QBPDFKIT_EXPORT extern const QString QBPDFAnnotationFileAttachmentAppearanceGraph;
QBPDFKIT_EXPORT extern const QString QBPDFAnnotationFileAttachmentAppearancePushpin;

// A "FileAttachment" annotation: an icon chosen by "Name" (Paperclip, Tag, Graph, else a push
// pin) carrying an embedded file ("FS"). Recolouring redraws the icon into the existing
// "AP" "N" object, 24 × 24. Main thread.
class QBPDFKIT_EXPORT QBPDFAnnotationFileAttachment : public QBPDFAnnotation
{
public:
    static std::shared_ptr<QBPDFAnnotationFileAttachment> annotationWithDictionary(
        const std::shared_ptr<QBPDFObjectDictionary> &dictionary, const std::shared_ptr<QBPDFPage> &page);
    // A new paper-clip attachment carrying `file` (or none), sized to the rectangle.
    static std::shared_ptr<QBPDFAnnotationFileAttachment> annotationWithFile(const std::shared_ptr<QBPDFFile> &file,
                                                                             const QRectF &rect, const QBPDFColor &color,
                                                                             const std::shared_ptr<QBPDFPage> &page);
    static std::shared_ptr<QBPDFObjectStream> iconStream(const QBPDFColor &color, const QRectF &box,
                                                         const QString &appearanceName);
    static std::shared_ptr<QBPDFObjectDictionary> makeAPDictWithColor(const QBPDFColor &color, const QRectF &box,
                                                                      const QString &appearanceName);

    void setAnnotDict(const std::shared_ptr<QBPDFObjectDictionary> &dictionary) override;
    std::shared_ptr<QBPDFFile> file() const { return m_file; }
    // Stores the file, points it back here and writes "FS".
    void setFile(const std::shared_ptr<QBPDFFile> &file);
    // Writes "C", sizes the annotation 24 × 24 and redraws the icon in place.
    void setColor(const QBPDFColor &color);
    QBPDFColor defaultColor() const override { return QBPDFColor::blueColor(); }

    QBPDFAnnotationType annotationType() const override { return QBPDFAnnotationTypeFileAttachment; }
    bool supportsModified() const override { return true; }
    bool supportsName() const override { return true; }
    bool supportsContents() const override { return true; }
    bool supportsTitle() const override { return true; }
    bool supportsSubject() const override { return true; }
    bool supportsColor() const override { return true; }
    // A copy with its own icon, 24 × 24, in the same colour and a copy of the file.
    std::shared_ptr<QBPDFAnnotation> copy() const override;

protected:
    friend class QBPDFAnnotation;
    QBPDFAnnotationFileAttachment() = default;
    std::shared_ptr<QBPDFAnnotation> newInstance() const override;

private:
    QString iconName() const;

    std::shared_ptr<QBPDFFile> m_file;
};
