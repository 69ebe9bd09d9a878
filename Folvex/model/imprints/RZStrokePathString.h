#pragma once

#include "model/imprints/RZBezierPath.h"

#include <QByteArray>
#include <QList>
#include <QTransform>

// The text form of a stroke object's paths, stored under "path": per path one line per element
// ("x y m", "x y l", "x1 y1 x2 y2 x y c", "h"; two decimals), then "N cap", "N join",
// "W strokewidth" (three decimals) and, for the SVG kind, "N filled" and "N stroked"; paths are
// separated by the line "//". Numbers are written and read without locale.
//
// Reading is forgiving, as the text comes from files: a line that fits no row is skipped, and no
// number read is left non-finite or huge (see bezierPathsFromString).
namespace RZStrokePathString {

// Coordinates read are clamped to this magnitude, widths to [0, kMaxWidth].
inline constexpr double kMaxCoordinate = 1e6;
inline constexpr double kMaxWidth = 1000;

QByteArray pathStringFromBezier(const RZBezierPath &path);
// The paths joined by "//\n"; empty for no paths.
QByteArray pathStringFromBezierPaths(const QList<RZBezierPath> &paths);
// One path per piece between separators (an empty piece gives an empty path), every point
// mapped through `transform`. Huge numbers are clamped; a move or line with a "nan" or "inf"
// coordinate is dropped; in a curve such a control point becomes the end point, and a curve
// whose end is one is dropped. A non-finite width reads as 1.
QList<RZBezierPath> bezierPathsFromString(QByteArrayView text, const QTransform &transform = QTransform());

} // namespace RZStrokePathString
