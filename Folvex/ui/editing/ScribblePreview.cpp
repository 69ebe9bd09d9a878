/*
 * Paints one growing stroke in a see-through child widget laid over its page: place sets the
 * page's transform and the widget's geometry, updateViewportRect marks what changed, and
 * paintEvent draws the stroke in page space.
 */
#include "ui/editing/ScribblePreview.h"

#include "model/imprints/RZPDFStrokeImprint.h"
#include "model/style/StrokeRuns.h"

#include <QPaintEvent>

#include <QPainter>

ScribblePreview::ScribblePreview(QWidget *viewport, std::shared_ptr<RZPDFStrokeImprint> stroke)
    : QWidget(viewport), m_stroke(std::move(stroke))
{
    setObjectName(QStringLiteral("scribblePreview"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
}

void ScribblePreview::place(const QTransform &pageToViewport, const QRectF &pageBounds)
{
    // The visibility test lets the first call through, which has to show the widget.
    if (pageToViewport == m_pageToViewport && pageBounds == m_pageBounds && isVisible())
        return;
    m_pageToViewport = pageToViewport;
    m_pageBounds = pageBounds;
    // Rounded outwards, so no partly covered pixel at the page's edge is lost.
    setGeometry(pageToViewport.mapRect(pageBounds).toAlignedRect());
    show();
    update();
}

void ScribblePreview::updateViewportRect(const QRect &rect)
{
    if (rect.isEmpty())
        update();
    else
        update(rect.translated(-pos()));
}

void ScribblePreview::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Painting starts at the widget's corner, not the viewport's: with the layer at (100, 50),
    // viewport point (120, 70) becomes (20, 20).
    const QTransform pageToLayer = m_pageToViewport * QTransform::fromTranslate(-x(), -y());
    painter.setTransform(pageToLayer);
    // The stroke is kept on its page only.
    painter.setClipRect(m_pageBounds);
    const auto color = m_stroke->storedForm().color();
    const double zoom = m_pageToViewport.m11();
    QPen pen(color ? color->toQColor() : QColor(Qt::black));
    // Keeps the line at least one pixel wide: at zoom 0.5, a width of 1 is raised to 2 page units.
    pen.setWidthF(std::max<double>(m_stroke->strokeWidthF(), zoom > 0 ? 1.0 / zoom : 1.0));
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // Only the segments near the squares the stroke grew by are drawn again.
    const QRectF area = pageToLayer.inverted().mapRect(QRectF(event->rect()));
    for (const auto &path : m_stroke->bezierPaths())
        StrokeRuns::draw(painter, path.painterPath(), pen.widthF(), area);
}
