#pragma once

#include <QImage>

class QBPDFImage;

namespace qbpdf {

// A bitmap over the decoded samples of the image's XObject, as SampleBitmap reads them: grey
// for grey, separation and grey-palette images, RGB for the rest (CMYK, Indexed, 1 to 16 bits),
// no alpha. Colour spaces and depths it does not know, and samples too short for the image's
// size, give a null image rather than reading past the samples.
QImage imageWithQBPDFImage(const QBPDFImage &image);

} // namespace qbpdf
