#pragma once

#include <QImage>

class QBPDFImage;

namespace qbpdf {

// A bitmap over the decoded samples of the image's XObject: grey for a grey-scale image, RGB
// otherwise, no alpha, rows of samples × width bytes. Made for 8-bit device grey and RGB
// images (attachment thumbnails); other depths, and samples too short for the image's size,
// give a null image rather than reading past the samples.
QImage imageWithQBPDFImage(const QBPDFImage &image);

} // namespace qbpdf
