/*
 * Holds the list of selected page objects and answers hit tests, bounds and lock questions about
 * it. Hit tests fill an RZCollector and read the result back from it. select() replaces the whole
 * list and emits the change signal but repaints nothing, so callers mark the old objects before a
 * change and the new ones after it. Saved positions are matched to objects by index, so the list
 * must stay the same between reading and restoring them.
 */
#include "model/view/editing/ObjectSelection.h"

#include "model/document/RZPDFDocument.h"
#include "model/imprints/RZCollector.h"
#include "model/imprints/RZImprintKinds.h"
#include "model/imprints/RZPDFImprint.h"
#include "model/imprints/text/RZPDFTextImprint.h"
#include "model/page/RZPDFPage.h"
#include "model/view/editing/PageViewContext.h"

#include <algorithm>

void ObjectSelection::select(const Items &items)
{
    // The signal goes out even when the same items are set again.
    m_items = items;
    emit selectionChanged();
}

ObjectSelection::Items ObjectSelection::objectsAt(PageViewContext &context, qsizetype page, QPointF point,
                                                  bool dropHidden, bool keepFields)
{
    RZCollector collector(QRectF(point, QSizeF(0, 0)), context.scale(), 0);
    context.collect(page, collector);
    if (!keepFields)
        collector.removeFormWidgetSelectables();
    if (dropHidden)
        collector.removeHiddenImprints();
    return collector.array();
}

std::shared_ptr<RZPDFImprint> ObjectSelection::controlPointItemAt(QPointF point, float zoom) const
{
    // Only selected objects are asked, so a handle of an unselected one cannot be grabbed.
    RZCollector collector(point, zoom, 0);
    for (const auto &item : m_items)
        item->geometry().addIfControlPointSelected(collector);
    return collector.top();
}

ObjectSelection::Hit ObjectSelection::selectItemAt(PageViewContext &context, qsizetype page, QPointF point, bool toggle)
{
    // Handles come before the objects, so a handle lying over another object is grabbed instead of
    // that object being selected.
    if (const auto grabbed = controlPointItemAt(point, context.scale()))
        return {false, grabbed};
    const Items hits = objectsAt(context, page, point, false, true);
    const auto hit = hits.isEmpty() ? nullptr : hits.last();
    const auto document = context.document();
    const QBPDFPermissions permissions = document ? document->permissions() : QBPDFPermissions();
    // Without the right to modify, a click gets further only on an annotation, and only if
    // annotations may be changed. A click on an empty spot then returns here too and leaves the
    // selection alone.
    if (!permissions.canModify() && !(permissions.canModifyAnnotations() && hit && hit->storedForm().isAnnotation()))
        return {};
    if (toggle && hasSelection()) {
        if (!hit)
            return {};
        // Marked before the change, because an object that leaves the list is no longer reached by
        // the second call.
        selectionNeedsDisplay(context, page);
        Items copy = m_items;
        // removeOne() is true when the object was selected. With A and B selected, a click on B
        // leaves A and answers false; a click on C gives A, B, C and answers true.
        const bool added = !copy.removeOne(hit);
        if (added)
            copy.append(hit);
        select(copy);
        selectionNeedsDisplay(context, page);
        return {added, nullptr};
    }
    selectionNeedsDisplay(context, page);
    if (!hit) {
        selectNone();
        return {};
    }
    // A click on one member of a multiple selection keeps the whole selection for dragging.
    if (contains(hit))
        return {true, nullptr};
    select({hit});
    selectionNeedsDisplay(context, page);
    return {true, nullptr};
}

ObjectSelection::Items ObjectSelection::itemsSelectedBySelectionRect(PageViewContext &context, qsizetype page,
                                                                     const QRectF &rect, bool toggle) const
{
    const auto document = context.document();
    if (document && !document->permissions().canModify())
        return {};
    // Form fields too, as the object tool's click selects them.
    RZCollector collector(rect, context.scale(), 0);
    context.collect(page, collector);
    Items result = collector.array();
    // Merges the current selection into what the rectangle caught. With A and B selected and B and
    // C caught, the result is B, C, A, or with `toggle` C, A. The selection itself is not changed.
    for (const auto &item : m_items) {
        if (!result.contains(item))
            result.append(item);
        else if (toggle)
            result.removeAll(item);
    }
    return result;
}

ObjectSelection::Positions ObjectSelection::positionsOfSelection() const
{
    Positions positions;
    for (const auto &item : m_items)
        positions.append(item->geometry().controlPoints());
    return positions;
}

void ObjectSelection::setPositionsOfSelection(const Positions &positions)
{
    // The shorter list sets the count, so surplus positions are ignored and surplus objects stay
    // where they are.
    const qsizetype count = std::min(positions.size(), m_items.size());
    for (qsizetype i = 0; i < count; ++i)
        m_items.at(i)->geometry().setControlPoints(positions.at(i));
}

QRectF ObjectSelection::selectionBoundsRectangle(float zoom) const
{
    // Uniting with a null rectangle yields the other one, so the first object sets the bounds and
    // an empty selection gives a null rectangle.
    QRectF united;
    for (const auto &item : m_items)
        united = united.united(item->geometry().selectionBoundsWithZoom(zoom));
    return united;
}

QRectF ObjectSelection::selectionBoundsRectanglePrecise() const
{
    QRectF united;
    for (const auto &item : m_items)
        united = united.united(item->geometry().bounds());
    return united;
}

QPointF ObjectSelection::centerPointOfSelection() const
{
    // Guards the division by the count below. The result is the mean of the centres, not the
    // middle of the united bounds: centres at x = 0, 0 and 30 give 10.
    if (m_items.isEmpty())
        return {};
    QPointF sum;
    for (const auto &item : m_items)
        sum += item->geometry().centerPoint();
    return sum / double(m_items.size());
}

void ObjectSelection::selectionNeedsDisplay(PageViewContext &context, qsizetype page) const
{
    for (const auto &item : m_items)
        context.setNeedsDisplayInPageRect(page, item->geometry().selectionBoundsWithZoom(context.scale()));
}

bool ObjectSelection::containsLockedItem() const
{
    return std::any_of(m_items.cbegin(), m_items.cend(), [](const auto &item) { return item->storedForm().locked(); });
}

namespace {

bool isText(const std::shared_ptr<RZPDFImprint> &item)
{
    return std::dynamic_pointer_cast<RZPDFTextImprint>(item) != nullptr;
}

// A picture locks when it covers more than this share of its page.
constexpr float kLockingShare = 0.6f;

} // namespace

bool ObjectSelection::hasSingleImageSelected() const
{
    return m_items.size() == 1 && RZImprintKinds::isPicture(m_items.first()->kind());
}

bool ObjectSelection::hasSingleTextItemSelected() const
{
    return m_items.size() == 1 && isText(m_items.first());
}

bool ObjectSelection::hasAtLeastOneTextItemSelected() const
{
    return std::any_of(m_items.cbegin(), m_items.cend(), isText);
}

bool ObjectSelection::hasCopyableSelection(const RZPDFPage &page) const
{
    // One selected object among those the page would save is enough.
    const auto list = page.imprintsForSaving();
    return list && std::any_of(list->cbegin(), list->cend(), [this](const auto &item) { return contains(item); });
}

void ObjectSelection::lockImagesInPage(RZPDFPage &page, int mode)
{
    page.processEmbeddedImages();
    const QRectF pageBounds = page.bounds();
    const float pageArea = float(pageBounds.width() * pageBounds.height());
    for (const auto &item : *page.imprints()) {
        if (!RZImprintKinds::isPicture(item->kind()))
            continue;
        const QRectF b = item->geometry().bounds();
        // Mode 0 unlocks every picture, mode 2 locks every one, and mode 1 locks only the large
        // ones without unlocking the rest. On a page of 600 by 800, a picture of 500 by 600 covers
        // 0.625 and is locked; one of 400 by 600 covers 0.5 and keeps its state. A page without
        // area locks nothing in mode 1.
        if (mode == 0)
            item->storedForm().setLocked(false);
        else if (mode == 2 || (mode == 1 && pageArea > 0 && float(b.width() * b.height()) / pageArea > kLockingShare))
            item->storedForm().setLocked(true);
    }
}

#include "moc_ObjectSelection.cpp"
