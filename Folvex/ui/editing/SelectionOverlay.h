#pragma once

#include <QWidget>

class MouseDispatch;
class RZPDFDocDisplay;

// A transparent layer over the page view's viewport that draws the selection, the band, the
// object being drawn out and the measurement over the pages in sight. It takes no mouse
// events; it follows the viewport's size. Main thread.
class SelectionOverlay : public QWidget
{
    Q_OBJECT
public:
    SelectionOverlay(RZPDFDocDisplay &display, const MouseDispatch &dispatch);

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    RZPDFDocDisplay &m_display;
    const MouseDispatch &m_dispatch;
};
