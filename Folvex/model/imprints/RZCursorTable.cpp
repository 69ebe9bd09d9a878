/*
 * Maps each cursor to a Qt shape or to a small painted picture. entry() is the deciding table:
 * bitmap() asks it first and paints just the cursors without a shape. The hot spots in the table
 * and the drawings here depend on each other, so moving a tip or a lens means changing both.
 */
#include "model/imprints/RZCursorTable.h"

#include <QPainter>
#include <QPainterPath>

namespace RZCursorTable {

Entry entry(Cursor cursor)
{
    // Entries with a shape leave bitmap() nothing to paint; a new cursor without one needs a
    // drawing there, or it gets the arrow of the default case.
    switch (cursor) {
    case Cursor::EyeDropper: return {std::nullopt, QPoint(0, 15)};
    case Cursor::NSEW: return {Qt::SizeAllCursor, QPoint(8, 8)};
    case Cursor::NWSE: return {Qt::SizeFDiagCursor, QPoint(8, 8)};
    case Cursor::NESW: return {Qt::SizeBDiagCursor, QPoint(8, 8)};
    case Cursor::Highlighter: return {std::nullopt, QPoint(0, 0)};
    case Cursor::ZoomIn: return {std::nullopt, QPoint(6, 6)};
    case Cursor::ZoomOut: return {std::nullopt, QPoint(6, 6)};
    case Cursor::FineSelect: return {std::nullopt, QPoint(1, 1)};
    case Cursor::Hand: return {Qt::PointingHandCursor, QPoint()};
    case Cursor::Grab: return {Qt::OpenHandCursor, QPoint()};
    case Cursor::Crosshair: return {Qt::CrossCursor, QPoint()};
    case Cursor::ResizeLeftRight: return {Qt::SizeHorCursor, QPoint()};
    case Cursor::ResizeUpDown: return {Qt::SizeVerCursor, QPoint()};
    }
    return {Qt::ArrowCursor, QPoint()};
}

namespace {

void drawLens(QPainter &painter, bool plus)
{
    // The circle is centred on (6, 6), the hot spot of both zoom cursors.
    painter.drawEllipse(QRectF(1.5, 1.5, 9, 9));
    painter.drawLine(QPointF(10, 10), QPointF(15, 15));
    painter.drawLine(QPointF(4, 6), QPointF(8, 6));
    // The upright stroke turns the minus into a plus.
    if (plus)
        painter.drawLine(QPointF(6, 4), QPointF(6, 8));
}

} // namespace

QImage bitmap(Cursor cursor)
{
    if (entry(cursor).shape)
        return QImage();
    QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it has to be cleared before anything is drawn over
    // it.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 1.5));
    switch (cursor) {
    case Cursor::EyeDropper:
        // The tip is at the lower left, in the pixel of the hot spot (0, 15).
        painter.drawLine(QPointF(0.5, 15.5), QPointF(11, 5));
        painter.setBrush(Qt::black);
        painter.drawEllipse(QRectF(10, 1, 5, 5));
        break;
    case Cursor::Highlighter:
        painter.setBrush(QColor(255, 230, 0));
        // The first corner lies in pixel (0, 0), the hot spot.
        painter.drawPolygon(QPolygonF({QPointF(0.5, 0.5), QPointF(5, 2), QPointF(15, 12), QPointF(12, 15), QPointF(2, 5)}));
        break;
    case Cursor::ZoomIn:
    case Cursor::ZoomOut:
        drawLens(painter, cursor == Cursor::ZoomIn);
        break;
    default: // the fine-selection arrow
        painter.setBrush(Qt::white);
        painter.drawPolygon(QPolygonF({QPointF(1, 1), QPointF(1, 13), QPointF(4.5, 9.5), QPointF(9, 9)}));
        break;
    }
    return image;
}

} // namespace RZCursorTable
