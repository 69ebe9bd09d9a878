#pragma once

#include "model/annotations/RZPDFAnnotation.h"

class QBPDFSound;
class QBPDFAnnotationSound;

// A Sound annotation: a speaker icon carrying a recorded sound, drawn from its appearance and
// never resized. Sounds list no text.
class RZPDFAnnotationSound : public RZPDFAnnotation
{
public:
    static std::shared_ptr<RZPDFAnnotationSound> imprintWith(const std::shared_ptr<QBPDFAnnotation> &annotation,
                                                                 const std::shared_ptr<RZImprintPageLink> &page);

    // A new speaker icon at `point` (page space), without a sound until one is stored.
    static std::shared_ptr<RZPDFAnnotationSound> soundAt(QPointF point, const std::shared_ptr<RZImprintPageLink> &page);
    // Stores the sound of the audio file at `path` (WAV, AIFF …); false, nothing changed, when
    // it cannot be read.
    bool setSoundFromFile(const QString &path);
    // Whether a player may be given the sound: a rate, at most 8 channels and 32 bits.
    static bool isPlayable(const QBPDFSound &sound);

    ImprintKind kind() const override { return ImprintKind::sound; }
    std::shared_ptr<QBPDFAnnotationSound> pdfAnnotationSound() const;
    // The recorded sound; none before one is stored.
    std::shared_ptr<QBPDFSound> sound() const;
    QString displayStringRep() const override { return QString(); }

protected:
    std::shared_ptr<RZPDFImprint> newInstance(const std::shared_ptr<QBPDFImprint> &pdfImprint) const override;

private:
    RZPDFAnnotationSound(const std::shared_ptr<QBPDFAnnotation> &annotation, const std::shared_ptr<RZImprintPageLink> &page);
};
