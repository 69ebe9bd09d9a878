#pragma once

#include <QByteArray>
#include <QSize>
#include <memory>
#include <optional>

class QBPDFObjectDictionary;
class QBPDFObjectStream;

namespace qbpdf {

// Re-encodes an image XObject in place with fewer pixels: samples are averaged over the source
// pixels each new pixel covers (palette indices are picked, not averaged), one-bit images are
// thresholded and stored as CCITT Group 4, JPEG images stay JPEG and the rest become Flate.
// Every entry that says what the samples mean (colour space, Decode, ImageMask, Mask, SMask)
// stays. Only one-bit one-component images and eight-bit images of up to four components are
// taken, stored in a form the engine decodes or in Group 4; anything else, and data shorter
// than its rows, leave the stream as it is. A new stream no smaller than the old tries a JPEG
// at lower qualities, or picked samples with a PNG predictor, and else leaves it too.
// Thresholds keep a pixel a quarter covered by ink as ink. Calling thread.
class ImageResampler
{
public:
    enum class Outcome {
        Resampled,
        Unchanged,   // nothing to do, or a kind of image the resampler does not take
        Undecodable, // its samples cannot be read (JBIG2, JPEG 2000, damaged data)
        NotSmaller,  // the new stream would be as large as the old or larger
    };
    // A size no smaller than the image's keeps its pixels and only re-encodes a one-bit image
    // as Group 4.
    static Outcome resample(const std::shared_ptr<QBPDFObjectStream> &stream, QSize size);

    // The stored samples: what the engine decodes, and Group 4 data (K < 0, rows not
    // byte-aligned) decoded here; none for anything else.
    static std::optional<QByteArray> storedSamples(const std::shared_ptr<QBPDFObjectStream> &stream,
                                                   const std::shared_ptr<QBPDFObjectDictionary> &dictionary, qint64 width,
                                                   qint64 height);

    // Whether the stream holds one-bit samples the resampler would store as Group 4.
    static bool isUncompressedBilevel(const std::shared_ptr<QBPDFObjectStream> &stream);
};

} // namespace qbpdf
