#pragma once

#include <QList>
#include <optional>

class QPen;

// A line's dash named two ways: the dash style (0 no stroke, 1 solid, 2 dotted, 3 short dash,
// 4 long dash, 5 dash and dot), and the pattern array page objects carry (none: no stroke,
// empty: solid, four numbers: a row of the dash table in multiples of the width).
namespace DashStyle {

using PatternArray = std::optional<QList<double>>;

constexpr int noStroke = 0;
constexpr int solid = 1;
constexpr int lastStyle = 5;
// The most dash entries a pattern array gives a pen.
constexpr qsizetype maxEntries = 512;

// 0 unless exactly four numbers; 2 to 5 for a row of the table, else 1 (so an empty array is 0).
int styleFromPatternArray(const QList<double> &pattern);
// The table row for 2 to 5 (zeros included), else an empty array.
QList<double> patternArrayFromStyle(int style);
// As the controls read a pattern array: none is 0, empty is 1, else styleFromPatternArray.
int styleOf(const PatternArray &pattern);

// Sets the pen's width and, for styles 2 to 5, its dash (the row times the width); other
// styles leave the dash as it is.
void setLinePattern(QPen &pen, int style, double width);
// Sets the pen's dash to lengths in points (at most 512 entries), leaving the width alone: an
// empty array, or one with non-finite or negative lengths (logged), draws solid.
void setLinePatternFromArray(QPen &pen, const QList<double> &pattern);
// Lengths in points as Qt's dash pattern wants them: in pen widths, an even count of positive
// entries (zero-length dashes and gaps join their neighbours, an odd list repeats); empty for
// solid.
QList<qreal> qtDashPattern(const QList<double> &pattern, double width);

} // namespace DashStyle
