/*
 * Turns one object into a placeable one-page PDF and draws a page with its objects as an image.
 * printDrawing picks the source of an object's drawing, scales it to the drawn bounds and takes
 * opacity and composition from the object's off-screen steps. imageForPrint first obtains the page
 * content or white paper, then walks the page's objects, asks printsObject about each one and
 * paints the drawings over the content in list order. An object without a usable drawing is
 * skipped, while missing content ends the whole image.
 */
#include "render/export/PageOutput.h"

#include "model/imprints/RZImprintSnapshot.h"
#include "model/imprints/RZPDFImprint.h"
#include "model/page/RZPDFPage.h"
#include "render/PageDrawing.h"
#include "render/RZPDFBackgroundPageRenderer.h"

#include <QBPDFKit/annotations/QBPDFAnnotation.h>
#include <QBPDFKit/annotations/QBPDFAnnotationType.h>
#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/page/QBPDFImprint.h>
#include <QBPDFKit/page/QBPDFPage.h>

#include <QBuffer>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>

namespace PageOutput {

namespace {

bool isNeverDrawn(const RZPDFImprint &imprint)
{
    return imprint.kind() == ImprintKind::contentImage || imprint.kind() == ImprintKind::popup;
}

// The object's own one-page drawing: the one the application made, else (an annotation as the
// file has it) its normal appearance.
std::shared_ptr<QBPDFDocument> drawingOf(const RZPDFImprint &imprint)
{
    const auto object = imprint.pdfImprint();
    // A document without pages counts as no drawing, so the lookup moves on to the annotation's
    // appearance.
    if (const auto own = object ? object->document() : nullptr; own && own->pageCount() > 0)
        return own;
    const auto annotation = std::dynamic_pointer_cast<QBPDFAnnotation>(object);
    const QByteArray appearance = annotation ? annotation->pdfDataForAppearance(QStringLiteral("N")) : QByteArray();
    return appearance.isEmpty() ? nullptr : QBPDFDocument::initWithData(appearance);
}

bool hasPaths(const QList<RZImprintDrawing::Step> &steps)
{
    return std::any_of(steps.cbegin(), steps.cend(), [](const auto &step) { return !step.path.isEmpty(); });
}

// A one-page PDF, the size of `drawn`, of the paths the object draws off the screen (a markup
// drawn from its quadrilaterals), each at its own opacity.
std::shared_ptr<QBPDFDocument> pathDrawingOf(const QList<RZImprintDrawing::Step> &steps, const QRectF &drawn)
{
    // For drawn bounds at (100, 200), 50 wide and 20 high, the transform below takes the point
    // (100, 220) to the page's top-left corner and (100, 200) to (0, 20).
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        // The writer and painter live in an inner block because the PDF is complete only once the
        // painter has ended. Declared last, the painter is destroyed first, and the buffer is read
        // after both are gone.
        QPdfWriter writer(&buffer);
        // At 72 dots per inch one device unit is one point, so paths and pen widths keep their
        // size.
        writer.setResolution(72);
        writer.setPageSize(QPageSize(drawn.size(), QPageSize::Point));
        writer.setPageMargins({});
        QPainter painter(&writer);
        painter.setRenderHint(QPainter::Antialiasing);
        // Imprint space is y up; the PDF page device is y down from its top-left corner.
        painter.setWorldTransform(QTransform(1, 0, 0, -1, -drawn.x(), drawn.bottom()));
        for (const auto &step : steps) {
            if (step.path.isEmpty())
                continue;
            // Opacity, pen and brush are set anew for each path, so nothing carries over from the
            // step before.
            painter.setOpacity(step.alpha);
            painter.setPen(step.pen);
            painter.setBrush(step.brush);
            painter.drawPath(step.path);
        }
    }
    return QBPDFDocument::initWithData(buffer.data());
}

QImage whitePaper(const QSize &pixels)
{
    QImage image(pixels, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

// The page's content as the renderer draws it on white, `pixels` large; null, after one log
// line, when it cannot be drawn.
QImage content(RZPDFBackgroundPageRenderer &renderer, RZPDFPage &page, double scale, const QSize &pixels)
{
    PageImageRequest request(page.pdfPage(), scale);
    // The size is given explicitly so that the content matches the rounded size the caller worked
    // out.
    request.pixels = pixels;
    QImage image = renderer.pageImage(request);
    if (image.isNull())
        PageDrawing::logUndrawnPage(page);
    else if (image.format() != QImage::Format_RGB32)
        image.convertTo(QImage::Format_RGB32);
    return image;
}

} // namespace

// Compositions other than these two, plain covering among them, yield an empty name.
QString PrintDrawing::pdfBlendMode() const
{
    switch (composition) {
    case QPainter::CompositionMode_Multiply:
        return QStringLiteral("Multiply");
    case QPainter::CompositionMode_Darken:
        return QStringLiteral("Darken");
    default:
        return {};
    }
}

std::optional<PrintDrawing> printDrawing(const RZPDFImprint &imprint)
{
    const QRectF drawn = imprint.geometry().drawnBounds();
    const auto snapshot = imprint.snapshot();
    // Without a snapshot the steps are empty: the drawing then comes from drawingOf, opaque and in
    // plain covering.
    const QList<RZImprintDrawing::Step> steps = snapshot ? snapshot->drawing.stepsOffScreen() : QList<RZImprintDrawing::Step>();
    const bool paths = hasPaths(steps);
    // Paths take precedence over the object's own document. Empty bounds build nothing, which also
    // keeps the scale below meaningful.
    const auto document = drawn.isEmpty() ? nullptr : paths ? pathDrawingOf(steps, drawn) : drawingOf(imprint);
    const auto page = document ? document->pageAtIndex(0) : nullptr;
    // A default QSizeF is empty, so the single test below covers empty bounds, a missing document,
    // a missing page and a page without area.
    const QSizeF size = page ? page->bounds().size() : QSizeF();
    if (size.isEmpty())
        return std::nullopt;
    // A 100 by 40 page drawn into bounds at (100, 200), 50 wide and 20 high, gets scale 0.5 both
    // ways, and its corner (100, 40) lands on (150, 220).
    PrintDrawing drawing{document, QTransform(drawn.width() / size.width(), 0, 0, drawn.height() / size.height(),
                                              drawn.x(), drawn.y())};
    // Opacity and composition as the object draws itself off the screen; paths carry their own.
    const auto step = std::find_if(steps.cbegin(), steps.cend(), [](const auto &s) { return s.pdf != nullptr; });
    // pathDrawingOf has already painted the paths at their opacity; applying it again would turn
    // 0.5 into 0.25.
    drawing.alpha = step != steps.cend() && !paths ? step->alpha : 1.0;
    const auto blending = std::find_if(steps.cbegin(), steps.cend(), [](const auto &s) {
        return s.composition != QPainter::CompositionMode_SourceOver;
    });
    // The first step that does not simply cover decides for the whole drawing, paths included,
    // since pathDrawingOf leaves composition out.
    drawing.composition = blending != steps.cend() ? blending->composition : QPainter::CompositionMode_SourceOver;
    return drawing;
}

bool printsObject(const RZPDFImprint &imprint, const PrintOptions &options)
{
    if (isNeverDrawn(imprint))
        return false;
    // Null for objects that are not annotations; they fall through to the print flag. For text
    // boxes and sticky notes the option alone decides and the flag is not consulted.
    const auto annotation = std::dynamic_pointer_cast<QBPDFAnnotation>(imprint.pdfImprint());
    if (annotation && annotation->annotationType() == QBPDFAnnotationTypeFreeText)
        return options.comments;
    if (annotation && annotation->annotationType() == QBPDFAnnotationTypeText)
        return options.notes;
    return imprint.storedForm().shouldPrint();
}

QImage imageForPrint(RZPDFBackgroundPageRenderer &renderer, RZPDFPage &page, const PrintOptions &options,
                     double dotsPerInch)
{
    const QRectF bounds = PageDrawing::drawableBounds(page);
    // At 150 dots per inch the uncapped scale is about 2.083, which makes a 612 by 792 point page
    // 1275 by 1650 pixels.
    const double scale = PageDrawing::cappedScale(bounds.size(), dotsPerInch / 72);
    // A very small page could round to zero pixels, and an image of that size would be null.
    const QSize pixels = QSizeF(bounds.size() * scale).toSize().expandedTo(QSize(1, 1));
    QImage image = options.imprintsOnly ? whitePaper(pixels) : content(renderer, page, scale, pixels);
    if (image.isNull() || !page.hasImprints())
        return image;
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setWorldTransform(PageDrawing::pageToView(bounds, scale));
    for (const auto &imprint : *page.imprints()) {
        const auto drawing = printsObject(*imprint, options) ? printDrawing(*imprint) : std::nullopt;
        if (!drawing)
            continue;
        // Saving and restoring around each object keeps its clip and painter state from reaching
        // the next one.
        painter.save();
        painter.setClipRect(bounds, Qt::IntersectClip);
        PageDrawing::drawPDFPage(painter, drawing->document, drawing->placement, drawing->alpha, drawing->composition);
        painter.restore();
    }
    return image;
}

} // namespace PageOutput
