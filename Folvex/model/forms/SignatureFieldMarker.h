#pragma once

#include <QColor>
#include <QPainterPath>
#include <QRectF>
#include <QString>
#include <QTransform>
#include <optional>

// How an empty signature field shows on its page, and how a drawn signature fits into one, in
// page space (y up): the marker is the field's rectangle when it is small, else four corner
// brackets whose arms follow its width; a sign-here stamp in the top right corner, scaled down
// for narrow or low fields. A field signed digitally without a drawing of its own shows no
// marker, and in the stamp's place whether its signature validated.
namespace SignatureFieldMarker {

// The sign-here stamp a field without a drawing shows: "Sign Here" while unsigned, "Accepted"
// or "Rejected" once its signature was checked, none before.
enum class Stamp { none, signHere, accepted, rejected };
Stamp stamp(bool signedDigitally, std::optional<bool> valid);
// The engine's stamp type of each ("SHSignHere", "SHAccepted", "SBRejected"); 0 for none.
int stampType(Stamp stamp);
// "sign-here", "accepted", "rejected" or "none".
QString stampName(Stamp stamp);
// The marker goes with the sign-here stamp alone: a signed field is no place to sign any more.
inline bool showsMarker(Stamp stamp)
{
    return stamp == Stamp::signHere;
}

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
