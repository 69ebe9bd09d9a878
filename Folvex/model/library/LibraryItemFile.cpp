/*
 * Turns page objects into a one-page PDF and turns PDFs back into small pictures. pdfData() copies
 * the objects, measures the union of their turned bounds, draws the originals on a new page
 * shifted by that corner, reads the page back as a document and inserts the equally shifted copies
 * before saving. nameNumber() and typeName() derive a file name base and a type text from the same
 * objects. The two thumbnail functions share one path, and a null image is their answer to
 * anything that cannot be drawn.
 */
#include "model/library/LibraryItemFile.h"

#include "model/annotations/RZPDFAnnotation.h"
#include "model/document/OpenPipeline.h"
#include "model/document/RZPDFDocument.h"
#include "model/document/SavePlan.h"
#include "model/imprints/RZPDFAnnotationPopup.h"
#include "model/imprints/RZPDFProxyImageImprint.h"
#include "model/page/RZPDFPage.h"
#include "platform/ApplicationInfo.h"
#include "render/PageDrawing.h"
#include "render/RZPDFImager.h"

#include <QBPDFKit/annotations/QBPDFAnnotation.h>
#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/page/QBPDFPage.h>
#include <QBuffer>
#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QCoreApplication>
#include <QThread>
#include <QPainter>
#include <QPdfWriter>
#include <cmath>

namespace {

// The smallest side a page is given, so that a straight line still makes a page.
constexpr double kMinimumSide = 1;

bool isPopup(const std::shared_ptr<RZPDFImprint> &item)
{
    return std::dynamic_pointer_cast<RZPDFAnnotationPopup>(item) != nullptr;
}

// The objects as they are drawn (copies without a page have nothing drawn yet), moved by
// `offset`, on a page of `size`.
QByteArray drawnPage(const LibraryItemFile::Items &items, QPointF offset, QSizeF size)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setCreator(QStringLiteral("Folvex"));
    // At 72 dots per inch one painter unit is one PDF point, so page coordinates need no scaling.
    writer.setResolution(72);
    // ExactMatch keeps Qt from snapping the size to a standard paper format close to it, and the
    // empty margins let the drawing start at the page's corner.
    writer.setPageLayout(QPageLayout(QPageSize(size, QPageSize::Point, {}, QPageSize::ExactMatch), QPageLayout::Portrait,
                                     {}, QPageLayout::Point));
    QPainter painter(&writer);
    // Page space has y up.
    painter.translate(0, size.height());
    // Together with the translation this flips the axis: on a page 100 high, a point at y = 30
    // lands 70 below the top.
    painter.scale(1, -1);
    // Set last, so applied first: the offset counts in page space, before the flip.
    painter.translate(offset);
    for (const auto &item : items) {
        item->finishDrawing();
        PageDrawing::drawImprint(painter, *item);
    }
    // The PDF is completed when painting ends; the bytes must not be taken earlier.
    painter.end();
    return bytes;
}

// A copy to keep: a content image becomes a picture object, an annotation loses its pop-up.
std::shared_ptr<RZPDFImprint> keptCopy(const std::shared_ptr<RZPDFImprint> &item)
{
    // A failed copy stays null through the casts below and is dropped by pdfData().
    const auto proxy = std::dynamic_pointer_cast<RZPDFProxyImageImprint>(item);
    auto copy = proxy ? proxy->imageImprint() : item->copy();
    if (const auto annotation = std::dynamic_pointer_cast<RZPDFAnnotation>(copy)) {
        // The pop-up is cleared on the model annotation and on the engine object under it, as each
        // has its own reference to set.
        annotation->setPopup(nullptr);
        if (const auto engine = std::dynamic_pointer_cast<QBPDFAnnotation>(copy->pdfImprint()))
            engine->setPopup(nullptr);
    }
    return copy;
}

} // namespace

std::optional<QByteArray> LibraryItemFile::pdfData(const Items &items, QString *error)
{
    // Both lists grow together: the originals are needed for drawing, the copies for storing.
    Items kept;
    Items copies;
    QRectF united;
    for (const auto &item : items) {
        const auto copy = isPopup(item) ? nullptr : keptCopy(item);
        if (!copy)
            continue;
        // A rectangle is null only when both sides are 0, so a level line of height 0 still widens
        // the union, while the initial empty rectangle adds nothing.
        united = united.united(copy->geometry().boundsWithRotation().rect);
        kept.append(item);
        copies.append(copy);
    }
    if (copies.isEmpty()) {
        *error = QObject::tr("There is nothing to keep in the library.");
        return std::nullopt;
    }
    for (const auto &copy : copies) {
        // With a union starting at (40, 25), each copy moves by (-40, -25).
        copy->geometry().transform(QTransform::fromTranslate(-united.x(), -united.y()));
        copy->geometry().resized();
    }
    const QSizeF size(std::max(kMinimumSide, united.width()), std::max(kMinimumSide, united.height()));
    const auto document = RZPDFDocument::create();
    // The drawing gets the same shift as the copies, so what the page shows and what it stores lie
    // on top of each other.
    const OpenResult opened = OpenPipeline(document).readFromData(drawnPage(kept, -united.topLeft(), size), DocumentType::pdf);
    const auto page = opened.opened && document->pageCount() > 0 ? document->pageAtIndex(0) : nullptr;
    if (!page) {
        *error = QObject::tr("The library item could not be made.");
        return std::nullopt;
    }
    for (const auto &copy : copies)
        page->insertImprint(copy);
    DocumentAlert alert;
    std::optional<QByteArray> bytes = document->dataOfType(SavePlan(), &alert);
    if (!bytes)
        *error = alert.oneLine();
    return bytes;
}

// Adds addresses, so the order of the objects does not matter and the number means nothing beyond
// this run. The sum is unsigned to wrap without undefined behaviour; the cast can make it
// negative. The same objects give the same number again, so the caller must still find a free
// name.
qint64 LibraryItemFile::nameNumber(const Items &items)
{
    quint64 sum = 0;
    for (const auto &item : items)
        if (!isPopup(item))
            sum += quint64(quintptr(item->pdfImprint().get()));
    return qint64(sum);
}

QString LibraryItemFile::typeName(const Items &items)
{
    // constLast() needs a non-empty list, hence the test before it.
    const auto engine = items.isEmpty() ? nullptr : items.constLast()->pdfImprint();
    if (!engine)
        return {};
    const auto annotation = std::dynamic_pointer_cast<QBPDFAnnotation>(engine);
    return annotation ? QStringLiteral("QBPDFAnnotation") + annotation->annotationTypeName() : QStringLiteral("QBPDFImprint");
}

QImage LibraryItemFile::thumbnail(const QString &path, int height)
{
    QFile file(path);
    if (height <= 0 || !file.open(QIODevice::ReadOnly))
        return {};
    return thumbnailOfData(file.readAll(), height);
}

QImage LibraryItemFile::thumbnailOfData(const QByteArray &data, int height)
{
    if (height <= 0)
        return {};
    const auto document = QBPDFDocument::initWithData(data);
    const auto page = document && !document->isLocked() && document->pageCount() > 0 ? document->pageAtIndex(0) : nullptr;
    const auto imager = page ? RZPDFImager::imagerForDocument(document) : nullptr;
    const QSizeF size = page ? page->visibleArea().size() : QSizeF();
    if (!imager || size.width() <= 0 || size.height() <= 0)
        return {};
    // A stamp is an annotation, which the renderer leaves out: pages with objects get them
    // drawn on top where they may be drawn on this thread.
    const auto objects = RZPDFPage::pageWith(page, nullptr);
    const bool withObjects = objects && objects->hasImprints()
                             && (QThread::currentThread() == QCoreApplication::instance()->thread() || PageDrawing::canDrawThumbnailInBackground(*objects));
    // The two renderers take different measures: for a page of 200 by 100 at height 24, the first
    // gets the width 48, the second the scale 0.24.
    const QImage image = withObjects ? PageDrawing::renderThumbnail(*objects, height * size.width() / size.height(), imager.get())
                                     : imager->uprightImage(*page, height / size.height());
    if (image.isNull())
        return {};
    // A page of 200 by 100 at height 24 becomes 48 wide; one of 50 by 100 would be 12 wide and is
    // raised to 24, so tall pages are stretched to a square.
    const int width = int(std::floor(std::max<double>(height, height * size.width() / size.height()) + 0.5));
    return image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}
