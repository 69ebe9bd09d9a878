/*
 * Draws one page into an image at the requested resolution and writes it as PNG. The background
 * renderer supplies the page content; with --objects, the page objects are painted over the same
 * image at the same scale. The image is written through QSaveFile, so an existing file is replaced
 * only by a complete one. The size line is printed last and therefore means that the file is in
 * place.
 */
#include "DocCommand.h"
#include "OpenedDocument.h"

#include "model/document/RZPDFDocument.h"
#include "model/page/RZPDFPage.h"
#include "render/PageDrawing.h"
#include "render/RZPDFBackgroundPageRenderer.h"

#include <QImageWriter>
#include <QPainter>
#include <QSaveFile>

namespace {

// The renderer refuses images past 2^28 pixels; this keeps a letter page well inside that.
constexpr double maximumDotsPerInch = 2400;

// The default of 72 draws one pixel per point, since PDF user space has 72 units to the inch
// unless a page says otherwise.
double takeDotsPerInch(QStringList &arguments)
{
    const QString text = DocArgs::takeOption(arguments, QStringLiteral("--dpi"));
    if (text.isEmpty())
        return 72;
    bool read = false;
    const double dotsPerInch = text.toDouble(&read);
    // The negated comparison also refuses "nan", which would pass a test for dotsPerInch <= 0.
    if (!read || !(dotsPerInch > 0) || dotsPerInch > maximumDotsPerInch)
        throw DocUsageError{QStringLiteral("--dpi takes a number above 0 and up to %1").arg(maximumDotsPerInch)};
    return dotsPerInch;
}

// The page's content as the page view shows it (upright, its crop box, no annotations), drawn
// by the background page renderer, with --objects also the page objects as shown there; written as PNG;
// prints "size W H".
int runRender(QStringList arguments, const OpenAnswers &answers)
{
    const qsizetype pageNumber = DocArgs::takePageNumber(arguments);
    const double dotsPerInch = takeDotsPerInch(arguments);
    const bool objects = DocArgs::takeFlag(arguments, QStringLiteral("--objects"));
    const QString output = DocArgs::takeOption(arguments, QStringLiteral("-o"));
    DocArgs::expectPositional(arguments, 1);
    if (pageNumber < 1 || output.isEmpty())
        throw DocUsageError{QStringLiteral("usage: folvexdoc render FILE --page N [--dpi D] [--objects] -o OUT.png")};
    const OpenedDocument opened = openDocument(arguments.first(), answers);
    const auto pages = opened.document->pages();
    // pages.at() accepts existing indexes only, so both ends are checked before it is used: the
    // lower one above, the upper one here.
    if (pageNumber > pages.size())
        throw DocFailure{QStringLiteral("The document has no page %1.").arg(pageNumber)};

    RZPDFBackgroundPageRenderer renderer(1, 0);
    // The renderer takes a scale, not a resolution: 144 dots per inch give a scale of 2, two
    // pixels per point.
    QImage image = renderer.pageImage({pages.at(pageNumber - 1)->pdfPage(), dotsPerInch / 72});
    if (image.isNull())
        throw DocFailure{QStringLiteral("Page %1 could not be drawn.").arg(pageNumber)};
    if (objects) {
        RZPDFPage &page = *pages.at(pageNumber - 1);
        const double scale = dotsPerInch / 72;
        // The painter lives only in this block, so it has finished with the image before the
        // writer reads it.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        // Objects are placed in page coordinates; this maps them to pixels. It has to use the
        // scale the image was drawn with, or the objects would shift against the content.
        painter.setWorldTransform(PageDrawing::pageToView(PageDrawing::drawableBounds(page), scale));
        PageDrawing::drawImprints(painter, page, {RZPDFImagerTarget::Screen, scale, {}, 1, false, nullptr}, nullptr);
    }
    QSaveFile file(output);
    QImageWriter writer(&file, "png");
    // The order matters: the writer needs the file open, and commit runs only if the whole image
    // was written. The format is fixed as PNG above, so the ending of the output name doesn't
    // choose it.
    if (!file.open(QIODevice::WriteOnly) || !writer.write(image) || !file.commit())
        throw DocFailure{QStringLiteral("Cannot write %1.").arg(output)};
    writeLine(QStringLiteral("size %1 %2").arg(image.width()).arg(image.height()));
    return 0;
}

const DocCommand renderCommand("render", "render FILE --page N [--dpi D] [--objects] -o OUT.png",
                               "a page's content as drawn on screen (with --objects its page objects too), as PNG",
                               runRender, DocCommand::Needs::Gui);

} // namespace
