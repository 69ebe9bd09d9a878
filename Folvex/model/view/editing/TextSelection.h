#pragma once

#include <QBPDFKit/support/Range.h>

#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QUrl>
#include <memory>
#include <optional>

class QBPDFBaseline;
struct QBPDFTextRun;
class QBPDFPage;
class RZPDFDocument;
class RZPDFPage;

// The page view's selection of page text: a stream selection in reading order from a character
// on one page to a character on the same or a later page (ends inclusive, the start may lie
// after the end, equal ends are a caret), or a rectangular selection of the lines inside a
// rectangle on one page. Characters index each page's page text; rectangles and points are in
// page space (imprint space) of their page. Pages without text, or with text the engine could
// not read, contribute nothing. Main thread.
class TextSelection
{
public:
    static constexpr qsizetype notFound = -1;
    // The unit a click selects.
    enum class Unit { characters, words, lines };

    struct Stream
    {
        int startPage = -1;
        int endPage = -1;
        int startChar = -1;
        int endChar = -1;
    };
    struct Rectangle
    {
        int page = -1;
        QRectF rect;
    };

    void setDocument(const std::shared_ptr<RZPDFDocument> &document) { m_document = document; }

    const Stream &stream() const { return m_stream; }
    void setStream(const Stream &stream) { m_stream = stream; }
    const Rectangle &rectangle() const { return m_rect; }
    void setRectangle(const Rectangle &rectangle) { m_rect = rectangle; }

    // A stream selection is set (start page, start and end characters).
    bool hasStreamSelection() const;
    // A stream selection, or a rectangle of non-zero size.
    bool hasTextSelection() const;
    // Pages in order, characters swapped with them; on one page characters in order; an end of
    // -1 becomes the start.
    Stream normalized() const;
    void selectNoneText();
    void selectAllText();
    // The range on `page` (length 0 selects a caret there).
    void setSelectionRange(qbpdf::Range range, int page);

    // The part of the stream selection on a page; none for a caret or a page outside it.
    std::optional<qbpdf::Range> selectedCharRangeInPage(int page) const;
    // Four points per line (upper-left, upper-right, lower-left, lower-right) in page space;
    // empty when no line holds the range.
    QList<QPointF> quadPointsForCharRange(qbpdf::Range range, int page) const;
    QList<QPointF> quadPointsForCharSelectionInPage(int page) const;
    // The pieces of the lines inside the rectangular selection, in reading order.
    QList<QRectF> rectangleLineRects() const;
    // The bounding box of the quad points; (0, 0, -1, -1) without any.
    QRectF boundsForCharRange(qbpdf::Range range, int page) const;
    // The highlight of the selection on a page, in page space: one open subpath per line of a
    // stream selection, a rectangle per line piece of a rectangular one. Empty for none.
    QPainterPath pathForCharSelectionInPage(int page) const;
    // The same, of only the lines of a stream selection that meet `area` (page space): what a
    // redraw of that area needs.
    QPainterPath pathForCharSelectionInPage(int page, const QRectF &area) const;
    // The area of a page (page space) whose highlight differs between the stream selection
    // `before` and the current one: only the lines whose selected part changed, so a drag step
    // costs what it changed, not the whole selection. Null where both draw the same.
    QRectF changedHighlightInPage(const Stream &before, int page) const;
    // The selected text; pages joined by "\n" unless a page already ends with white space;
    // rectangle pieces by "\n", a space or a tab.
    QString selectedText() const;
    // The same text in runs of one font and colour (a rectangle's pieces as one plain run).
    QList<QBPDFTextRun> selectedRuns() const;

    // The character at (else nearest to) a point in page space; 0 on a page without text.
    qsizetype charPositionInPage(int page, QPointF point) const;
    // A character lies within 5 units of the point.
    bool hasCharPositionInPage(int page, QPointF point) const;
    // The range a click at a character position selects in `unit`.
    qbpdf::Range expandRangeInPage(int page, qsizetype position, Unit unit) const;
    // The page text (prepared for selection), empty for a page that has none.
    QString pageString(int page) const;
    // The address of a link found in the page text at a position; empty for none.
    QUrl clickableURL(int page, qsizetype position) const;

private:
    struct Line
    {
        QRectF bounds;
        QString text;
        qbpdf::Range range;
    };
    std::shared_ptr<RZPDFPage> page(int index) const;
    static Stream normalized(Stream stream);
    // The part of a stream selection on a page; none for a caret or a page outside it.
    std::optional<qbpdf::Range> charRangeInPage(const Stream &stream, int page) const;
    // The highlight of `line`'s part of `range`, in page space; null for none.
    static QRectF lineRect(QBPDFBaseline &line, qbpdf::Range range, QPointF engineOffset);
    static QRectF boundsOf(const QList<QRectF> &rects);
    QPainterPath highlightPath(int page, const std::optional<QRectF> &area) const;
    // The engine page prepared for selection; none for a page without one.
    std::shared_ptr<QBPDFPage> preparedPage(int index) const;
    // Engine page text space minus page space.
    static QPointF engineOffset(const RZPDFPage &page);
    QList<QRectF> lineRectsForRange(qbpdf::Range range, int page) const;
    // The lines of the rectangular selection in reading order.
    QList<Line> sortedLinesInRect() const;
    QString rectangleText() const;
    // The selected part of each page of the stream selection, in page order; empty parts left out.
    QList<std::pair<int, qbpdf::Range>> selectedPieces() const;

    std::weak_ptr<RZPDFDocument> m_document;
    Stream m_stream;
    Rectangle m_rect;
};
