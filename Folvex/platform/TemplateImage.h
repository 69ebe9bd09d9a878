#pragma once

#include <QColor>
#include <QImage>
#include <QRectF>

class QPainter;

// Draws a template image (its shape in its alpha) tinted with one colour: the image at half
// opacity, then the colour through the image's shape. Main thread, like all drawing.
void drawAsTemplateInRect(QPainter &painter, const QImage &image, const QRectF &rect, const QColor &color);
// The same in the colour of a control state.
void drawAsTemplateInRect(QPainter &painter, const QImage &image, const QRectF &rect, bool activated, bool enabled, bool selected);
// The colour of a control state: grey when not selected, blue when selected, darker when
// activated; alpha 1 when enabled, 0.2 when not.
QColor templateColor(bool activated, bool enabled, bool selected);
