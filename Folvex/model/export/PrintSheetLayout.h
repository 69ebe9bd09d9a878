#pragma once

#include "model/export/PrintOptions.h"

#include <QRectF>
#include <QSizeF>
#include <QTransform>

// Where one document page goes on one print sheet: centred, turned a quarter (counter-clockwise)
// to the paper's orientation when asked, scaled by the print scale and, when asked, reduced to
// fit the paper. With notes the page's box is half as tall again, the page at its top and the
// notes area below. The one geometry of every print: the print dialog's sheets are the paper,
// the page view's are the page's box turned with it and at least as large as the paper. All
// spaces here are y up with the origin at the lower-left corner, in points. Any thread.
class PrintSheetLayout
{
public:
    // `pageSize` is the page's bounds size; `scale` the print dialog's scale (1 for 100 %).
    PrintSheetLayout(QSizeF pageSize, QSizeF paperSize, double scale, const PrintOptions &options);

    // The page's box: the page, with room for its notes below when notes print.
    QSizeF pageBox() const { return m_pageBox; }
    // Where notes go within the page's box (empty without notes).
    QRectF notesArea() const;
    // Whether the page is turned a quarter on the sheet, and that turn in degrees.
    bool isTurned() const { return m_turned; }
    int rotation() const { return m_turned ? 90 : 0; }
    // The factor the page is drawn at: the print scale, reduced to fit when asked.
    double scale() const { return m_scale; }
    // The page view's sheet: the page's box, turned with the page, at least the paper's size.
    QSizeF sheetSize() const;
    // The page's box to a sheet of `sheet` size, the box's centre on the sheet's.
    QTransform pageBoxToSheet(QSizeF sheet) const;
    // Page space (the page's bounds from the origin) to a sheet of `sheet` size.
    QTransform pageToSheet(QSizeF sheet) const;

    // Screen points per real-world point of a screen of `points` size and `millimetres`
    // physical size (the mean of both directions); 1 when either size is missing, where the
    // division means nothing.
    static float printViewingScaleFactor(QSizeF points, QSizeF millimetres);

private:
    QSizeF m_pageSize;
    QSizeF m_pageBox;
    QSizeF m_paperSize;
    bool m_turned = false;
    double m_scale = 1;
};
