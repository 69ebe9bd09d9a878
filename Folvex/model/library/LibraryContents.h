#pragma once

#include "model/imprints/RZBezierPath.h"
#include "model/library/SvgMarks.h"

#include <QImage>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QStringList>
#include <memory>

class RZPDFStrokeImprint;

// What the library offers besides the user's items: the built-in shapes and the grid of
// proofreader's marks, each a stroke object with an icon. Main thread.
class LibraryContents
{
public:
    using Drawing = QList<RZBezierPath>;

    // Proofreader's marks three to a row (editing, proofreading, margin); an empty cell is null.
    struct ProofreaderGrid
    {
        QList<std::shared_ptr<RZPDFStrokeImprint>> cells;
        // Each row's tool tip: its mark's name.
        QStringList rowToolTips;
        qsizetype rowCount() const { return cells.size() / 3; }
    };

    // How an icon of `size` points high with `yOffset` draws paths of `bounds`: the scale and the
    // icon's size. A scale above 1 is kept only for long thin drawings, and then at most 2.
    struct IconLayout
    {
        double scale;
        QSizeF size;
    };

    // A stroke object of the paths without page: black, unfilled, 1 wide, the paths moved to the
    // origin and the object sized to fit them.
    static std::shared_ptr<RZPDFStrokeImprint> imprintFromPaths(const Drawing &paths);
    // Rectangle, oval, line and rounded rectangle, in the 72-point box.
    static QList<std::shared_ptr<RZPDFStrokeImprint>> builtinShapes();
    static IconLayout iconLayout(const QRectF &bounds, int size, float yOffset);
    // The object's paths in black as an icon (48 high for the built-ins, 40 for marks, 14 in menus).
    static QImage icon(RZPDFStrokeImprint &imprint, int size, float yOffset, double pixelRatio = 1);
    // The marks of the SVG sheets "marks1.svg" and "marks2.svg" in `dataFolder`; a sheet that
    // cannot be read adds nothing.
    static ProofreaderGrid proofreaderGrid(const QString &dataFolder);
    // Appends each mark's row: the first drawing of each category; a second row when a
    // category has more (drawings after the second are not shown).
    static void addMarks(ProofreaderGrid &grid, const QList<SvgMarks::Mark> &marks);
    // A mark's drawing (y down) turned into a stroke object (y up) in the box of its paths.
    static std::shared_ptr<RZPDFStrokeImprint> proofreaderCell(Drawing drawing);
};
