#include "model/commands/ImageToolCommands.h"

#include "model/commands/ImageObjectCommands.h"
#include "model/document/RZPDFDocument.h"
#include "model/imprints/RZImageRep.h"
#include "model/imprints/RZImprintKinds.h"
#include "model/imprints/RZPDFImprint.h"
#include "model/page/RZPDFPage.h"
#include "model/view/editing/PageObjectEdits.h"

#include <QBPDFKit/support/UndoManager.h>

#include <QBuffer>
#include <QImageWriter>
#include <QPainter>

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
    if (jpegQuality >= 100 || image.depth() == 1)
        return RZImageRep::fromImage(image);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(std::max(1, jpegQuality));
    // JPEG has no alpha: drawn over white as the page shows it.
    QImage opaque(image.size(), image.allGray() ? QImage::Format_Grayscale8 : QImage::Format_RGB32);
    opaque.fill(Qt::white);
    QPainter(&opaque).drawImage(0, 0, image);
    if (!writer.write(opaque))
        return RZImageRep::fromImage(image);
    QString error;
    const auto rep = RZImageRep::fromData(jpeg, &error, QStringLiteral("resampled.jpg"));
    return rep ? rep : RZImageRep::fromImage(image);
}

} // namespace

QImage ImageToolCommands::pixelsOf(const std::shared_ptr<RZPDFImprint> &imprint)
{
    const auto picture = PageObjectEdits::isContentImage(*imprint) ? PageObjectEdits::copyOf(imprint) : imprint;
    return picture ? picture->content().computeImageRep() : QImage();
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
                                                  QPointer<ObjectSelection> selection, int jpegQuality)
{
    Items changed;
    undo.beginUndoGrouping();
    for (const auto &target : targets) {
        const QImage result = operation(pixelsOf(target));
        if (result.isNull())
            continue;
        const auto picture = pictureObject(undo, target, selection);
        if (!picture)
            continue;
        ImageObjectCommands::changeImageRepForImprint(undo, picture, repOf(result, jpegQuality),
                                                      picture->geometry().bounds(), std::nullopt);
        changed.append(picture);
    }
    undo.setActionName(name);
    undo.endUndoGrouping();
    return changed;
}

std::shared_ptr<RZPDFImprint> ImageToolCommands::crop(qbpdf::UndoManager &undo,
                                                      const std::shared_ptr<RZPDFImprint> &imprint,
                                                      const QRectF &selection, bool scaleToFit,
                                                      QPointer<ObjectSelection> objects)
{
    const QRectF bounds = imprint->geometry().bounds();
    const QRectF kept = bounds.intersected(selection);
    const QImage image = pixelsOf(imprint);
    const QImage cut = ImageOps::crop(image, ImageOps::cropPixels(image.size(), bounds, kept));
    if (cut.isNull())
        return nullptr;
    undo.beginUndoGrouping();
    const auto picture = pictureObject(undo, imprint, objects);
    if (picture)
        ImageObjectCommands::changeImageRepForImprint(undo, picture, RZImageRep::fromImage(cut),
                                                      ImageOps::croppedBounds(bounds, kept, scaleToFit), std::nullopt);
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
