#include "model/commands/Redaction.h"

#include "model/commands/ContentClearing.h"

#include "model/document/RZPDFDocument.h"
#include "model/imprints/ImprintGeometry.h"
#include "model/imprints/RZPDFStrokeImprint.h"
#include "model/optimise/ImageReplacement.h"
#include "model/optimise/ImprintImage.h"
#include "model/page/RZPDFPage.h"
#include "model/view/editing/PageObjectEdits.h"
#include "model/view/tools/StrokeTools.h"

#include <QBPDFKit/annotations/QBPDFAnnotation.h>
#include <QBPDFKit/content/Interactable.h>
#include <QBPDFKit/content/Node.h>
#include <QBPDFKit/content/QBPDFStreamList.h>
#include <QBPDFKit/content/QBPDFStreamStructure.h>
#include <QBPDFKit/graphics/QBPDFColor.h>
#include <QBPDFKit/graphics/QBPDFGraphicsState.h>
#include <QBPDFKit/images/QBPDFImage.h>
#include <QBPDFKit/objects/QBPDFObjectStream.h>
#include <QBPDFKit/page/QBPDFPage.h>
#include <QBPDFKit/support/UndoManager.h>
#include <QBPDFKit/text/QBPDFBaseline.h>
#include <QBPDFKit/text/QBPDFTextBlob.h>

#include <QHash>
#include <QPainter>
#include <QSet>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

bool contains(const QRectF &box, const QRectF &bounds)
{
    return bounds.left() >= box.left() && bounds.right() <= box.right() && bounds.top() >= box.top()
        && bounds.bottom() <= box.bottom();
}

// The path nodes of the page's own content (forms are shared, and left alone) drawn wholly
// inside one of the boxes.
void collectPaths(QBPDFStreamStructure &structure, const QList<QRectF> &boxes,
                  QList<std::shared_ptr<qbpdf::Node>> &paths)
{
    for (const auto &node : structure.elements()->nodes()) {
        const QBPDFStreamElement &element = node->element();
        if (element.kind() == QBPDFStreamElement::Kind::path) {
            const auto bounds = node->bounds();
            if (bounds && std::any_of(boxes.cbegin(), boxes.cend(), [&](const QRectF &box) { return contains(box, *bounds); }))
                paths.append(node);
        } else if (const auto *inner = element.payloadIf<std::shared_ptr<QBPDFStreamStructure>>(); inner && *inner) {
            collectPaths(**inner, boxes, paths);
        } else if (const auto *marking = element.payloadIf<QBPDFStreamElement::Marking>(); marking && marking->structure) {
            collectPaths(*marking->structure, boxes, paths);
        }
    }
}

QList<std::shared_ptr<qbpdf::Node>> pathsInside(QBPDFPage &pdfPage, const QList<QRectF> &boxes)
{
    pdfPage.prepareForSelection();
    const auto structure = pdfPage.streamStructure();
    QList<std::shared_ptr<qbpdf::Node>> paths;
    if (structure && !structure->isUnusable())
        collectPaths(*structure, boxes, paths);
    return paths;
}

// Takes the paths inside the boxes out of the content; the record's step holds the undo.
qsizetype removePaths(QBPDFPage &pdfPage, const QList<QRectF> &boxes)
{
    if (pathsInside(pdfPage, boxes).isEmpty())
        return 0;
    // The paths leave a parse of their own: the page's parse is kept for the undo, which puts it
    // back with the bytes it was read from (the undo steps of earlier edits point into it).
    pdfPage.resetContent();
    const auto paths = pathsInside(pdfPage, boxes);
    if (paths.isEmpty())
        return 0;
    const bool skipped = pdfPage.skipPageStructureUndo();
    pdfPage.setSkipPageStructureUndo(true);
    pdfPage.remove(std::make_shared<qbpdf::Interactable>(paths));
    pdfPage.setSkipPageStructureUndo(skipped);
    pdfPage.resetContent();
    return paths.size();
}

// The image with the boxes (page space) painted in `color`, through the matrix it is drawn with.
QImage paintedBitmap(const QBPDFImage &image, QImage bitmap, const QList<QRectF> &boxes, const QColor &color)
{
    const bool oneBit = bitmap.depth() == 1;
    if (oneBit || bitmap.format() == QImage::Format_Indexed8)
        bitmap = bitmap.convertToFormat(oneBit ? QImage::Format_Grayscale8 : QImage::Format_RGB32);
    const QTransform drawn = image.gstate()
        ? image.gstate()->CTM()
        : QTransform(image.width(), 0, 0, image.height(), image.x(), image.y());
    // Image space is the unit square with its first row on top.
    const QTransform pixelsToPage =
        QTransform(1.0 / bitmap.width(), 0, 0, -1.0 / bitmap.height(), 0, 1) * drawn;
    bool invertible = false;
    const QTransform pageToPixels = pixelsToPage.inverted(&invertible);
    if (!invertible)
        return {};
    QPainter painter(&bitmap);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setTransform(pageToPixels);
    for (const QRectF &box : boxes)
        painter.fillRect(box, color);
    painter.end();
    return oneBit ? bitmap.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither) : bitmap;
}

// Paints the content images under the boxes and stores them again under their own numbers;
// the number painted, or none when one of them could not be read or stored.
std::optional<qsizetype> paintImages(QBPDFPage &pdfPage, ContentEditRecord &record, const QList<QRectF> &boxes,
                                     const QColor &color)
{
    pdfPage.resetContent();
    QSet<quint32> painted;
    for (const auto &image : pdfPage.images()) {
        const QRectF placement(image->x(), image->y(), image->width(), image->height());
        const auto stream = image->xObject();
        if (!stream || painted.contains(stream->objectNumber())
            || std::none_of(boxes.cbegin(), boxes.cend(), [&](const QRectF &box) { return box.intersects(placement); }))
            continue;
        // Inline images live in the content bytes and stencil masks paint their shape in the
        // fill colour: neither can be painted over here, so the redaction is refused.
        if (image->isInline() || image->isImageMask() || stream->objectNumber() == 0)
            return std::nullopt;
        const ImprintImage::Bitmap bitmap = ImprintImage::bitmap(*image);
        const QImage paintedImage = bitmap.image.isNull() ? QImage() : paintedBitmap(*image, bitmap.image, boxes, color);
        const auto encoded = paintedImage.isNull()
            ? nullptr
            : ImageReplacement::encoded(*image, {paintedImage, bitmap.rawSamples}, std::nullopt);
        if (!encoded)
            return std::nullopt;
        ContentEditCommands::saveOriginal(record, *stream);
        if (!ImageReplacement::install(*image, *encoded))
            return std::nullopt;
        record.scanImages.append(image);
        painted.insert(stream->objectNumber());
    }
    pdfPage.resetContent();
    return painted.size();
}

// Deletes the page's annotations that meet a box (engine page space), as a step of the
// redaction's group: a link would still tell where it led, and the appearance or the contents
// of any other can show the text.
void removeAnnotations(RZPDFDocument &document, RZPDFPage &page, const QList<QRectF> &boxes, QPointF offset)
{
    ObjectSelection::Items links;
    for (const auto &item : *page.imprints()) {
        if (!std::dynamic_pointer_cast<QBPDFAnnotation>(item->pdfImprint()))
            continue;
        const QRectF bounds = item->geometry().bounds().translated(offset);
        if (std::any_of(boxes.cbegin(), boxes.cend(), [&](const QRectF &box) { return box.intersects(bounds); }))
            links.append(item);
    }
    if (!links.isEmpty())
        PageObjectEdits::deleteItems(document.undoManager(), links, nullptr);
}

std::shared_ptr<RZPDFImprint> blackBox(const std::shared_ptr<RZPDFPage> &page, const QRectF &rect)
{
    const auto box = std::static_pointer_cast<RZPDFStrokeImprint>(StrokeTools::rectangle(page, rect.topLeft()));
    box->geometry().setRectControlPointsOrigin(rect.topLeft(), rect.bottomRight(), 0);
    box->setFillColor(QBPDFColor::blackColor());
    box->setStrokeWidthF(0);
    box->setBeingCreated(false);
    return box;
}

// The targets redacted together, by index: the whole character ranges of a page all at once,
// any other target alone.
QList<QList<qsizetype>> batches(const QList<Redaction::Target> &targets)
{
    QList<QList<qsizetype>> batches;
    QHash<qint64, qsizetype> batchOfPage;
    for (qsizetype index = 0; index < targets.size(); ++index) {
        const Redaction::Target &target = targets.at(index);
        const bool joins = target.whole && !target.rect;
        if (joins && batchOfPage.contains(target.page)) {
            batches[batchOfPage.value(target.page)].append(index);
            continue;
        }
        if (joins)
            batchOfPage.insert(target.page, batches.size());
        batches.append(QList<qsizetype>{index});
    }
    return batches;
}

} // namespace


Redaction::Redaction(std::weak_ptr<RZPDFDocument> document, ContentEditCommands::PageShown shown)
    : m_document(document), m_commands(document, std::move(shown))
{
}

QString Redaction::actionName()
{
    return tr("Redact");
}

bool Redaction::permitted(const RZPDFDocument &document)
{
    return document.permissions().canModify() && document.permissions().canCopy();
}

std::optional<QString> Redaction::notRemovedMessage(const QList<Target> &targets, const Result &result)
{
    QList<qint64> pages;
    for (qsizetype index = 0; index < targets.size(); ++index) {
        if (!result.removedOfTargets.value(index) && !pages.contains(targets.at(index).page))
            pages.append(targets.at(index).page);
    }
    if (pages.isEmpty())
        return std::nullopt;
    QStringList numbers;
    for (const qint64 page : std::as_const(pages))
        numbers.append(QString::number(page + 1));
    return tr("Some of the selected text could not be removed, so it is not redacted: page(s) %1.", nullptr,
              int(pages.size()))
        .arg(numbers.join(u", "_s));
}

QList<Redaction::Target> Redaction::targetsForCharacters(const RZPDFDocument &document, int startPage,
                                                        qsizetype startChar, int endPage, qsizetype endChar)
{
    QList<Target> targets;
    for (int index = std::max(startPage, 0); index <= endPage && index < document.pageCount(); ++index) {
        const auto page = document.pageAtIndex(index);
        const auto pdfPage = page ? page->pdfPage() : nullptr;
        if (!pdfPage)
            continue;
        // Each page's own characters: the indexes of one page never reach into another's text.
        const qsizetype length = pdfPage->pageString().size();
        const qsizetype first = index == startPage ? startChar : 0;
        const qsizetype last = index == endPage ? endChar : length - 1;
        if (last >= first && length > 0)
            targets.append({index, std::nullopt, {first, last - first + 1}});
    }
    return targets;
}

std::variant<Redaction::Result, QString> Redaction::redact(const QList<Target> &targets, Mode mode)
{
    const auto owner = document();
    if (!owner)
        return tr("The document is closed.");
    if (!permitted(*owner))
        return tr("This document does not allow its content to be changed.");
    for (const Target &target : targets) {
        const auto page = owner->pageAtIndex(target.page);
        const auto pdfPage = page ? page->pdfPage() : nullptr;
        if (!pdfPage)
            return tr("The document has no page %1.").arg(target.page + 1);
        pdfPage->prepareForSelection();
        const auto structure = pdfPage->streamStructure();
        if (pdfPage->hasUndecodableContent() || !structure || structure->isUnusable())
            return tr("The content of page %1 cannot be rewritten, so nothing was redacted.").arg(target.page + 1);
    }
    Result result;
    result.clearedOfTargets.fill(0, targets.size());
    result.removedOfTargets.fill(false, targets.size());
    qbpdf::UndoManager &undo = owner->undoManager();
    undo.beginUndoGrouping();
    const QList<QList<qsizetype>> pages = batches(targets);
    qsizetype done = 0;
    for (const auto &batch : pages) {
        if (!redactPage(targets, batch, mode, result))
            break;
        ++done;
    }
    undo.setActionName(actionName());
    undo.endUndoGrouping();
    if (done == pages.size())
        return result;
    // The pages already redacted go back with the rest.
    if (done > 0)
        undo.undo();
    return tr("The content of page %1 cannot be rewritten, so nothing was redacted.")
        .arg(targets.at(pages.at(done).first()).page + 1);
}

bool Redaction::redactPage(const QList<Target> &targets, const QList<qsizetype> &batch, Mode mode, Result &result)
{
    const Target &first = targets.at(batch.first());
    const auto owner = document();
    const auto page = owner ? owner->pageAtIndex(first.page) : nullptr;
    const auto pdfPage = page ? page->pdfPage() : nullptr;
    if (!pdfPage)
        return false;
    const auto record = std::make_shared<ContentEditRecord>();
    record->operation = mode == Mode::block ? ContentEditRecord::Operation::redactBlock
                                            : ContentEditRecord::Operation::redactErase;
    record->page = first.page;
    if (!first.rect)
        record->correctRange = first.chars;
    ContentEditCommands::saveOriginalContents(*record, *page);
    Result pageResult;
    QList<qsizetype> cleared(batch.size(), 0);
    QList<bool> removed(batch.size(), false);
    // Boxes are in engine page space; page objects sit in page space, from the visible corner.
    const QPointF offset = page->croppedMediaBox().topLeft();
    QList<QRectF> boxes;
    QList<qbpdf::Range> ranges;
    // Each target's places and the characters that must leave them, and the target of each place.
    QList<ContentClearing::Cleared> places;
    QList<qsizetype> targetOfPlace;
    const QString pageString = pdfPage->pageString();
    for (qsizetype at = 0; at < batch.size(); ++at) {
        const Target &target = targets.at(batch.at(at));
        if (!target.rect)
            ranges.append(target.chars);
        for (const auto &[line, piece] : ContentClearing::linePieces(*pdfPage, target.rect, target.chars)) {
            const QRectF box = line->rectForClearingRange(piece);
            if (!target.rect)
                boxes.append(box);
            places.append({target.rect.value_or(box), pageString.mid(piece.location, piece.length)});
            targetOfPlace.append(at);
        }
        if (target.rect)
            boxes.append(*target.rect);
    }
    // A target with no line holding its characters is redacted only when it holds nothing to see.
    for (qsizetype at = 0; at < batch.size(); ++at) {
        const Target &target = targets.at(batch.at(at));
        removed[at] = targetOfPlace.contains(at) || target.rect
                      || pageString.mid(target.chars.location, target.chars.length).trimmed().isEmpty();
    }
    // No line holds the characters (logged): the page stays as it is.
    if (boxes.isEmpty()) {
        for (qsizetype index = 0; index < batch.size(); ++index)
            result.removedOfTargets.replace(batch.at(index), removed.at(index));
        return true;
    }
    removeAnnotations(*owner, *page, boxes, offset);
    record->change = [&, pdfPage, page] {
        pageResult.paths = removePaths(*pdfPage, boxes);
        std::optional<QList<QList<ContentClearing::LinePiece>>> alone;
        if (!first.whole) {
            if (const auto pieces = ContentClearing::drawCharactersAlone(*page, *record, first.rect, first.chars))
                alone = QList<QList<ContentClearing::LinePiece>>{*pieces};
        } else {
            alone = ContentClearing::drawRangesAlone(*page, *record, ranges);
        }
        if (!alone)
            return false;
        QList<ContentClearing::Change> changes;
        for (qsizetype index = 0; index < alone->size(); ++index) {
            cleared[index] = ContentClearing::characterCount(pdfPage->pageString(), alone->at(index));
            pageResult.cleared += cleared[index];
            changes.append({ContentClearing::clearingEdits(alone->at(index)), std::nullopt});
        }
        if (!ContentClearing::applyChanges(*page, *record, changes))
            return false;
        const auto clean = ContentClearing::clearWhatIsLeft(*page, *record, places);
        if (!clean)
            return false;
        // A target is redacted when none of its characters is left in its places.
        for (qsizetype at = 0; at < places.size(); ++at)
            removed[targetOfPlace.at(at)] = removed.at(targetOfPlace.at(at)) && clean->at(at);
        const auto images = paintImages(*pdfPage, *record, boxes, mode == Mode::block ? Qt::black : Qt::white);
        if (!images)
            return false;
        pageResult.images = *images;
        if (mode == Mode::block) {
            for (const QRectF &box : std::as_const(boxes))
                record->imprints.append(blackBox(page, box.translated(-offset)));
        }
        pageResult.boxes = record->imprints.size();
        return true;
    };
    if (!m_commands.apply(record))
        return false;
    result.cleared += pageResult.cleared;
    result.boxes += pageResult.boxes;
    result.images += pageResult.images;
    result.paths += pageResult.paths;
    for (qsizetype index = 0; index < batch.size(); ++index) {
        result.clearedOfTargets.replace(batch.at(index), cleared.at(index));
        result.removedOfTargets.replace(batch.at(index), removed.at(index));
    }
    return true;
}
