#pragma once

#include <QImage>
#include <QPoint>
#include <optional>

// The editor's cursors as data: a Qt cursor shape, or a bitmap of ours with its hot spot
// (from the image's top left). Widgets make QCursor objects from these; nothing here needs a
// display.
namespace RZCursorTable {

enum class Cursor {
    EyeDropper, NSEW, NWSE, NESW, Highlighter, ZoomIn, ZoomOut, FineSelect, Hand, Grab, Crosshair,
    ResizeLeftRight, ResizeUpDown
};

struct Entry
{
    // The Qt shape when one fits; otherwise none and the bitmap below.
    std::optional<Qt::CursorShape> shape;
    QPoint hotSpot;
};

Entry entry(Cursor cursor);
// A 16 x 16 ARGB picture for the cursors Qt has no shape for; a null image for the others.
QImage bitmap(Cursor cursor);

} // namespace RZCursorTable
