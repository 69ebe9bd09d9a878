#pragma once

#include "model/export/PrintOptions.h"

#include <QSizeF>
#include <QTransform>

// Where one document page goes on one sheet of paper: centred, turned a quarter to the paper's
// orientation when asked, scaled by the print scale and, when asked, reduced to fit. With notes
// the page's box is half as tall again, the page at its top and the notes table below. Sizes in
// points; the sheet's coordinates run from its top-left corner, y down. Any thread.
class PrintSheetLayout
{
public:
    // `pageSize` is the page's bounds size; `scale` the print dialog's scale (1 for 100 %).
    PrintSheetLayout(QSizeF pageSize, QSizeF paperSize, double scale, const PrintOptions &options);

    // The page's box: the page, with room for its notes below when notes print.
    QSizeF pageBox() const { return m_pageBox; }
    // Where notes go within the page's box (empty without notes).
    QRectF notesArea() const;
    // Whether the page is turned a quarter on the sheet.
    bool isTurned() const { return m_turned; }
    // The page's box (top-left origin, y down) to the sheet.
    QTransform pageBoxToSheet() const { return m_transform; }
    // Page space (y up, the page's bounds from the origin) to the sheet.
    QTransform pageToSheet() const;

    // Screen points per real-world point of a screen of `points` size and `millimetres`
    // physical size (the mean of both directions); 1 when either size is missing, where the
    // division means nothing.
    static float printViewingScaleFactor(QSizeF points, QSizeF millimetres);

private:
    QSizeF m_pageSize;
    QSizeF m_pageBox;
    bool m_turned = false;
    QTransform m_transform;
};
