#pragma once

#include "model/imprints/RZSignedRange.h"

#include <QList>
#include <QRectF>
#include <QSizeF>

class RZPDFDocument;

// The thumbnail grid: pages broken into lines that fit a width, single or as facing pairs (left
// to right or right to left), and the geometry questions asked of it: the page or the gap
// between pages under a point, a page's cell, the page above or below a page. Coordinates run
// from the grid's top-left corner, y down, one unit a screen point; the grid is centred in the
// width it was formatted for. Made from page sizes alone, so no document is locked while it
// works. Any thread, one at a time.
class PageGridLayout
{
public:
    enum class Facing { none, leftToRight, rightToLeft };
    // Line elements that are not pages.
    enum Sentinel : qint64 { edgeNumber = -1, facingGapNumber = -2, betweenGapNumber = -3, blankFacingPageNumber = -9 };
    static constexpr double edgeWidth = 16;
    static constexpr double facingGapWidth = 4;
    static constexpr double betweenGapWidth = 16;
    static constexpr double lineGap = 16;
    // Page points to grid points at zoom 1.
    static constexpr double baseScale = 0.163;
    // Hit kinds (an RZSignedRange's length): on the page, or in the gap after it (-1: before the
    // first page).
    static constexpr qint64 onPage = 1;
    static constexpr qint64 inGap = 2;

    struct Element
    {
        qint64 value = 0; // a page index, or a Sentinel
        double x = 0;
        double width = 0;
    };
    struct Line
    {
        QList<Element> elements;
        double top = 0;
        double height = 0;
        double width = 0;
    };
    struct Cell
    {
        qint64 page = -1;
        QRectF rect; // grid coordinates, the centring offset applied
        qint64 layoutPosition = 0;
    };

    // The sizes of the document's page bounds, read once for a layout.
    static QList<QSizeF> pageSizesOf(const RZPDFDocument &document);
    // Sizes of the pages' bounds in points, in page order.
    void setPageSizes(const QList<QSizeF> &sizes) { m_sizes = sizes; }
    qint64 pageCount() const { return m_sizes.size(); }
    // A page's size as laid out; the empty size for a page not laid out.
    QSizeF pageSize(qint64 page) const { return isPage(page) ? m_sizes.at(page) : QSizeF(); }
    void setZoom(double zoom) { m_scale = zoom * baseScale; }
    double scale() const { return m_scale; }

    // Breaks the pages into lines for `width` and answers the grid's size: that width (the
    // layout's when wider) and the layout's height.
    QSizeF format(double width, Facing facing);
    Facing facing() const { return m_facing; }
    const QList<Line> &lines() const { return m_lines; }
    double horizontalOffset() const { return m_horizontalOffset; }

    // Every page cell and blank cell, in layout order.
    QList<Cell> cells() const;
    // The page cells meeting `rect`.
    QList<Cell> cellsIn(const QRectF &rect) const;
    // The page or the gap under the point.
    RZSignedRange hit(const QPointF &point) const;
    // A page's cell; the zero rectangle when it is not laid out.
    QRectF rectForPage(qint64 page) const;
    // Where the line marking the gap after layout position `location` (-1: before the first
    // cell) is drawn: a thin rectangle in the gap; the zero rectangle when there is none.
    QRectF gapRect(qint64 location) const;
    // The pages the up and down arrow keys move to from `page`.
    qint64 pageAbove(qint64 page) const;
    qint64 pageBelow(qint64 page) const;

private:
    double fittingScale(double width) const;
    double pageWidth(qint64 page) const;
    double pageHeight(qint64 page) const;
    double elementWidth(qint64 value) const;
    bool isPage(qint64 value) const { return value >= 0 && value < pageCount(); }
    void addPage(qint64 page, double availableWidth, double &currentWidth);
    void append(qint64 value);
    // The line whose zone holds `y`: the first whose bottom plus half a line gap reaches it.
    const Line *lineAt(double y) const;
    QRectF cellRect(const Line &line, const Element &element) const;
    qint64 targetFrom(qint64 page, bool above) const;

    QList<QSizeF> m_sizes;
    double m_scale = baseScale;
    // The widest a page may be drawn in the width last formatted for; 0 before that.
    double m_widest = 0;
    Facing m_facing = Facing::none;
    QList<Line> m_lines;
    double m_horizontalOffset = 0;
};
