#pragma once

#include <QBPDFKit/support/Range.h>

#include <QList>
#include <QPointF>
#include <QRectF>
#include <optional>

class QBPDFBaseline;
class QBPDFPage;

// What the page view asks of a page's text beyond the engine's own queries: the bounds of a
// character range, line by line, and the word under a point. Page space (the page's visible
// box, y up). The page is prepared for selection first. Main thread.
namespace PageTextQueries {
// The rectangle of the range on each line that holds part of it, in line order.
QList<QRectF> rectsForRange(QBPDFPage &page, qbpdf::Range range);
// Their union; the null rectangle for a range on no line.
QRectF boundsForRange(QBPDFPage &page, qbpdf::Range range);
// The word (letters, digits and the marks within) around the character under the point; none
// off the text or on a lone character.
std::optional<qbpdf::Range> wordRangeAt(QBPDFPage &page, QPointF point);
}
