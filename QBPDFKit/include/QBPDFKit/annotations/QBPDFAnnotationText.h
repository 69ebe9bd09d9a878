#pragma once

#include <QBPDFKit/support/QBPDFKitExport.h>

#include <QBPDFKit/annotations/QBPDFAnnotation.h>

// The two looks of a note's icon; the first "%@" sets the bubble's colours, the second the
// colour change before its outline is stroked.
QBPDFKIT_EXPORT extern const QString QBPDFAnnotationTextButtonOpen;
QBPDFKIT_EXPORT extern const QString QBPDFAnnotationTextButtonClosed;

// A "Text" annotation, the sticky note: a speech-bubble icon in the note's colour whose text
// a pop-up shows. The open look is "AP" "D", the closed look "AP" "N"; recolouring rewrites
// both streams in place, so their objects keep their numbers. Main thread.
class QBPDFKIT_EXPORT QBPDFAnnotationText : public QBPDFAnnotation
{
public:
    static std::shared_ptr<QBPDFAnnotationText> annotationWithDictionary(
        const std::shared_ptr<QBPDFObjectDictionary> &dictionary, const std::shared_ptr<QBPDFPage> &page);
    // A new note with its icon at `iconRect` and its pop-up at `rect`; the default colour
    // without one.
    static std::shared_ptr<QBPDFAnnotationText> annotationWithContents(const QString &contents, const QRectF &rect,
                                                                       const QString &title,
                                                                       const std::shared_ptr<QBPDFPage> &page,
                                                                       const QRectF &iconRect,
                                                                       const std::optional<QBPDFColor> &fillColor);
    static std::shared_ptr<QBPDFObjectStream> openButtonStream(const QBPDFColor &color, const QRectF &box);
    static std::shared_ptr<QBPDFObjectStream> closedButtonStream(const QBPDFColor &color, const QRectF &box);
    // << /D open /N closed >>.
    static std::shared_ptr<QBPDFObjectDictionary> makeAPDictWithColor(const QBPDFColor &color, const QRectF &box);
    // (252, 254, 124)/255.
    static QBPDFColor defaultTextNoteColor();

    void setAnnotDict(const std::shared_ptr<QBPDFObjectDictionary> &dictionary) override;
    QBPDFColor fillColor() const { return m_fillColor; }
    // Writes "C" and redraws the streams at "AP" "N" and "D" in place.
    void setFillColor(const QBPDFColor &color);
    // One-page PDF of the open look ("D", else "N") and of the closed look ("N").
    QByteArray openIcon();
    QByteArray closedIcon();

    QBPDFAnnotationType annotationType() const override { return QBPDFAnnotationTypeText; }
    // An icon that stands for its note cannot be a watermark.
    bool isWatermarkable() const override { return false; }
    bool supportsContents() const override { return true; }
    bool supportsModified() const override { return true; }
    bool supportsName() const override { return true; }
    bool supportsSubject() const override { return true; }
    bool supportsTitle() const override { return true; }
    // A copy with its own icons in its colour and its own pop-up.
    std::shared_ptr<QBPDFAnnotation> copy() const override;

protected:
    friend class QBPDFAnnotation;
    QBPDFAnnotationText() = default;
    std::shared_ptr<QBPDFAnnotation> newInstance() const override;

private:
    QByteArray iconOfState(const QString &state);
    QRectF iconBox() const { return QRectF(QPointF(0, 0), size()); }

    QBPDFColor m_fillColor;
    QByteArray m_openIcon;
    QByteArray m_closedIcon;
};
