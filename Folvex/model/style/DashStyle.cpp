/*
 * Converts between dash style numbers and the rows of one constant table, and turns dash lengths
 * into what a QPen takes. Drawing by style scales a row by the width and then goes the same way as
 * a free pattern: the lengths are checked, zero entries are joined, and the result is divided by
 * the pen's width. An empty result on that way means a solid line.
 */
#include "model/style/DashStyle.h"

#include "platform/QBLogging.h"

#include <QPen>

#include <algorithm>
#include <array>
#include <cmath>

namespace DashStyle {

namespace {

// Dash and gap lengths in multiples of the width; a 0 ends a row early.
constexpr std::array<std::array<double, 4>, 4> kTable{{
    {1, 1, 0, 0},
    {1, 2, 0, 0},
    {7, 2, 0, 0},
    {8, 2, 1, 2},
}};

struct Pair
{
    double on;
    double off;
};

// Zero-length dashes and gaps joined to their neighbours; empty when nothing is left to dash.
QList<Pair> joinedPairs(const QList<double> &lengths)
{
    QList<Pair> pairs;
    double leadingGap = 0;
    for (qsizetype i = 0; i + 1 < lengths.size(); i += 2) {
        const Pair pair{lengths.at(i), lengths.at(i + 1)};
        if (pair.on == 0) {
            (pairs.isEmpty() ? leadingGap : pairs.last().off) += pair.off;
        } else if (!pairs.isEmpty() && pairs.last().off == 0) {
            // With no gap between them two dashes are one: 3, 0, 2, 1 becomes 5, 1.
            pairs.last().on += pair.on;
            pairs.last().off = pair.off;
        } else {
            pairs.append(pair);
        }
    }
    if (pairs.isEmpty())
        return {};
    // The pattern repeats, so a gap before the first dash also follows the last one: 0, 2, 3, 1
    // becomes 3, 3.
    pairs.last().off += leadingGap;
    if (pairs.last().off == 0) {
        // The last dash runs on into the first.
        if (pairs.size() == 1)
            return {};
        // So 3, 1, 2, 0 becomes 5, 1.
        pairs.first().on += pairs.takeLast().on;
    }
    return pairs;
}

} // namespace

int styleFromPatternArray(const QList<double> &pattern)
{
    if (pattern.size() != 4)
        return noStroke;
    for (std::size_t row = 0; row < kTable.size(); ++row) {
        // Entries are rounded to float first, so tiny errors in a double still match a row.
        bool equal = true;
        for (qsizetype i = 0; i < 4; ++i)
            equal = equal && double(float(pattern.at(i))) == kTable[row][std::size_t(i)];
        if (equal)
            return int(row) + 2;
    }
    return solid;
}

QList<double> patternArrayFromStyle(int style)
{
    if (style < 2 || style > lastStyle)
        return {};
    const auto &row = kTable[std::size_t(style - 2)];
    return QList<double>(row.begin(), row.end());
}

int styleOf(const PatternArray &pattern)
{
    if (!pattern)
        return noStroke;
    return pattern->isEmpty() ? solid : styleFromPatternArray(*pattern);
}

QList<qreal> qtDashPattern(const QList<double> &pattern, double width)
{
    QList<double> lengths = pattern.first(std::min(pattern.size(), maxEntries));
    if (lengths.isEmpty())
        return {};
    if (!std::all_of(lengths.cbegin(), lengths.cend(), [](double length) { return std::isfinite(length) && length >= 0; })) {
        QBLogging::log(QStringLiteral("unusable dash pattern of %1 entries drawn solid").arg(pattern.size()), __LINE__,
                       __FILE__, __func__);
        return {};
    }
    // Dashes and gaps swap roles on the repeat: 1, 2, 3 becomes 1, 2, 3, 1, 2, 3.
    if (lengths.size() % 2 != 0)
        lengths += lengths;
    // Avoids dividing by a width of 0. With a width of 2, the lengths 6 and 3 become 3 and 1.5.
    const double unit = width > 0 ? width : 1;
    QList<qreal> dash;
    for (const Pair &pair : joinedPairs(lengths))
        dash << pair.on / unit << pair.off / unit;
    return dash;
}

void setLinePatternFromArray(QPen &pen, const QList<double> &pattern)
{
    const QList<qreal> dash = qtDashPattern(pattern, pen.widthF());
    if (dash.isEmpty())
        pen.setStyle(Qt::SolidLine);
    else
        pen.setDashPattern(dash);
}

void setLinePattern(QPen &pen, int style, double width)
{
    // Must come first, because setLinePatternFromArray divides by the width it reads from the pen.
    pen.setWidthF(width);
    if (style < 2 || style > lastStyle)
        return;
    QList<double> lengths;
    // Style 4 at width 3 gives the lengths 21 and 6, which end as 7 and 2 pen widths.
    for (const double entry : kTable[std::size_t(style - 2)]) {
        if (entry == 0)
            break;
        lengths.append(double(float(entry * width)));
    }
    setLinePatternFromArray(pen, lengths);
}

} // namespace DashStyle
