#pragma once

#include <QImage>
#include <functional>
#include <memory>

class QBPDFDocument;
class QBPDFImage;
class RZPDFImprint;

// The engine image behind an image page object and its pixels. Main thread, like the page
// objects it reads.
namespace ImprintImage {

// The image a content-image proxy stands for; for other page objects the first image of the
// first page of their own one-page document. None when the object shows no image.
std::shared_ptr<QBPDFImage> pdfImage(const RZPDFImprint &imprint);

// The mean resolution the image is drawn at, rounded: √((xr² + yr²) / 2) + 0.5 truncated,
// with xr and yr the pixels per inch across and up. -1 when the object has no image or no area.
qint64 dpi(const RZPDFImprint &imprint);

// The image's pixels, one pixel per sample and the size in points of the object's box.
// `rawSamples` tells whether they are the stored samples themselves (gray, RGB or one-bit
// samples whose colour space and Decode still give their meaning) or the image as drawn
// (every other kind, in device gray or RGB, unless `storedOnly`). A null image when it cannot be
// decoded.
struct Bitmap
{
    QImage image;
    bool rawSamples = false;
};
Bitmap bitmap(const QBPDFImage &image, bool storedOnly = false);

// The pixels of a picture's one-page document, one per sample of its one image laid as the page
// shows it (turned or flipped as drawn), with the image's soft mask, stencil mask or colour-key
// mask as their alpha channel and the colours the masks hide kept. Null when the image has no
// readable mask, does not fill the page upright, turned by quarter turns or flipped, or has more
// than `budget` pixels. Calling thread, on a document no other thread reads.
QImage maskedPixels(QBPDFDocument &pictureDocument, qint64 budget);
// The same for a picture object, split in two: here (main thread) only the picture's one-page
// document bytes are taken; the returned reading decodes on any thread, even after the picture
// changed or went. Empty when the picture's image has no mask or does not fill its page as
// maskedPixels asks; the reading may still give a null image (a mask it cannot read).
std::function<QImage()> maskedPixelsReading(const RZPDFImprint &picture, qint64 budget);

} // namespace ImprintImage
