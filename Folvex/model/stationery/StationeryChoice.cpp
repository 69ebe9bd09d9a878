/*
 * Turns a paper size, an orientation and a grid index into a design, a page size and preview
 * geometry; the size is held portrait and turned only when read out for landscape.
 */
#include "model/stationery/StationeryChoice.h"

#include <cmath>

void StationeryChoice::setPaperSize(QSizeF size)
{
    m_paperSize = size.width() >= size.height() ? size.transposed() : size;
}

PaperType StationeryChoice::selectedPaperType() const
{
    return PaperType::atIndex(m_selected.value_or(0));
}

QSizeF StationeryChoice::pageSize() const
{
    return m_landscape ? m_paperSize.transposed() : m_paperSize;
}

int StationeryChoice::itemSide(double width)
{
    // Room for the insets and the spacing between the five columns.
    constexpr double kGaps = 96;
    // A grid 600 wide gives 504 / 5 = 100.8, rounded to 101.
    return int(std::lround((width - kGaps) / kColumns));
}

QSizeF StationeryChoice::previewSize(QSizeF itemSize) const
{
    const double w = itemSize.width() * kPreviewShare;
    const double h = itemSize.height() * kPreviewShare;
    if (m_paperSize.width() <= 0 || m_paperSize.height() <= 0)
        return {w, h};
    const double ratio = m_paperSize.height() / m_paperSize.width();
    // In a 100-point item, Letter paper (ratio 1.294) gets 69.5 by 90.
    const QSizeF fitted = ratio > 1 ? QSizeF(h / ratio, h) : QSizeF(w, w * ratio);
    return m_landscape ? fitted.transposed() : fitted;
}
