/*
 * Splits a page picture into text blocks by looking for blank space. sectionsInRect makes the
 * picture 8-bit grey, starts the recursion and turns the results into upward coordinates;
 * columnsInRect either returns a rect as one block or cuts it and calls itself on the parts. A cut
 * at blank rows is tried before one at a vertical gap. The recursion works in picture pixels
 * throughout and shares one list of the gaps already used.
 */
#include "model/imprints/RZTextSections.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace RZTextSections {

namespace {

// In pixels. A rect narrower than 27 or lower than 18 is not cut further; a row cut needs a width
// of 37.
constexpr int leafWidth = 27, leafHeight = 18;
constexpr int widthForRowCut = 37, blankRowsForCut = 4;
constexpr int shortestGap = 19, widestCoveredSeparator = 24;

// Exactly 0 is ink; a grey of 1 already counts as blank. Needs one byte per pixel.
bool isInk(const QImage &grey, int x, int y)
{
    return grey.constScanLine(y)[x] == 0;
}

bool rowHasInk(const QImage &grey, int y, int x0, int x1)
{
    const uchar *row = grey.constScanLine(y);
    return std::find(row + x0, row + x1, uchar(0)) != row + x1;
}

bool hasInk(const QImage &grey, QRect rect)
{
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        if (rowHasInk(grey, y, rect.left(), rect.right() + 1))
            return true;
    return false;
}

QList<QRect> concatenated(QList<QRect> first, const QList<QRect> &second)
{
    first += second;
    return first;
}

// The first blank band of at least four rows that inked rows follow, as (first row, end row).
std::optional<std::pair<int, int>> blankRowBand(const QImage &grey, QRect rect)
{
    // Blank rows at the top can form a band, those at the bottom cannot, as the answer comes on
    // reaching an inked row. With ink in rows 0-9 and again from 14, blankSince is 10 and 14 - 10
    // = 4 gives (10, 14); ink from row 13 would give no cut.
    int blankSince = rect.top();
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        if (!rowHasInk(grey, y, rect.left(), rect.right() + 1))
            continue;
        if (y - blankSince >= blankRowsForCut)
            return std::pair{blankSince, y};
        blankSince = y + 1;
    }
    return std::nullopt;
}

struct Gap
{
    int column, top, length;
};

// None when the rect holds no ink; else the column whose longest run of rows, free of ink together with its two neighbours, is the
// longest (the last of equal ones), searched inside the ink's bounding columns so that blank
// margins are never taken for a gap.
std::optional<Gap> longestGap(const QImage &grey, QRect rect)
{
    int first = rect.right() + 1, last = rect.left() - 1;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            if (isInk(grey, x, y)) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
    if (first > last)
        return std::nullopt;
    // Stays at length 0 when the ink leaves no free run; columnsInRect then keeps the rect whole.
    Gap best{first, rect.top(), 0};
    const int width = last - first + 1;
    std::vector<int> runStart(width, rect.top()), runLength(width, 0);
    std::vector<Gap> longest(width, Gap{first, rect.top(), 0});
    // The extra row past the bottom is never free, which ends and records the runs that reach the
    // last row.
    for (int y = rect.top(); y <= rect.bottom() + 1; ++y)
        for (int i = 0; i < width; ++i) {
            const int x = first + i;
            // Between ink at columns 10 and 14 just column 12 passes; between 10 and 13 none does.
            const bool free = y <= rect.bottom() && !isInk(grey, x, y) && (x == first || !isInk(grey, x - 1, y))
                              && (x == last || !isInk(grey, x + 1, y));
            if (free) {
                runLength[i] = runLength[i] ? runLength[i] + 1 : 1;
                if (runLength[i] == 1)
                    runStart[i] = y;
            } else {
                if (runLength[i] > longest[i].length)
                    longest[i] = {x, runStart[i], runLength[i]};
                runLength[i] = 0;
            }
        }
    for (const Gap &gap : longest)
        if (gap.length > 0 && gap.length >= best.length)
            best = gap;
    return best;
}

bool isCovered(QRect candidate, const QList<QRect> &separators)
{
    return std::any_of(separators.cbegin(), separators.cend(), [candidate](QRect separator) {
        // The union keeps the separator's top and height when the candidate's rows lie within it,
        // and its width allows columns up to 22 apart. For a separator at column 100, rows 50-149,
        // a candidate in rows 60-99 is covered at column 120 but not at 123, where the union is 24
        // wide.
        const QRect both = separator.united(candidate);
        return both.y() == separator.y() && both.height() == separator.height() && both.width() < widestCoveredSeparator;
    });
}

} // namespace

QList<QRect> columnsInRect(const QImage &grey, QRect rect, int &depth, QList<QRect> &separators)
{
    rect = rect.intersected(grey.rect());
    if (rect.width() < leafWidth || rect.height() < leafHeight)
        return !rect.isEmpty() && hasInk(grey, rect) ? QList<QRect>{rect} : QList<QRect>{};
    // A running total over the recursion, never lowered, so not a nesting level.
    ++depth;
    if (rect.width() >= widthForRowCut) {
        if (const auto band = blankRowBand(grey, rect)) {
            // Empty when the band starts at the top, and then yields no blocks. The part below
            // starts with an inked row, so the same band is not found again.
            const QRect above(rect.left(), rect.top(), rect.width(), band->first - rect.top());
            const QRect below(rect.left(), band->second, rect.width(), rect.bottom() + 1 - band->second);
            return concatenated(columnsInRect(grey, above, depth, separators), columnsInRect(grey, below, depth, separators));
        }
    }
    const auto found = longestGap(grey, rect);
    if (!found)
        return {};
    const Gap gap = *found;
    const QRect separator(gap.column, gap.top, 1, gap.length);
    if (gap.length < shortestGap || isCovered(separator, separators))
        return {rect};
    // Recorded before the parts are searched, so that they and the rects searched later see it.
    separators << separator;
    const int gapEnd = gap.top + gap.length;
    QList<QRect> parts;
    // Full width above and below the gap, and the two sides beside it without the gap's own
    // column. A 100 x 100 rect at (0, 0) with a gap at column 40, rows 20-79, gives 100 x 20, 40 x
    // 60, 59 x 60 and 100 x 20.
    for (const QRect &part : {QRect(rect.left(), rect.top(), rect.width(), gap.top - rect.top()),
                              QRect(rect.left(), gap.top, gap.column - rect.left(), gap.length),
                              QRect(gap.column + 1, gap.top, rect.right() - gap.column, gap.length),
                              QRect(rect.left(), gapEnd, rect.width(), rect.bottom() + 1 - gapEnd)})
        parts += columnsInRect(grey, part, depth, separators);
    return parts.isEmpty() ? QList<QRect>{rect} : parts;
}

QList<QRect> sectionsInRect(const QImage &picture, QRect rect)
{
    const QImage grey = picture.format() == QImage::Format_Grayscale8 ? picture
                                                                        : picture.convertToFormat(QImage::Format_Grayscale8);
    int depth = 0;
    QList<QRect> separators;
    QList<QRect> sections = columnsInRect(grey, QRect(2, rect.y(), rect.width() - 4, rect.height()), depth, separators);
    // In a rect of height 800 that starts at row 0, a block at row 100 of height 50 moves to 800 -
    // 150 = 650.
    for (QRect &section : sections)
        section.moveTop(rect.height() - (section.y() + section.height()));
    return sections;
}

} // namespace RZTextSections
