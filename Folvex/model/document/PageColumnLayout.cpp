#include "model/document/PageColumnLayout.h"

#include <algorithm>

namespace {

// A page is laid out at least a point and at most the largest page PDF allows on each side, so a
// damaged media box can neither vanish nor ask for a giant image.
constexpr double minPageSide = 1;
constexpr double maxPageSide = 14400;

QSizeF clamped(const QSizeF &points)
{
    return {std::clamp(points.width(), minPageSide, maxPageSide), std::clamp(points.height(), minPageSide, maxPageSide)};
}

} // namespace

PageColumnLayout::PageColumnLayout(const QList<QSizeF> &pageSizes, double scale)
    : m_scale(scale)
{
    m_tops.reserve(pageSizes.size());
    m_sizes.reserve(pageSizes.size());
    double top = gap;
    double widest = 0;
    for (const QSizeF &points : pageSizes) {
        const QSizeF size = clamped(points) * scale;
        m_tops.push_back(top);
        m_sizes.append(size);
        top += size.height() + gap;
        widest = std::max(widest, size.width());
    }
    m_size = {widest + 2 * gap, top};
}

QRectF PageColumnLayout::pageRect(qsizetype index) const
{
    const QSizeF size = m_sizes.at(index);
    return {(m_size.width() - size.width()) / 2, m_tops[size_t(index)], size.width(), size.height()};
}

std::pair<qsizetype, qsizetype> PageColumnLayout::pagesBetween(double top, double bottom) const
{
    // The first page whose bottom lies below `top`, then the first page that starts at or below `bottom`.
    const auto first = std::partition_point(m_tops.begin(), m_tops.end(), [&](const double &pageTop) {
        const auto index = &pageTop - m_tops.data();
        return pageTop + m_sizes[index].height() <= top;
    });
    const auto last = std::lower_bound(first, m_tops.end(), bottom);
    return {first - m_tops.begin(), last - m_tops.begin()};
}

qsizetype PageColumnLayout::pageAt(const QPointF &point) const
{
    const auto [first, last] = pagesBetween(point.y(), point.y() + 1e-9);
    for (qsizetype index = first; index < last; ++index)
        if (pageRect(index).contains(point))
            return index;
    return -1;
}
