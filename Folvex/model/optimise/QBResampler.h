#pragma once

#include <QImage>
#include <QSize>

class RZPDFImprint;

// Makes a bitmap of an image page object at a lower resolution and, when asked, in gray or black
// and white; the caller decides what to do with it. Stateless; any thread for the bitmap
// functions, the main thread for resampleImprint.
class QBResampler
{
public:
    // The `resolution` argument.
    enum Mode : unsigned { keepColor = 0, grayscale = 1, blackAndWhite = 2, blackAndWhiteDithered = 3 };

    // The object's bitmap at `dpi` when that is below `max` (the resolution taken as the
    // current one), converted by the mode; the bitmap as it is when nothing had to change; a
    // null image when the object has no image or it cannot be decoded. The object's cached
    // bitmap is dropped.
    static QImage resampleImprint(RZPDFImprint &imprint, qint64 dpi, qint64 max, unsigned resolution);
    // The same for a bitmap; `engineImageIsGray` says whether the image it was decoded from is
    // gray, which keeps a downsampled opaque bitmap gray.
    static QImage resampleBitmap(const QImage &source, qint64 dpi, qint64 max, unsigned resolution, bool engineImageIsGray);
    // The pixel size at `ratio`: each side × ratio + 0.5, rounded half away from zero (so
    // 100 × 0.5 gives 51).
    static QSize resampledSize(QSize pixels, double ratio);

    // One-bit black-and-white copies (index 0 black, 1 white), by threshold or by ordered
    // dithering; transparent parts count as white.
    static QImage convertToBitmap(const QImage &image);
    static QImage convertToBitmapDither(const QImage &image);
    // An 8-bit gray copy of the same size and point size.
    static QImage grayscaleBitmap(const QImage &image);
};
