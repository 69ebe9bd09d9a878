#pragma once

#include <QBPDFKit/support/QBPDFKitExport.h>

#include <QBPDFKit/annotations/QBPDFAnnotation.h>

class QBPDFSound;

// The icons of sound annotations, a speaker, a microphone and an ear in a rounded square of
// the annotation's colour ("%@" takes the colour operators).
QBPDFKIT_EXPORT extern const QString QBPDFAnnotationSoundAppearanceSpkr;
// The microphone is the caret's icon.
QBPDFKIT_EXPORT extern const QString &QBPDFAnnotationSoundAppearanceMic;
QBPDFKIT_EXPORT extern const QString QBPDFAnnotationSoundAppearanceEar;

// A "Sound" annotation: an icon chosen by "Name" (Speaker, Mic, Ear; the speaker for any other)
// and the sound stream of "Sound". Recolouring redraws the icon into the existing "AP" "N"
// object, 24 × 24. Main thread.
class QBPDFKIT_EXPORT QBPDFAnnotationSound : public QBPDFAnnotation
{
public:
    static std::shared_ptr<QBPDFAnnotationSound> annotationWithDictionary(
        const std::shared_ptr<QBPDFObjectDictionary> &dictionary, const std::shared_ptr<QBPDFPage> &page);
    // A new speaker icon of the colour at the rectangle, without a sound yet.
    static std::shared_ptr<QBPDFAnnotationSound> annotationWithRect(const QRectF &rect, const QBPDFColor &color,
                                                                    const std::shared_ptr<QBPDFPage> &page);
    static std::shared_ptr<QBPDFObjectStream> iconStream(const QBPDFColor &color, const QRectF &box,
                                                         const QString &appearanceName);
    static std::shared_ptr<QBPDFObjectDictionary> makeAPDictWithColor(const QBPDFColor &color, const QRectF &box,
                                                                      const QString &appearanceName);

    void setAnnotDict(const std::shared_ptr<QBPDFObjectDictionary> &dictionary) override;
    std::shared_ptr<QBPDFSound> sound() const { return m_sound; }
    // Writes "Sound" as a reference to the sound's stream and dates the annotation now.
    void setSound(const std::shared_ptr<QBPDFSound> &sound);
    // Writes "C", sizes the annotation 24 × 24 and redraws the icon in place.
    void setColor(const QBPDFColor &color);
    QBPDFColor defaultColor() const override { return QBPDFColor::blueColor(); }

    QBPDFAnnotationType annotationType() const override { return QBPDFAnnotationTypeSound; }
    // An icon that stands for its note cannot be a watermark.
    bool isWatermarkable() const override { return false; }
    bool supportsModified() const override { return true; }
    bool supportsName() const override { return true; }
    bool supportsContents() const override { return true; }
    bool supportsTitle() const override { return true; }
    bool supportsSubject() const override { return true; }
    bool supportsColor() const override { return true; }
    // A copy with its own icon, 24 × 24, in the same colour.
    std::shared_ptr<QBPDFAnnotation> copy() const override;

protected:
    friend class QBPDFAnnotation;
    QBPDFAnnotationSound() = default;
    std::shared_ptr<QBPDFAnnotation> newInstance() const override;

private:
    QString iconName() const;

    std::shared_ptr<QBPDFSound> m_sound;
};
