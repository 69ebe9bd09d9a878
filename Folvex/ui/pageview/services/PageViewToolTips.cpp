/*
 * Answers the viewport's tool tip events with the annotation tip under the pointer. Each event is
 * located in view space and matched against tips set up for the pages now in sight, and the found
 * rectangle is mapped back to the viewport for display.
 */
#include "ui/pageview/services/PageViewToolTips.h"

#include "model/document/RZPDFDocument.h"
#include "model/page/RZPDFPage.h"
#include "ui/pageview/RZPDFDocDisplay.h"

#include <QHash>
#include <QHelpEvent>
#include <QToolTip>

PageViewToolTips::PageViewToolTips(RZPDFDocDisplay &display) : QObject(&display), m_display(display)
{
    display.viewport()->installEventFilter(this);
}

bool PageViewToolTips::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_display.viewport() || event->type() != QEvent::ToolTip)
        return QObject::eventFilter(watched, event);
    const auto *help = static_cast<QHelpEvent *>(event);
    const AnnotationToolTips::ToolTip tip = toolTipAt(m_display.locate(help->pos()).view);
    if (tip.text.isEmpty()) {
        QToolTip::hideText();
        // Ignoring the event, though the filter consumes it, lets Qt offer the tip request to the
        // parent widget.
        event->ignore();
    } else {
        // Qt hides the tip once the pointer leaves this area.
        const QRect area = m_display.viewToViewport().mapRect(tip.rect).toAlignedRect();
        QToolTip::showText(help->globalPos(), tip.text, m_display.viewport(), area);
    }
    return true;
}

AnnotationToolTips::ToolTip PageViewToolTips::toolTipAt(QPointF viewPoint)
{
    const auto document = m_display.document();
    if (!document)
        return {};
    QList<std::shared_ptr<RZPDFPage>> pages;
    QList<QRectF> pageRects;
    QHash<const RZPDFPage *, QRectF> rectOfPage;
    for (const qint64 index : m_display.pagesInSight()) {
        pages.append(document->pageAtIndex(index));
        pageRects.append(m_display.layout().viewRectForPageNo(index));
        rectOfPage.insert(pages.last().get(), pageRects.last());
    }
    // The exchange stores the new rectangles and compares them with the previous ones; a page
    // added, removed or shifted makes this true.
    const bool moved = pageRects != std::exchange(m_pageRects, pageRects);
    m_toolTips.setupToolTips(pages, [&](const RZPDFPage &page) { return rectOfPage.value(&page); }, moved);
    for (const AnnotationToolTips::ToolTip &tip : m_toolTips.toolTips()) {
        // Where tips overlap, the first in the list wins.
        if (tip.rect.contains(viewPoint))
            return tip;
    }
    return {};
}
