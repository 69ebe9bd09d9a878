/*
 * Works out bitmap sizes and formats, and gathers the measures that tell whether and how a page is
 * recognised. The page functions first have the page prepare its images or text and then read the
 * results. The verdict itself takes plain values and a callback, so the costly rendering is put
 * off until the cheaper tests have passed.
 */
#include "model/export/OCRImaging.h"

#include "model/imprints/RZImprintKinds.h"
#include "model/imprints/RZPDFImprint.h"
#include "model/imprints/RZPDFProxyImageImprint.h"
#include "model/page/RZPDFPage.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/images/QBPDFImage.h>
#include <QBPDFKit/page/QBPDFImprint.h>
#include <QBPDFKit/page/QBPDFPage.h>

#include <algorithm>
#include <cmath>

namespace OCRImaging {

BitmapGeometry bitmapGeometry(QSizeF bounds, float dotsPerInch, bool limitSize)
{
    float scale = dotsPerInch / 72.0f;
    float width = std::ceil(float(bounds.width()) * scale);
    float height = std::ceil(float(bounds.height()) * scale);
    // Scale and height shrink by the same factor to keep the proportions. Bounds of 2550 × 1000 at
    // 144 dpi give 5100 × 2000 at scale 2, then 2550 × 1000 at scale 1.
    if (limitSize && width > limitedWidth) {
        const float factor = width / limitedWidth;
        scale /= factor;
        width = std::trunc(width / factor);
        height = std::trunc(height / factor);
    }
    // Empty bounds still give a bitmap of one pixel.
    return {QSize(std::max(1, int(width)), std::max(1, int(height))), scale};
}

QImage::Format formatForBits(int bits)
{
    switch (bits) {
    case 32:
        return QImage::Format_ARGB32;
    case 24:
        return QImage::Format_RGB888;
    case 8:
        return QImage::Format_Grayscale8;
    case 1:
        return QImage::Format_Mono;
    default:
        return QImage::Format_Invalid;
    }
}

float proportionBlack(const QImage &image)
{
    const qint64 bytes = qint64(image.height()) * image.bytesPerLine();
    const uchar *data = image.constBits();
    const qint64 zeros = data ? std::count(data, data + bytes, uchar(0)) : 0;
    // The division is between integers: 1000 bytes with 300 zeros give 3, so 1/3. Once more than
    // half the bytes are zero the result is 1.
    return zeros == 0 ? 0.0f : 1.0f / float(bytes / zeros);
}

Candidate candidateVerdict(bool hasText, QSizeF bounds, float imageCoverage,
                           const std::function<float()> &renderedProportionBlack)
{
    if (hasText)
        return Candidate::no;
    if (bounds.width() < smallestWidth || bounds.height() < smallestHeight)
        return Candidate::undecided;
    // Written as a negation so that a NaN coverage is turned down too.
    if (!(imageCoverage > coverageThreshold))
        return Candidate::no;
    // Coverage 0.9 with 1/3 black gives 0.3, so no; with 1/4 it gives 0.225, so yes.
    return imageCoverage * renderedProportionBlack() < candidateThreshold ? Candidate::yes : Candidate::no;
}

float imageCoverage(RZPDFPage &page)
{
    if (const auto pdfPage = page.pdfPage())
        pdfPage->processAnnotations();
    // Has to run before the list is read below, or the content images would be missing from the
    // sum.
    page.processEmbeddedImages();
    const QRectF bounds = page.bounds();
    const double pageArea = bounds.width() * bounds.height();
    // Guards the division below against a page without area.
    if (!(pageArea > 0))
        return 0;
    float coverage = 0;
    for (const auto &imprint : *page.imprints()) {
        if (!RZImprintKinds::isPicture(imprint->kind()))
            continue;
        const QRectF box = imprint->geometry().bounds();
        // Boxes are not clipped to the page, so the sum can pass 1.
        coverage += float(box.width() * box.height() / pageArea);
    }
    return coverage;
}

namespace {

// Whether the picture or content image shows only greys.
bool isGrey(const RZPDFImprint &imprint)
{
    // A proxy holds its image directly; other pictures are judged by the first page of their
    // engine object's own document.
    if (const auto *proxy = dynamic_cast<const RZPDFProxyImageImprint *>(&imprint))
        return proxy->pdfImage() && proxy->pdfImage()->isGrayScale();
    const auto engineObject = imprint.pdfImprint();
    const auto document = engineObject ? engineObject->document() : nullptr;
    const auto page = document && document->pageCount() > 0 ? document->pageAtIndex(0) : nullptr;
    const auto images = page ? page->images() : QList<std::shared_ptr<QBPDFImage>>();
    // A null anywhere in the chain above leaves the list empty, and so counts as colour.
    return images.size() == 1 && images.first()->isGrayScale();
}

} // namespace

int preferredOCRBitDepth(RZPDFPage &page)
{
    constexpr int colour = 32;
    constexpr int grey = 8;
    // Text settles the depth at once, without processing the images.
    if (hasText(page))
        return colour;
    page.pdfPage()->processAnnotations();
    page.processEmbeddedImages();
    for (const auto &imprint : *page.imprints()) {
        // One picture that is not grey decides; a page with no pictures ends as grey.
        if (RZImprintKinds::isPicture(imprint->kind()) && !isGrey(*imprint))
            return colour;
    }
    return grey;
}

bool hasText(RZPDFPage &page)
{
    const auto pdfPage = page.pdfPage();
    if (!pdfPage)
        return false;
    // The baselines are read only after this preparation.
    pdfPage->prepareForSearch();
    return !pdfPage->baselines().isEmpty();
}

} // namespace OCRImaging
