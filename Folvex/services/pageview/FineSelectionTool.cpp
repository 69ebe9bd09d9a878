/*
 * Connects the page view's pointer events to a FineSelection, which does the picking and the page
 * changes. It finds the page under the pointer, converts view points to that page's space and asks
 * the view to redraw. A press stores the down point that drag() and release() depend on; without
 * it both do nothing. Outcomes that need explaining become view messages.
 */
#include "services/pageview/FineSelectionTool.h"

#include "model/document/RZPDFDocument.h"
#include "model/page/RZPDFPage.h"
#include "model/view/editing/PageViewContext.h"
#include "services/pageview/FineSelectionDrawing.h"

#include <QBPDFKit/content/Interactable.h>

#include <QCoreApplication>

FineSelectionTool::FineSelectionTool(PageViewContext &context, PageContentUpdates::ViewHooks hooks)
    : m_context(context), m_hooks(std::move(hooks))
{
}

FineSelection &FineSelectionTool::selection()
{
    const auto document = m_context.document();
    // A document that is gone locks to null, so it differs from a live one and the selection is
    // made anew.
    if (!m_selection || m_selectionDocument.lock() != document) {
        PageContentUpdates::ViewHooks hooks = m_hooks;
        // Wraps the caller's hook so that a refreshed page also redraws the view.
        hooks.pageRefreshed = [this](RZPDFPage &page) {
            if (m_hooks.pageRefreshed)
                m_hooks.pageRefreshed(page);
            m_context.setNeedsDisplay();
        };
        m_selection = FineSelection::create(document, PageContentUpdates(document, std::move(hooks)));
        m_selectionDocument = document;
        // The new selection has no page yet; -1 makes the next hover over a page count as a page
        // change and set it.
        m_pageIndex = -1;
    }
    return *m_selection;
}

QPointF FineSelectionTool::pagePoint(QPointF viewPoint) const
{
    return m_context.pagePoint(m_pageIndex, viewPoint);
}

void FineSelectionTool::press(QPointF viewPoint, bool commandHeld)
{
    FineSelection &fine = selection();
    // The index comes first because pagePoint() converts with it, and the page must be set before
    // the selection looks anything up.
    m_pageIndex = m_context.pageAtViewPoint(viewPoint);
    m_context.setFirstPageInView(m_pageIndex);
    fine.setEditingPage(m_context.page(m_pageIndex));
    m_down = pagePoint(viewPoint);
    fine.prepareForBounds(*m_down, commandHeld);
    fine.press(*m_down);
    m_context.setNeedsDisplay();
}

void FineSelectionTool::hover(QPointF viewPoint, bool commandHeld)
{
    FineSelection &fine = selection();
    const qsizetype page = m_context.pageAtViewPoint(viewPoint);
    if (page != m_pageIndex) {
        // Changing the editing page would drop the picked object, so the tool stays on that
        // object's page.
        if (fine.hasSelectedInteractable())
            return;
        m_pageIndex = page;
        fine.setEditingPage(m_context.page(page));
    }
    // prepareForBounds() answers false when it clears the boxes, so their earlier presence is
    // noted to get the redraw that removes them.
    const bool hadBounds = !fine.allBounds().isEmpty();
    if (fine.prepareForBounds(pagePoint(viewPoint), commandHeld) || hadBounds)
        m_context.setNeedsDisplay();
}

void FineSelectionTool::drag(QPointF viewPoint)
{
    if (!m_down)
        return;
    selection().drag(pagePoint(viewPoint), *m_down);
    m_context.setNeedsDisplay();
}

void FineSelectionTool::release(QPointF viewPoint)
{
    if (!m_down)
        return;
    // Cleared before reporting, so buttonIsDown() is already false when a message is shown.
    const QPointF down = *std::exchange(m_down, std::nullopt);
    report(selection().release(pagePoint(viewPoint), down));
    m_context.setNeedsDisplay();
}

void FineSelectionTool::deleteSelected()
{
    report(selection().deleteSelected());
    m_context.setNeedsDisplay();
}

void FineSelectionTool::clear()
{
    if (m_selection)
        m_selection->clearSelectedInteractable();
    m_down.reset();
}

void FineSelectionTool::report(FineSelection::Outcome outcome)
{
    if (outcome == FineSelection::Outcome::NeedsPermission)
        m_context.showMessage(
            QCoreApplication::translate("FineSelectionTool", "The document's security settings do not allow changing it."));
    else if (outcome == FineSelection::Outcome::Refused)
        m_context.showMessage(m_selection->refusal());
}

void FineSelectionTool::drawPage(QPainter &painter, qsizetype pageIndex, double scale) const
{
    // After the view changes document, the old selection lasts until selection() is next called;
    // its marks must not appear on the new document's pages.
    if (!m_selection || pageIndex != m_pageIndex || m_selectionDocument.lock() != m_context.document())
        return;
    FineSelectionDrawing::drawAllBounds(painter, m_selection->allBounds(), scale);
    if (const auto picked = m_selection->selectedInteractable())
        FineSelectionDrawing::drawSelection(painter, picked->allBounds(), scale);
    if (const auto target = m_selection->draggingRect())
        FineSelectionDrawing::drawDraggingRect(painter, *target, scale);
}

std::optional<QRectF> FineSelectionTool::selectedBounds() const
{
    if (!m_selection || !m_selection->hasSelectedInteractable())
        return std::nullopt;
    return m_selection->selectedInteractable()->bounds();
}

std::shared_ptr<qbpdf::Interactable> FineSelectionTool::selectedInteractable() const
{
    return m_selection ? m_selection->selectedInteractable() : nullptr;
}
