#pragma once

#include "model/view/editing/TextSelection.h"

#include <QPointF>

class PageViewContext;
struct PointerEvent;

// The text tools' mouse tracking: a press starts a selection by characters, words or lines
// (one, two, three clicks), Shift extends the nearer end, Option starts a rectangle; drags
// follow the pointer across pages; the release orders the ends and, for a plain click, offers a
// link found in the page text. Redraws only the old and the new highlight. Main thread.
class TextTracker
{
public:
    explicit TextTracker(TextSelection &selection) : m_selection(selection) { }

    // A press at `downMouse`, page space of `page` (the first page in view).
    void press(PageViewContext &context, int page, QPointF downMouse, const PointerEvent &event);
    // A drag step at a point of view space.
    void drag(PageViewContext &context, const PointerEvent &event);
    void release(PageViewContext &context, const PointerEvent &event);

    // Marks the selection's highlight for redrawing.
    void setCharSelectionNeedsDisplay(PageViewContext &context) const;

private:
    // Shift: a click past either end moves that end to take in `range` (the unit around the
    // clicked character `position` on `page`); a click inside moves the nearer end.
    void extendNearerEnd(int page, qsizetype position, qbpdf::Range range);
    void openLinkAtCaret(PageViewContext &context, const PointerEvent &event);
    // Marks for redrawing the lines whose highlight differs from the stream selection `before`.
    void changedNeedsDisplay(PageViewContext &context, const TextSelection::Stream &before) const;

    TextSelection &m_selection;
    TextSelection::Unit m_unit = TextSelection::Unit::characters;
    bool m_shiftDown = false;
    int m_downPage = -1;
    QPointF m_downMouse;
    qbpdf::Range m_initialRange;
};
