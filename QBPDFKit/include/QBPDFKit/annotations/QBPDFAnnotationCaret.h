#pragma once

#include <QBPDFKit/support/QBPDFKitExport.h>

#include <QBPDFKit/annotations/QBPDFAnnotation.h>

// The icon of carets and of sound annotations' microphone: "%@" takes the colour operators.
QBPDFKIT_EXPORT extern const QString QBPDFAnnotationCaretAppearance;

// A "Caret" annotation, the mark of a text insertion. A new caret gets its icon appearance in
// its colour once, at creation; a later colour change leaves the icon as it was made.
class QBPDFKIT_EXPORT QBPDFAnnotationCaret : public QBPDFAnnotation
{
public:
    static std::shared_ptr<QBPDFAnnotationCaret> annotationWithDictionary(
        const std::shared_ptr<QBPDFObjectDictionary> &dictionary, const std::shared_ptr<QBPDFPage> &page);
    // A new caret: "Type", "Subtype", "AP" (the icon in [0 0 width height]), "C", "M" and
    // "Subj" "Inserted Text", placed at the rectangle.
    static std::shared_ptr<QBPDFAnnotationCaret> annotationWithRect(const QRectF &rect, const QBPDFColor &color,
                                                                    const std::shared_ptr<QBPDFPage> &page);
    // A new direct form of the icon: white stroke, `color` fill.
    static std::shared_ptr<QBPDFObjectStream> iconStream(const QBPDFColor &color, const QRectF &box);
    // << /N icon >>.
    static std::shared_ptr<QBPDFObjectDictionary> makeAPDictWithColor(const QBPDFColor &color, const QRectF &box);

    QBPDFAnnotationType annotationType() const override { return QBPDFAnnotationTypeCaret; }
    // The title, a blank line and the contents.
    QString tooltip() const override;
    bool supportsContents() const override { return true; }
    bool supportsColor() const override { return true; }
    bool supportsName() const override { return true; }
    bool supportsModified() const override { return true; }
    bool supportsSubject() const override { return true; }
    bool supportsTitle() const override { return true; }

protected:
    friend class QBPDFAnnotation;
    QBPDFAnnotationCaret() = default;
    std::shared_ptr<QBPDFAnnotation> newInstance() const override;
};
