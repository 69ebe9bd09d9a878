#pragma once

#include "platform/PlatformRenderer.h"

#include <QImage>
#include <QRect>
#include <memory>

class PDFDoc;
class SplashBitmap;
class SplashOutputDev;

namespace qbpdf {

// Images of the pages of one poppler document, drawn by one Splash device per paper for all of them: the
// fonts, colour transforms and objects it loads for one page stay for the next, where a device
// made per page (as poppler's Qt wrapper does) loads them all again. Annotations and form
// fields are never drawn. Not thread-safe, like its document, which must outlive it.
class SplashPageImager
{
public:
    explicit SplashPageImager(PDFDoc &document);
    ~SplashPageImager();
    SplashPageImager(const SplashPageImager &) = delete;
    SplashPageImager &operator=(const SplashPageImager &) = delete;

    // Page `index` (0-based) at `dotsPerInch` on the paper, or the `section` of it (pixels of
    // that image) when the section is not null; a null image when the page cannot be drawn.
    QImage image(int index, double dotsPerInch, const QRect &section, PageText text, PagePaper paper);
    // Page `index` drawn through `toPixels` (user space to pixels, y down) into an image of
    // `pixels` without paper, clipped to its crop box; a null image when it cannot be drawn.
    QImage placedImage(int index, const QTransform &toPixels, const QSize &pixels);

private:
    // The image of the device's bitmap on `paper`: a copy, or the bitmap itself when it is too
    // large to keep for the next page.
    QImage imageOf(const SplashBitmap &bitmap, PagePaper paper);
    // The bitmap's pixels in an image of their own, which later pages leave alone.
    static QImage copyOf(const SplashBitmap &bitmap);
    // The device drawing on the paper, made on first use.
    SplashOutputDev &device(PagePaper paper);
    // An image over the device's bitmap, which the device then lets go: for a bitmap too large
    // to keep for the next page.
    QImage takeImage(PagePaper paper);
    // The image of the bitmap's colours given the bitmap's alpha, premultiplied: the page
    // without its paper.
    static QImage withAlpha(QImage image, const SplashBitmap &bitmap);

    PDFDoc &m_document;
    // On white paper, and on none (which keeps the bitmap's alpha).
    std::unique_ptr<SplashOutputDev> m_paperDevice;
    std::unique_ptr<SplashOutputDev> m_clearDevice;
};

} // namespace qbpdf
