#pragma once

#include <QColor>
#include <QPainterPath>
#include <QRectF>
#include <QTransform>
#include <optional>

// How an empty signature field shows on its page, and how a drawn signature fits into one, in
// page space (y up): the marker is the field's rectangle when it is small, else four corner
// brackets whose arms follow its width; a sign-here stamp in the top right corner, scaled down
// for narrow or low fields.
namespace SignatureFieldMarker {

constexpr double kLineWidth = 2;
constexpr double kStampWidth = 110;
constexpr double kStampHeight = 20;

QColor color();
// The brackets' arms (horizontal, vertical); none when the marker is the rectangle (a side
// under 20 pt).
struct Arms
{
    double horizontal = 0;
    double vertical = 0;
};
std::optional<Arms> arms(const QSizeF &size);
// The marker's open sub-paths (or the rectangle).
QPainterPath path(const QRectF &bounds);
// What the marker's stroke covers, clipped to the field.
QPainterPath strokeArea(const QRectF &bounds);
double stampScale(const QSizeF &size);
// From the stamp's page space into the field's top right corner, 2 pt in.
QTransform stampPlacement(const QRectF &bounds, double stampWidth);
// Where a drawing of `size` goes in `field`: scaled to fit, proportions kept, centred.
QRectF fittedRect(const QRectF &field, const QSizeF &size);

} // namespace SignatureFieldMarker
