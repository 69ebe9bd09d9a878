/*
 * Turns points on PDF pages into character positions, and character ranges back into line
 * rectangles, highlight paths, quad points, plain text and styled runs. The state is one stream of
 * character ends and one rectangle with its page; results are worked out from these on request.
 * Stream ends may be stored in either order, so they are put in order and then cut to each page's
 * text before use. Engine pages are reached through preparedPage, which readies them for selection
 * first. Points are shifted by engineOffset on their way into the engine, and rectangles are
 * shifted back by the same amount.
 */
#include "model/view/editing/TextSelection.h"

#include "model/document/RZPDFDocument.h"
#include "model/page/RZPDFPage.h"

#include <QBPDFKit/page/QBPDFPage.h>
#include <QBPDFKit/page/QBPDFTextRun.h>
#include <QBPDFKit/text/QBPDFBaseline.h>
#include <QBPDFKit/text/QBPDFTextBlob.h>

#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>

namespace {

// A character lies within this distance of a point that is "on text".
constexpr float kOnTextTolerance = 5.0f;
// Lines whose baselines differ by at most this much are one line.
constexpr float kSameLine = 3.0f;

// Both values are narrowed to float, and the limit itself still counts as one line: 700 and 703
// match, 700 and 703.5 do not. Sorting and the choice of separators both use this test, so they
// agree on what a line is.
bool approxEqualsLine(double a, double b)
{
    return std::abs(float(a) - float(b)) <= kSameLine;
}

// The ends of a range clamped to the page's last character; none for a caret or no text.
std::optional<qbpdf::Range> rangeBetween(qsizetype start, qsizetype end, qsizetype length)
{
    if (length <= 0)
        return std::nullopt;
    // The unsigned comparison catches negative values too, since they turn into huge numbers: on a
    // page of 10 characters both -1 and 25 become 9.
    const auto clamp = [length](qsizetype v) { return quint64(v) > quint64(length - 1) ? length - 1 : v; };
    start = clamp(start);
    end = clamp(end);
    // Compared after clamping, so two ends past the text collapse into a caret: 12 and 25 on 10
    // characters give none, while 3 and 25 give location 3, length 7.
    if (start == end)
        return std::nullopt;
    return qbpdf::Range{start, end - start + 1};
}

// end() is exclusive, so {0, 5} and {3, 10} share {3, 2}. Disjoint ranges give length 0 at the
// later start, which lineRect tests for.
qbpdf::Range intersection(qbpdf::Range a, qbpdf::Range b)
{
    const qsizetype from = std::max(a.location, b.location);
    const qsizetype to = std::min(a.end(), b.end());
    return to > from ? qbpdf::Range{from, to - from} : qbpdf::Range{from, 0};
}

} // namespace

// The document is held weakly, so it is locked on each call and may be gone by then. An expired
// document and an index outside the page count both give null.
std::shared_ptr<RZPDFPage> TextSelection::page(int index) const
{
    const auto document = m_document.lock();
    if (!document || index < 0 || index >= document->pageCount())
        return nullptr;
    return document->pageAtIndex(index);
}

// prepareForSelection runs before the page is handed out, so callers can read text and baselines
// at once. A non-null result also means that page() found a page for this index, which is why
// callers test only this pointer before dereferencing their own page.
std::shared_ptr<QBPDFPage> TextSelection::preparedPage(int index) const
{
    const auto onPage = page(index);
    const auto pdfPage = onPage ? onPage->pdfPage() : nullptr;
    if (pdfPage)
        pdfPage->prepareForSelection();
    return pdfPage;
}

// Add the result to go from page space to engine space, subtract it to come back: with the corner
// at (20, 30), page point (5, 5) is engine point (25, 35).
QPointF TextSelection::engineOffset(const RZPDFPage &page)
{
    // The engine measures page text in the page's own space, where page objects are placed from
    // the visible area's corner.
    return page.croppedMediaBox().topLeft();
}

QString TextSelection::pageString(int index) const
{
    const auto pdfPage = preparedPage(index);
    return pdfPage ? pdfPage->pageString() : QString();
}

bool TextSelection::hasStreamSelection() const
{
    // The end page is not tested, because -1 there is read as a stream that stays on its start
    // page.
    return m_stream.startPage != -1 && m_stream.startChar != -1 && m_stream.endChar != -1;
}

bool TextSelection::hasTextSelection() const
{
    // QSizeF::isNull needs both width and height to be zero, so a rectangle dragged straight along
    // one axis still counts as a selection.
    return hasStreamSelection() || (m_rect.page >= 0 && !m_rect.rect.size().isNull());
}

TextSelection::Stream TextSelection::normalized() const
{
    return normalized(m_stream);
}

// Across pages only the page order decides, and the characters travel with their pages: pages 5 to
// 2 with characters 7 and 3 become pages 2 to 5 with 3 and 7. Within one page the characters
// themselves are compared, after an end of -1 has been taken as the start. An end page of -1 is
// left as it is, so callers still have to allow for it.
TextSelection::Stream TextSelection::normalized(Stream s)
{
    if (s.startPage > s.endPage && s.endPage != -1) {
        std::swap(s.startPage, s.endPage);
        std::swap(s.startChar, s.endChar);
    } else if (s.startPage == s.endPage || s.endPage == -1) {
        if (s.endChar == -1)
            s.endChar = s.startChar;
        else if (s.startChar > s.endChar)
            std::swap(s.startChar, s.endChar);
    }
    return s;
}

void TextSelection::selectNoneText()
{
    m_stream = {};
    m_rect = {};
}

void TextSelection::selectAllText()
{
    const auto document = m_document.lock();
    const int count = document ? int(document->pageCount()) : 0;
    m_rect = {};
    // Without this exit the last page would be -1 and the stream would name a page that does not
    // exist.
    if (count == 0) {
        m_stream = {};
        return;
    }
    // Up to the last character of the last page that has text.
    int last = count - 1;
    while (last > 0 && pageString(last).isEmpty())
        --last;
    // If the search ends on page 0 and that is empty too, the end character is 0 - 1 = -1, which
    // hasStreamSelection reports as no selection.
    m_stream = {0, last, 0, int(pageString(last).size()) - 1};
}

void TextSelection::setSelectionRange(qbpdf::Range range, int page)
{
    // Ends are inclusive: a range of length 0 is a caret at its location.
    const qsizetype end = range.length > 0 ? range.location + range.length - 1 : range.location;
    // A range {10, 5} is stored as characters 10 to 14.
    m_stream = {page, page, int(range.location), int(end)};
    m_rect = {};
}

std::optional<qbpdf::Range> TextSelection::selectedCharRangeInPage(int index) const
{
    return charRangeInPage(m_stream, index);
}

// The stream is a parameter so that changedHighlightInPage can ask about an earlier selection in
// the same way as about the current one.
std::optional<qbpdf::Range> TextSelection::charRangeInPage(const Stream &stream, int index) const
{
    if (stream.startPage == -1 || stream.startChar == -1 || stream.endChar == -1)
        return std::nullopt;
    const Stream s = normalized(stream);
    if (index < s.startPage || index > std::max(s.startPage, s.endPage))
        return std::nullopt;
    const qsizetype length = pageString(index).size();
    if (s.startPage == s.endPage || s.endPage == -1)
        return rangeBetween(s.startChar, s.endChar, length);
    // The first page runs from the start character to its end, the last from its beginning to the
    // end character, and pages between are taken whole. For a stream ending at character 9 of a
    // later page with 50 characters, that page gives {0, 10}.
    const qsizetype from = index == s.startPage ? s.startChar : 0;
    const qsizetype to = index == s.endPage ? s.endChar : length - 1;
    return rangeBetween(from, to, length);
}

QList<QRectF> TextSelection::lineRectsForRange(qbpdf::Range range, int index) const
{
    const auto onPage = page(index);
    const auto pdfPage = preparedPage(index);
    if (!pdfPage || range.length <= 0)
        return {};
    // The engine takes both positions as inclusive, hence end() - 1. Empty ranges were turned away
    // above, so the last position never precedes the first.
    const auto lines = pdfPage->baselinesFromCharPosition(range.location, range.end() - 1);
    if (!lines)
        return {};
    const QPointF back = engineOffset(*onPage);
    QList<QRectF> rects;
    for (const auto &line : *lines) {
        const QRectF r = lineRect(*line, range, back);
        if (!r.isNull())
            rects.append(r);
    }
    return rects;
}

// The engine returns whole lines, so the first and last line of a range can hold characters
// outside it. Cutting to the overlap keeps the highlight off those, and the result is moved back
// to page space.
QRectF TextSelection::lineRect(QBPDFBaseline &line, qbpdf::Range range, QPointF engineOffset)
{
    const qbpdf::Range part = intersection(range, line.rangeInPageString());
    if (part.length <= 0)
        return {};
    const QRectF r = line.rectForRangeInPageString(part);
    return r.isNull() ? QRectF() : r.translated(-engineOffset);
}

// Null rectangles count as nothing, so callers may pass lines that have no selected part; an empty
// list gives a null result.
QRectF TextSelection::boundsOf(const QList<QRectF> &rects)
{
    QRectF united;
    for (const QRectF &r : rects)
        united = united.isNull() ? r : united.united(r);
    return united;
}

QRectF TextSelection::changedHighlightInPage(const Stream &before, int index) const
{
    const auto was = charRangeInPage(before, index);
    const auto now = selectedCharRangeInPage(index);
    if (was == now)
        return {};
    // A range that has just appeared or vanished changes all of its lines, so there is nothing to
    // compare.
    if (!was || !now)
        return boundsOf(lineRectsForRange(was ? *was : *now, index));
    const auto onPage = page(index);
    const auto pdfPage = preparedPage(index);
    if (!pdfPage)
        return {};
    const QPointF back = engineOffset(*onPage);
    // Characters in one range only lie between the two starts and between the two ends; a
    // line holding none of them draws the same part of both.
    const qbpdf::Range pieces[] = {
        {std::min(was->location, now->location), std::abs(was->location - now->location)},
        {std::min(was->end(), now->end()), std::abs(was->end() - now->end())}};
    // When {10, 5} grows to {10, 8}, the pieces are {10, 0}, which is skipped, and {15, 3}, so
    // only the lines holding characters 15 to 17 are measured.
    QRectF changed;
    for (const qbpdf::Range &piece : pieces) {
        if (piece.length <= 0)
            continue;
        const auto lines = pdfPage->baselinesFromCharPosition(piece.location, piece.end() - 1);
        // With no lines for a piece the change cannot be narrowed down, so the whole old and new
        // highlights are returned instead.
        if (!lines)
            return boundsOf(lineRectsForRange(*was, index) + lineRectsForRange(*now, index));
        // The old and the new part of a line are united, since one has to be erased and the other
        // painted.
        for (const auto &line : *lines)
            changed = boundsOf({changed, lineRect(*line, *was, back), lineRect(*line, *now, back)});
    }
    return changed;
}

QList<QPointF> TextSelection::quadPointsForCharRange(qbpdf::Range range, int index) const
{
    QList<QPointF> points;
    // y grows upwards in page space, so y + height is the upper edge. The points form one flat
    // list, to be read in groups of four.
    for (const QRectF &r : lineRectsForRange(range, index))
        points << QPointF(r.x(), r.y() + r.height()) << QPointF(r.x() + r.width(), r.y() + r.height())
               << QPointF(r.x(), r.y()) << QPointF(r.x() + r.width(), r.y());
    return points;
}

QList<QPointF> TextSelection::quadPointsForCharSelectionInPage(int index) const
{
    // A rectangular selection is answered first, and with the dragged rectangle itself rather than
    // with the lines of text inside it.
    if (m_rect.page >= 0) {
        if (m_rect.page != index)
            return {};
        const QRectF &r = m_rect.rect;
        return {QPointF(r.x(), r.y() + r.height()), QPointF(r.x() + r.width(), r.y() + r.height()), r.topLeft(),
                QPointF(r.x() + r.width(), r.y())};
    }
    const auto range = selectedCharRangeInPage(index);
    return range ? quadPointsForCharRange(*range, index) : QList<QPointF>();
}

QList<QRectF> TextSelection::rectangleLineRects() const
{
    QList<QRectF> rects;
    if (m_rect.page >= 0)
        for (const Line &line : sortedLinesInRect())
            rects.append(line.bounds);
    return rects;
}

QRectF TextSelection::boundsForCharRange(qbpdf::Range range, int index) const
{
    const QList<QPointF> points = quadPointsForCharRange(range, index);
    if (points.isEmpty())
        return {0, 0, -1, -1};
    // The box grows from the first point and not from zero, which would stretch it to the page's
    // origin.
    double minX = points.first().x(), maxX = minX, minY = points.first().y(), maxY = minY;
    for (const QPointF &p : points) {
        minX = std::min(minX, p.x());
        maxX = std::max(maxX, p.x());
        minY = std::min(minY, p.y());
        maxY = std::max(maxY, p.y());
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

QPainterPath TextSelection::pathForCharSelectionInPage(int index) const
{
    return highlightPath(index, std::nullopt);
}

QPainterPath TextSelection::pathForCharSelectionInPage(int index, const QRectF &area) const
{
    return highlightPath(index, area);
}

// Both public overloads end here. The area filters only the lines of a stream selection; the
// pieces of a rectangular one are all added.
QPainterPath TextSelection::highlightPath(int index, const std::optional<QRectF> &area) const
{
    QPainterPath path;
    if (m_rect.page >= 0) {
        if (m_rect.page != index)
            return path;
        // Measured in the engine's page space, drawn back in page space.
        for (const Line &line : sortedLinesInRect())
            path.addRect(line.bounds);
        return path;
    }
    const auto range = selectedCharRangeInPage(index);
    if (!range)
        return path;
    for (const QRectF &r : lineRectsForRange(*range, index)) {
        if (area && !r.intersects(*area))
            continue;
        // The subpath runs along the top, down the right side and back along the bottom, and is
        // left open. Filling closes a subpath implicitly, so the left edge is not needed for a
        // filled highlight.
        path.moveTo(r.x(), r.y() + r.height());
        path.lineTo(r.x() + r.width(), r.y() + r.height());
        path.lineTo(r.x() + r.width(), r.y());
        path.lineTo(r.topLeft());
    }
    return path;
}

QList<TextSelection::Line> TextSelection::sortedLinesInRect() const
{
    const auto onPage = page(m_rect.page);
    const auto pdfPage = preparedPage(m_rect.page);
    if (!pdfPage)
        return {};
    const QPointF offset = engineOffset(*onPage);
    // The rectangle is moved into engine space once, and each result is moved back by the same
    // offset.
    const QRectF inEngine = m_rect.rect.translated(offset);
    const QString text = pdfPage->pageString();
    QList<Line> lines;
    for (const auto &baseline : pdfPage->baselines()) {
        const QRectF bounds = baseline->bounds();
        if (bounds.isNull() || !bounds.intersects(inEngine))
            continue;
        const qbpdf::Range inside = baseline->charRangeWithinRect(inEngine);
        // A line can meet the rectangle without having a character inside it; such a line is
        // dropped.
        if (inside.location == QBPDFTextBlob::notFound || inside.length <= 0)
            continue;
        const QRectF piece = baseline->rectForRangeInPageString(inside);
        // If the engine has no rectangle for the piece, the bounds of the whole line stand in, so
        // the text keeps a place to be sorted by.
        lines.append({piece.isNull() ? bounds.translated(-offset) : piece.translated(-offset),
                      text.mid(inside.location, inside.length), inside});
    }
    // Same line (within 3 units): left first; otherwise higher on the page first.
    std::stable_sort(lines.begin(), lines.end(), [](const Line &a, const Line &b) {
        if (approxEqualsLine(a.bounds.y(), b.bounds.y()))
            return a.bounds.x() < b.bounds.x();
        return a.bounds.y() > b.bounds.y();
    });
    return lines;
}

QString TextSelection::rectangleText() const
{
    QString text;
    std::optional<QRectF> previous;
    for (const Line &line : sortedLinesInRect()) {
        if (line.text.isEmpty())
            continue;
        if (!text.isEmpty() && previous) {
            // Trailing white space of the earlier piece goes first, so that the separator chosen
            // below is the only one between the two.
            while (!text.isEmpty() && text.back().isSpace())
                text.chop(1);
            const QRectF &p = *previous;
            const QRectF &r = line.bounds;
            if (!approxEqualsLine(r.y(), p.y())) {
                text += u'\n';
            } else {
                // The gap is measured between the facing edges, whichever piece lies to the left.
                // Overlapping pieces give a negative gap and therefore a space.
                const bool rightOf = r.x() >= p.x() + p.width();
                const double gap = rightOf ? r.x() - (p.x() + p.width()) : p.x() - (r.x() + r.width());
                const double height = rightOf ? p.height() : r.height();
                // For a left piece 12 units high the limit is 9: a gap of 8 becomes a space, a gap
                // of 10 a tab.
                text += 0.75 * height > gap ? u' ' : u'\t';
            }
        }
        text += line.text;
        previous = line.bounds;
    }
    return text;
}

QList<std::pair<int, qbpdf::Range>> TextSelection::selectedPieces() const
{
    QList<std::pair<int, qbpdf::Range>> pieces;
    const Stream s = normalized();
    // After ordering, this differs from the end page only when that is -1, and the stream then
    // ends on its start page.
    const int last = std::max(s.startPage, s.endPage);
    for (int index = s.startPage; index <= last; ++index) {
        const qsizetype length = pageString(index).size();
        // An empty page has no last character to clamp to, and leaving it out also spares callers
        // a separator for it.
        if (length == 0)
            continue;
        const auto clamp = [length](qsizetype v) { return quint64(v) > quint64(length - 1) ? length - 1 : v; };
        const qsizetype from = clamp(index == s.startPage ? s.startChar : 0);
        const qsizetype to = clamp(index == last ? s.endChar : length - 1);
        // Both ends are inclusive, so characters 3 to 9 count 7.
        const qsizetype count = std::min(to - from + 1, length - from);
        if (count > 0)
            pieces.append({index, qbpdf::Range{from, count}});
    }
    return pieces;
}

QString TextSelection::selectedText() const
{
    if (!hasStreamSelection())
        return m_rect.page >= 0 ? rectangleText() : QString();
    QString text;
    for (const auto &[index, range] : selectedPieces()) {
        // Tested before each further page: "abc" and "def" become two lines, while a page ending
        // in a line break or space gets no extra one.
        if (!text.isEmpty() && !text.back().isSpace())
            text += u'\n';
        text += pageString(index).mid(range.location, range.length);
    }
    return text;
}

QList<QBPDFTextRun> TextSelection::selectedRuns() const
{
    if (!hasStreamSelection())
        return m_rect.page >= 0 ? QList<QBPDFTextRun>{{rectangleText(), std::nullopt, std::nullopt}} : QList<QBPDFTextRun>();
    QList<QBPDFTextRun> runs;
    for (const auto &[index, range] : selectedPieces()) {
        // back() needs a run with text, which holds because only pieces with from < to are added
        // below.
        if (!runs.isEmpty() && !runs.back().text.back().isSpace())
            runs.append({QStringLiteral("\n"), std::nullopt, std::nullopt});
        const QString string = pageString(index);
        QList<QBPDFTextRun> pageRuns = QBPDFTextRun::runsOfPage(*preparedPage(index));
        // The offsets below index the page text, so they fit the runs only if the runs joined
        // together spell exactly that text.
        QString joined;
        for (const QBPDFTextRun &run : pageRuns)
            joined += run.text;
        // Runs that do not spell the selection's text give way to the plain text.
        if (joined != string)
            pageRuns = {{string, std::nullopt, std::nullopt}};
        // start is where the current run begins in the page text. With runs of 5 and 10 characters
        // and the range {3, 6}, the first run gives its characters 3 and 4 and the second its
        // characters 0 to 3.
        qsizetype start = 0;
        for (const QBPDFTextRun &run : pageRuns) {
            const qsizetype from = std::max(start, range.location);
            const qsizetype to = std::min(start + run.text.size(), range.end());
            if (from < to)
                runs.append({run.text.mid(from - start, to - from), run.font, run.foregroundColor});
            start += run.text.size();
        }
    }
    return runs;
}

// An exact hit is tried first, then the closest character, so a point in an empty margin still
// yields a position. hasCharPositionInPage tells whether text is really near the point.
qsizetype TextSelection::charPositionInPage(int index, QPointF point) const
{
    const auto onPage = page(index);
    const auto pdfPage = preparedPage(index);
    if (!pdfPage)
        return 0;
    const QPointF at = point + engineOffset(*onPage);
    const qsizetype position = pdfPage->charPositionForPoint(at, nullptr);
    if (position != QBPDFTextBlob::notFound && position >= 0)
        return position;
    return pdfPage->closestCharPositionForPoint(at);
}

bool TextSelection::hasCharPositionInPage(int index, QPointF point) const
{
    const auto onPage = page(index);
    const auto pdfPage = preparedPage(index);
    if (!pdfPage)
        return false;
    const qsizetype position = pdfPage->charPositionForPoint(point + engineOffset(*onPage), nullptr, kOnTextTolerance);
    return position != QBPDFTextBlob::notFound && position >= 0;
}

qbpdf::Range TextSelection::expandRangeInPage(int index, qsizetype position, Unit unit) const
{
    // A single click gives a caret, with the position passed on unchecked and the page not read.
    if (unit == Unit::characters)
        return {position, 0};
    const auto pdfPage = preparedPage(index);
    const QString string = pdfPage ? pdfPage->pageString() : QString();
    if (string.isEmpty())
        return {0, 0};
    // Keeps the position on an existing character; the limits of the clamp further down also rely
    // on position + 1 not exceeding the text's size.
    position = std::clamp<qsizetype>(position, 0, string.size() - 1);
    // If several lines are returned the last one counts; if there are none, the whole page text is
    // treated as one line.
    const auto lines = pdfPage->baselinesFromCharPosition(position, position);
    const qbpdf::Range line = lines && !lines->isEmpty() ? lines->last()->rangeInPageString()
                                                         : qbpdf::Range{0, string.size()};
    if (unit == Unit::lines)
        return line;
    // Words are found within the line only, so a click costs the line's length, not the page's.
    const qsizetype from = std::clamp<qsizetype>(line.location, 0, position);
    // These limits keep the clicked character inside the slice even if the line's range does not
    // cover it, so the slice is never empty.
    const qsizetype to = std::clamp<qsizetype>(line.end(), position + 1, string.size());
    const QString text = string.mid(from, to - from);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Word, text);
    finder.setPosition(position - from);
    qsizetype start = position - from;
    // A position on a boundary already is the first character of its piece. In "Hello world",
    // position 7 goes back to 6 and on to 11, giving {6, 5}; the space at 5 gives {5, 1}.
    if (!finder.isAtBoundary() || start == text.size())
        start = std::max<qsizetype>(finder.toPreviousBoundary(), 0);
    finder.setPosition(position - from);
    qsizetype end = finder.toNextBoundary();
    if (end < 0)
        end = text.size();
    // The finder counts from the start of the slice, so from is added to get back to page text
    // positions.
    return {from + start, end - start};
}

QUrl TextSelection::clickableURL(int index, qsizetype position) const
{
    const auto pdfPage = preparedPage(index);
    return pdfPage ? pdfPage->clickableURLForCharPosition(position) : QUrl();
}
