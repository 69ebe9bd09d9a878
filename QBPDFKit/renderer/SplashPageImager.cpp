#include "renderer/SplashPageImager.h"

#include "renderer/ImageBufferPool.h"

#include <Gfx.h>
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

SplashPageImager::SplashPageImager(PDFDoc &document) : m_document(document)
{
    SplashColor paper;
    paper[0] = paper[1] = paper[2] = 0xff;
    paper[3] = 0;
    m_device = std::make_unique<SplashOutputDev>(splashModeXBGR8, 4, false, paper);
    // Smooth text and shapes, no hinting; set before the document starts, which loads fonts so.
    m_device->setFontAntialias(true);
    m_device->setVectorAntialias(true);
    m_device->setFreeTypeHinting(false, false);
    m_device->startDoc(&m_document);
}

SplashPageImager::~SplashPageImager() = default;

QImage SplashPageImager::image(int index, double dotsPerInch, const QRect &section, PageText text)
{
    // A page that cannot be had draws nothing, and the bitmap would still hold the last one.
    Page *page = index < 0 || index >= m_document.getNumPages() ? nullptr : m_document.getPage(index + 1);
    if (!page)
        return {};
    const bool whole = section.isNull();
    // The device is shared by every page: each drawing says whether it shows text.
    const bool skipText = text == PageText::skipped;
    m_device->setSkipText(skipText, skipText);
    // The page's content alone, as a slice display draws it before its annotations: the
    // application draws annotations and form fields itself, and a slice display would read
    // every annotation of the page (thousands on some) only to be told to draw none.
    const int x = whole ? -1 : section.x();
    const int y = whole ? -1 : section.y();
    const int width = whole ? -1 : section.width();
    const int height = whole ? -1 : section.height();
    if (m_device->checkPageSlice(page, dotsPerInch, dotsPerInch, 0, false, true, x, y, width, height, false)) {
        const std::unique_ptr<Gfx> drawing(
            page->createGfx(m_device.get(), dotsPerInch, dotsPerInch, 0, false, true, x, y, width, height, false, nullptr, nullptr));
        page->display(drawing.get());
    }
    SplashBitmap *bitmap = m_device->getBitmap();
    if (!bitmap || bitmap->getWidth() <= 0 || bitmap->getHeight() <= 0 || bitmap->getMode() != splashModeXBGR8)
        return {};
    if (std::size_t(bitmap->getRowSize()) * std::size_t(bitmap->getHeight()) > keptBitmapBytes)
        return takeImage();
    return copyOf(*bitmap);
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

QImage SplashPageImager::takeImage()
{
    const std::unique_ptr<SplashBitmap> bitmap(m_device->takeBitmap());
    const int width = bitmap->getWidth();
    const int height = bitmap->getHeight();
    const int rowSize = bitmap->getRowSize();
    unsigned char *data = bitmap->takeData();
    return QImage(data, width, height, rowSize, QImage::Format_RGB32, freeBitmapData, data);
}

} // namespace qbpdf
