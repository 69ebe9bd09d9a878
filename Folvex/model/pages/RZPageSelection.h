#pragma once

#include <QBPDFKit/support/Range.h>

#include <QByteArray>
#include <QList>
#include <QString>

// Which pages of a document are selected in the thumbnails and the page view: a set of page
// indexes (0-based), or instead a gap between two pages where pages would be inserted. While
// the mouse is down, an overlay range shows its pages' selection inverted (every query sees it
// applied), and a drag-and-drop insertion point may be highlighted. Knows page indexes only,
// nothing of documents or views. Main thread.
class RZPageSelection
{
public:
    using Range = qbpdf::Range;

    // The selection may grow to this many pages; indexes at or past it are never selected, so
    // a wild range cannot make it allocate without bound.
    static constexpr qint64 maximumPageCount = qint64(1) << 24;
    // selectionInsertionPoint when there is neither a selected page nor a selected gap.
    static constexpr qint64 noInsertionPoint = -911;

    RZPageSelection();
    RZPageSelection(RZPageSelection &&) = default;
    RZPageSelection &operator=(RZPageSelection &&) = default;
    // A selection of the same pages and overlay, without the gap selection and the drag
    // highlight; its bytes are its own.
    RZPageSelection copy() const;

    // --- Queries (the overlay applied) ---
    bool selectsPage(qint64 index) const;
    bool selectsPageInRange(Range range) const;
    // -1 when no page is selected.
    qint64 firstPageSelected() const;
    qint64 lastPageSelected() const;
    qint64 numberOfPagesSelected() const;
    // Where pages would be inserted: after the selected gap, else at the first selected page,
    // else noInsertionPoint.
    qint64 selectionInsertionPoint() const;
    // The elements whose index is selected, or all the others, in order.
    template <typename T> QList<T> arrayWithElementsAtSelectedIndicesIn(const QList<T> &array) const
    {
        return elementsWhereSelectionIs(array, true);
    }
    template <typename T> QList<T> arrayWithoutElementsAtSelectedIndicesIn(const QList<T> &array) const
    {
        return elementsWhereSelectionIs(array, false);
    }
    // "<RZPageSelection: address>: <bytes in hex>", for logs.
    QString description() const;

    // --- Changes ---
    // No page and no gap selected (the overlay and the drag highlight stay).
    void clear();
    // Exactly the pages of `range`; overlay and gap removed.
    void select(Range range);
    // The pages of `range` flip; everything else stays.
    void toggleSelect(Range range);
    // The overlay becomes `range`; the gap is removed.
    void overlayToggleSelect(Range range);
    // Makes the overlay's inversion real and removes the overlay.
    void storeOverlayToggleSelect();
    // The gap after `page` becomes the selection; the overlay is removed, the pages stay.
    void selectGapAfter(qint64 page);
    // Extends the selection to a shift-click's hit (page index, 1 for the page or 2 for the gap
    // after it) or to a dragged range; removes the overlay.
    void shiftSelectTo(Range range);
    // Grows the page bytes with unselected pages to `count` (up to maximumPageCount).
    void makeFit(qint64 count);
    void setDragHighlightLocation(qint64 location);
    void clearDragHighlightLocation();

    // --- Fields ---
    // One byte per page, non-zero when selected, at least 30 long; grows, never shrinks.
    const QByteArray &pagesSelected() const { return m_pagesSelected; }
    void setPagesSelected(const QByteArray &pagesSelected) { m_pagesSelected = pagesSelected; }
    bool hasOverlayToggleSelection() const { return m_hasOverlayToggleSelection; }
    void setHasOverlayToggleSelection(bool has) { m_hasOverlayToggleSelection = has; }
    Range overlayToggleSelection() const { return m_overlayToggleSelection; }
    void setOverlayToggleSelection(Range range) { m_overlayToggleSelection = range; }
    bool hasGapSelection() const { return m_hasGapSelection; }
    void setHasGapSelection(bool has) { m_hasGapSelection = has; }
    qint64 gapSelectedAfterPage() const { return m_gapSelectedAfterPage; }
    void setGapSelectedAfterPage(qint64 page) { m_gapSelectedAfterPage = page; }
    bool hasDragHighlightLocation() const { return m_hasDragHighlightLocation; }
    void setHasDragHighlightLocation(bool has) { m_hasDragHighlightLocation = has; }
    qint64 dragHighlightLocation() const { return m_dragHighlightLocation; }

private:
    RZPageSelection(const RZPageSelection &) = default;

    // The part of `range` inside the page bytes.
    Range storedPart(Range range) const;
    // Selects `first` through `last`, replacing the selection.
    void selectFromThrough(qint64 first, qint64 last);

    template <typename T> QList<T> elementsWhereSelectionIs(const QList<T> &array, bool selected) const
    {
        QList<T> kept;
        for (qsizetype index = 0; index < array.size(); ++index) {
            if (selectsPage(index) == selected)
                kept.append(array[index]);
        }
        return kept;
    }

    QByteArray m_pagesSelected;
    bool m_hasOverlayToggleSelection = false;
    Range m_overlayToggleSelection;
    bool m_hasGapSelection = false;
    qint64 m_gapSelectedAfterPage = 0;
    bool m_hasDragHighlightLocation = false;
    qint64 m_dragHighlightLocation = 0;
};
