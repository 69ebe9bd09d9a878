#pragma once

#include "model/stationery/PaperType.h"

#include <QSizeF>
#include <optional>

// What the stationery window shows and records, without its widgets: the paper size the
// previews imitate (held portrait), the orientation and the chosen paper type, and the grid's
// geometry. Main thread.
class StationeryChoice
{
public:
    // The grid: five columns, 10 points between rows, 8 round the items.
    static constexpr int kColumns = 5;
    static constexpr int kLineSpacing = 10;
    static constexpr int kSectionInset = 8;
    // Previews fill this share of their item.
    static constexpr double kPreviewShare = 0.9;

    QSizeF paperSize() const { return m_paperSize; }
    // Stored portrait: a size not higher than wide is stored turned.
    void setPaperSize(QSizeF size);
    bool landscape() const { return m_landscape; }
    void setLandscape(bool landscape) { m_landscape = landscape; }
    std::optional<qsizetype> selectedIndex() const { return m_selected; }
    void setSelectedIndex(std::optional<qsizetype> index) { m_selected = index; }
    // The paper type at the selection; blank white without one, or past the table.
    PaperType selectedPaperType() const;
    // The size a new page of this choice gets: the paper size, turned when landscape.
    QSizeF pageSize() const;

    // The side of a grid item in a grid `width` points wide: round((width − 96) ÷ 5).
    static int itemSide(double width);
    // The preview of the paper in an item of `itemSize`: 0.9 of it, fitted to the paper's
    // proportions, turned when landscape.
    QSizeF previewSize(QSizeF itemSize) const;

private:
    QSizeF m_paperSize;
    bool m_landscape = false;
    std::optional<qsizetype> m_selected;
};
