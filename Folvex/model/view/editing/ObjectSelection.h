#pragma once

#include "model/imprints/RZControlPoints.h"

#include <QList>
#include <QObject>
#include <QPointF>
#include <QRectF>
#include <memory>

class PageViewContext;
class RZPDFImprint;
class RZPDFPage;

// The page view's selected page objects, in the order they were selected (the last one last),
// with the hit test that selects at a point, the rubber band's result, and control-point
// snapshots for undoing a resize. Every change through select() reports selectionChanged once;
// selectNoChange() is for the undoable adding and removing of objects, which report themselves.
// Main thread.
class ObjectSelection : public QObject
{
    Q_OBJECT

public:
    using Items = QList<std::shared_ptr<RZPDFImprint>>;
    // One entry per selected object, in selection order.
    using Positions = QList<RZControlPoints>;

    explicit ObjectSelection(QObject *parent = nullptr) : QObject(parent) { }

    const Items &items() const { return m_items; }
    bool hasSelection() const { return !m_items.isEmpty(); }
    bool contains(const std::shared_ptr<RZPDFImprint> &imprint) const { return m_items.contains(imprint); }
    std::shared_ptr<RZPDFImprint> lastSelected() const { return m_items.isEmpty() ? nullptr : m_items.last(); }

    void selectNoChange(const Items &items) { m_items = items; }
    void select(const Items &items);
    void selectNone() { select({}); }

    // The click at `point` (page space of page `page`): a handle of a selected object grabs it
    // (answered in `controlPointItem`, selection unchanged, false); otherwise the object on top
    // is selected, toggled or, with nothing hit, the selection emptied. True when the click
    // leaves an object selected under the pointer. A document that may not be modified lets
    // only annotations be selected.
    struct Hit
    {
        bool selected = false;
        std::shared_ptr<RZPDFImprint> controlPointItem;
    };
    Hit selectItemAt(PageViewContext &context, qsizetype page, QPointF point, bool toggle);
    // What a rubber band over `rect` on page `page` makes the selection: the objects it
    // touches, plus the selected ones outside it; with `toggle` the selected ones inside it
    // drop out. Empty on a document that may not be modified.
    Items itemsSelectedBySelectionRect(PageViewContext &context, qsizetype page, const QRectF &rect,
                                       bool toggle) const;
    // The objects on top at a point, form fields dropped unless `keepFields` (the object tool
    // selects them as objects; the other tools fill them in or leave them).
    static Items objectsAt(PageViewContext &context, qsizetype page, QPointF point, bool dropHidden,
                           bool keepFields = false);
    // The selected object with a handle under `point`; none when there is none.
    std::shared_ptr<RZPDFImprint> controlPointItemAt(QPointF point, float zoom) const;

    Positions positionsOfSelection() const;
    // Object i gets entry i; entries beyond the selection are ignored.
    void setPositionsOfSelection(const Positions &positions);

    // The union of the objects' areas with handles at `zoom`; of their bounds (precise).
    QRectF selectionBoundsRectangle(float zoom) const;
    QRectF selectionBoundsRectanglePrecise() const;
    // The average of the objects' centres; (0, 0) for an empty selection.
    QPointF centerPointOfSelection() const;
    // Redraws every selected object's area with handles.
    void selectionNeedsDisplay(PageViewContext &context, qsizetype page) const;
    // A selected object is locked: the selection may not be dragged.
    bool containsLockedItem() const;

    // Exactly one object, a plain picture or an image of the page content (not a subclass).
    bool hasSingleImageSelected() const;
    bool hasSingleTextItemSelected() const;
    bool hasAtLeastOneTextItemSelected() const;
    // Something selected on `page` that a copy would carry.
    bool hasCopyableSelection(const RZPDFPage &page) const;
    // Image locking of a page's pictures and content images: 0 unlocks them, 2 locks them, 1
    // locks those covering more than 60 % of the page; other modes change nothing.
    static void lockImagesInPage(RZPDFPage &page, int mode);

signals:
    void selectionChanged();

private:
    Items m_items;
};
