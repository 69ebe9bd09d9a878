#include "renderer/SplashPageImager.h"

#include "renderer/ImageBufferPool.h"

#include <Gfx.h>
#include <GfxState.h>
#include <PDFDoc.h>
#include <SplashOutputDev.h>
#include <goo/gmem.h>
#include <splash/SplashBitmap.h>

#include <cstring>

namespace qbpdf {

namespace {

// The device draws every page into the bitmap it drew the last one in, when the size is the
// same, and the image is a copy: a fresh bitmap for every page would cost more in first
// touches of its memory than drawing a plain page does. A bitmap larger than this (a page
// zoomed far in) is not kept between pages: the image takes it over.
constexpr std::size_t keptBitmapBytes = std::size_t(16) << 20;

void freeBitmapData(void *data)
{
    gfree(data);
}

} // namespace

SplashPageImager::SplashPageImager(PDFDoc &document) : m_document(document) {}

SplashPageImager::~SplashPageImager() = default;

SplashOutputDev &SplashPageImager::device(PagePaper paper)
{
    std::unique_ptr<SplashOutputDev> &device = paper == PagePaper::white ? m_paperDevice : m_clearDevice;
    if (device)
        return *device;
    SplashColor white;
    white[0] = white[1] = white[2] = 0xff;
    white[3] = 0;
    // Without a paper colour the device keeps each pixel's alpha instead of laying it on paper.
    device = std::make_unique<SplashOutputDev>(splashModeXBGR8, 4, false, paper == PagePaper::white ? white : nullptr);
    // Smooth text and shapes, no hinting; set before the document starts, which loads fonts so.
    device->setFontAntialias(true);
    device->setVectorAntialias(true);
    device->setFreeTypeHinting(false, false);
    device->startDoc(&m_document);
    return *device;
}

QImage SplashPageImager::image(int index, double dotsPerInch, const QRect &section, PageText text, PagePaper paper)
{
    // A page that cannot be had draws nothing, and the bitmap would still hold the last one.
    Page *page = index < 0 || index >= m_document.getNumPages() ? nullptr : m_document.getPage(index + 1);
    if (!page)
        return {};
    const bool whole = section.isNull();
    // The device is shared by every page: each drawing says whether it shows text.
    const bool skipText = text == PageText::skipped;
    SplashOutputDev &drawer = device(paper);
    drawer.setSkipText(skipText, skipText);
    // The page's content alone, as a slice display draws it before its annotations: the
    // application draws annotations and form fields itself, and a slice display would read
    // every annotation of the page (thousands on some) only to be told to draw none.
    const int x = whole ? -1 : section.x();
    const int y = whole ? -1 : section.y();
    const int width = whole ? -1 : section.width();
    const int height = whole ? -1 : section.height();
    if (drawer.checkPageSlice(page, dotsPerInch, dotsPerInch, 0, false, true, x, y, width, height, false)) {
        const std::unique_ptr<Gfx> drawing(
            page->createGfx(&drawer, dotsPerInch, dotsPerInch, 0, false, true, x, y, width, height, false, nullptr, nullptr));
        page->display(drawing.get());
    }
    SplashBitmap *bitmap = drawer.getBitmap();
    if (!bitmap || bitmap->getWidth() <= 0 || bitmap->getHeight() <= 0 || bitmap->getMode() != splashModeXBGR8)
        return {};
    return imageOf(*bitmap, paper);
}

QImage SplashPageImager::placedImage(int index, const QTransform &toPixels, const QSize &pixels)
{
    Page *page = index < 0 || index >= m_document.getNumPages() ? nullptr : m_document.getPage(index + 1);
    if (!page)
        return {};
    SplashOutputDev &drawer = device(PagePaper::none);
    drawer.setSkipText(false, false);
    // A slice of the bitmap's size at 72 dpi sets the bitmap; no crop box clip there, since
    // the slice's own place on the page is not where the page is drawn.
    if (!drawer.checkPageSlice(page, 72, 72, 0, false, false, 0, 0, pixels.width(), pixels.height(), false))
        return {};
    const std::unique_ptr<Gfx> drawing(
        page->createGfx(&drawer, 72, 72, 0, false, false, 0, 0, pixels.width(), pixels.height(), false, nullptr, nullptr));
    GfxState *state = drawing->getState();
    const double *base = state->getCTM();
    const QTransform toBase(base[0], base[1], base[2], base[3], base[4], base[5]);
    // The slice's own mapping undone, the wanted one put in its place.
    const QTransform change = toPixels * toBase.inverted();
    state->concatCTM(change.m11(), change.m12(), change.m21(), change.m22(), change.dx(), change.dy());
    drawer.updateCTM(state, change.m11(), change.m12(), change.m21(), change.m22(), change.dx(), change.dy());
    const PDFRectangle *box = page->getCropBox();
    state->moveTo(box->x1, box->y1);
    state->lineTo(box->x2, box->y1);
    state->lineTo(box->x2, box->y2);
    state->lineTo(box->x1, box->y2);
    state->closePath();
    state->clip();
    drawer.clip(state);
    state->clearPath();
    page->display(drawing.get());
    SplashBitmap *bitmap = drawer.getBitmap();
    if (!bitmap || bitmap->getWidth() != pixels.width() || bitmap->getHeight() != pixels.height()
        || bitmap->getMode() != splashModeXBGR8)
        return {};
    return imageOf(*bitmap, PagePaper::none);
}

QImage SplashPageImager::imageOf(const SplashBitmap &bitmap, PagePaper paper)
{
    if (std::size_t(bitmap.getRowSize()) * std::size_t(bitmap.getHeight()) > keptBitmapBytes)
        return takeImage(paper);
    return paper == PagePaper::white ? copyOf(bitmap) : withAlpha(copyOf(bitmap), bitmap);
}

QImage SplashPageImager::copyOf(const SplashBitmap &bitmap)
{
    // The device writes each pixel as blue, green, red and 255: Qt's RGB32 in memory.
    QImage image = ImageBufferPool::shared().image(bitmap.getWidth(), bitmap.getHeight());
    if (image.isNull())
        return {};
    const std::size_t rowBytes = std::size_t(image.bytesPerLine());
    const SplashColorConstPtr rows = bitmap.getDataPtr();
    const int rowSize = bitmap.getRowSize();
    if (std::size_t(rowSize) == rowBytes) {
        std::memcpy(image.bits(), rows, rowBytes * std::size_t(image.height()));
    } else {
        for (int y = 0; y < image.height(); ++y)
            std::memcpy(image.scanLine(y), rows + std::ptrdiff_t(y) * rowSize, rowBytes);
    }
    return image;
}

QImage SplashPageImager::withAlpha(QImage image, const SplashBitmap &bitmap)
{
    // The device without paper keeps each pixel's colour apart from its alpha, so the colours
    // are the content's own wherever it is partly transparent.
    const unsigned char *alpha = bitmap.getAlphaPtr();
    if (image.isNull() || !alpha)
        return image;
    const int width = image.width();
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        const unsigned char *coverage = alpha + std::ptrdiff_t(y) * width;
        for (int x = 0; x < width; ++x)
            line[x] = qPremultiply((line[x] & RGB_MASK) | (QRgb(coverage[x]) << 24));
    }
    image.reinterpretAsFormat(QImage::Format_ARGB32_Premultiplied);
    return image;
}

QImage SplashPageImager::takeImage(PagePaper paper)
{
    const std::unique_ptr<SplashBitmap> bitmap(device(paper).takeBitmap());
    const int width = bitmap->getWidth();
    const int height = bitmap->getHeight();
    const int rowSize = bitmap->getRowSize();
    unsigned char *data = bitmap->takeData();
    QImage image(data, width, height, rowSize, QImage::Format_RGB32, freeBitmapData, data);
    return paper == PagePaper::white ? image : withAlpha(std::move(image), *bitmap);
}

} // namespace qbpdf
