#pragma once

#include <QTransform>
#include <QWidget>
#include <memory>

class RZPDFStrokeImprint;

// While a free-hand stroke is drawn, the stroke alone, in its colour and width, in a
// transparent layer over its page: the page view sends it the squares the stroke grows by, so
// neither the page nor the selection layer is drawn again for the stroke until the mouse goes
// up. A child of the page view's viewport; takes no mouse events. Main thread.
class ScribblePreview : public QWidget
{
    Q_OBJECT
public:
    ScribblePreview(QWidget *viewport, std::shared_ptr<RZPDFStrokeImprint> stroke);

    // Covers the page `pageBounds` (in page space) drawn through `pageToViewport`; called again
    // when the view scrolls or zooms during the stroke.
    void place(const QTransform &pageToViewport, const QRectF &pageBounds);
    // Draws again the viewport's `rect`, or all of the layer when it is empty.
    void updateViewportRect(const QRect &rect);
    const RZPDFStrokeImprint *stroke() const { return m_stroke.get(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::shared_ptr<RZPDFStrokeImprint> m_stroke;
    QTransform m_pageToViewport;
    QRectF m_pageBounds;
};
