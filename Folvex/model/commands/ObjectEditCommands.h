#pragma once

#include "model/commands/Arrangers.h"
#include "model/commands/StyleProperty.h"
#include "model/view/editing/ObjectSelection.h"

#include <QBPDFKit/support/UndoManager.h>

#include <QObject>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <variant>

struct CommandSnapshot;
class PageViewContext;
class RZPDFImprint;
class RZPDFPage;
class ToolState;
namespace qbpdf {
class UndoManager;
}

// The page view's commands on page objects, each one undo step named by its action key: adding
// and removing objects (with their pop-ups, back at their old stacking places), placing twins,
// restacking, locking, merging into the page and the style of the selection. Every replay
// registers its own reverse, so undo and redo alternate for ever. Works on the editing page of
// a PageViewContext, the window's or a headless one. Main thread.
class ObjectEditCommands : public QObject
{
    Q_OBJECT

public:
    using Items = ObjectSelection::Items;
    using ImprintList = QList<std::shared_ptr<RZPDFImprint>>;

    // The note a removed pop-up leaves: the annotation it belonged to and that one's text.
    struct PopupLink
    {
        std::shared_ptr<RZPDFImprint> parent;
        QString text;
    };
    // Adding and removing on one page; `savedList` (the page's list before the step this one
    // undoes) puts objects back at their old places, `popupLinks` (one per added object)
    // relinks pop-ups that were taken off alone.
    struct AddRemoveStep
    {
        Items adds;
        Items removes;
        std::shared_ptr<RZPDFPage> page;
        std::optional<ImprintList> savedList;
        QList<std::optional<PopupLink>> popupLinks;
    };
    // One page's share of a step over several pages.
    struct PageEntry
    {
        std::shared_ptr<RZPDFPage> page;
        Items items;
    };
    struct MultiPageStep
    {
        QList<PageEntry> adds;
        QList<PageEntry> removes;
        QList<std::pair<std::shared_ptr<RZPDFPage>, ImprintList>> savedLists;
        bool select = false;
    };
    // A page's list put back, and what is selected afterwards.
    struct ArrangementRecord
    {
        std::shared_ptr<RZPDFPage> page;
        ImprintList list;
        Items select;
    };
    struct MergeRecord
    {
        Items merge;
        Items takeOut;
    };
    enum class Arrangement { toFront, forward, backward, toBack };

    ObjectEditCommands(PageViewContext &context, ObjectSelection &selection, ToolState &tool);

    std::shared_ptr<RZPDFPage> editingPage() const;

    // --- Adding and removing ---
    void addRemoveItems(const AddRemoveStep &step);
    void addRemoveItemsInPages(const MultiPageStep &step);
    // New objects on the editing page: each twin of an object already there (same class, turn
    // and box) moves on, a text object down by its height (8 at least), others by (8, -8).
    void addItems(Items items);
    // The same, after moving them together so that the topmost lands on the grid while
    // snapping to the grid is on.
    void addItemsOnGrid(Items items);
    // Removes the objects from their pages: one page's step, or one over several pages.
    void deleteItems(const Items &items);
    // Copies of the selection added as twins ("FolvexMenuDuplicate").
    void duplicateSelection();
    // Removes the selected objects as one step named `actionKey` (Cut names it after itself).
    void deleteSelection(const QString &actionKey = QStringLiteral("FolvexMenuDelete"));
    // Removes the objects, on any pages, as one step named `actionKey` (the annotations pane's
    // Delete); nothing when the document may not be changed.
    void deleteObjects(const Items &items, const QString &actionKey = QStringLiteral("FolvexMenuDelete"));
    // The objects of the editing page that are neither locked nor merged, form fields left out.
    void selectAllImprints();
    // Closes the note window of the first selected annotation and removes its pop-up, and with
    // it the note's text, as one step named `actionName`. False, nothing changed, without such a
    // pop-up or when the document may not be changed.
    bool deleteNoteOfSelection(const QString &actionName);

    // --- Stacking, locking, merging ---
    void arrangeSelection(Arrangement arrangement);
    void restoreArrangement(const ArrangementRecord &record);
    // Moves `item` within its page directly under `above` (one place before it in the list, so
    // in tab order too), or without one to the top of its layer, as one step named
    // "FolvexContextMenuArrange"; the selection stays. False, nothing changed, for an `above`
    // on another page, an order that stays, or a document that may not be changed.
    bool moveImprint(const std::shared_ptr<RZPDFImprint> &item, const std::shared_ptr<RZPDFImprint> &above);
    // The editing page's text, button and choice fields sorted into reading order at the end of
    // its list (Tab then walks them by rows), as one step named `actionName`.
    void resetTabOrder(const QString &actionName);
    // Every field of the document back to its default value, after the open editor keeps what
    // was typed. The undo history goes: it cannot be undone, and older steps would undo into
    // values that are gone.
    void resetForm();
    void toggleLockItems(const Items &items);
    void lockSelection();
    void unlockAll();
    // Merges the selected objects that are not annotations into the page, named `actionName`.
    void mergeSelection(const QString &actionName);
    void mergeUnMerge(const MergeRecord &record);
    Items selectedNonFormImprints() const;

    // --- Placing ---
    // The objects of a library item's one-page PDF, shrunk to fit the editing page when larger,
    // centred, snapped to the grid and added as one step; the message to show, nothing
    // changed, when there is nothing to place.
    std::optional<QString> placeLibraryItem(const QString &path);
    // A stamp: as a library item, its annotations titled `author` (empty clears) and dated now.
    std::optional<QString> placeStamp(const QString &path, const QString &author);
    // Objects without page (shapes, marks) fitted, centred and added as one step.
    std::optional<QString> placeImprints(const Items &items);
    enum class Shape { line, rectangle };
    // A built-in shape of the editing bar's style: a line rising from bottom left to top
    // right, or a rectangle.
    std::optional<QString> placeShape(Shape shape);

    // --- Aligning, distributing, nudging ---
    // Each moves the selected objects as one step named "MenuAlign"; no step without a
    // selection (distributing: fewer than three objects).
    void alignSelection(Arrangers::Alignment alignment);
    void distributeSelection(Arrangers::Axis axis);
    enum class Nudge { moved, refused, nothingToMove };
    // Moves the selection by (x, y) steps as one step named `actionKey`: a step is the grid
    // spacing while snapping to the grid, else the keyboard increment. Refused on a document
    // that may not be changed; nothing to move without a selection or with the text tool.
    Nudge nudgeSelection(float x, float y, const QString &actionKey);

    // --- Style of the selection ---
    // Applies `value` to every selected object that has the property, as one named step, and
    // announces it; with the scribble or polygon tool locked only the announcement is made.
    template <class Value>
    void setStyleOfSelection(const StyleProperty<Value> &property, const std::optional<Value> &value);
    template <class Value>
    void setStylesOfSelection(const StyleProperty<Value> &property, const PropertyWrite<Value> &write);
    // Runs `steps` as one undo step, named as the last of them names itself.
    void groupSteps(const std::function<void()> &steps);
    // The value a control shows: the last selected object's that has the property.
    template <class Value>
    std::optional<Value> shownValue(const StyleProperty<Value> &property) const
    {
        const auto values = property.valuesOf(m_selection.items());
        return values.isEmpty() ? std::nullopt : values.last();
    }

    // The style state the window's command rules read: whether the selection has a wrap
    // setting, and the one shown.
    void takeStyleState(CommandSnapshot &snapshot) const;

    // The stacking order of objects, by their places on the editing page.
    Items documentOrder(Items items) const;

    // Whether the editing bar's tool lock is on: after adding, the tool stays.
    void setToolLocked(bool locked) { m_toolLocked = locked; }

signals:
    // The selection's style changed (or was chosen for new objects): the property's key and value.
    void styleAnnounced(const Items &selection, const QString &key, const QVariant &value);

private:
    // The document may be changed; otherwise says so and answers false.
    bool permitted() const;
    bool mayChange() const;
    qbpdf::UndoManager &undo() const;
    // Registers `replay` as the undo of the step being made, run on these commands.
    void registerReplay(std::function<void(ObjectEditCommands &)> replay);
    // Puts picture objects in the place of the selected images of the page content; answers
    // the selection.
    Items replaceImageProxiesInSelection();
    // Fits, snaps and adds placed objects, named `key`.
    void place(const Items &items, const QString &key);
    // The objects of an item's PDF, or the message why there are none.
    std::variant<Items, QString> itemsToPlace(const QString &path) const;
    std::function<QPointF(QPointF)> gridSnap() const;
    void markChanged() const;
    void redraw() const;
    // Moves selected object i by offsets[i], as one "MenuAlign" step; nothing for no offsets.
    void repositionSelection(const QList<QPointF> &offsets);
    // Runs `arrange` on the editing page as one step named `key`.
    void moveItems(const Items &items, const QString &key, Arrangement arrangement);
    void arrange(RZPDFPage &page, const Items &items, Arrangement arrangement) const;
    std::optional<PopupLink> takeOff(RZPDFPage &page, const std::shared_ptr<RZPDFImprint> &item);
    void putOn(RZPDFPage &page, const std::shared_ptr<RZPDFImprint> &item, const std::optional<ImprintList> &saved,
               const std::optional<PopupLink> &link);

    PageViewContext &m_context;
    ObjectSelection &m_selection;
    ToolState &m_tool;
    bool m_toolLocked = false;
};

template <class Value>
void ObjectEditCommands::setStylesOfSelection(const StyleProperty<Value> &property, const PropertyWrite<Value> &write)
{
    markChanged();
    if (write.objects != m_selection.items())
        m_selection.select(write.objects);
    const Items objects = m_selection.items();
    PropertyWrite<Value> reverse{objects, property.valuesOf(objects)};
    registerReplay([property, reverse](ObjectEditCommands &self) { self.setStylesOfSelection(property, reverse); });
    property.apply(objects, write.values);
    redraw();
}

template <class Value>
void ObjectEditCommands::setStyleOfSelection(const StyleProperty<Value> &property, const std::optional<Value> &value)
{
    if (!permitted())
        return;
    Items announced = m_selection.items();
    if (m_toolLocked && StyleProperties::drawingToolHoldsStyle(m_tool)) {
        announced.clear();
    } else if (m_selection.hasSelection()) {
        undo().beginUndoGrouping();
        // An image of the page content takes a colour only as a picture object.
        if constexpr (std::is_same_v<Value, QBPDFColor>) {
            if (&property == &StyleProperties::color())
                announced = replaceImageProxiesInSelection();
        }
        const auto count = property.valuesOf(announced).size();
        setStylesOfSelection(property, PropertyWrite<Value>{announced, QList<std::optional<Value>>(count, value)});
        undo().setActionName(QString::fromLatin1(property.actionKey));
        undo().endUndoGrouping();
    }
    emit styleAnnounced(announced, QString::fromLatin1(property.key), property.announced(value));
}
