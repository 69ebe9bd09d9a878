#pragma once

#include <QList>
#include <QRectF>
#include <QSizeF>
#include <utility>
#include <vector>

// Pages stacked in one column, centred, with a gap above, between and below them: where each page
// lies in the column and which pages a stretch of it shows. Lengths are in the column's units
// (page points times the scale). Building is linear in the page count; every lookup is a binary
// search, so a column of thousands of pages answers as fast as one of two. Any thread.
class PageColumnLayout
{
public:
    static constexpr double gap = 8;

    PageColumnLayout() = default;
    // `pageSizes` in points (upright, as shown); each side is kept between 1 and 14,400 points.
    PageColumnLayout(const QList<QSizeF> &pageSizes, double scale);

    qsizetype pageCount() const { return qsizetype(m_tops.size()); }
    double scale() const { return m_scale; }
    // The whole column: as wide as the widest page plus the gaps, as tall as all pages.
    QSizeF size() const { return m_size; }
    // The page's rectangle in the column, y down from the column's top.
    QRectF pageRect(qsizetype index) const;
    // The pages that meet the stretch [top, bottom), first and past-the-last; empty when none do.
    std::pair<qsizetype, qsizetype> pagesBetween(double top, double bottom) const;
    // The page under the point, -1 for none (a gap or past the column).
    qsizetype pageAt(const QPointF &point) const;

private:
    std::vector<double> m_tops;
    QList<QSizeF> m_sizes;
    double m_scale = 1;
    QSizeF m_size;
};
