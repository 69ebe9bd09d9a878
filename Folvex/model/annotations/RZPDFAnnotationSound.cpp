/*
 * Wraps an engine sound annotation, creates new ones and fills them from audio files. soundAt
 * makes the icon alone; setSoundFromFile then attaches the sound, and sound() returns what the
 * engine holds. isPlayable is a separate check that neither of them makes, so it is for callers to
 * ask before playback.
 */
#include "model/annotations/RZPDFAnnotationSound.h"

#include "model/imprints/RZImprintPageLink.h"

#include <QBPDFKit/annotations/QBPDFAnnotationSound.h>
#include <QBPDFKit/annotations/QBPDFSound.h>

RZPDFAnnotationSound::RZPDFAnnotationSound(const std::shared_ptr<QBPDFAnnotation> &annotation,
                                                             const std::shared_ptr<RZImprintPageLink> &page)
    : RZPDFAnnotation(annotation, page)
{
    capabilitiesToFill().canResize = false;
    publishSnapshot();
}

std::shared_ptr<RZPDFAnnotationSound> RZPDFAnnotationSound::imprintWith(
    const std::shared_ptr<QBPDFAnnotation> &annotation, const std::shared_ptr<RZImprintPageLink> &page)
{
    return std::shared_ptr<RZPDFAnnotationSound>(new RZPDFAnnotationSound(annotation, page));
}

std::shared_ptr<RZPDFImprint> RZPDFAnnotationSound::newInstance(const std::shared_ptr<QBPDFImprint> &pdfImprint) const
{
    return imprintWith(std::dynamic_pointer_cast<QBPDFAnnotation>(pdfImprint), nullptr);
}

std::shared_ptr<QBPDFAnnotationSound> RZPDFAnnotationSound::pdfAnnotationSound() const
{
    // Null when the engine object is of another type; sound and setSoundFromFile both test for
    // that.
    return std::dynamic_pointer_cast<QBPDFAnnotationSound>(pdfImprint());
}

std::shared_ptr<QBPDFSound> RZPDFAnnotationSound::sound() const
{
    const auto engine = pdfAnnotationSound();
    return engine ? engine->sound() : nullptr;
}

std::shared_ptr<RZPDFAnnotationSound> RZPDFAnnotationSound::soundAt(QPointF point,
                                                                   const std::shared_ptr<RZImprintPageLink> &page)
{
    // The icon is a square of 24 units with `point` as its corner of smallest x and y. Without a
    // page the engine gets a null page.
    const auto engine = QBPDFAnnotationSound::annotationWithRect(QRectF(point, QSizeF(24, 24)), QBPDFColor::blueColor(),
                                                                 page ? page->contentPage() : nullptr);
    return imprintWith(engine, page);
}

bool RZPDFAnnotationSound::setSoundFromFile(const QString &path)
{
    const auto engine = pdfAnnotationSound();
    // The file is read in full before the annotation is touched, so a failed read keeps the
    // earlier sound. Without an engine annotation the file is not opened.
    const auto read = engine ? QBPDFSound::soundFromFile(path) : nullptr;
    if (!read)
        return false;
    engine->setSound(read);
    return true;
}

bool RZPDFAnnotationSound::isPlayable(const QBPDFSound &sound)
{
    // The lower bounds matter as much as the upper: 44100 Hz with 2 channels of 16 bits passes,
    // while a rate, channel count or sample size of 0 fails.
    return sound.sampleRate() > 0 && sound.numberOfChannels() >= 1 && sound.numberOfChannels() <= 8
        && sound.bitsPerSample() >= 1 && sound.bitsPerSample() <= 32;
}
