/*
 * Paints the layer in one pass: for each page in sight the painter is moved into that page's space
 * and handed to SelectionPainter, then to the fine selection tool; the zoom rectangle comes last,
 * in the widget's own pixels. The look is worked out anew on each paint from application state,
 * window activity and focus. An event filter on the viewport keeps the layer at its size.
 */
#include "ui/editing/SelectionOverlay.h"

#include "model/view/editing/MouseDispatch.h"
#include "model/view/editing/SelectionPainter.h"
#include "services/pageview/FineSelectionTool.h"
#include "ui/pageview/RZPDFDocDisplay.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPainter>

SelectionOverlay::SelectionOverlay(RZPDFDocDisplay &display, const MouseDispatch &dispatch, const FineSelectionTool &fine)
    : QWidget(display.viewport()), m_display(display), m_dispatch(dispatch), m_fine(fine)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    // The filter sees only later resizes, so the first size is set by hand.
    setGeometry(display.viewport()->rect());
    display.viewport()->installEventFilter(this);
    show();
}

bool SelectionOverlay::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_display.viewport() && event->type() == QEvent::Resize)
        setGeometry(m_display.viewport()->rect());
    // The resize is only watched, not consumed: the viewport still handles it.
    return QWidget::eventFilter(watched, event);
}

SelectionPainter::Look SelectionOverlay::currentLook() const
{
    // With the window active but the focus outside the page view, no branch below applies and the
    // colour stays as Look sets it.
    SelectionPainter::Look look;
    look.keyWindow = window()->isActiveWindow();
    if (QGuiApplication::applicationState() != Qt::ApplicationActive) {
        look.textSelection = palette().color(QPalette::Disabled, QPalette::WindowText);
        look.textSelection.setAlphaF(0.336f);
    } else if (!look.keyWindow) {
        look.textSelection = QColor(Qt::yellow);
        look.textSelection.setAlphaF(0.5f);
    } else if (m_display.hasFocus()) {
        // The system's selection colour, unless it is nearly white.
        look.textSelection = palette().color(QPalette::Highlight);
        if (look.textSelection.lightnessF() > 0.95f)
            look.textSelection = QColor::fromRgbF(0.7f, 0.7f, 0.7f);
        look.textSelection.setAlphaF(0.45f);
    }
    return look;
}

void SelectionOverlay::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QTransform toViewport = m_display.viewToViewport();
    const SelectionPainter::Look look = currentLook();
    for (const qint64 index : m_display.pagesInSight()) {
        const QPointF origin = m_display.layout().viewRectForPageNo(index).topLeft();
        // Page offset first, then zoom and scroll: with the page at (0, 800) and a plain zoom of
        // 2, page point (10, 20) becomes (10, 820), then (20, 1640).
        painter.setTransform(QTransform::fromTranslate(origin.x(), origin.y()) * toViewport);
        SelectionPainter::drawPage(painter, m_dispatch, index, float(toViewport.m11()), look);
        m_fine.drawPage(painter, index, toViewport.m11());
    }
    drawZoomRect(painter);
}

void SelectionOverlay::drawZoomRect(QPainter &painter) const
{
    const QRectF zoomRect = m_dispatch.band().zoomRect();
    if (!m_dispatch.toolState().paletteItemIsHand() || zoomRect.isNull())
        return;
    // The loop leaves the last page's transform on the painter.
    painter.resetTransform();
    painter.setRenderHint(QPainter::Antialiasing, false);
    // The platform's dark grey, a third of white: it shows on the pages and on the grey around them.
    painter.setPen(QPen(QColor(0x55, 0x55, 0x55), 1, Qt::DashLine));
    painter.setBrush(Qt::NoBrush);
    // The hand tool measures it on the screen.
    painter.drawRect(QRectF(mapFromGlobal(zoomRect.topLeft()), zoomRect.size()));
}
