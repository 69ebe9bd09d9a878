#pragma once

#include "model/import/ImportResult.h"

#include <QSizeF>
#include <QString>
#include <optional>

// Turns image file data (any format QImageReader reads) into a PDF document of one page per
// image: each page is the image's size in points (its pixel size at the resolution the file
// states, 72 ppi when it states none), turned as its orientation tag says. A multi-page TIFF
// gives one page per directory, read one at a time; other formats give their first image.
// Widget-free. Main thread: it lifts Qt's process-wide decoding limit while it reads.
class ImageImport
{
public:
    // Refused: data that no image reader accepts, an image that does not decode, an image
    // wider or taller than this many pixels, and one that needs more memory decoded.
    static constexpr int maximumPixelsPerSide = 30000;
    static constexpr int decodingLimitInMegabytes = 1024;
    static inline const QString unreadableImageMessage =
        QStringLiteral("The image could not be read, or it is larger than 30,000 pixels on a side.");

    // With `pageSize`, every page is that size and shows its image centred, scaled down to fit.
    static ImportResult makePDFDataFromImage(const QByteArray &data, const std::optional<QSizeF> &pageSize = {});
};
