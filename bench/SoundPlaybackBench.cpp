// Memory of playing a long sound: a PDF whose sound annotation holds a Flate-compressed sound of
// the given size is opened, then the player's source is read to its end in the 64 KB pieces the
// sound output asks for. Prints how far resident memory rose above the opened document's
// (target: 10 MB for a 100 MB sound).
//
//   sound-playback-bench [--megabytes N]   (100 by default)
#include "BenchArgs.h"
#include "BenchPdf.h"
#include "ProcessMemory.h"

#include "model/annotations/RZPDFAnnotationSound.h"
#include "model/document/OpenPipeline.h"
#include "model/document/RZPDFDocument.h"
#include "model/page/RZPDFPage.h"
#include "model/sound/SoundPcmSource.h"

#include <QBPDFKit/annotations/QBPDFSound.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>

#include <zlib.h>

#include <cmath>
#include <cstdio>
#include <fstream>

namespace {

constexpr qint64 kTargetKilobytes = 10 * 1024;
constexpr qint64 kPiece = 64 * 1024;

// Starts VmHWM again from the present resident size.
void resetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

// A PDF with one sound annotation on its page: `megabytes` of 16-bit stereo at 44,100 Hz, a
// tone with a little noise, Flate-compressed.
QByteArray soundPdf(qint64 megabytes)
{
    QByteArray samples(megabytes << 20, Qt::Uninitialized);
    QRandomGenerator random(77);
    for (qsizetype i = 0; i + 1 < samples.size(); i += 2) {
        const int value = int(12000 * std::sin(double(i) * 0.003)) + int(random.bounded(64));
        samples[i] = char(value >> 8);
        samples[i + 1] = char(value & 0xFF);
    }
    QByteArray compressed(qsizetype(compressBound(uLong(samples.size()))), Qt::Uninitialized);
    uLongf length = uLongf(compressed.size());
    compress(reinterpret_cast<Bytef *>(compressed.data()), &length, reinterpret_cast<const Bytef *>(samples.constData()),
             uLong(samples.size()));
    compressed.truncate(qsizetype(length));
    return pdfOf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                  "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [4 0 R] >>",
                  "<< /Type /Annot /Subtype /Sound /Rect [100 100 124 124] /Sound 5 0 R >>",
                  "<< /Type /Sound /R 44100 /C 2 /B 16 /E /Signed /Filter /FlateDecode /Length " +
                      QByteArray::number(compressed.size()) + " >>\nstream\n" + compressed + "\nendstream"});
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList arguments = app.arguments();
    const qint64 megabytes = takeIntOption(arguments, QStringLiteral("--megabytes"), 100);

    auto document = RZPDFDocument::create();
    if (!OpenPipeline(document).readFromData(soundPdf(megabytes), DocumentType::pdf).opened) {
        std::fprintf(stderr, "sound-playback-bench: the sound document did not open\n");
        return 1;
    }
    std::shared_ptr<QBPDFSound> sound;
    for (const auto &imprint : *document->pageAtIndex(0)->imprints())
        if (const auto annotation = std::dynamic_pointer_cast<RZPDFAnnotationSound>(imprint))
            sound = annotation->sound();
    if (!sound) {
        std::fprintf(stderr, "sound-playback-bench: no sound on the page\n");
        return 1;
    }
    const qint64 opened = statusKilobytes("VmRSS");
    resetPeak();

    QElapsedTimer clock;
    clock.start();
    SoundPcmSource source(*sound);
    QByteArray piece(kPiece, Qt::Uninitialized);
    qint64 played = 0;
    while (const qint64 read = source.read(piece.data(), piece.size()))
        played += read;
    const qint64 growth = statusKilobytes("VmHWM") - opened;
    std::printf("%lld MB sound (%lld MB played): decoded in %.2f s; peak memory %.1f MB above the opened document "
                "(target %.0f MB): %s\n",
                megabytes, played >> 20, clock.nsecsElapsed() / 1e9, growth / 1024.0, kTargetKilobytes / 1024.0,
                growth <= kTargetKilobytes ? "met" : "NOT MET");
    return played == megabytes << 20 && growth <= kTargetKilobytes ? 0 : 1;
}
