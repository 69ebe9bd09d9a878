#pragma once

#include "services/pageview/FineSelection.h"
#include "services/pageview/PageContentUpdates.h"

#include <QPointF>
#include <QRectF>
#include <memory>
#include <optional>

class PageViewContext;
class QPainter;

// The fine-selection tool of a page view: its presses, drags and releases pick, move and resize
// the page's own content objects (text runs, images, paths), Delete removes the picked one, each
// change one undo step of the document; a refusal is shown as the view's message. The on-screen
// view's selection layer draws its marks; folvexdoc drives it without a screen. Points arrive in
// view space. Widget-free; main thread.
class FineSelectionTool
{
public:
    // `hooks` tell the view what the changes to a page's content mean for its renders (the
    // view is redrawn besides).
    FineSelectionTool(PageViewContext &context, PageContentUpdates::ViewHooks hooks);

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
    // The picked object; none.
    std::shared_ptr<qbpdf::Interactable> selectedInteractable() const;

private:
    // The tool of the view's document, made anew when the view shows another document.
    FineSelection &selection();
    QPointF pagePoint(QPointF viewPoint) const;
    void report(FineSelection::Outcome outcome);

    PageViewContext &m_context;
    PageContentUpdates::ViewHooks m_hooks;
    std::shared_ptr<FineSelection> m_selection;
    std::weak_ptr<RZPDFDocument> m_selectionDocument;
    qsizetype m_pageIndex = -1;
    // The press point in page space, while the button is down.
    std::optional<QPointF> m_down;
};
