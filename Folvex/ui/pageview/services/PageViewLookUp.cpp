/*
 * Finds the text under a point of the viewport and shows it in the look-up panel. The keyboard
 * action and direct callers share one path: the point is located on a page, moved into the
 * engine's text coordinates and given to the panel, whose answer is returned.
 */
#include "ui/pageview/services/PageViewLookUp.h"

#include "model/document/RZPDFDocument.h"
#include "model/page/RZPDFPage.h"
#include "ui/pageview/RZPDFDocDisplay.h"
#include "ui/pageview/services/LookUpPanel.h"

#include <QBPDFKit/page/QBPDFPage.h>

#include <QAction>
#include <QCursor>

PageViewLookUp::PageViewLookUp(RZPDFDocDisplay &display)
    : QObject(&display), m_display(display), m_panel(new LookUpPanel(0, &display))
{
    auto *action = new QAction(tr("Look Up"), &display);
    action->setShortcut(QKeySequence(tr("Ctrl+Meta+D")));
    // The shortcut works only while the view or a widget inside it has the keyboard.
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(action, &QAction::triggered, this,
            [this] { lookUpAt(m_display.viewport()->mapFromGlobal(QCursor::pos()).toPointF()); });
    display.addAction(action);
}

bool PageViewLookUp::lookUpAt(QPointF viewportPoint)
{
    // A widget inside the view (an editor, a note) answers for itself.
    if (m_display.viewport()->childAt(viewportPoint.toPoint()))
        return false;
    const RZPDFDocDisplay::Location location = m_display.locate(viewportPoint);
    const auto document = m_display.document();
    // The index is tested before the page is fetched; a negative one leaves the page null, which
    // ends in false below.
    const auto page = document && location.pageIndex >= 0 ? document->pageAtIndex(location.pageIndex) : nullptr;
    const auto pdfPage = page ? page->pdfPage() : nullptr;
    if (!pdfPage)
        return false;
    // The engine measures text where the page's visible box has its corner.
    const QPointF inText = location.inPage + page->croppedMediaBox().topLeft();
    return m_panel->lookUp(*pdfPage, inText, m_display.viewport()->mapToGlobal(viewportPoint.toPoint()));
}
