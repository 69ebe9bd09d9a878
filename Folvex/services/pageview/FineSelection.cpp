/*
 * Turns presses, drags and releases on the editing page into rewrites of its content objects.
 * press() notes which part of the selected object is grabbed, drag() only computes a target
 * rectangle, and release() hands that target to position(), which changes the page. Moves and
 * deletions both finish by refreshing the page's views, registering undo and marking the document
 * edited. Each change answers with an Outcome.
 */
#include "services/pageview/FineSelection.h"

#include "model/document/RZPDFDocument.h"
#include "model/page/RZPDFPage.h"

#include <QBPDFKit/content/Interactable.h>
#include <QBPDFKit/content/Node.h>
#include <QBPDFKit/page/QBPDFPage.h>

#include <QScopeGuard>

using namespace Qt::StringLiterals;

namespace {

double distance(QPointF a, QPointF b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

} // namespace

std::shared_ptr<FineSelection> FineSelection::create(const std::weak_ptr<RZPDFDocument> &document,
                                                     PageContentUpdates updates)
{
    return std::shared_ptr<FineSelection>(new FineSelection(document, std::move(updates)));
}

FineSelection::FineSelection(const std::weak_ptr<RZPDFDocument> &document, PageContentUpdates updates)
    : m_document(document), m_updates(std::move(updates))
{
}

void FineSelection::setEditingPage(const std::shared_ptr<RZPDFPage> &page)
{
    // The same page again keeps the selection, which a second press needs in order to drag the
    // object. For another page everything is dropped, since the boxes and target rectangle are in
    // the old page's space.
    if (page == m_page)
        return;
    m_page = page;
    m_selected = nullptr;
    m_allBounds.clear();
    m_draggingArea.reset();
    m_draggingRect.reset();
}

bool FineSelection::prepareForBounds(QPointF point, bool commandHeld)
{
    const auto pdfPage = m_page ? m_page->pdfPage() : nullptr;
    if (!pdfPage || !pdfPage->hasStreamStructure())
        return false;
    if (!commandHeld) {
        m_allBounds.clear();
        return false;
    }
    // With no object under the point the earlier boxes stay, so they do not flicker off while the
    // pointer crosses gaps.
    if (const auto hit = pdfPage->interactable(point))
        m_allBounds = hit->allBounds();
    return true;
}

void FineSelection::selectInteractable(QPointF point, bool onlyIfNotInsideCurrentlySelected)
{
    if (onlyIfNotInsideCurrentlySelected && m_selected) {
        const double margin = kKeepSelectedMargin;
        // Bounds from x = 10 to 50 keep the selection for points from 7.5 to 52.5.
        if (m_selected->bounds().adjusted(-margin, -margin, margin, margin).contains(point))
            return;
    }
    const auto pdfPage = m_page ? m_page->pdfPage() : nullptr;
    // The engine's answer is taken as it is, so a null result drops the selection.
    m_selected = pdfPage ? pdfPage->interactable(point) : nullptr;
}

bool FineSelection::selectedInteractableContainsPoint(QPointF point) const
{
    return m_selected && m_selected->bounds().contains(point);
}

void FineSelection::press(QPointF point)
{
    // The grabbed area comes from the selection as it was before this press, so it must be read
    // before selectInteractable(). With nothing selected, a press picks an object but leaves no
    // area, and drag() does nothing until the next press.
    m_draggingArea = m_selected ? qbpdf::dragArea(m_selected->bounds(), point, kHandleSize) : std::nullopt;
    m_draggingRect.reset();
    m_dragStarted = false;
    selectInteractable(point, true);
}

void FineSelection::drag(QPointF location, QPointF downPoint)
{
    if (!m_selected || !m_draggingArea)
        return;
    // The threshold counts only until the drag has begun; later the pointer may come back close to
    // the press point and the rectangle still follows. From (0, 0), a move to (2, 2) is about 2.83
    // and is ignored, while (3, 1) is about 3.16 and starts the drag.
    if (!m_dragStarted && distance(location, downPoint) <= kDragThreshold)
        return;
    m_dragStarted = true;
    // Computed from the object's unchanged bounds and the whole offset since the press, so steps
    // do not accumulate.
    m_draggingRect = qbpdf::adjust(m_selected->bounds(), *m_draggingArea, location - downPoint, kHandleSize);
}

FineSelection::Outcome FineSelection::release(QPointF location, QPointF downPoint)
{
    const auto document = m_document.lock();
    if (document && !document->permissions().canModify())
        return Outcome::NeedsPermission;
    if (!m_selected || !m_page || !m_dragStarted)
        return Outcome::Nothing;
    // One last step takes in the release point. m_dragStarted must still be set here, or a release
    // near the press point would be held back by the threshold.
    drag(location, downPoint);
    m_dragStarted = false;
    if (!m_draggingRect)
        return Outcome::Nothing;
    // The preview rectangle is cleared whether or not the move succeeds.
    const QRectF target = *std::exchange(m_draggingRect, std::nullopt);
    return position(m_page, m_selected, target);
}

FineSelection::Outcome FineSelection::position(const std::shared_ptr<RZPDFPage> &page,
                                               const std::shared_ptr<qbpdf::Interactable> &interactable, const QRectF &rect)
{
    // Read before the move, because undo needs the place the object is leaving.
    const QRectF old = interactable->bounds();
    const auto pdfPage = page->pdfPage();
    if (!pdfPage || !pdfPage->position(interactable, rect))
        return refuse(u"The object cannot be moved: its page content cannot be rewritten."_s);
    m_updates.refresh(*page);
    m_allBounds.clear();
    m_selected = interactable;
    if (const auto document = m_document.lock()) {
        // Undoing positions the object back, which registers the redo the same way.
        const std::weak_ptr<FineSelection> weakSelf = weak_from_this();
        // The page and object are held by shared pointer, so the step still has them after the
        // tool has turned to another page.
        document->undoManager().registerUndo([weakSelf, page, interactable, old] {
            if (const auto self = weakSelf.lock())
                self->position(page, interactable, old);
        });
        document->setDocumentEdited(true);
    }
    return Outcome::Done;
}

FineSelection::Outcome FineSelection::deleteSelected()
{
    const auto document = m_document.lock();
    if (document && !document->permissions().canAssembleDocument())
        return Outcome::NeedsPermission;
    return m_selected ? deleteInteractable(m_selected) : Outcome::Nothing;
}

FineSelection::Outcome FineSelection::deleteInteractable(std::shared_ptr<qbpdf::Interactable> interactable)
{
    const auto pdfPage = m_page ? m_page->pdfPage() : nullptr;
    if (!pdfPage)
        return Outcome::Nothing;
    // The engine refuses quietly (a shared form, a structure it could not read): a removal
    // always writes the page's content anew, so an unchanged stream means nothing happened.
    const auto before = pdfPage->potentialNewStream();
    const auto document = m_document.lock();
    // The engine page registers the content's undo on the document's manager: one step with the view's.
    if (document)
        document->undoManager().beginUndoGrouping();
    // Closes the group on every return below, the refusal included. It is declared after the
    // document pointer, so it runs while that pointer still holds the document.
    const auto grouped = qScopeGuard([&document] {
        if (document)
            document->undoManager().endUndoGrouping();
    });
    if (interactable->isRemoveable())
        pdfPage->remove(interactable);
    if (!interactable->isRemoveable() || pdfPage->potentialNewStream() == before)
        return refuse(u"The object cannot be removed: its page content cannot be rewritten."_s);
    m_updates.refresh(*m_page);
    clearSelectedInteractable();
    if (document) {
        const std::weak_ptr<FineSelection> weakSelf = weak_from_this();
        // The first step reselects the object and the second clears the selection, so that the
        // selection can follow the content through undo and redo.
        m_updates.registerViewSteps(
            m_page,
            [weakSelf, interactable] {
                if (const auto self = weakSelf.lock())
                    self->m_selected = interactable;
            },
            [weakSelf] {
                if (const auto self = weakSelf.lock())
                    self->clearSelectedInteractable();
            });
        document->undoManager().setActionName(u"FolvexMenuDelete"_s);
        document->setDocumentEdited(true);
    }
    return Outcome::Done;
}

FineSelection::Outcome FineSelection::refuse(const QString &message)
{
    // Not cleared by a later success, so the message is meaningful only right after an Outcome of
    // Refused.
    m_refusal = message;
    return Outcome::Refused;
}

void FineSelection::draggingCursors(const QRectF &viewRect, double scale, CursorRects &rects)
{
    using Area = qbpdf::DragArea;
    using RZCursorTable::Cursor;
    // Dividing by the scale keeps the handles' screen size: at scale 2 they are 2.5 view units,
    // which is 5 on screen.
    for (const auto &[rect, area] : qbpdf::dragAreas(viewRect, kHandleSize / scale)) {
        switch (area) {
        case Area::topLeft:
        case Area::bottomRight:
            rects.add(rect, Cursor::NWSE);
            break;
        case Area::top:
        case Area::bottom:
            rects.add(rect, Qt::SizeVerCursor);
            break;
        case Area::topRight:
        case Area::bottomLeft:
            rects.add(rect, Cursor::NESW);
            break;
        case Area::left:
        case Area::right:
            rects.add(rect, Qt::SizeHorCursor);
            break;
        case Area::inside:
            rects.add(rect, Cursor::Grab);
            break;
        }
    }
}

QString FineSelection::kindOf(const qbpdf::Interactable &interactable)
{
    using Kind = QBPDFStreamElement::Kind;
    // Stays the answer when no node holds an image, text or path element.
    QString kind = u"path"_s;
    for (const auto &node : interactable.nodes()) {
        // The first matching element decides: the visitor returns false to stop within this node,
        // and that result also ends the loop over the remaining nodes.
        const bool searching = node->visitSubtree([&kind](const std::shared_ptr<qbpdf::Node> &each) {
            switch (each->element().kind()) {
            case Kind::image:
                kind = u"image"_s;
                return false;
            case Kind::showText:
                kind = u"text"_s;
                return false;
            case Kind::path:
                kind = u"path"_s;
                return false;
            default:
                return true;
            }
        });
        if (!searching)
            break;
    }
    return kind;
}
