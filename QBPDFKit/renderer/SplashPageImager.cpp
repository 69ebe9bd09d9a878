#include "renderer/SplashPageImager.h"

#include <PDFDoc.h>
#include <SplashOutputDev.h>
#include <goo/gmem.h>
#include <splash/SplashBitmap.h>

namespace qbpdf {

namespace {

// The application draws annotations and form fields itself: the renderer draws none.
bool drawNoAnnotation(Annot *, void *)
{
    return false;
}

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

QImage SplashPageImager::image(int index, double dotsPerInch, const QRect &section)
{
    if (index < 0 || index >= m_document.getNumPages())
        return {};
    const bool whole = section.isNull();
    m_document.displayPageSlice(m_device.get(), index + 1, dotsPerInch, dotsPerInch, 0, false, true, false,
                                whole ? -1 : section.x(), whole ? -1 : section.y(), whole ? -1 : section.width(),
                                whole ? -1 : section.height(), nullptr, nullptr, drawNoAnnotation, nullptr, false);
    const std::unique_ptr<SplashBitmap> bitmap(m_device->takeBitmap());
    if (!bitmap || bitmap->getWidth() <= 0 || bitmap->getHeight() <= 0 || bitmap->getMode() != splashModeXBGR8)
        return {};
    // The device writes each pixel as blue, green, red and 255: Qt's RGB32 in memory. The image
    // takes the bitmap's rows over without a copy.
    const int width = bitmap->getWidth();
    const int height = bitmap->getHeight();
    const int rowSize = bitmap->getRowSize();
    unsigned char *data = bitmap->takeData();
    return QImage(data, width, height, rowSize, QImage::Format_RGB32, freeBitmapData, data);
}

} // namespace qbpdf
