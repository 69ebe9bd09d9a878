#pragma once

#include <QImage>
#include <QList>
#include <QRect>

// Text blocks of a page picture by recursive XY cuts: blank row bands split a block top from
// bottom, the longest ink-free column run splits it left from right. Plain functions over an
// 8-bit grey picture (0 is ink, rows top first); any thread, one picture per caller.
namespace RZTextSections {

// The blocks of `rect` (pixels, y counted from the first stored row); `depth` counts the cuts
// made, `separators` collects the vertical gaps already used so that a gap is cut once.
// Empty when the rect holds no ink.
QList<QRect> columnsInRect(const QImage &grey, QRect rect, int &depth, QList<QRect> &separators);
// The blocks of the picture's band (2, y, width − 4, height) of `rect`, with y counted upwards
// from the bottom of `rect`.
QList<QRect> sectionsInRect(const QImage &picture, QRect rect);

} // namespace RZTextSections
