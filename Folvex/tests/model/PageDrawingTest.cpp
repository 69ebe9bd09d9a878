/*
 * Paints pages and page objects into images and checks pixels, sizes and cache contents. Most
 * expectations rest on the grab helper, which sets up a painter in page space, where y grows
 * upwards, over a red image, so that untouched spots can be told from drawn ones. PageDrawing is
 * called directly with a PageImageCache owned by the test, which makes it visible when a bitmap is
 * reused, rendered again or missing. Some tests compare with poppler's rendering of the saved
 * file, and one goes through the background renderer to reach its failure path.
 */
#include "ModelFixtures.h"
#include "ToolProcess.h"
#include "core/LogCapture.h"
#include "support/PdfBuilder.h"

#include "model/document/RZPDFDocument.h"
#include "model/imprints/RZImageRep.h"
#include "model/imprints/RZPDFImprint.h"
#include "model/page/RZPDFPage.h"
#include "render/PageDrawing.h"
#include "render/RZPDFBackgroundPageRenderer.h"

#include <QBPDFKit/page/QBPDFImprint.h>

#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A page object showing a blue square of its own one-page PDF, placed at `box`.
std::shared_ptr<RZPDFImprint> blueObjectAt(const QRectF &box)
{
    // The source page is 50 by 50 points and filled to its edges, so after setSize stretches it,
    // blue covers the whole box and its border shows where the object ends.
    const QByteArray square = PdfBuilder::withPages({{50, 50, "0 0 1 rg 0 0 50 50 re f"}}).build();
    auto pdfImprint = QBPDFImprint::imprintWithData(square, box.topLeft());
    pdfImprint->setSize(box.size());
    return RZPDFImprint::imprintWith(pdfImprint, nullptr);
}

// The default content is a black square of 50 points, for tests that care about the page boxes
// rather than what is drawn.
QByteArray onePage(const QByteArray &pageEntries, const QByteArray &content = "0 0 0 rg 10 10 50 50 re f")
{
    return ModelFixtures::onePage(pageEntries, content).build();
}

// An image of the page at `scale` painted by `draw` in page space.
template<typename Draw>
QImage grab(const QRectF &bounds, double scale, Draw draw)
{
    QImage image(QSizeF(bounds.size() * scale).toSize(), QImage::Format_RGB32);
    image.fill(Qt::red);
    QPainter painter(&image);
    // From here on callers paint in page points. Pixels still count from the top, so the page
    // point (x, y) is found at pixel (x * scale, (height - y) * scale), the conversion the tests
    // below repeat.
    painter.setWorldTransform(PageDrawing::pageToView(bounds, scale));
    draw(painter);
    return image;
}

} // namespace

TEST(PageDrawing, PlaceholderCheckerboardTileIsTwelvePointsAtScaleTwo)
{
    // The side is in page points and spans two squares: 12 points at scale 2 are 24 pixels, one
    // full repeat of the pattern.
    EXPECT_DOUBLE_EQ(PageDrawing::placeholderTileSide(2), 12);
    const QRectF bounds(0, 0, 48, 48);
    const QImage image = grab(bounds, 2, [&](QPainter &painter) { PageDrawing::drawPlaceholder(painter, bounds, 2); });
    const QRgb white = qRgb(255, 255, 255);
    const QRgb grey = qRgb(253, 253, 253);
    // Squares of 6 points are 12 pixels; the pattern repeats every 24.
    EXPECT_NE(image.pixel(0, 0), image.pixel(12, 0));
    // Pixel (11, 11) is the last one of the first square, (12, 12) lies in its diagonal neighbour
    // of the same colour, and (24, 0) is one whole repeat further on.
    EXPECT_EQ(image.pixel(0, 0), image.pixel(11, 11));
    EXPECT_EQ(image.pixel(0, 0), image.pixel(12, 12));
    EXPECT_EQ(image.pixel(0, 0), image.pixel(24, 0));
    for (const QPoint at : {QPoint(0, 0), QPoint(12, 0)})
        EXPECT_TRUE(image.pixel(at) == white || image.pixel(at) == grey);
}

TEST(PageDrawing, PageNumberSitsInTheLowerRightCornerAtOneSizeOnScreen)
{
    const QRectF bounds(0, 0, 100, 100);
    for (const double scale : {1.0, 2.0}) {
        // The black ground makes the blend easy to work out: grey 128 at half alpha over 0 gives
        // 64, and a spot outside the box stays 0.
        const QImage image = grab(bounds, scale, [&](QPainter &painter) {
            painter.fillRect(bounds, Qt::black);
            // The 6 is a zero-based page index; the label drawn for it is 7.
            PageDrawing::drawPageNumber(painter, bounds, scale, 6, 12, false);
        });
        const int right = image.width() - 1;
        const int bottom = image.height() - 1;
        // The 30 × 14 box of half grey at half alpha over black, and white text in it.
        EXPECT_EQ(qRed(image.pixel(right - 1, bottom - 1)), 64) << scale;
        // The box is 30 by 14 pixels at both scales. A column 31 to the left of the last one and a
        // row 15 above the last one are just outside it, so a box that grew with the zoom would
        // fail at scale 2.
        EXPECT_EQ(qRed(image.pixel(right - 31, bottom - 1)), 0) << scale;
        EXPECT_EQ(qRed(image.pixel(right - 1, bottom - 15)), 0) << scale;
        int whitePixels = 0;
        // The loops cover exactly the 30 by 14 pixels of the box. With a ground of 64, a value
        // above 200 can only come from the white text.
        for (int y = bottom - 13; y <= bottom; ++y)
            for (int x = right - 29; x <= right; ++x)
                whitePixels += qRed(image.pixel(x, y)) > 200;
        EXPECT_GT(whitePixels, 5) << "the label 7 is drawn at scale " << scale;
    }
}

TEST(PageDrawing, ObjectBitmapsAreSizedFromTheDrawnBoundsAndCapped)
{
    struct Case
    {
        QRectF drawn;
        double scale;
        QSize pixels;
        QRectF rect;
    };
    // The first case at scale 2 has 100 by 50 points, or 200 by 100 pixels, and two more each way
    // give 202 by 102. Its rectangle starts at the whole point below the corner, (10, 20), and is
    // the pixel size divided by the scale, 101 by 51. It still reaches past the right edge at
    // 110.7. The second case adds the same two pixels: 10 becomes 12.
    for (const Case &each : {Case{{10.7, 20.2, 100, 50}, 2, {202, 102}, {10, 20, 101, 51}},
                             Case{{0, 0, 10, 10}, 1, {12, 12}, {0, 0, 12, 12}}}) {
        const auto placement = PageDrawing::objectBitmapPlacement(each.drawn, each.scale);
        EXPECT_EQ(placement.pixels, each.pixels);
        EXPECT_EQ(placement.rect, each.rect);
    }
    // A page-sized object at 20× would be gigabytes: it is capped and still covers its bounds.
    const QRectF big(0, 0, 612, 792);
    const auto capped = PageDrawing::objectBitmapPlacement(big, 20);
    // Uncapped, the sides would be about 12240 by 15840, near 194 million pixels. The product is
    // taken in 64 bits so that a missing cap cannot overflow an int and pass as a small number.
    EXPECT_LE(qint64(capped.pixels.width()) * capped.pixels.height(), PageDrawing::maximumBitmapPixels);
    // The lower limit keeps the cap from being met by a bitmap that is needlessly coarse.
    EXPECT_GT(capped.pixels.width(), 3000);
    EXPECT_TRUE(capped.rect.contains(big)) << capped.rect.width() << " " << capped.rect.height();
}

TEST(PageDrawing, AnObjectIsRenderedOncePerSizeAndAgainAfterItsPageChanged)
{
    const auto document = ModelFixtures::opened(ModelFixtures::pages(1));
    const auto page = document->pageAtIndex(0);
    const auto object = blueObjectAt({10.7, 20.2, 100, 50});
    page->imprints();
    page->insertImprint(object, 0);
    PageImageCache cache;
    const QImage bitmap = PageDrawing::objectBitmap(*page, *object, 2, cache);
    EXPECT_EQ(bitmap.size(), QSize(202, 102));
    // Blue inside the square, transparent in the margin the whole points leave.
    EXPECT_EQ(bitmap.pixelColor(100, 50), QColor(Qt::blue));
    // The lower left pixel covers x 10 to 10.5, while the square begins at 10.7, so nothing of it
    // reaches there.
    EXPECT_EQ(bitmap.pixelColor(0, 101).alpha(), 0);
    EXPECT_EQ(cache.count(), 1);
    PageDrawing::objectBitmap(*page, *object, 2, cache);
    EXPECT_EQ(cache.count(), 1) << "the same size comes from the cache";
    PageDrawing::objectBitmap(*page, *object, 3, cache);
    EXPECT_EQ(cache.count(), 2) << "a zoom renders it again";
    // The same rectangle is given as old and new: the report itself must lead to a new rendering,
    // even when nothing moved. The count of 3 shows that the two older bitmaps are still held.
    page->pageChanged(object, object->geometry().bounds(), object->geometry().bounds());
    PageDrawing::objectBitmap(*page, *object, 2, cache);
    EXPECT_EQ(cache.count(), 3) << "a change report makes the old bitmaps unreachable";

    // On screen the page draws it from that bitmap at its place.
    const QRectF bounds = page->bounds();
    const QImage screen = grab(bounds, 2, [&](QPainter &painter) {
        PageDrawing::drawImprints(painter, *page, {RZPDFImagerTarget::Screen, 2, {}, 1, true, nullptr}, &cache);
    });
    // The square spans x 10.7 to 110.7 and y 20.2 to 70.2, so (60, 45) is close to its middle. At
    // x 5 the red ground must survive, since drawImprints paints the objects and not the page.
    EXPECT_EQ(screen.pixelColor(QPointF(60 * 2, (792 - 45) * 2).toPoint()), QColor(Qt::blue));
    EXPECT_EQ(screen.pixelColor(QPointF(5 * 2, (792 - 45) * 2).toPoint()), QColor(Qt::red));
}

// A picture fading from clear on the left to opaque red on the right, its top ten rows opaque
// white, over a green page: on screen its object bitmap blends with the page as poppler draws
// the saved file, with no light fringe where it is partly transparent and its white kept.
TEST(PageDrawing, APictureObjectIsDrawnWithItsOwnTransparency)
{
    if (!have(u"pdftoppm"_s))
        GTEST_SKIP() << "pdftoppm is not installed";
    const auto document = ModelFixtures::opened(PdfBuilder::withPages({{612, 792, "0 0.6 0 rg 0 0 612 792 re f"}}).build());
    ASSERT_TRUE(document);
    const auto page = document->pageAtIndex(0);
    // The format keeps colour and alpha apart, so the fade can be written as a plain red with a
    // changing alpha. x * 255 / 99 runs from 0 in the first column to 255 in the last.
    QImage fading(100, 50, QImage::Format_ARGB32);
    for (int y = 0; y < fading.height(); ++y)
        for (int x = 0; x < fading.width(); ++x)
            fading.setPixel(x, y, y < 10 ? qRgba(255, 255, 255, 255) : qRgba(220, 20, 20, x * 255 / 99));
    const auto picture = RZPDFImprint::imprintWithImageRep(RZImageRep::fromImage(fading), page);
    // 100 by 50 points for a picture of 100 by 50 pixels: at scale 1 each picture pixel falls on
    // one screen pixel, so no scaling blurs the comparison.
    picture->geometry().setRectControlPointsOrigin({100, 100}, {200, 150}, 0);
    page->imprints();
    page->insertImprint(picture);

    PageImageCache cache;
    const PageDrawContext screen{RZPDFImagerTarget::Screen, 1, {}, 1, true, nullptr};
    const QImage drawn = grab(page->bounds(), 1, [&](QPainter &painter) {
        PageDrawing::drawPageOnly(painter, *page, screen);
        PageDrawing::drawImprints(painter, *page, screen, &cache);
    });
    QTemporaryDir folder;
    const QString saved = folder.filePath(u"saved.pdf"_s);
    ASSERT_TRUE(document->writeSafelyToURL(saved, SaveOperation::saveTo, {}));
    // 72 dots per inch is one pixel per point, the same as scale 1, so the two images can be
    // compared pixel by pixel.
    const QImage expected = firstPageRender(saved, folder.filePath(u"saved"_s), 72);
    ASSERT_EQ(expected.size(), drawn.size());

    // Compares the largest difference of the three channels, allowing 8 steps for rounding in two
    // different renderers.
    const auto near = [](QRgb a, QRgb b) {
        return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))}) <= 8;
    };
    // Across the picture from just left of it (poppler's own edge column on the right differs
    // from pixel to pixel at a whole-point edge).
    for (const int y : {792 - 140, 792 - 125, 792 - 102}) {
        for (int x = 98; x < 200; ++x)
            EXPECT_PRED2(near, drawn.pixel(x, y), expected.pixel(x, y))
                << "at " << x << ", " << y << ": " << qPrintable(QColor(drawn.pixel(x, y)).name()) << " drawn, "
                << qPrintable(QColor(expected.pixel(x, y)).name()) << " expected";
    }
    // This row lies in the white band, at page y 144 to 145, where opaque white must hide the
    // green.
    EXPECT_EQ(drawn.pixel(150, 792 - 145), qRgb(255, 255, 255)) << "the picture's own white stays";
}

TEST(PageDrawing, ScreenDrawingShowsThePlaceholderThenThePageImageAndAStaleOneUntilReplaced)
{
    const auto document = ModelFixtures::opened(ModelFixtures::pagesOfSizes({{100, 100}}));
    const auto page = document->pageAtIndex(0);
    // One cache is carried through the four draws, and each step changes a single thing: nothing
    // stored, an image stored, the image marked as stale, the image dropped.
    PageImageCache cache;
    const PageDrawContext context{RZPDFImagerTarget::Screen, 1, {}, 1, true, nullptr};
    PageDrawing::PageDrawResult result;
    QImage image = grab(page->bounds(), 1, [&](QPainter &painter) {
        result = PageDrawing::drawPage(painter, *page, context, cache);
    });
    EXPECT_TRUE(result.needsPageImage);
    // The placeholder has two tones, 255 and 253. Setting the bit of value 2 in each channel turns
    // 253 into 255, so the check holds whichever square the pixel falls in.
    EXPECT_EQ(image.pixel(50, 50) | 0x020202, qRgb(255, 255, 255)) << "placeholder";

    QImage pageImage(100, 100, QImage::Format_RGB32);
    pageImage.fill(Qt::green);
    // The image is stored under the key drawPage looks up, standing in for a finished background
    // rendering. Its flat green cannot be mistaken for page content or placeholder.
    cache.insert(PageDrawing::pageImageKey(*page), pageImage);
    image = grab(page->bounds(), 1, [&](QPainter &painter) { result = PageDrawing::drawPage(painter, *page, context, cache); });
    EXPECT_FALSE(result.needsPageImage);
    EXPECT_EQ(image.pixelColor(50, 50), QColor(Qt::green));

    // Marking only asks for a new image: the old one is still drawn, so the page does not flash
    // back to the placeholder while the new one is on its way.
    page->markCacheToBeCleared();
    image = grab(page->bounds(), 1, [&](QPainter &painter) { result = PageDrawing::drawPage(painter, *page, context, cache); });
    EXPECT_TRUE(result.needsPageImage);
    EXPECT_EQ(image.pixelColor(50, 50), QColor(Qt::green)) << "the stale image stays on show";

    // Clearing is the harder case: the call goes to the page and not to the cache, yet drawPage
    // must no longer show the old image.
    page->clearPageCache();
    image = grab(page->bounds(), 1, [&](QPainter &painter) { result = PageDrawing::drawPage(painter, *page, context, cache); });
    EXPECT_TRUE(result.needsPageImage);
    EXPECT_NE(image.pixelColor(50, 50), QColor(Qt::green)) << "a dropped image is gone";
}

TEST(PageDrawing, SmallPagesOutsideThePageViewAreDrawnFromTheirThumbnail)
{
    const auto document = ModelFixtures::opened(ModelFixtures::pagesOfSizes({{300, 300}}));
    const auto page = document->pageAtIndex(0);
    PageImageCache cache;
    // The page is 300 points wide, so 149 / 300 makes it 149 pixels on screen, one below the 150
    // from which it is drawn in full.
    grab(page->bounds(), 149.0 / 300, [&](QPainter &painter) {
        PageDrawing::drawPage(painter, *page, {RZPDFImagerTarget::Screen, 149.0 / 300, {}, 1, false, nullptr}, cache);
    });
    EXPECT_TRUE(cache.find(PageDrawing::thumbnailKey(*page)));
    // A second cache is needed, because the first already holds a thumbnail for this page and the
    // lookup below would find it.
    PageImageCache wide;
    grab(page->bounds(), 0.5, [&](QPainter &painter) {
        PageDrawing::drawPage(painter, *page, {RZPDFImagerTarget::Screen, 0.5, {}, 1, false, nullptr}, wide);
    });
    EXPECT_FALSE(wide.find(PageDrawing::thumbnailKey(*page))) << "150 wide is drawn in full";
}

TEST(PageDrawing, ThumbnailsHaveTheSizeOfTheWidthAndShowTheContent)
{
    const auto document = ModelFixtures::opened(onePage("/MediaBox [0 0 612 792]", "0 0 0 rg 0 0 306 792 re f"));
    const auto page = document->pageAtIndex(0);
    const QImage thumbnail = PageDrawing::renderThumbnail(*page, 150);
    EXPECT_EQ(thumbnail.size(), QSize(150, 195)) << "pdftoppm -scale-to-x 150 rounds 194.1 up";
    // Black ends at 306 points, which is pixel 75 of 150. Columns 10 and 140 are far from that
    // border, and the loose limits leave room for smoothing.
    EXPECT_LT(qGray(thumbnail.pixel(10, 100)), 20) << "the black left half";
    EXPECT_GT(qGray(thumbnail.pixel(140, 100)), 235);
}

TEST(PageDrawing, BoxesOfNoSizeOrHugeOnesAreClampedAndAFailedPageShowsThePlaceholderWithOneLogLine)
{
    const auto huge = ModelFixtures::opened(onePage("/MediaBox [0 0 200000 100]"));
    // Only the side that is too long is cut, from 200000 to 14400; the height of 100 stays.
    EXPECT_EQ(PageDrawing::drawableBounds(*huge->pageAtIndex(0)).size(), QSizeF(14400, 100));
    const auto disjoint = ModelFixtures::opened(onePage("/MediaBox [0 0 100 100] /CropBox [200 200 300 300]"));
    const auto page = disjoint->pageAtIndex(0);
    // The crop box does not touch the media box, so no area is left; a side of 1 keeps later size
    // calculations away from zero.
    EXPECT_EQ(PageDrawing::drawableBounds(*page).size(), QSizeF(1, 1));

    const auto hugePage = huge->pageAtIndex(0);
    const QImage image = RZPDFBackgroundPageRenderer::renderPage(
        {RenderJob::Kind::pageCache, hugePage, 20, {}, nullptr, {}}, nullptr);
    // Even the clamped page would need 14400 * 20 by 100 * 20 pixels, 576 million in all, so the
    // pixel cap has to act after the box was clamped.
    EXPECT_LE(qint64(image.width()) * image.height(), PageDrawing::maximumBitmapPixels);

    // The capture starts after the huge page was rendered, so the list holds only what the failing
    // page logs. Comparing the whole list also catches a second line.
    LogCapture log;
    const QImage failed = RZPDFBackgroundPageRenderer::renderPage(
        {RenderJob::Kind::pageCache, page, 2, {}, nullptr, {}}, nullptr);
    // The failed page still gives an image of the expected size, 1 point at scale 2, and not an
    // empty one.
    EXPECT_EQ(failed.size(), QSize(2, 2));
    EXPECT_EQ(log.lines(), QStringList{u"Page 1 could not be drawn"_s});
}

TEST(PageDrawing, VisibleTilesCoverTheVisibleAreaOnAPixelGrid)
{
    const QRectF bounds(0, 0, 612, 792);
    // 512 pixels at scale 2 are 256 points, laid from the page's top-left corner: 3 columns,
    // 4 rows, the last of each cut at the page.
    const QList<QRectF> all = PageDrawing::visibleTiles(bounds, bounds, 2);
    EXPECT_EQ(all.size(), 12);
    // Page y grows upwards, so the top row starts at 792 - 256 = 536. The last tile keeps what is
    // left over: 612 - 512 = 100 wide and 792 - 3 * 256 = 24 high.
    EXPECT_EQ(all.first(), QRectF(0, 536, 256, 256)) << "top row first";
    EXPECT_EQ(all.last(), QRectF(512, 0, 100, 24));
    // The area from 300 to 400 lies inside the second column, 256 to 512, and the second row from
    // the top, 280 to 536. The whole tile is returned and not just the visible part.
    const QList<QRectF> one = PageDrawing::visibleTiles({300, 300, 100, 100}, bounds, 2);
    EXPECT_EQ(one, QList<QRectF>({{256, 280, 256, 256}}));
    EXPECT_TRUE(PageDrawing::visibleTiles({1000, 1000, 10, 10}, bounds, 2).isEmpty());
}

TEST(PageDrawing, ZoomedAreasSayWhetherThePageImageIsStillNeeded)
{
    QImage blue(10, 10, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    const QList<ZoomedArea> areas{{{10, 10, 10, 10}, blue}};
    struct Case
    {
        std::optional<QRectF> rect;
        bool needsPageImage;
    };
    // The area spans 10 to 20 each way. Only the rectangle 0 to 50, which holds the area with room
    // around it, expects false; no rectangle, one inside the area and one apart from it expect
    // true.
    for (const Case &each : {Case{std::nullopt, true}, Case{QRectF(0, 0, 50, 50), false},
                             Case{QRectF(12, 12, 4, 4), true}, Case{QRectF(30, 30, 5, 5), true}}) {
        const QRectF bounds(0, 0, 50, 50);
        bool needs = false;
        const QImage image = grab(bounds, 1, [&](QPainter &painter) {
            needs = PageDrawing::drawZoomed(painter, areas, each.rect, 1);
            painter.fillRect(bounds, Qt::green); // what the caller draws next
        });
        EXPECT_EQ(needs, each.needsPageImage);
        // (15, 15) of page space is pixel (15, 35).
        const bool drawsArea = !each.rect || each.rect->contains(QPointF(15, 15));
        // Row 34 covers page y 15 to 16, inside the area. The green fill comes after drawZoomed,
        // so blue can survive only if the painter was left in a state that spares the area.
        EXPECT_EQ(image.pixelColor(15, 34), drawsArea ? QColor(Qt::blue) : QColor(Qt::green));
        EXPECT_EQ(image.pixelColor(45, 5), QColor(Qt::green));
    }
    // The pixels are left unset because only the returned answer is looked at.
    QImage image(4, 4, QImage::Format_RGB32);
    QPainter painter(&image);
    EXPECT_TRUE(PageDrawing::drawZoomed(painter, {}, QRectF(0, 0, 1, 1), 1)) << "no areas: the page image is needed";
}

TEST(PageDrawing, PopUpNotesComeLastAndOnlyForAParentWithTextThatIsNoCaret)
{
    // Popup 20 stands first in the array, so finding it last in the result shows that it was moved
    // and did not merely keep its place.
    PdfBuilder pdf = ModelFixtures::onePage("/MediaBox [0 0 612 792] /Annots [20 0 R 21 0 R 22 0 R 23 0 R 24 0 R 25 0 R]",
                                            "0 0 0 rg 10 10 50 50 re f");
    const QByteArray rect = "/Rect [10 20 110 220] ";
    pdf.set(20, "<< /Type /Annot /Subtype /Popup /Rect [200 200 300 300] /Parent 21 0 R >>");
    pdf.set(21, "<< /Type /Annot /Subtype /Square " + rect + "/Contents (said) /Popup 20 0 R >>");
    pdf.set(22, "<< /Type /Annot /Subtype /Text " + rect + "/Popup 23 0 R >>");
    pdf.set(23, "<< /Type /Annot /Subtype /Popup /Rect [300 300 400 400] /Parent 22 0 R >>");
    pdf.set(24, "<< /Type /Annot /Subtype /Caret " + rect + "/Contents (inserted) /Popup 25 0 R >>");
    pdf.set(25, "<< /Type /Annot /Subtype /Popup /Rect [400 400 500 500] /Parent 24 0 R >>");
    const auto document = ModelFixtures::opened(pdf.build());
    const RZPDFPage::ImprintList listed = *document->pageAtIndex(0)->imprints();
    ASSERT_EQ(listed.size(), 6);
    const RZPDFPage::ImprintList drawn = PageDrawing::imprintsInDrawingOrder(listed);
    ASSERT_EQ(drawn.size(), 4);
    // Position n in the list is object 20 + n. The three parents keep their order and popup 20
    // follows, as its parent has text. Popup 23 is dropped because its parent has no text, and 25
    // because its parent is a caret.
    EXPECT_EQ(drawn, RZPDFPage::ImprintList({listed.at(1), listed.at(2), listed.at(4), listed.at(0)}));
}

// A stroke a pixel wide or less covers its true width at any slope, as PDF readers draw it, not
// the one pixel per column of the raster engine's hairlines; never less than half a pixel, and
// its dashes keep their lengths on the page.
TEST(PageDrawing, ThinStrokesCoverTheirWidthAtAnySlope)
{
    const QByteArray polyline = "<< /Type /Annot /Subtype /PolyLine /Rect [0 0 612 792] /C [0 0 0] ";
    // The lines are placed so that a column of pixels crosses known ones: x 200 meets the first,
    // third and fourth, x 400 the second and, near the top, the dashed fifth.
    const auto document = ModelFixtures::opened(ModelFixtures::pageWithAnnotations(
        {polyline + "/BS << /W 1 >> /Vertices [100 100 300 300] >>",
         polyline + "/BS << /W 0.8 >> /Vertices [300 100 500 300] >>",
         polyline + "/BS << /W 0.1 >> /Vertices [100 400 300 600] >>",
         polyline + "/BS << /W 1 >> /Vertices [100 700 300 700] >>",
         polyline + "/BS << /W 0.25 /S /D /D [10 10] >> /Vertices [310 700 510 700] >>"}));
    const auto page = document->pageAtIndex(0);
    const QRectF bounds(0, 0, 612, 792);
    const QImage image = grab(bounds, 1, [&](QPainter &painter) {
        painter.fillRect(bounds, Qt::white);
        painter.setRenderHint(QPainter::Antialiasing);
        for (const auto &imprint : *page->imprints())
            PageDrawing::drawImprint(painter, *imprint);
    });
    // Adds up the darkness of one column of pixels, where black counts 1 and half grey 0.5. The
    // sum is the height of the stroke in that column, however it is spread over neighbouring rows.
    const auto ink = [&](int x, int fromY, int toY) {
        double sum = 0;
        for (int y = fromY; y < toY; ++y)
            sum += (255 - qRed(image.pixel(x, y))) / 255.0;
        return sum;
    };
    // Rows from the top: the page's y 700 is row 92, y 400 row 392.
    EXPECT_NEAR(ink(200, 0, 150), 1, 0.05) << "a level line one pixel wide";
    // A stroke at 45 degrees crosses a column over its width times the square root of 2. Width 1
    // and the raised 0.5 add up to 1.5, so about 2.12 is expected.
    EXPECT_NEAR(ink(200, 150, 792), 1.5 * std::sqrt(2.0), 0.1) << "width 1 and width 0.1 (half a pixel) diagonals";
    EXPECT_NEAR(ink(400, 150, 792), 0.8 * std::sqrt(2.0), 0.1);
    int dashes = 0;
    // Counts the columns where ink begins. The scan starts at 305, before the line does at 310, so
    // the first dash is counted too; 200 points with 10 on and 10 off give 10 dashes.
    for (int x = 305; x < 515; ++x)
        dashes += ink(x, 80, 100) > 0.2 && ink(x - 1, 80, 100) <= 0.2;
    EXPECT_EQ(dashes, 10) << "dashes of 10 points on and off";
}
