/*
 * Draws pages into bitmaps for text recognition and image export, and judges whether pages need
 * recognition. The functions that draw all lead to imageForPage(), which has the renderer draw the
 * content, paints the page's objects on top and converts to the wanted depth; the others fix its
 * resolution, depth and limits for one use. The recognition checks build on the same drawing and
 * keep their verdict on the page, so a decided page is not drawn again for them.
 */
#include "render/export/PageImaging.h"

#include "model/document/RZPDFDocument.h"
#include "model/export/ActivityBracket.h"
#include "model/export/TiffExport.h"
#include "model/imprints/RZImageRepHelpers.h"
#include "model/imprints/RZPDFImprint.h"
#include "model/page/RZPDFPage.h"
#include "platform/QBLogging.h"
#include "render/PageDrawing.h"
#include "render/RZPDFBackgroundPageRenderer.h"
#include "render/export/TiffPageImages.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/page/QBPDFPage.h>

#include <QCoreApplication>
#include <QPainter>
#include <QThread>
#include <algorithm>
#include <cmath>

namespace PageImaging {

namespace {

constexpr float ocrDotsPerInch = 300;
constexpr double inchesPerMeter = 1 / 0.0254;

void setResolution(QImage &image, double pixelsPerPoint)
{
    // From pixels per point through dots per inch to the dots per meter that QImage stores: 300
    // dpi is 300 / 72 = 4.1667 pixels per point, giving 11811.
    const int dotsPerMeter = qRound(pixelsPerPoint * 72 * inchesPerMeter);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
}

void logCreationProblem(int bits, QSize pixels)
{
    QBLogging::write(QStringLiteral("graphics or image creation problem: %1 bits, %2 x %3")
                         .arg(bits)
                         .arg(pixels.width())
                         .arg(pixels.height()));
}

// Plain picture objects always; the others (content images aside) with `drawAnnotations`.
void drawObjects(QImage &image, RZPDFPage &page, const QRectF &bounds, double scale, bool drawAnnotations)
{
    // Objects are painted in one of these two formats only; another format is converted first,
    // giving up any alpha it had.
    if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32_Premultiplied)
        image.convertTo(QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setWorldTransform(PageDrawing::pageToView(bounds, scale));
    // Painted in list order, so later objects cover earlier ones.
    for (const auto &imprint : *page.imprints()) {
        const bool plainPicture = imprint->kind() == ImprintKind::picture;
        if (plainPicture || (drawAnnotations && imprint->kind() != ImprintKind::contentImage))
            PageDrawing::drawImprint(painter, *imprint);
    }
}

} // namespace

// Works out the bitmap size first, then draws content and objects at that one scale so that they
// line up. The request measures y from the opposite edge to `bounds`: on a page 792 points high, a
// section at y 100 that is 200 high is asked for at 792 - 100 - 200 = 492.
QImage imageForPage(RZPDFBackgroundPageRenderer &renderer, RZPDFPage &page, const QRectF &bounds, int bits,
                    float dotsPerInch, bool drawAnnotations, bool limitSize)
{
    const QImage::Format format = OCRImaging::formatForBits(bits);
    auto geometry = OCRImaging::bitmapGeometry(bounds.size(), dotsPerInch, limitSize);
    // Widened before multiplying, since the product of two int sides can overflow for a huge page.
    const qint64 pixels = qint64(geometry.pixels.width()) * geometry.pixels.height();
    // A page too large for the resolution asked is drawn at a lower one; the image says which.
    if (pixels > PageDrawing::maximumBitmapPixels) {
        // Pixels go with the square of the scale, hence the root; 0.999 leaves room for rounding
        // the sides. At four times the maximum the factor is 0.4995, so 600 dpi becomes about 300.
        const double lower = std::sqrt(double(PageDrawing::maximumBitmapPixels) / double(pixels)) * 0.999;
        // The scale is per point, so times 72 gives dots per inch again. A width limit has already
        // shaped this scale, so it is not applied a second time.
        geometry = OCRImaging::bitmapGeometry(bounds.size(), float(geometry.scale * 72 * lower), false);
    }
    const auto pdfPage = page.pdfPage();
    // One-bit images are refused here; imageDataForPage() makes them from a grey drawing instead.
    if (format == QImage::Format_Invalid || format == QImage::Format_Mono || !pdfPage) {
        logCreationProblem(bits, geometry.pixels);
        return {};
    }
    // The page section upright, from the top-left corner, of exactly the size asked.
    PageImageRequest request(pdfPage, geometry.scale,
                             QRectF(bounds.x(), page.bounds().height() - bounds.y() - bounds.height(), bounds.width(),
                                    bounds.height()));
    // The renderer is given the exact size instead of deriving it from the section and scale.
    request.pixels = geometry.pixels;
    QImage image = renderer.pageImage(request);
    if (image.isNull()) {
        PageDrawing::logUndrawnPage(page);
        return {};
    }
    if (page.hasImprints())
        drawObjects(image, page, bounds, geometry.scale, drawAnnotations);
    // Converted only after the objects are drawn, so they go through the same change of depth as
    // the content. Any depth but 32 and 24 that got this far turns grey.
    QImage result = bits == 32 ? image.convertToFormat(QImage::Format_ARGB32)
        : bits == 24           ? image.convertToFormat(QImage::Format_RGB888)
                               : RZImageRepHelpers::convertToGrayScale(image);
    // Taken from the scale really used, so an image that had to be made smaller still states its
    // true size on paper.
    setResolution(result, geometry.scale);
    return result;
}

QImage imageForOCR(RZPDFBackgroundPageRenderer &renderer, RZPDFPage &page, int bits)
{
    return imageForPage(renderer, page, page.bounds(), bits, ocrDotsPerInch, false, true);
}

QImage imageForOCRFromAnyThread(RZPDFBackgroundPageRenderer &renderer, RZPDFPage &page, int bits)
{
    QCoreApplication *application = QCoreApplication::instance();
    // On the main thread the blocking call below would wait for itself forever, so the page is
    // drawn directly, as it is when there is no application object to post to.
    if (!application || QThread::currentThread() == application->thread())
        return imageForOCR(renderer, page, bits);
    QImage image;
    // The caller waits until the lambda has run, which is what makes capturing its locals by
    // reference valid.
    QMetaObject::invokeMethod(
        application, [&] { image = imageForOCR(renderer, page, bits); }, Qt::BlockingQueuedConnection);
    return image;
}

QImage imageDataForPage(RZPDFBackgroundPageRenderer &renderer, RZPDFPage &page, float dotsPerInch, int bitsPerPixel)
{
    const bool oneBit = bitsPerPixel == 1;
    // Neither the size limit nor the annotation filter of text recognition applies: an export
    // shows the page in full.
    QImage image = imageForPage(renderer, page, page.bounds(), oneBit ? 8 : bitsPerPixel, dotsPerInch, true, false);
    if (!oneBit || image.isNull())
        return image;
    QImage bitmap = RZImageRepHelpers::convertToBitmap(image, false);
    // The resolution is carried over by hand so that the one-bit image states the same one as the
    // grey drawing it came from.
    bitmap.setDotsPerMeterX(image.dotsPerMeterX());
    bitmap.setDotsPerMeterY(image.dotsPerMeterY());
    return bitmap;
}

bool iteratePageBitmaps(RZPDFBackgroundPageRenderer &renderer, RZPDFDocument &document, float dotsPerInch,
                        int bitsPerPixel, const std::function<bool(const QImage &image, qsizetype pageNumber)> &handler,
                        qsizetype *failedPage)
{
    const ActivityBracket exporting(document, &AutosavePolicy::Activity::performingExport);
    const auto pages = document.pages();
    for (qsizetype index = 0; index < pages.size(); ++index) {
        const QImage image = imageDataForPage(renderer, *pages.at(index), dotsPerInch, bitsPerPixel);
        // `failedPage` is set only for a page that could not be drawn. It keeps its value when the
        // handler stops the run, so a caller that starts it at 0 can tell the two apart.
        if (image.isNull()) {
            if (failedPage)
                *failedPage = index + 1;
            return false;
        }
        if (!handler(image, index + 1))
            return false;
    }
    return true;
}

QImage tiffPage(RZPDFBackgroundPageRenderer &renderer, RZPDFPage &page, int pixelsPerInch)
{
    // The file holds RGB: drawing without alpha saves a conversion.
    return imageForPage(renderer, page, page.bounds(), 24, float(pixelsPerInch), true, true);
}

bool writeTIFF(RZPDFBackgroundPageRenderer &renderer, RZPDFDocument &document, QIODevice &device, int pixelsPerInch,
               qsizetype *failedPage)
{
    TiffExport tiff(document, device, pixelsPerInch, std::make_shared<TiffPageImages>(renderer));
    // Page failures and others both end the loop, but `failedPage` is touched only when the export
    // names a page. finish() is reached only once every page was added.
    while (!tiff.atEnd()) {
        if (!tiff.addNextPage()) {
            if (failedPage && tiff.failedPage())
                *failedPage = tiff.failedPage();
            return false;
        }
    }
    return tiff.finish();
}

OCRImaging::Candidate ocrCandidate(RZPDFBackgroundPageRenderer &renderer, RZPDFPage &page)
{
    const bool hasText = OCRImaging::hasText(page);
    const QRectF bounds = page.bounds();
    // Coverage is worked out only for pages without text; a page with text passes 0.
    const float coverage = hasText ? 0 : OCRImaging::imageCoverage(page);
    // The black proportion is passed as a function, so the costly 300 dpi drawing happens only if
    // the verdict asks for it.
    return OCRImaging::candidateVerdict(hasText, bounds.size(), coverage, [&renderer, &page] {
        return OCRImaging::proportionBlack(imageForOCR(renderer, page, 8));
    });
}

bool isOCRCandidateComputed(RZPDFBackgroundPageRenderer &renderer, RZPDFPage &page)
{
    // The stored status is 0 while undecided, 1 for a candidate and -1 for none, so any non-zero
    // value answers without work.
    if (const qint32 status = page.ocrCandidateStatus(); status != 0)
        return status == 1;
    const OCRImaging::Candidate verdict = ocrCandidate(renderer, page);
    // An undecided verdict is not stored, which leaves the status at 0 and has the page judged
    // anew next time.
    if (verdict != OCRImaging::Candidate::undecided)
        page.setOcrCandidateStatus(verdict == OCRImaging::Candidate::yes ? 1 : -1);
    return verdict == OCRImaging::Candidate::yes;
}

void checkDocumentNeedsOCR(RZPDFBackgroundPageRenderer &renderer, RZPDFDocument &document, std::function<void(bool)> done)
{
    // A document of one page yields index 0 alone, and an empty one yields no index, which the
    // check below answers with no.
    const qsizetype examined = std::min<qsizetype>(document.pageCount(), 2);
    QList<qsizetype> indexes;
    for (qsizetype index = 0; index < examined; ++index)
        indexes.append(index);
    checkPagesAreOCRCandidates(renderer, document, indexes, std::move(done));
}

void checkPagesAreOCRCandidates(RZPDFBackgroundPageRenderer &renderer, RZPDFDocument &document,
                                const QList<qsizetype> &indexes, std::function<void(bool)> done)
{
    // Weak pointers, so that a waiting check does not keep removed pages alive.
    QList<std::weak_ptr<RZPDFPage>> pages;
    for (const qsizetype index : indexes)
        pages.append(document.pageAtIndex(index));
    // Render threads read the bytes as they are: an edit's pending rebuild is made here.
    if (const auto engine = document.pdfDocument())
        engine->updateDocDataIfOutdated();
    // The text check parses the pages and a candidate is drawn at 300 dpi: work for a render
    // thread, which draws the page from a rendering copy of its own, with the plain pictures
    // alone on top (drawn off the main thread as in thumbnails). Pages that went away meanwhile
    // answer no.
    auto candidates = std::make_shared<bool>(false);
    // The first function runs on the render thread and writes the shared flag, the second reads it
    // afterwards and calls `done`; sharing it keeps it alive after this function has returned. The
    // empty list needs its own test because all_of() is true for one. The first page that is no
    // candidate ends the search.
    renderer.computeInBackground(
        [&renderer, pages, candidates] {
            *candidates = !pages.isEmpty() && std::all_of(pages.cbegin(), pages.cend(), [&renderer](const auto &weak) {
                // Locked for the length of the judgement, so the page cannot be destroyed while it
                // is being examined.
                const auto page = weak.lock();
                return page && isOCRCandidateComputed(renderer, *page);
            });
        },
        [candidates, done = std::move(done)] { done(*candidates); });
}

} // namespace PageImaging
