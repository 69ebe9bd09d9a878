#pragma once

#include "model/view/editing/ObjectSelection.h"

#include <QPointer>
#include <QTransform>
#include <memory>

class RZImageRep;
class RZPDFAnnotationPopup;
class RZPDFPage;
namespace qbpdf {
class UndoManager;
}

// The undoable changes the mouse tools and note windows make to page objects: adding and removing
// them, and the undo records of a move and of a resize (the page view's commands go through
// ObjectEditCommands). Each registers its own inverse, so undo and redo alternate for ever. The
// selection, when it still exists, follows added and removed objects (the pages report the
// change too). Main thread.
class PageObjectEdits
{
public:
    using Items = ObjectSelection::Items;

    // Inserts the objects, and each annotation's own pop-up, into `page`, selects them, and
    // registers their removal.
    static void addItems(qbpdf::UndoManager &undo, const std::shared_ptr<RZPDFPage> &page, const Items &items,
                         QPointer<ObjectSelection> selection);
    // Removes the objects, and each annotation's own pop-up, from their pages and the
    // selection, and registers putting them back where they were.
    static void deleteItems(qbpdf::UndoManager &undo, const Items &items, QPointer<ObjectSelection> selection);
    // Moves an object by `transform` for good: a page object is fixed at its new place; a proxy
    // of a content image moves the image in the page content.
    static void moveBy(const std::shared_ptr<RZPDFImprint> &item, const QTransform &transform);
    // Gives an object the shape `points` for good: a page object takes them and is fixed; a
    // proxy of a content image is fitted into their box in the page content.
    static void reshape(const std::shared_ptr<RZPDFImprint> &item, const RZControlPoints &points);
    // The object a copy of `item` is: a proxy of a content image becomes a picture object; an
    // annotation's copy has a copy of its pop-up.
    static std::shared_ptr<RZPDFImprint> copyOf(const std::shared_ptr<RZPDFImprint> &item);
    // The items with each proxy of a content image made for an earlier parse of its page's
    // content replaced by the proxy standing for it now, or left out when there is none: an
    // edit through an old proxy would act on a tree the page no longer draws from.
    static Items currentItems(const Items &items);
    // Puts a picture object in the place of a proxy of a content image (on the page, in the
    // page content and in the selection) as one undo step; none, nothing changed, when the
    // image cannot be drawn or the proxy is on no page. A proxy made for an earlier parse of the
    // page's content stands for the one of the current parse. With `showing`, the picture shows it in
    // place of the image. The image leaves the page's resources when the page no longer draws
    // it, so a save leaves it out; the undo brings it back, also after a save.
    static std::shared_ptr<RZPDFImprint> replaceImageProxyWithImageImprint(
        qbpdf::UndoManager &undo, const std::shared_ptr<RZPDFImprint> &proxy, QPointer<ObjectSelection> selection,
        const std::shared_ptr<const RZImageRep> &showing = nullptr);
    static bool isContentImage(const RZPDFImprint &item);
    // The pop-up that travels with an annotation: its own, while it is still linked to it.
    static std::shared_ptr<RZPDFAnnotationPopup> popupOf(const std::shared_ptr<RZPDFImprint> &item);
    // The pop-up to put on a page with an annotation: popupOf, else a new note indicator for
    // a copy whose pop-up the page shows as one; none without a pop-up.
    static std::shared_ptr<RZPDFAnnotationPopup> popupToPlace(const std::shared_ptr<RZPDFImprint> &item);
    // After a move by `applied`: registers moving the objects back (and that step's inverse).
    static void registerTransform(qbpdf::UndoManager &undo, const QTransform &applied, const Items &items);
    // After a resize: registers restoring `before` (and that step's inverse, back to `after`).
    static void registerReposition(qbpdf::UndoManager &undo, const Items &items, const ObjectSelection::Positions &before,
                                   const ObjectSelection::Positions &after);
};
