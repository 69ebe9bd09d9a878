#pragma once

#include "model/view/editing/SelectionPainter.h"

#include <QWidget>

class FineSelectionTool;
class MouseDispatch;
class QPainter;
class RZPDFDocDisplay;

// A transparent layer over the page view's viewport that draws the selection, the band, the
// object being drawn out, the measurement, the hand tool's zoom rectangle and the fine selection's
// marks over the pages in sight. It takes no mouse
// events; it follows the viewport's size. Main thread.
class SelectionOverlay : public QWidget
{
    Q_OBJECT
public:
    SelectionOverlay(RZPDFDocDisplay &display, const MouseDispatch &dispatch, const FineSelectionTool &fine);

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The text highlight follows where the keyboard is: the system's selection colour in the
    // view that has it, yellow elsewhere, grey while the application is in the background.
    SelectionPainter::Look currentLook() const;
    // The hand tool's zoom rectangle while it is drawn.
    void drawZoomRect(QPainter &painter) const;

    RZPDFDocDisplay &m_display;
    const MouseDispatch &m_dispatch;
    const FineSelectionTool &m_fine;
};
