#include "model/commands/ImageToolCommands.h"

#include "model/commands/ImageObjectCommands.h"
#include "model/commands/ImageToolRun.h"
#include "model/document/RZPDFDocument.h"
#include "model/imprints/RZImageRep.h"
#include "model/imprints/RZImprintKinds.h"
#include "model/imprints/RZPDFImprint.h"
#include "model/optimise/ImprintImage.h"
#include "model/page/RZPDFPage.h"
#include "model/view/editing/PageObjectEdits.h"
#include "platform/UserDefaults.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/support/UndoManager.h>

#include <QBuffer>
#include <QImageWriter>

namespace {

void appendPicturesOf(RZPDFPage &page, ImageToolCommands::Items &items)
{
    page.processEmbeddedImages();
    const RZPDFPage::Snapshot list = page.imprints();
    for (auto it = list->crbegin(); it != list->crend(); ++it)
        if (RZImprintKinds::isPicture((*it)->kind()))
            items.append(*it);
}

// The picture object standing for `imprint`: itself, or the one that takes a content image's place.
std::shared_ptr<RZPDFImprint> pictureObject(qbpdf::UndoManager &undo, const std::shared_ptr<RZPDFImprint> &imprint,
                                            QPointer<ObjectSelection> selection)
{
    if (!PageObjectEdits::isContentImage(*imprint))
        return imprint;
    return PageObjectEdits::replaceImageProxyWithImageImprint(undo, imprint, selection);
}

std::shared_ptr<const RZImageRep> repOf(const QImage &image, int jpegQuality)
{
    // JPEG has no alpha: a picture with transparency stays lossless, its mask kept.
    if (jpegQuality >= 100 || image.depth() == 1 || image.hasAlphaChannel())
        return RZImageRep::fromImage(image);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(std::max(1, jpegQuality));
    if (!writer.write(image.allGray() ? image.convertToFormat(QImage::Format_Grayscale8) : image))
        return RZImageRep::fromImage(image);
    QString error;
    const auto rep = RZImageRep::fromData(jpeg, &error, QStringLiteral("resampled.jpg"));
    return rep ? rep : RZImageRep::fromImage(image);
}

// The picture object whose content holds the pixels: itself, or a content image's own (made
// anew at each call from the image's data).
std::shared_ptr<RZPDFImprint> pixelSource(const std::shared_ptr<RZPDFImprint> &imprint)
{
    return PageObjectEdits::isContentImage(*imprint) ? PageObjectEdits::copyOf(imprint) : imprint;
}

bool fits(const std::shared_ptr<RZPDFImprint> &picture, qint64 budget)
{
    const QSizeF size = picture ? picture->content().bitmapSize() : QSizeF();
    return size.width() * size.height() <= double(budget);
}

// A picture with a mask comes with it as its alpha channel, so that the tools keep what it lets
// show through; any other, or one whose mask cannot be read, as drawn. Both decode in the
// reading, on whichever thread runs it.
std::function<QImage()> readingOf(const std::shared_ptr<RZPDFImprint> &picture, qint64 budget)
{
    if (!picture)
        return {};
    auto drawn = picture->content().imageRepReading(double(budget));
    auto masked = ImprintImage::maskedPixelsReading(*picture, budget);
    if (!masked || !drawn)
        return drawn;
    return [masked = std::move(masked), drawn = std::move(drawn)] {
        const QImage pixels = masked();
        return pixels.isNull() ? drawn() : pixels;
    };
}

// Runs `edit` on `target` and returns the picture it gives. For an image of the page content
// its changes are the document's own objects, changed or added (content, resources), which a
// full rewrite writes as they stand: the bytes are rebuilt for readers only, so that a save
// does not rebuild them first and hold the old, the rebuilt and the saved bytes at once.
std::shared_ptr<RZPDFImprint> editForReaders(const std::shared_ptr<RZPDFImprint> &target,
                                             const std::function<std::shared_ptr<RZPDFImprint>()> &edit)
{
    // Only an image of the page content changes the document itself.
    const auto page = target && PageObjectEdits::isContentImage(*target) ? target->page() : nullptr;
    const auto document = page ? page->document() : nullptr;
    const auto engine = document ? document->pdfDocument() : nullptr;
    const bool skipping = engine && engine->skipRefreshingDocData();
    if (engine)
        engine->setSkipRefreshingDocData(true);
    const auto picture = edit();
    if (engine && !skipping) {
        engine->setSkipRefreshingDocData(false);
        if (picture)
            engine->updateDocDataForReadersLater();
    }
    return picture;
}

QImage pixelsOfSource(const std::shared_ptr<RZPDFImprint> &picture, qint64 budget)
{
    const auto reading = readingOf(picture, budget);
    return reading ? reading() : QImage();
}

} // namespace

qint64 ImageToolCommands::pixelBudget(const UserDefaults &defaults)
{
    if (!defaults.objectForKey(pixelBudgetKey).isValid())
        return kDefaultPixelBudget;
    return std::max<qint64>(1, defaults.integerForKey(pixelBudgetKey)) * 1'000'000;
}

bool ImageToolCommands::withinBudget(const std::shared_ptr<RZPDFImprint> &imprint, qint64 budget)
{
    return fits(imprint ? pixelSource(imprint) : nullptr, budget);
}

std::optional<QImage> ImageToolCommands::pixelsWithin(const std::shared_ptr<RZPDFImprint> &imprint, qint64 budget)
{
    const auto picture = imprint ? pixelSource(imprint) : nullptr;
    if (!fits(picture, budget))
        return std::nullopt;
    return pixelsOfSource(picture, budget);
}

std::function<QImage()> ImageToolCommands::pixelReadingWithin(const std::shared_ptr<RZPDFImprint> &imprint, qint64 budget)
{
    const auto picture = imprint ? pixelSource(imprint) : nullptr;
    return picture && fits(picture, budget) ? readingOf(picture, budget) : std::function<QImage()>();
}

QString ImageToolCommands::tooLargeMessage(qint64 budget)
{
    return tr("The picture has more than %1 million pixels, more than the image tools take on.")
        .arg(double(budget) / 1e6, 0, 'g', 4);
}

QImage ImageToolCommands::pixelsOf(const std::shared_ptr<RZPDFImprint> &imprint, qint64 budget)
{
    return pixelsOfSource(pixelSource(imprint), budget);
}

ImageToolCommands::Items ImageToolCommands::targets(const std::shared_ptr<RZPDFImprint> &imprint, Scope scope)
{
    const auto page = imprint ? imprint->page() : nullptr;
    if (scope == Scope::Image || !page)
        return imprint ? Items{imprint} : Items{};
    Items items;
    const auto document = page->document();
    if (scope == Scope::Page || !document) {
        appendPicturesOf(*page, items);
        return items;
    }
    for (qint64 i = 0; i < document->pageCount(); ++i)
        if (const auto each = document->pageAtIndex(i))
            appendPicturesOf(*each, items);
    return items;
}

ImageToolCommands::Items ImageToolCommands::apply(qbpdf::UndoManager &undo, const Items &targets,
                                                  const Operation &operation, const QString &name,
                                                  QPointer<ObjectSelection> selection, int jpegQuality, qint64 budget)
{
    ImageToolRun run(undo, targets, operation, name, std::move(selection), jpegQuality, budget);
    while (!run.atEnd())
        run.step();
    return run.finish();
}

std::shared_ptr<RZPDFImprint> ImageToolCommands::applyTo(qbpdf::UndoManager &undo,
                                                         const std::shared_ptr<RZPDFImprint> &target,
                                                         const QImage &result,
                                                         QPointer<ObjectSelection> selection, int jpegQuality)
{
    if (result.isNull())
        return nullptr;
    const auto rep = repOf(result, jpegQuality);
    // A content image is replaced by a picture showing the result at once: its undo brings the
    // image back from the document, so no copy of it is held while a long run goes on.
    if (PageObjectEdits::isContentImage(*target))
        return editForReaders(target, [&] {
            const auto picture = PageObjectEdits::replaceImageProxyWithImageImprint(undo, target, selection, rep);
            if (picture)
                ImageObjectCommands::markEdited(*picture);
            return picture;
        });
    ImageObjectCommands::changeImageRepForImprint(undo, target, rep, target->geometry().bounds(), std::nullopt);
    return target;
}

std::shared_ptr<RZPDFImprint> ImageToolCommands::crop(qbpdf::UndoManager &undo,
                                                      const std::shared_ptr<RZPDFImprint> &imprint,
                                                      const QRectF &selection, bool scaleToFit,
                                                      QPointer<ObjectSelection> objects, qint64 budget)
{
    const QRectF bounds = imprint->geometry().bounds();
    const QRectF kept = bounds.intersected(selection);
    const QImage image = pixelsOf(imprint, budget);
    const QImage cut = ImageOps::crop(image, ImageOps::cropPixels(image.size(), bounds, kept));
    if (cut.isNull())
        return nullptr;
    undo.beginUndoGrouping();
    const auto picture = editForReaders(imprint, [&] {
        const auto object = pictureObject(undo, imprint, objects);
        if (object)
            ImageObjectCommands::changeImageRepForImprint(undo, object, RZImageRep::fromImage(cut),
                                                          ImageOps::croppedBounds(bounds, kept, scaleToFit),
                                                          std::nullopt);
        return object;
    });
    undo.setActionName(cropName());
    undo.endUndoGrouping();
    return picture;
}

QString ImageToolCommands::cropName()
{
    return tr("Crop Image");
}

QString ImageToolCommands::adjustName()
{
    return tr("Adjust Image");
}

QString ImageToolCommands::resampleName()
{
    return tr("Resample Image");
}

QString ImageToolCommands::makeTransparentName()
{
    return tr("Make Transparent");
}
