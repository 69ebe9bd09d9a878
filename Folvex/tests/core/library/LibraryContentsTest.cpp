/*
 * Checks the ready-made drawings a library offers: the built-in shapes, the layout of their icons,
 * and the grid of proofreading marks. Shapes and marks end up as stroke imprints, whose bounds
 * then decide the icon's scale and size. The grid is one flat list of cells, three to a row, in
 * which empty places are null.
 */
#include "model/library/LibraryContents.h"

#include "core/imprints/PathFixtures.h"
#include "model/imprints/ImprintGeometry.h"
#include "model/imprints/RZPDFStrokeImprint.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using PathFixtures::segment;

TEST(LibraryContents, BuiltinShapesFillTheBoxAndSizeToTheirStroke)
{
    const auto shapes = LibraryContents::builtinShapes();
    ASSERT_EQ(shapes.size(), 4);
    const auto &rectangle = shapes[0];
    EXPECT_EQ(RZPDFStrokeImprint::boundsForPaths(rectangle->bezierPaths(), 0), QRectF(0, 0, 72, 72));
    // A stroke 1 wide reaches 0.5 beyond the path on each side, so 72 grows to 73.
    EXPECT_EQ(rectangle->geometry().boundsWithRotation().rect, QRectF(-0.5, -0.5, 73, 73));
    EXPECT_FLOAT_EQ(rectangle->strokeWidthF(), 1.0f);
    EXPECT_FALSE(rectangle->fillColor());
    EXPECT_FALSE(rectangle->isBeingCreated());
    EXPECT_EQ(shapes[2]->bezierPaths().value(0).elementCount(), 2); // the line
    const QImage icon = LibraryContents::icon(*rectangle, 48, 4);
    EXPECT_EQ(icon.size(), QSize(44, 48)); // 73 wide at the scale 42 / 73
}

TEST(LibraryContents, IconScaleGrowsOnlyLongThinDrawings)
{
    // The icon height is fixed at 40, and margin 4 plus 2 more leave 34 for the drawing. 68 high
    // gives 34 / 68 = 0.5. 10 high would allow 3.4 but stops at 2, and the square of 30 stays at
    // 1. The width is the scaled width plus 2: 200 * 2 + 2 = 402.
    struct Case
    {
        QRectF bounds;
        double scale;
        QSizeF size;
    } cases[] = {
        {QRectF(0, 0, 200, 10), 2, QSizeF(402, 40)},
        {QRectF(0, 0, 30, 30), 1, QSizeF(32, 40)},
        {QRectF(0, 0, 100, 4), 2, QSizeF(202, 40)},
        {QRectF(0, 0, 68, 68), 0.5, QSizeF(36, 40)},
    };
    for (const Case &c : cases) {
        const LibraryContents::IconLayout layout = LibraryContents::iconLayout(c.bounds, 40, 4);
        EXPECT_DOUBLE_EQ(layout.scale, c.scale);
        EXPECT_EQ(layout.size, c.size);
    }
}

TEST(LibraryContents, MarksFillRowsOfThree)
{
    const LibraryContents::Drawing drawing{segment({10, 20}, {30, 60})};
    LibraryContents::ProofreaderGrid grid;
    LibraryContents::addMarks(grid, {{QStringLiteral("Two edits"), {drawing, drawing, drawing}, {}, {}},
                                     {QStringLiteral("One each"), {drawing}, {drawing}, {drawing}}});
    ASSERT_EQ(grid.rowCount(), 3);
    EXPECT_EQ(grid.rowToolTips, (QStringList{"Two edits", "Two edits", "One each"}));
    // Cells run row by row, so 0 and 3 are the first column of the first two rows, and 6 to 8 fill
    // the third.
    const bool filled[] = {true, false, false, true, false, false, true, true, true};
    for (qsizetype i = 0; i < 9; ++i)
        EXPECT_EQ(grid.cells[i] != nullptr, filled[i]) << i;

    // The drawing's y axis points down: its first point, at the top, ends up highest.
    const auto cell = grid.cells[0];
    const RZBezierPath path = cell->bezierPaths().value(0);
    ASSERT_EQ(path.elementCount(), 2);
    // The drawing is moved to the origin and turned over: (10, 20) and (30, 60) become (0, 0) and
    // (20, 40), and y is then taken from the height of 40.
    EXPECT_EQ(path.elements()[0].points[0], QPointF(0, 40));
    EXPECT_EQ(path.elements()[1].points[0], QPointF(20, 0));
}

TEST(LibraryContents, UnreadableSheetsAddNoRows)
{
    QTemporaryDir empty;
    // A folder without sheets gives an empty grid, not an error.
    EXPECT_EQ(LibraryContents::proofreaderGrid(empty.path()).rowCount(), 0);
    LibraryContents::ProofreaderGrid grid;
    LibraryContents::addMarks(grid, {{QStringLiteral("Nothing"), {}, {}, {}}});
    // A mark without drawings still takes a row with its three cells null, so cells must be tested
    // before use.
    EXPECT_EQ(grid.rowCount(), 1);
    EXPECT_EQ(grid.cells, (QList<std::shared_ptr<RZPDFStrokeImprint>>{nullptr, nullptr, nullptr}));
}
