#pragma once

#include "services/pageview/CursorRects.h"
#include "services/pageview/PageContentUpdates.h"

#include <QBPDFKit/geometry/GeometryHelpers.h>

#include <QList>
#include <QRectF>
#include <QString>
#include <memory>
#include <optional>

namespace qbpdf {
class Interactable;
}
class RZPDFDocument;
class RZPDFPage;

// The fine-selection tool: picking, moving, resizing and deleting the objects of a page's own
// content (a text run, an image, a path), which the engine groups under a point as an
// Interactable. Points and rectangles are in page space (the page's visible box, y up); the view
// converts. Every change rewrites the page content through the engine and is one undo step of the
// document; the undo steps reach the tool weakly and do nothing once it is gone. Main thread.
class FineSelection : public std::enable_shared_from_this<FineSelection>
{
public:
    // A press must move this far (page units) before the selection follows the pointer.
    static constexpr double kDragThreshold = 3.0;
    // A press this close to the selected object still grabs it.
    static constexpr double kKeepSelectedMargin = 2.5;
    // Handle squares for the press, in page units; also the smallest side a resize leaves.
    static constexpr double kHandleSize = 5.0;

    enum class Outcome { Done, Nothing, NeedsPermission, Refused };

    static std::shared_ptr<FineSelection> create(const std::weak_ptr<RZPDFDocument> &document,
                                                 PageContentUpdates updates);

    // The page the tool works on; a new page drops the selection.
    void setEditingPage(const std::shared_ptr<RZPDFPage> &page);
    std::shared_ptr<RZPDFPage> editingPage() const { return m_page; }

    // Hover: with Command held, the boxes of every node of the object under the point (kept
    // when there is none there); without, none. Answers whether the view must redraw.
    bool prepareForBounds(QPointF point, bool commandHeld);
    const QList<QRectF> &allBounds() const { return m_allBounds; }

    // Selects the object at the point; with `onlyIfNotInsideCurrentlySelected` a point on or
    // near the selected object keeps it.
    void selectInteractable(QPointF point, bool onlyIfNotInsideCurrentlySelected);
    bool selectedInteractableContainsPoint(QPointF point) const;
    std::shared_ptr<qbpdf::Interactable> selectedInteractable() const { return m_selected; }
    bool hasSelectedInteractable() const { return m_selected != nullptr; }
    void clearSelectedInteractable() { m_selected = nullptr; }

    // The press: which handle of the selected object it grabs, then the selection at the point.
    void press(QPointF point);
    // A drag step from the press point: the target rectangle follows the grabbed handle, once
    // the pointer has left the threshold around the press.
    void drag(QPointF location, QPointF downPoint);
    // The release: the object is moved into the target rectangle, undoably.
    Outcome release(QPointF location, QPointF downPoint);
    std::optional<QRectF> draggingRect() const { return m_draggingRect; }
    std::optional<qbpdf::DragArea> draggingArea() const { return m_draggingArea; }

    // Moves and resizes the object to the rectangle; undo puts it back where it was.
    Outcome position(const std::shared_ptr<RZPDFPage> &page, const std::shared_ptr<qbpdf::Interactable> &interactable,
                     const QRectF &rect);
    // Delete: the selected content object, with the document's permission to assemble.
    Outcome deleteSelected();
    // Removes the object from the page content as one undo step of the document; undo restores
    // and reselects it. Taken by value: the selection it may come from is cleared meanwhile.
    Outcome deleteInteractable(std::shared_ptr<qbpdf::Interactable> interactable);
    // The message of the last refusal.
    QString refusal() const { return m_refusal; }

    // The handle cursors of a selected object's rectangle in view coordinates, handles of
    // 5 / scale.
    static void draggingCursors(const QRectF &viewRect, double scale, CursorRects &rects);
    // "text", "image" or "path": what the object mainly draws (the kind of its smallest node
    // that draws anything).
    static QString kindOf(const qbpdf::Interactable &interactable);

private:
    FineSelection(const std::weak_ptr<RZPDFDocument> &document, PageContentUpdates updates);
    Outcome refuse(const QString &message);

    std::weak_ptr<RZPDFDocument> m_document;
    PageContentUpdates m_updates;
    std::shared_ptr<RZPDFPage> m_page;
    QList<QRectF> m_allBounds;
    std::shared_ptr<qbpdf::Interactable> m_selected;
    std::optional<qbpdf::DragArea> m_draggingArea;
    std::optional<QRectF> m_draggingRect;
    bool m_dragStarted = false;
    QString m_refusal;
};
