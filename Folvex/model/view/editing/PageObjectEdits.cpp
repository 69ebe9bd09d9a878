/*
 * Changes page objects and registers the inverse of each change with the undo manager. Adding and
 * deleting work on a page's list of imprints: deleteItems records where each object stood, and
 * putBack uses those records and registers the next deletion. Content images take another path
 * throughout, since their proxies edit the page content while other objects change their own
 * geometry. registerTransform and registerReposition change nothing when called; they expect the
 * move or resize to be done already. Undo records hold the selection as a QPointer, so they may
 * outlive it.
 */
#include "model/view/editing/PageObjectEdits.h"

#include "model/annotations/RZPDFAnnotation.h"
#include "model/imprints/RZPDFAnnotationPopup.h"
#include "model/imprints/RZPDFImprint.h"
#include "model/imprints/RZPDFProxyImageImprint.h"
#include "model/page/RZPDFPage.h"

#include <QBPDFKit/annotations/QBPDFAnnotationPopup.h>
#include <QBPDFKit/images/QBPDFImage.h>
#include <QBPDFKit/page/QBPDFPage.h>
#include <QBPDFKit/support/UndoManager.h>

namespace {

// One removed object and where it stood; the shared pointers keep object and page alive as long as
// the undo record. The index is the position at the moment of removal, after earlier objects of
// the same deletion had gone. Taking A and B off a page holding A, B, C records 0 for both.
struct Placement
{
    std::shared_ptr<RZPDFImprint> imprint;
    std::shared_ptr<RZPDFPage> page;
    qsizetype index = 0;
};

void putBack(qbpdf::UndoManager &undo, const QList<Placement> &placements, QPointer<ObjectSelection> selection)
{
    PageObjectEdits::Items items;
    // Back in the order they were taken out of, so that every index is right again.
    for (auto it = placements.crbegin(); it != placements.crend(); ++it) {
        const qsizetype count = it->page->imprints()->size();
        // The clamp appends the object when the page now holds fewer objects than the recorded
        // index.
        it->page->insertImprint(it->imprint, std::min(it->index, count));
        // Prepending turns the backward walk into removal order again, so the object removed last
        // is also the one selected last. Pop-ups taken along are in this list too.
        items.prepend(it->imprint);
    }
    if (selection)
        selection->select(items);
    undo.registerUndo([&undo, items, selection] { PageObjectEdits::deleteItems(undo, items, selection); });
}

// A copy of an annotation takes a copy of the original's pop-up, linked to it: the copied
// dictionary still names the original's, so the copy would lose its note window and the file
// would keep the original's pop-up pointing at the original.
void copyPopup(const RZPDFImprint &original, const RZPDFImprint &copied)
{
    const auto from = std::dynamic_pointer_cast<QBPDFAnnotation>(original.pdfImprint());
    const auto to = std::dynamic_pointer_cast<QBPDFAnnotation>(copied.pdfImprint());
    if (from && to && from->popup())
        std::static_pointer_cast<QBPDFAnnotationPopup>(from->popup()->copy())->setParent(to);
}

} // namespace

void PageObjectEdits::addItems(qbpdf::UndoManager &undo, const std::shared_ptr<RZPDFPage> &page, const Items &items,
                               QPointer<ObjectSelection> selection)
{
    for (const auto &item : items) {
        // The object goes in first because its pop-up's index is counted from it.
        page->insertImprint(item);
        // An annotation's pop-up comes along, as it leaves along in deleteItems.
        if (const auto popup = popupToPlace(item); popup && !page->imprints()->contains(popup))
            page->insertImprint(popup, page->imprints()->indexOf(item) + 1);
    }
    if (selection)
        selection->select(items);
    // The pop-ups need no mention here: popupToPlace leaves each one linked to its annotation, so
    // deleteItems finds it through popupOf.
    undo.registerUndo([&undo, items, selection] { deleteItems(undo, items, selection); });
}

void PageObjectEdits::deleteItems(qbpdf::UndoManager &undo, const Items &items, QPointer<ObjectSelection> selection)
{
    // A content image's page registers the undo of its content in this same step.
    undo.beginUndoGrouping();
    QList<Placement> placements;
    const auto takeOff = [&placements](const std::shared_ptr<RZPDFImprint> &item) {
        const auto page = item->page();
        // An object on no page has no place to return to, so it gets no record.
        if (!page)
            return;
        // The index must be read before the removal, as the object can't be found in the list
        // afterwards.
        placements.append({item, page, page->imprints()->indexOf(item)});
        page->removeImprint(item);
    };
    for (const auto &item : items) {
        // Read before the annotation leaves: a pop-up left behind would save without its note.
        const auto popup = popupOf(item);
        takeOff(item);
        // A pop-up that is itself among the items is left to its own turn, so that it isn't
        // recorded twice.
        if (popup && !items.contains(popup))
            takeOff(popup);
    }
    if (selection) {
        // Filtering a copy keeps the remaining objects in their selection order and reports a
        // single change.
        Items kept = selection->items();
        for (const auto &item : items)
            kept.removeAll(item);
        selection->select(kept);
    }
    undo.registerUndo([&undo, placements, selection] { putBack(undo, placements, selection); });
    undo.endUndoGrouping();
}

bool PageObjectEdits::isContentImage(const RZPDFImprint &item)
{
    // This test guards the static casts to RZPDFProxyImageImprint below, which check nothing
    // themselves.
    return item.kind() == ImprintKind::contentImage;
}

std::shared_ptr<RZPDFAnnotationPopup> PageObjectEdits::popupOf(const std::shared_ptr<RZPDFImprint> &item)
{
    const auto *annotation = dynamic_cast<const RZPDFAnnotation *>(item.get());
    const auto popup = annotation ? annotation->popup() : nullptr;
    // A pop-up whose parent is another object stays where it is, since it belongs to that object.
    return popup && popup->parent() == item ? popup : nullptr;
}

std::shared_ptr<RZPDFAnnotationPopup> PageObjectEdits::popupToPlace(const std::shared_ptr<RZPDFImprint> &item)
{
    if (auto popup = popupOf(item))
        return popup;
    auto *annotation = dynamic_cast<RZPDFAnnotation *>(item.get());
    const auto engine = annotation ? annotation->pdfAnnotation() : nullptr;
    if (!engine || !engine->popup() || !RZPDFAnnotationPopup::showsIndicatorFor(*engine))
        return nullptr;
    const auto indicator = RZPDFAnnotationPopup::imprintWith(engine->popup(), nullptr);
    indicator->setParent(item);
    // Linked both ways, the indicator passes the test in popupOf, so a later call returns it and
    // makes no second one.
    annotation->setPopup(indicator);
    return indicator;
}

void PageObjectEdits::moveBy(const std::shared_ptr<RZPDFImprint> &item, const QTransform &transform)
{
    if (isContentImage(*item)) {
        std::static_pointer_cast<RZPDFProxyImageImprint>(item)->transformContent(transform);
        return;
    }
    item->geometry().transform(transform);
    item->geometry().fixTransform();
}

void PageObjectEdits::reshape(const std::shared_ptr<RZPDFImprint> &item, const RZControlPoints &points)
{
    if (!isContentImage(*item)) {
        item->geometry().setControlPoints(points);
        item->geometry().fixTransform();
        return;
    }
    const QRectF from = item->geometry().drawnBounds();
    const QRectF to = points.drawnBounds();
    // An empty box would make the scale below divide by zero.
    if (from.width() <= 0 || from.height() <= 0)
        return;
    // Applied left to right: the old corner goes to the origin, the size is scaled, then the new
    // corner is reached. From a 100 x 50 box at (10, 20) to a 200 x 100 box at (30, 40), the point
    // (110, 70) becomes (100, 50), (200, 100) and finally (230, 140).
    const QTransform fit = QTransform::fromTranslate(-from.x(), -from.y())
        * QTransform::fromScale(to.width() / from.width(), to.height() / from.height())
        * QTransform::fromTranslate(to.x(), to.y());
    std::static_pointer_cast<RZPDFProxyImageImprint>(item)->transformContent(fit);
}

std::shared_ptr<RZPDFImprint> PageObjectEdits::copyOf(const std::shared_ptr<RZPDFImprint> &item)
{
    if (isContentImage(*item))
        return std::static_pointer_cast<RZPDFProxyImageImprint>(item)->imageImprint();
    auto copied = item->copy();
    copyPopup(*item, *copied);
    return copied;
}

PageObjectEdits::Items PageObjectEdits::currentItems(const Items &items)
{
    Items current;
    for (const auto &item : items) {
        // Page stays null for other objects and for a proxy on no page, and both are kept as they
        // are. The result can be shorter than the input, so indexes need not match.
        const auto page = isContentImage(*item) ? item->page() : nullptr;
        if (const auto standing = page ? page->currentContentImage(item) : item)
            current.append(standing);
    }
    return current;
}

std::shared_ptr<RZPDFImprint> PageObjectEdits::replaceImageProxyWithImageImprint(
    qbpdf::UndoManager &undo, const std::shared_ptr<RZPDFImprint> &stale, QPointer<ObjectSelection> selection,
    const std::shared_ptr<const RZImageRep> &showing)
{
    const auto page = stale->page();
    const auto proxy = page && isContentImage(*stale) ? page->currentContentImage(stale) : nullptr;
    if (!proxy)
        return nullptr;
    const auto image = showing ? std::static_pointer_cast<RZPDFProxyImageImprint>(proxy)->imprintShowing(showing)
                               : copyOf(proxy);
    if (!image)
        return nullptr;
    // Mapped to current proxies, so that the search below finds the proxy even if the selection
    // still held a stale one.
    Items selected = selection ? currentItems(selection->items()) : Items();
    // Undone as one: the proxy and its drawing come back, the picture goes.
    undo.beginUndoGrouping();
    // With the proxy at index 3, the picture takes 3 and the proxy moves to 4; once the proxy is
    // deleted, the picture has its place in the drawing order.
    page->insertImprint(image, page->imprints()->indexOf(proxy));
    undo.registerUndo([&undo, image, selection] { deleteItems(undo, {image}, selection); });
    // Passing no selection keeps this deletion and its undo from touching it; the swap below
    // handles it.
    deleteItems(undo, {proxy}, nullptr);
    // The picture carries its own copy: a file saved now need not carry the image as well.
    const auto content = page->pdfPage();
    // This has to follow the deletion, because until then the page still draws the image.
    if (const auto drawn = std::static_pointer_cast<RZPDFProxyImageImprint>(proxy)->pdfImage(); content && drawn)
        content->dropUndrawnImage(drawn->xObject());
    undo.endUndoGrouping();
    if (const qsizetype at = selected.indexOf(proxy); at >= 0 && selection) {
        selected[at] = image;
        selection->selectNoChange(selected);
    }
    return image;
}

void PageObjectEdits::registerTransform(qbpdf::UndoManager &undo, const QTransform &applied, const Items &items)
{
    undo.registerUndo([&undo, applied, items] {
        // The transform must be invertible: for a singular one Qt returns the identity, and the
        // undo would move nothing.
        const QTransform back = applied.inverted();
        for (const auto &item : items)
            moveBy(item, back);
        registerTransform(undo, back, items);
    });
}

void PageObjectEdits::registerReposition(qbpdf::UndoManager &undo, const Items &items,
                                         const ObjectSelection::Positions &before,
                                         const ObjectSelection::Positions &after)
{
    // Entry i of both lists belongs to item i. Swapping the lists makes the next step restore the
    // other shape.
    undo.registerUndo([&undo, items, before, after] {
        registerReposition(undo, items, after, before);
        for (qsizetype i = 0; i < std::min(items.size(), before.size()); ++i)
            reshape(items.at(i), before.at(i));
    });
}
