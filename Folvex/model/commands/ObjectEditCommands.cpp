/*
 * Carries out the editing commands on page objects: adding, removing, placing, stacking, locking,
 * merging and moving them, with undo. Most commands check permission, change the page, register a
 * replay of the inverse, mark the document edited, set the selection and redraw. A replay runs the
 * same method with an inverse record and so registers its own inverse, which is how redo works.
 * Adding and removing meet in addRemoveItems, or in its several-page form, and undo groups nest so
 * that a named command stays one step.
 */
#include "model/commands/ObjectEditCommands.h"

#include "model/commands/ObjectArrangement.h"
#include "model/commands/ObjectPlacement.h"
#include "model/annotations/RZPDFAnnotation.h"
#include "model/annotations/RZPDFAnnotationLine.h"
#include "model/document/RZPDFDocument.h"
#include "model/imprints/RZPDFAnnotationPopup.h"
#include "model/imprints/RZPDFImprint.h"
#include "model/page/RZPDFPage.h"
#include "model/view/CommandSnapshot.h"
#include "model/view/editing/PageObjectEdits.h"
#include "model/view/editing/PageViewContext.h"
#include "model/view/editing/SnapEngine.h"
#include "model/view/editing/TabOrder.h"
#include "model/view/editing/ToolState.h"
#include "model/view/notes/NoteWindowModel.h"
#include "model/view/tools/AnnotationTools.h"
#include "model/view/tools/StrokeTools.h"

#include <QBPDFKit/annotations/QBPDFAnnotation.h>

#include <QDateTime>
#include <QPointer>

#include <algorithm>
#include <numeric>

using namespace Qt::StringLiterals;

namespace {

// Null for objects that are not annotations; the code below uses this to tell the two apart.
std::shared_ptr<QBPDFAnnotation> engineAnnotation(const RZPDFImprint &item)
{
    return std::dynamic_pointer_cast<QBPDFAnnotation>(item.pdfImprint());
}

// The box the built-in shapes come in, in points.
constexpr double kBuiltInShapeSize = 72;

bool isOn(const RZPDFImprint &item, const RZPDFPage &page)
{
    return item.page().get() == &page;
}

// The positions of `items` in the order their saved places stack them (the unsaved last), so
// that each saved place is right again when it is taken.
QList<qsizetype> savedOrder(const ObjectEditCommands::Items &items,
                            const std::optional<ObjectEditCommands::ImprintList> &saved)
{
    // Taking places from the lowest up matters: to put B and C back into A D with the saved order
    // A B C D, B goes to 1 and C to 2, giving A B C D. C first would give A D C, and then B would
    // give A B D C. Objects missing from the saved list sort past its end, and the stable sort
    // keeps them in the order given.
    QList<qsizetype> order(items.size());
    std::iota(order.begin(), order.end(), 0);
    if (!saved)
        return order;
    const auto placeOf = [&](qsizetype i) {
        const qsizetype at = saved->indexOf(items.at(i));
        return at < 0 ? saved->size() : at;
    };
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) { return placeOf(a) < placeOf(b); });
    return order;
}

} // namespace

ObjectEditCommands::ObjectEditCommands(PageViewContext &context, ObjectSelection &selection, ToolState &tool)
    : m_context(context), m_selection(selection), m_tool(tool)
{
}

// Everything the callback registers becomes one undo step.
void ObjectEditCommands::groupSteps(const std::function<void()> &steps)
{
    undo().beginUndoGrouping();
    steps();
    undo().endUndoGrouping();
}

// Commands work on the first page in view. Null when the view shows none or the index is out of
// range, so callers test it before use.
std::shared_ptr<RZPDFPage> ObjectEditCommands::editingPage() const
{
    const qsizetype index = m_context.firstPageInView();
    return index >= 0 && index < m_context.pageCount() ? m_context.page(index) : nullptr;
}

// The silent check, false also without a document. The placing commands and nudging use it because
// they report a refusal through their result; permitted() shows the message itself.
bool ObjectEditCommands::mayChange() const
{
    const auto document = m_context.document();
    return document && document->permissions().canModify();
}

bool ObjectEditCommands::permitted() const
{
    if (mayChange())
        return true;
    m_context.showMessage(tr("This document does not allow changes."));
    return false;
}

qbpdf::UndoManager &ObjectEditCommands::undo() const
{
    return m_context.undoManager();
}

// A replay must register its own inverse when it runs, or the undone step could not be redone. It
// captures its record by value, and the shared pointers in it keep removed objects alive while the
// history holds the step.
void ObjectEditCommands::registerReplay(std::function<void(ObjectEditCommands &)> replay)
{
    // The document's history may outlive the view these commands work in: a step of a closed
    // view does nothing.
    undo().registerUndo([self = QPointer<ObjectEditCommands>(this), replay = std::move(replay)] {
        if (self)
            replay(*self);
    });
}

void ObjectEditCommands::markChanged() const
{
    if (const auto document = m_context.document())
        document->setDocumentEdited(true);
}

void ObjectEditCommands::redraw() const
{
    m_context.setNeedsDisplay();
}

// --- Adding and removing ---

std::optional<ObjectEditCommands::PopupLink> ObjectEditCommands::takeOff(RZPDFPage &page,
                                                                         const std::shared_ptr<RZPDFImprint> &item)
{
    // Asked before the object leaves. When the object brings its own pop-up, both go and stay tied
    // to each other, so there is no link to remember; only a pop-up removed by itself needs one.
    const auto popup = PageObjectEdits::popupOf(item);
    page.removeImprint(item);
    if (popup) {
        page.removeImprint(popup);
        return std::nullopt;
    }
    const auto *asPopup = dynamic_cast<RZPDFAnnotationPopup *>(item.get());
    const auto parent = asPopup ? asPopup->parent() : nullptr;
    if (!parent)
        return std::nullopt;
    // A note without its pop-up has no text: the step keeps it to give it back.
    const auto engine = engineAnnotation(*parent);
    PopupLink link{parent, engine ? engine->contents() : QString()};
    static_cast<RZPDFAnnotationPopup *>(item.get())->setParent(nullptr);
    if (engine)
        engine->setContents(QString());
    // The annotation no longer has a note: Delete Note and the note window see that.
    if (const auto annotation = std::dynamic_pointer_cast<RZPDFAnnotation>(parent))
        annotation->setPopup(nullptr);
    return link;
}

void ObjectEditCommands::putOn(RZPDFPage &page, const std::shared_ptr<RZPDFImprint> &item,
                               const std::optional<ImprintList> &saved, const std::optional<PopupLink> &link)
{
    // Undoes takeOff: the object goes to its saved place or, without one, on top, its pop-up
    // directly above it, and a pop-up that was removed alone gets its parent and the note's text
    // back.
    const auto popup = PageObjectEdits::popupToPlace(item);
    // An object back in its saved place (the list may be shorter then: the last place is its end).
    qsizetype at = saved ? std::min(saved->indexOf(item), page.imprints()->size()) : -1;
    if (at >= 0)
        page.insertImprint(item, at);
    else
        at = page.insertImprintOnTop(item);
    // The pop-up may be on the page already, for instance when it was itself among the objects
    // added; it must not be inserted twice.
    if (popup && !isOn(*popup, page))
        page.insertImprint(popup, at + 1);
    if (link && link->parent) {
        if (auto *asPopup = dynamic_cast<RZPDFAnnotationPopup *>(item.get())) {
            asPopup->setParent(link->parent);
            if (const auto annotation = std::dynamic_pointer_cast<RZPDFAnnotation>(link->parent))
                annotation->setPopup(std::static_pointer_cast<RZPDFAnnotationPopup>(item));
            if (const auto engine = engineAnnotation(*link->parent))
                engine->setContents(link->text);
        }
    }
}

// Removes first, then adds, on one page, and registers the reverse step between the two. With A B
// C and B removed, the inverse adds B with the saved order A B C; undo finds place 1 there and
// rebuilds A B C from A C.
void ObjectEditCommands::addRemoveItems(const AddRemoveStep &step)
{
    if (!step.page)
        return;
    RZPDFPage &page = *step.page;
    // A content image leaving the page registers the undo of its drawing in this same step.
    undo().beginUndoGrouping();
    // A copy of the list, taken before anything leaves, because the inverse needs the places as
    // they were.
    const ImprintList saved = *page.imprints();
    Items removed;
    QList<std::optional<PopupLink>> links;
    for (const auto &item : step.removes) {
        // An object that left the page meanwhile is not part of this step.
        if (!item || !isOn(*item, page) || removed.contains(item))
            continue;
        // Links and removed objects grow together, so the same index finds an object's link when
        // the inverse puts it back. A pop-up that left with its annotation fails the test above
        // when its own turn comes, so it is not recorded twice.
        links.append(takeOff(page, item));
        removed.append(item);
    }
    // Removed objects must leave the selection before the rest of the step runs, or it would hold
    // objects that are no longer on the page.
    m_selection.selectNoChange([&] {
        Items kept = m_selection.items();
        for (const auto &item : removed)
            kept.removeAll(item);
        return kept;
    }());
    registerReplay([inverse = AddRemoveStep{removed, step.adds, step.page, saved, links}](ObjectEditCommands &self) {
        self.addRemoveItems(inverse);
    });
    markChanged();
    for (const qsizetype i : savedOrder(step.adds, step.savedList))
        putOn(page, step.adds.at(i), step.savedList, i < step.popupLinks.size() ? step.popupLinks.at(i) : std::nullopt);
    undo().endUndoGrouping();
    // New highlights, and whatever is added while the tool highlights text, are left unselected;
    // otherwise the added objects become the selection. A pure removal therefore ends with nothing
    // selected.
    const bool highlight = !step.adds.isEmpty() && step.adds.last()->kind() == ImprintKind::highlight;
    m_selection.select(highlight || m_tool.paletteItemHighlightsText() ? Items() : step.adds);
    redraw();
}

// The form of addRemoveItems for objects on several pages, as one step. Its inverse swaps the two
// lists.
void ObjectEditCommands::addRemoveItemsInPages(const MultiPageStep &step)
{
    MultiPageStep inverse{step.removes, step.adds, {}, false};
    // Orders are saved before any object moves, for the pages added to or, when nothing is added,
    // the pages removed from; the inverse looks them up by page.
    for (const PageEntry &entry : step.adds.isEmpty() ? step.removes : step.adds)
        if (entry.page)
            inverse.savedLists.append({entry.page, *entry.page->imprints()});
    undo().beginUndoGrouping();
    registerReplay([inverse](ObjectEditCommands &self) { self.addRemoveItemsInPages(inverse); });
    markChanged();
    if (!step.removes.isEmpty())
        m_selection.select({});
    for (const PageEntry &entry : step.removes)
        for (const auto &item : entry.items)
            if (entry.page && isOn(*item, *entry.page))
                // Pop-ups travel with their annotation as in the single-page step.
                takeOff(*entry.page, item);
    Items chosen;
    for (const PageEntry &entry : step.adds) {
        if (!entry.page)
            continue;
        const auto saved = std::find_if(step.savedLists.cbegin(), step.savedLists.cend(),
                                        [&entry](const auto &pair) { return pair.first == entry.page; });
        const std::optional<ImprintList> list = saved != step.savedLists.cend() ? std::optional(saved->second)
                                                                                 : std::nullopt;
        for (const qsizetype i : savedOrder(entry.items, list))
            putOn(*entry.page, entry.items.at(i), list, std::nullopt);
        // Only objects on the editing page can become the selection, and only when the step asks
        // for it. The inverse never asks, so undoing a removal over several pages selects nothing.
        if (step.select && entry.page == editingPage())
            chosen += entry.items;
    }
    undo().endUndoGrouping();
    // A step that only removes has already cleared the selection above.
    if (!step.adds.isEmpty())
        m_selection.select(chosen);
    redraw();
}

// Does nothing without an editing page. Embedded images are processed first, so the page's list is
// up to date when the new objects are compared with it and moved off their twins.
void ObjectEditCommands::addItems(Items items)
{
    const auto page = editingPage();
    if (!page || items.isEmpty())
        return;
    page->processEmbeddedImages();
    for (const auto &item : items)
        ObjectPlacement::moveOffTwins(*item, *page->imprints());
    addRemoveItems({items, {}, page, std::nullopt, {}});
    // Comes after the step because addRemoveItems still reads the current tool to decide what to
    // select. A locked tool stays active for the next object.
    if (!m_toolLocked)
        m_tool.setPaletteState(ToolState::edit);
}

// The objects are snapped before they are added, so the shift belongs to the same undo step; with
// the grid off gridSnap() returns an empty function and they stay where they are.
void ObjectEditCommands::addItemsOnGrid(Items items)
{
    if (const auto snap = gridSnap())
        ObjectPlacement::snapTopmostToGrid(items, snap);
    addItems(std::move(items));
}

// Sorts the objects by page. Objects on one page take the single-page step, objects on several
// pages the larger one; objects without a page are left out of the sorting, and the single-page
// step skips them too.
void ObjectEditCommands::deleteItems(const Items &items)
{
    QList<PageEntry> entries;
    for (const auto &item : items) {
        const auto page = item->page();
        const auto entry = std::find_if(entries.begin(), entries.end(), [&page](const auto &e) { return e.page == page; });
        if (!page)
            continue;
        if (entry == entries.end())
            entries.append({page, {item}});
        else
            entry->items.append(item);
    }
    if (entries.size() > 1)
        addRemoveItemsInPages({{}, entries, {}, false});
    else
        addRemoveItems({{}, items, entries.isEmpty() ? editingPage() : entries.first().page, std::nullopt, {}});
}

// Looks at the first selected object only, and refuses unless it is an annotation whose pop-up is
// on a page.
bool ObjectEditCommands::deleteNoteOfSelection(const QString &actionName)
{
    const auto annotation = m_selection.hasSelection()
        ? std::dynamic_pointer_cast<RZPDFAnnotation>(m_selection.items().first())
        : nullptr;
    const auto popup = annotation ? annotation->popup() : nullptr;
    if (!popup || !popup->page() || !permitted())
        return false;
    // What is typed in its window counts first; the window then closes with the pop-up.
    if (const auto window = std::dynamic_pointer_cast<NoteWindowModel>(annotation->noteController())) {
        window->close();
        window->release();
    }
    undo().beginUndoGrouping();
    // Only the pop-up is deleted, so takeOff empties the annotation's text and keeps it with the
    // step; undo puts both back.
    deleteItems({popup});
    undo().setActionName(actionName);
    undo().endUndoGrouping();
    markChanged();
    return true;
}

void ObjectEditCommands::duplicateSelection()
{
    if (!permitted())
        return;
    // Objects that cannot be copied are left out, and when no copy remains no undo step is made.
    Items copies;
    for (const auto &item : m_selection.items())
        if (const auto copy = PageObjectEdits::copyOf(item))
            copies.append(copy);
    if (copies.isEmpty())
        return;
    undo().beginUndoGrouping();
    addItems(copies);
    undo().setActionName(u"FolvexMenuDuplicate"_s);
    undo().endUndoGrouping();
}

void ObjectEditCommands::deleteSelection(const QString &actionKey)
{
    if (m_selection.hasSelection())
        deleteObjects(m_selection.items(), actionKey);
}

// Unlike deleteSelection this takes objects the caller names. The outer group joins whatever
// deleteItems registers with the name, as one step.
void ObjectEditCommands::deleteObjects(const Items &items, const QString &actionKey)
{
    if (items.isEmpty() || !permitted())
        return;
    undo().beginUndoGrouping();
    deleteItems(PageObjectEdits::currentItems(items));
    undo().setActionName(actionKey);
    undo().endUndoGrouping();
}

void ObjectEditCommands::selectAllImprints()
{
    const auto page = editingPage();
    if (!page)
        return;
    Items chosen;
    // Locked objects, objects outside layer 0 and form widgets are passed over, so a command on
    // the whole selection does not reach them.
    for (const auto &item : *page->imprints())
        if (!item->storedForm().locked() && item->layer() == 0 && !item->storedForm().isFormWidget())
            chosen.append(item);
    m_selection.select(chosen);
    redraw();
}

// --- Placing ---

std::function<QPointF(QPointF)> ObjectEditCommands::gridSnap() const
{
    // An empty function stands for no snapping. The spacing is copied into the closure, so a later
    // change of the settings does not affect a function already handed out.
    const EditingSettings settings = m_context.settings();
    if (!settings.snapToGrid)
        return {};
    return [spacing = settings.gridlineEvery](QPointF point) { return SnapEngine::gridSnap(point, spacing); };
}

// Needs an editing page: the callers check that first. Rectangles are normalized before the united
// bounds are measured, since the fit to the page is worked out from those bounds.
void ObjectEditCommands::place(const Items &items, const QString &key)
{
    const auto page = editingPage();
    for (const auto &item : items)
        item->geometry().normalizeRectangle();
    ObjectPlacement::applyFit(items, ObjectPlacement::fitting(ObjectPlacement::unitedBounds(items).size(),
                                                              page->bounds()));
    undo().beginUndoGrouping();
    addItemsOnGrid(items);
    undo().setActionName(key);
    undo().endUndoGrouping();
}

// Gives the objects or the message to show, so that the callers can pass the message straight on.
std::variant<ObjectEditCommands::Items, QString> ObjectEditCommands::itemsToPlace(const QString &path) const
{
    if (!editingPage())
        return tr("The document has no page to place the item on.");
    QString error;
    if (auto items = ObjectPlacement::itemsOfOnePagePDF(path, &error))
        return *items;
    return error;
}

std::optional<QString> ObjectEditCommands::placeLibraryItem(const QString &path)
{
    if (!mayChange())
        return tr("This document does not allow changes.");
    const auto items = itemsToPlace(path);
    if (const auto *error = std::get_if<QString>(&items))
        return *error;
    place(std::get<Items>(items), u"FolvexMenuPaste"_s);
    return std::nullopt;
}

std::optional<QString> ObjectEditCommands::placeImprints(const Items &items)
{
    if (!mayChange())
        return tr("This document does not allow changes.");
    if (!editingPage())
        return tr("The document has no page to place the item on.");
    place(items, u"FolvexMenuPaste"_s);
    return std::nullopt;
}

// Like placeLibraryItem, but annotations among the objects get the current time and the author.
// This happens before they are placed, so it is no undo step of its own.
std::optional<QString> ObjectEditCommands::placeStamp(const QString &path, const QString &author)
{
    if (!mayChange())
        return tr("This document does not allow changes.");
    const auto items = itemsToPlace(path);
    if (const auto *error = std::get_if<QString>(&items))
        return *error;
    for (const auto &item : std::get<Items>(items)) {
        if (const auto annotation = engineAnnotation(*item)) {
            annotation->setModified(QDateTime::currentDateTime());
            annotation->setTitle(author);
        }
    }
    place(std::get<Items>(items), u"FolvexMenuPaste"_s);
    return std::nullopt;
}

std::optional<QString> ObjectEditCommands::placeShape(Shape shape)
{
    const auto page = editingPage();
    if (!mayChange())
        return tr("This document does not allow changes.");
    if (!page)
        return tr("The document has no page to place the shape on.");
    // Shapes are drawn from the origin to (72, 72), a box of one inch, and then go through the
    // same fitting and snapping as other placed objects.
    const QPointF corner(kBuiltInShapeSize, kBuiltInShapeSize);
    std::shared_ptr<RZPDFImprint> item;
    if (shape == Shape::line) {
        const auto line = std::static_pointer_cast<RZPDFAnnotationLine>(AnnotationTools::line(page, {}));
        line->setLineControlPointsOrigin({}, corner);
        item = line;
    } else {
        item = StrokeTools::rectangle(page, {});
        item->geometry().setRectControlPointsOrigin({}, corner, 0);
    }
    // Ends the creating state the drawing tools leave the object in, since no mouse drag will
    // finish it.
    item->setBeingCreated(false);
    place({item}, u"FolvexMenuPaste"_s);
    return std::nullopt;
}

// --- Stacking ---

ObjectEditCommands::Items ObjectEditCommands::documentOrder(Items items) const
{
    const auto page = editingPage();
    if (!page)
        return items;
    return ObjectArrangement::documentOrder(*page->imprints(), items);
}

void ObjectEditCommands::arrangeSelection(Arrangement arrangement)
{
    if (!m_selection.hasSelection() || !permitted())
        return;
    // Indexed by the value of the arrangement, so the keys must stay in the order of its
    // enumerators.
    static constexpr const char *keys[] = {"MenuMoveToFront", "MenuMoveForward", "MenuMoveBackward",
                                           "MenuMoveToBack"};
    // An image of the page content is restacked as a picture object, in the same step.
    undo().beginUndoGrouping();
    moveItems(replaceImageProxiesInSelection(), QString::fromLatin1(keys[int(arrangement)]), arrangement);
    undo().endUndoGrouping();
}

ObjectEditCommands::Items ObjectEditCommands::replaceImageProxiesInSelection()
{
    // The selection is brought up to date first, then images of the page content give way to
    // picture objects, which registers undo actions; callers therefore open a group before
    // calling. The selection is read again at the end because the replacement is given it to work
    // on.
    m_selection.selectNoChange(PageObjectEdits::currentItems(m_selection.items()));
    for (const auto &item : m_selection.items())
        if (PageObjectEdits::isContentImage(*item))
            PageObjectEdits::replaceImageProxyWithImageImprint(undo(), item, &m_selection);
    return m_selection.items();
}

void ObjectEditCommands::moveItems(const Items &items, const QString &key, Arrangement arrangement)
{
    const auto page = editingPage();
    if (!page)
        return;
    m_selection.select(items);
    // The order before the change is the whole undo record: restoring it is a matter of giving the
    // page this list again.
    const ImprintList saved = *page->imprints();
    arrange(*page, items, arrangement);
    m_selection.select(items);
    registerReplay([record = ArrangementRecord{page, saved, items}](ObjectEditCommands &self) {
        self.restoreArrangement(record);
    });
    undo().setActionName(key);
    markChanged();
    redraw();
}

void ObjectEditCommands::arrange(RZPDFPage &page, const Items &items, Arrangement arrangement) const
{
    const ImprintList list = *page.imprints();
    switch (arrangement) {
    case Arrangement::toFront:
        page.reorderImprints(ObjectArrangement::toFront(list, items));
        break;
    case Arrangement::forward:
        page.reorderImprints(ObjectArrangement::forward(list, items));
        break;
    case Arrangement::backward:
        page.reorderImprints(ObjectArrangement::backward(list, items));
        break;
    case Arrangement::toBack:
        page.reorderImprints(ObjectArrangement::toBack(list, items));
        break;
    }
}

void ObjectEditCommands::resetTabOrder(const QString &actionName)
{
    const auto page = editingPage();
    if (!page || !permitted())
        return;
    // Sorting works on a copy, so comparing it with the saved list shows whether there is anything
    // to do.
    const ImprintList saved = *page->imprints();
    const ImprintList sorted = TabOrder::withFieldsInReadingOrder(saved);
    // Fields already in reading order leave no undo step.
    if (sorted == saved)
        return;
    page->reorderImprints(sorted);
    registerReplay([record = ArrangementRecord{page, saved, m_selection.items()}](ObjectEditCommands &self) {
        self.restoreArrangement(record);
    });
    undo().setActionName(actionName);
    markChanged();
    redraw();
}

void ObjectEditCommands::resetForm()
{
    const auto document = m_context.document();
    if (!document)
        return;
    // Views give up editing first, so that no field is still being edited when the values are
    // reset. The history is emptied afterwards, so neither the reset nor an earlier step can be
    // undone.
    m_context.resignViews();
    document->resetForm();
    undo().removeAllActions();
    markChanged();
    redraw();
}

// Puts the object directly under `above` in the drawing order, or on top of its layer when `above`
// is null. Refuses when both are the same object or lie on different pages, and gives false
// without an undo step when the order would not change.
bool ObjectEditCommands::moveImprint(const std::shared_ptr<RZPDFImprint> &item,
                                     const std::shared_ptr<RZPDFImprint> &above)
{
    const auto page = item ? item->page() : nullptr;
    if (!page || (above && (above == item || above->page() != page)) || !permitted())
        return false;
    const ImprintList saved = *page->imprints();
    ImprintList order = saved;
    if (above) {
        // The place is looked up after the removal: with A B C D and A to go under C, the list is
        // B C D, C is at 1, and the result is B A C D. The index from before the removal, 2, would
        // put A over C.
        order.removeAll(item);
        order.insert(order.indexOf(above), item);
    } else {
        order = ObjectArrangement::toFront(saved, {item});
    }
    if (order == saved)
        return false;
    page->reorderImprints(order);
    // The record names the item's own page, whichever page the view edits.
    registerReplay([record = ArrangementRecord{page, saved, m_selection.items()}](ObjectEditCommands &self) {
        self.restoreArrangement(record);
    });
    undo().setActionName(u"FolvexContextMenuArrange"_s);
    markChanged();
    redraw();
    return true;
}

// Swaps the recorded order with the present one, so one method serves undo and redo. The selection
// is the same in both directions.
void ObjectEditCommands::restoreArrangement(const ArrangementRecord &record)
{
    if (!record.page)
        return;
    const ImprintList now = *record.page->imprints();
    record.page->reorderImprints(record.list);
    markChanged();
    registerReplay([inverse = ArrangementRecord{record.page, now, record.select}](ObjectEditCommands &self) {
        self.restoreArrangement(inverse);
    });
    m_selection.select(record.select);
    redraw();
}

// --- Locking and merging ---

void ObjectEditCommands::toggleLockItems(const Items &items)
{
    // Each object flips on its own, so running the same list again restores a mix of locked and
    // unlocked objects exactly; the method is its own inverse.
    bool someLocked = false;
    for (const auto &item : items) {
        const bool locked = !item->storedForm().locked();
        item->storedForm().setLocked(locked);
        someLocked = someLocked || locked;
        if (const auto page = item->page())
            page->pageChanged(item, item->geometry().bounds(), item->geometry().bounds());
    }
    markChanged();
    registerReplay([items](ObjectEditCommands &self) { self.toggleLockItems(items); });
    // As soon as one object became locked the selection is cleared; after a pure unlock the freed
    // objects are selected.
    m_selection.select(someLocked ? Items() : items);
    redraw();
}

void ObjectEditCommands::lockSelection()
{
    if (!m_selection.hasSelection() || !permitted())
        return;
    toggleLockItems(m_selection.items());
    undo().setActionName(u"MenuLock"_s);
}

void ObjectEditCommands::unlockAll()
{
    if (!permitted())
        return;
    const auto page = editingPage();
    // Hands over only the locked objects of layer 0, so the toggle can only unlock here.
    toggleLockItems(page ? page->lockedItemsInLayer(0) : Items());
    undo().setActionName(u"MenuUnlockAll"_s);
}

// Tells objects apart by whether an annotation stands behind them, not by whether they are form
// fields.
ObjectEditCommands::Items ObjectEditCommands::selectedNonFormImprints() const
{
    Items chosen;
    for (const auto &item : m_selection.items())
        if (!engineAnnotation(*item))
            chosen.append(item);
    return chosen;
}

void ObjectEditCommands::mergeSelection(const QString &actionName)
{
    if (selectedNonFormImprints().isEmpty() || !permitted())
        return;
    // The whole selection goes into the record, annotations included; mergeUnMerge skips those,
    // but undo then selects everything that was selected before.
    mergeUnMerge({m_selection.items(), {}});
    undo().setActionName(actionName);
}

// One of the record's two lists is filled and tells the direction: objects in `merge` are
// flattened, objects in `takeOut` released. The inverse swaps the lists, and since `takeOut` is
// what gets selected, merging clears the selection and undoing it brings it back.
void ObjectEditCommands::mergeUnMerge(const MergeRecord &record)
{
    registerReplay([inverse = MergeRecord{record.takeOut, record.merge}](ObjectEditCommands &self) {
        self.mergeUnMerge(inverse);
    });
    markChanged();
    const bool merging = !record.merge.isEmpty();
    for (const auto &item : merging ? record.merge : record.takeOut) {
        if (engineAnnotation(*item))
            continue;
        item->storedForm().setFlatten(merging);
        if (const auto page = item->page())
            page->pageChanged(item, item->geometry().bounds(), item->geometry().bounds());
    }
    m_selection.select(record.takeOut);
    redraw();
}

#include "moc_ObjectEditCommands.cpp"

// --- Aligning, distributing, nudging ---

namespace {

// One extent per object in the same order, because the offsets worked out from them are matched to
// the objects by index.
QList<Arrangers::Extent> extentsOf(const ObjectEditCommands::Items &items)
{
    QList<Arrangers::Extent> extents;
    extents.reserve(items.size());
    for (const auto &item : items)
        extents.append({item->geometry().drawnBounds(), item->geometry().centerPoint()});
    return extents;
}

} // namespace

// Applies offset i to selected object i. Zero offsets move nothing, and an empty list leaves no
// undo step. The positions before and after are recorded, so undo goes back to exact places rather
// than subtracting offsets.
void ObjectEditCommands::repositionSelection(const QList<QPointF> &offsets)
{
    if (offsets.isEmpty())
        return;
    const Items items = m_selection.items();
    const ObjectSelection::Positions before = m_selection.positionsOfSelection();
    for (qsizetype i = 0; i < items.size() && i < offsets.size(); ++i)
        if (!offsets.at(i).isNull())
            PageObjectEdits::moveBy(items.at(i), QTransform::fromTranslate(offsets.at(i).x(), offsets.at(i).y()));
    markChanged();
    PageObjectEdits::registerReposition(undo(), items, before, m_selection.positionsOfSelection());
    undo().setActionName(u"MenuAlign"_s);
    redraw();
}

void ObjectEditCommands::alignSelection(Arrangers::Alignment alignment)
{
    // Without an editing page an empty rectangle takes the place of the page's bounds.
    const auto page = editingPage();
    repositionSelection(
        Arrangers::alignOffsets(extentsOf(m_selection.items()), alignment, page ? page->bounds() : QRectF()));
}

void ObjectEditCommands::distributeSelection(Arrangers::Axis axis)
{
    repositionSelection(Arrangers::distributeOffsets(extentsOf(m_selection.items()), axis));
}

void ObjectEditCommands::takeStyleState(CommandSnapshot &snapshot) const
{
    // No shown value means the selection has no wrap setting; `selectedWrap` is then false as
    // well, so `hasWraps` has to be read first.
    const std::optional<bool> wrap = shownValue(StyleProperties::textWrap());
    snapshot.hasWraps = wrap.has_value();
    snapshot.selectedWrap = wrap.value_or(false);
}

// Moves by whole steps and tells the caller whether it moved, was refused or had nothing to move;
// it shows no message itself. While the tool fills forms and selects text, objects are not nudged.
ObjectEditCommands::Nudge ObjectEditCommands::nudgeSelection(float x, float y, const QString &actionKey)
{
    if (!m_selection.hasSelection() || m_tool.paletteItemFillsFormAndSelectsText())
        return Nudge::nothingToMove;
    if (!mayChange())
        return Nudge::refused;
    const EditingSettings settings = m_context.settings();
    float step = settings.snapToGrid ? float(settings.gridlineEvery) : settings.keyboardIncrement;
    // Written as a negation so that NaN is caught along with zero and negative values. With the
    // grid on and a spacing of 9, x = 1 moves by 9; with a spacing of 0, x = -1 moves by -18.
    if (!(step > 0))
        step = settings.snapToGrid ? 18 : 1;
    undo().beginUndoGrouping();
    // Content images become picture objects inside the group, so one undo takes back both the move
    // and the replacement. The returned list, not the earlier selection, is what gets moved.
    const Items items = replaceImageProxiesInSelection();
    const QTransform move = QTransform::fromTranslate(float(x * step), float(y * step));
    for (const auto &item : items)
        PageObjectEdits::moveBy(item, move);
    markChanged();
    // All objects share one translation, so the step stores that and not each position.
    PageObjectEdits::registerTransform(undo(), move, items);
    undo().setActionName(actionKey);
    undo().endUndoGrouping();
    redraw();
    return Nudge::moved;
}
