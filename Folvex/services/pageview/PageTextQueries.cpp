/*
 * Turns character positions in a page's text into rectangles and word ranges. Both range queries
 * share one path: boundsForRange unites what rectsForRange collects line by line, while
 * wordRangeAt searches the page string outwards from the character hit. Character positions index
 * the string of the whole page, not of a line.
 */
#include "services/pageview/PageTextQueries.h"

#include <QBPDFKit/geometry/GeometryHelpers.h>
#include <QBPDFKit/page/QBPDFPage.h>
#include <QBPDFKit/text/QBPDFBaseline.h>

QList<QRectF> PageTextQueries::rectsForRange(QBPDFPage &page, qbpdf::Range range)
{
    page.prepareForSelection();
    QList<QRectF> rects;
    if (range.length <= 0)
        return rects;
    // Takes the first and last character, both included, hence the 1 off the exclusive end and the
    // return above for an empty range.
    const auto lines = page.baselinesFromCharPosition(range.location, range.end() - 1);
    for (const auto &line : lines.value_or(QList<std::shared_ptr<QBPDFBaseline>>())) {
        const qbpdf::Range own = line->rangeInPageString();
        const qsizetype start = std::max(own.location, range.location);
        const qsizetype end = std::min(own.end(), range.end());
        // A range over 10 to 30 and a line over 25 to 60 give start 25 and length 5.
        if (end > start)
            rects.append(line->rectForRangeInPageString({start, end - start}));
    }
    return rects;
}

QRectF PageTextQueries::boundsForRange(QBPDFPage &page, qbpdf::Range range)
{
    return qbpdf::unionRect(rectsForRange(page, range));
}

std::optional<qbpdf::Range> PageTextQueries::wordRangeAt(QBPDFPage &page, QPointF point)
{
    page.prepareForSelection();
    const qsizetype position = page.charPositionForPoint(point, nullptr);
    const QString text = page.pageString();
    const auto inWord = [&text](qsizetype at) { return text.at(at).isLetterOrNumber() || text.at(at).isMark(); };
    // The bounds are tested first because inWord indexes the string directly.
    if (position < 0 || position >= text.size() || !inWord(position))
        return std::nullopt;
    qsizetype start = position;
    while (start > 0 && inWord(start - 1))
        --start;
    qsizetype end = position + 1;
    while (end < text.size() && inWord(end))
        ++end;
    if (end - start <= 1)
        return std::nullopt;
    return qbpdf::Range{start, end - start};
}
