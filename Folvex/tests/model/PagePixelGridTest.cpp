/*
 * Checks how a page's area becomes whole device pixels and how those are split into tiles. A grid
 * is built from a page's bounds and one scale, zoom times device pixel ratio. Its tiles are taken
 * back to page coordinates, mapped to the device and looked up in the grid again, so a rounding
 * slip in one direction shows up against the other. For the size that the built PDF really has,
 * the renderer's own pixel rectangles must agree as well. A second test feeds the pixel count
 * numbers that are no usable length.
 */
#include "support/PdfBuilder.h"
#include "render/PageDrawing.h"
#include "render/PagePixelGrid.h"
#include "render/RZPDFImager.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/page/QBPDFPage.h>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The tolerance absorbs the error of scaling doubles: an edge that comes out as 36.9999999 still
// counts as whole.
bool onWholePixels(const QRectF &rect)
{
    const auto whole = [](double value) { return std::abs(value - std::round(value)) < 1e-6; };
    return whole(rect.left()) && whole(rect.top()) && whole(rect.right()) && whole(rect.bottom());
}

} // namespace

// At every zoom and device pixel ratio the tiles of a page cover each of its pixels once, lie on
// whole device pixels wherever the page's top-left corner is, and are the pixels the renderer
// draws for them; a visible part's pixels take in all of it.
TEST(PagePixelGrid, TilesCoverEveryPixelOnceOnWholeDevicePixels)
{
    PdfBuilder pdf = PdfBuilder::withPages(1);
    const auto letter = QBPDFDocument::initWithData(pdf.build())->pageAtIndex(0);
    ASSERT_EQ(letter->visibleArea().size(), QSizeF(612, 792));
    for (const QSizeF size : {QSizeF(612, 792), QSizeF(595.32, 841.92), QSizeF(200.7, 50.3)}) {
        const QRectF bounds(QPointF(), size);
        for (const double zoom : {0.5, 2 / 3.0, 1 / 1.1, 1.0, 1.1, 4 / 3.0, 2.94, 4.0, 7.3}) {
            for (const double ratio : {1.0, 1.25, 1.5, 2.0}) {
                const double scale = zoom * ratio;
                const PagePixelGrid grid(bounds, scale);
                SCOPED_TRACE(testing::Message() << size.width() << " x " << size.height() << " at " << scale);
                const QSize pixels = grid.pixels();
                // Part of a pixel counts as a whole one, but an excess under 1e-6 is taken for
                // rounding: 595.32 points at 1.1 are 654.852, so 655 pixels.
                EXPECT_EQ(pixels, QSize(int(std::ceil(size.width() * scale - 1e-6)), int(std::ceil(size.height() * scale - 1e-6))))
                    << "pdftoppm's size";
                // The page's top-left corner on an arbitrary whole device pixel.
                const QTransform toDevice = PageDrawing::pageToView(bounds, scale) * QTransform::fromTranslate(37, -1211);
                const QList<QRect> tiles = grid.tiles(QRect(QPoint(), pixels));
                // With each tile inside the page and no two overlapping, the areas add up to the
                // page's pixel count just when no pixel is left out.
                qint64 covered = 0;
                for (qsizetype index = 0; index < tiles.size(); ++index) {
                    const QRect &tile = tiles[index];
                    ASSERT_TRUE(QRect(QPoint(), pixels).contains(tile));
                    covered += qint64(tile.width()) * tile.height();
                    for (qsizetype other = index + 1; other < tiles.size(); ++other)
                        ASSERT_FALSE(tile.intersects(tiles[other]));
                    const QRectF section = grid.pageRect(tile);
                    const QRectF onDevice = toDevice.mapRect(section);
                    ASSERT_TRUE(onWholePixels(onDevice)) << onDevice.x() << ", " << onDevice.y();
                    EXPECT_EQ(onDevice.toRect(), tile.translated(37, -1211));
                    // Going back from the section must not pick up a neighbouring row or column,
                    // though its edges are scaled doubles.
                    ASSERT_EQ(grid.pixelsMeeting(section), tile);
                    // The page in the built PDF has this size, so the renderer can be compared for
                    // it and not for the other two.
                    if (size == QSizeF(612, 792)) {
                        // The renderer's pixels for the section (upright: from the page's top).
                        const QRectF upright(section.x(), size.height() - section.bottom(), section.width(), section.height());
                        ASSERT_EQ(RZPDFImager::uprightPixels(*letter, scale, upright), tile);
                    }
                }
                EXPECT_EQ(covered, qint64(pixels.width()) * pixels.height());

                const QRectF visible(size.width() * 0.31, size.height() * 0.27, size.width() * 0.4, size.height() * 0.33);
                const QRect seen = grid.pixelsMeeting(visible);
                EXPECT_TRUE(toDevice.mapRect(grid.pageRect(seen)).adjusted(-1e-6, -1e-6, 1e-6, 1e-6).contains(toDevice.mapRect(visible)));
                QRect tiled;
                for (const QRect &tile : grid.tiles(seen))
                    tiled |= tile;
                EXPECT_TRUE(tiled.contains(seen));
            }
        }
    }
}

TEST(PagePixelGrid, AnyNumberGivesAtLeastOnePixel)
{
    for (const double points : {0.0, -5.0, 1e-12, std::nan(""), 1e300})
        EXPECT_GE(PagePixelGrid::coveringPixels(points, 2), 1) << points;
    EXPECT_EQ(PagePixelGrid::coveringPixels(612, 1 / 1.1), 557);
    EXPECT_EQ(PagePixelGrid::coveringPixels(256, 2), 512) << "a rounding error does not make a pixel";
    // The asked-for pixels begin at 500 on a page 100 pixels wide and high, so nothing is left to
    // tile.
    EXPECT_TRUE(PagePixelGrid(QRectF(0, 0, 100, 100), 1).tiles(QRect(500, 500, 10, 10)).isEmpty());
}
