#pragma once

#include "services/pageview/FineSelection.h"

#include <QPointF>
#include <QRectF>
#include <memory>
#include <optional>

class PageViewContext;
class QPainter;
class RZPDFDocDisplay;

// The fine-selection tool in the page view: its presses, drags and releases pick, move and
// resize the page's own content objects (text runs, images, paths), Delete removes the picked
// one, each change one undo step of the document; the selection layer draws its marks. Points
// arrive in view space. Main thread.
class FineSelectionTool
{
public:
    FineSelectionTool(RZPDFDocDisplay &display, PageViewContext &context);

    void press(QPointF viewPoint, bool commandHeld);
    void drag(QPointF viewPoint);
    void release(QPointF viewPoint);
    bool buttonIsDown() const { return m_down.has_value(); }
    // The pointer moved with no button down: with Control held, the boxes of the object under
    // it are shown (on the page of the picked object while there is one).
    void hover(QPointF viewPoint, bool commandHeld);
    void deleteSelected();
    // Forgets the picked object (another tool was chosen).
    void clear();

    // The marks on one page of the view, drawn in its page space at the viewing scale.
    void drawPage(QPainter &painter, qsizetype pageIndex, double scale) const;
    // The picked object's box in its page's space, none without one.
    std::optional<QRectF> selectedBounds() const;

private:
    // The tool of the view's document, made anew when the view shows another document.
    FineSelection &selection();
    QPointF pagePoint(QPointF viewPoint) const;
    void report(FineSelection::Outcome outcome);

    RZPDFDocDisplay &m_display;
    PageViewContext &m_context;
    std::shared_ptr<FineSelection> m_selection;
    std::weak_ptr<RZPDFDocument> m_selectionDocument;
    qsizetype m_pageIndex = -1;
    // The press point in page space, while the button is down.
    std::optional<QPointF> m_down;
};
