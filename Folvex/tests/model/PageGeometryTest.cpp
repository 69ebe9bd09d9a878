/*
 * Checks how a page's boxes and rotation become the bounds, offsets and transforms used for
 * drawing, and how turning a page moves the objects on it. Tests open a one-page PDF held in
 * memory, set a crop box or starting angle directly on the engine page, then ask the model page
 * for the result. A turn made through the model page differs from that setup: it is baked into the
 * content, reported as a change and marks the document edited. Sizes are unequal on purpose, since
 * a square page would hide swapped width and height.
 */
#include "ModelFixtures.h"
#include "support/PdfBuilder.h"

#include "model/document/RZPDFDocument.h"
#include "model/imprints/RZPDFImprint.h"
#include "model/page/RZPDFPage.h"

#include <QBPDFKit/page/QBPDFImprint.h>
#include <QBPDFKit/page/QBPDFPage.h>

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

std::shared_ptr<RZPDFDocument> onePage(const QByteArray &pageEntries)
{
    return ModelFixtures::opened(ModelFixtures::onePage(pageEntries, "0 0 1 rg 10 10 100 50 re f").build());
}

} // namespace

TEST(PageGeometry, OffsetsComeFromTheCropBoxWhenTheMediaBoxHoldsIt)
{
    // Set on the engine page: opening bakes a file's crop-box offset into its content.
    const auto insideDocument = onePage("/MediaBox [0 0 612 792]");
    const auto inside = insideDocument->pageAtIndex(0);
    inside->pdfPage()->setCropBox({36, 36, 540, 720});
    EXPECT_EQ(inside->bounds(), QRectF(0, 0, 540, 720));
    EXPECT_EQ(inside->pageOriginOffset(), QPointF(36, 36));
    EXPECT_EQ(inside->quadPointsOriginOffset(), QPointF(36, 36));
    const auto beyondDocument = onePage("/MediaBox [0 0 612 792]");
    const auto beyond = beyondDocument->pageAtIndex(0);
    // Given as x, y, width, height, the box reaches from -10 to 300 and from 20 to 900. The media
    // box cuts it at 0 and 792, which leaves 300 × 772.
    beyond->pdfPage()->setCropBox({-10, 20, 310, 880});
    EXPECT_EQ(beyond->bounds(), QRectF(0, 0, 300, 772));
    // This offset keeps the crop box's own corner, outside the media box or not. The case above
    // cannot tell the two offsets apart, because its crop box lies wholly inside.
    EXPECT_EQ(beyond->pageOriginOffset(), QPointF(-10, 20));
    EXPECT_EQ(beyond->quadPointsOriginOffset(), QPointF(0, 20)) << "the cropped media box's origin";
}

TEST(PageGeometry, PageTransformTurnsPageSpaceOntoTheDisplayedPage)
{
    const auto document = onePage("/MediaBox [0 0 200 100]");
    const auto upright = document->pageAtIndex(0);
    // An upright page gives no transform rather than an identity one, so a caller has to test the
    // result before using it.
    EXPECT_FALSE(upright->pageTransform());
    QImage image(10, 10, QImage::Format_RGB32);
    QPainter painter(&image);
    EXPECT_FALSE(upright->setupPageRotation(painter));
    EXPECT_TRUE(painter.worldTransform().isIdentity());

    struct Case
    {
        int rotate;
        QPointF corner; // where page space's (0, 0) lands
    };
    // The engine setter takes an absolute angle, so one page can go through the three in turn. (x,
    // y) lands on (y, 200 - x) for 90, (200 - x, 100 - y) for 180 and (100 - y, x) for 270.
    for (const Case &each : {Case{90, {0, 200}}, Case{180, {200, 100}}, Case{270, {100, 0}}}) {
        // Set on the engine page: opening bakes a file's rotation into its content.
        const auto page = document->pageAtIndex(0);
        page->pdfPage()->setRotationAngle(each.rotate);
        const auto transform = page->pageTransform();
        ASSERT_TRUE(transform) << each.rotate;
        const QRectF displayed = transform->mapRect(QRectF(0, 0, 200, 100));
        EXPECT_EQ(displayed.toRect(), page->bounds().toRect()) << each.rotate;
        EXPECT_EQ(transform->map(QPointF(0, 0)).toPoint(), each.corner.toPoint()) << each.rotate;
        EXPECT_TRUE(page->setupPageRotation(painter));
        // Pairs with the true result of setupPageRotation, so that one angle's painter state does
        // not carry over into the next. The false result above needs no restore.
        painter.restore();
    }
}

TEST(PageGeometry, RotationAnglesTurnThePageByTheDifference)
{
    struct Case
    {
        quint64 start;
        quint64 angle;
        quint64 expected;
    };
    // 45 is no quarter turn and is ignored, and 90 to 90 has no difference to apply: both must
    // stay silent.
    for (const Case &each : {Case{0, 45, 0}, Case{90, 90, 90}, Case{90, 0, 0}, Case{0, 270, 270}, Case{270, 180, 180}}) {
        const auto document = onePage("/MediaBox [0 0 200 100]");
        const auto page = document->pageAtIndex(0);
        // Going through the engine page keeps the starting angle out of the reports and the edited
        // flag, which would otherwise spoil the counts below.
        page->pdfPage()->setRotationAngle(each.start);
        ReportRecorder recorder(*document);
        page->setRotationAngle(each.angle);
        EXPECT_EQ(recorder.reports().size(), each.expected != each.start ? 1u : 0u) << each.start << " to " << each.angle;
        EXPECT_EQ(document->isDocumentEdited(), each.expected != each.start) << each.start << " to " << each.angle;
        // The engine bakes a turn into the content: the page is upright in its new shape.
        const QSizeF expected = each.expected % 180 == 0 ? QSizeF(200, 100) : QSizeF(100, 200);
        EXPECT_EQ(page->bounds().size(), expected) << each.start << " to " << each.angle;
    }
}

TEST(PageGeometry, RotatingReportsBothBoundsAndDropsThePageImage)
{
    const auto document = onePage("/MediaBox [0 0 200 100]");
    const auto page = document->pageAtIndex(0);
    const quint64 generation = page->pageCacheGeneration();
    ReportRecorder recorder(*document);
    page->rotatePage(90);
    ASSERT_EQ(recorder.reports().size(), 1u);
    const PageChange &change = recorder.reports().front().change;
    EXPECT_EQ(change.rect, QRectF(0, 0, 100, 200));
    EXPECT_EQ(change.prevRect, QRectF(0, 0, 200, 100));
    EXPECT_GT(page->pageCacheGeneration(), generation);
    // Baked: the content carries the turn and the page says 0.
    EXPECT_EQ(page->rotationAngle(), 0u);
    EXPECT_EQ(page->appliedRotation(), 0);
}

// A 200 × 100 page holding a 60 × 80 square object at (10, 10).
struct PageWithSquare
{
    // Initialisation follows declaration order: the page comes from the document, and the object
    // is placed on the page. Reordering these members would use one before it is built.
    std::shared_ptr<RZPDFDocument> document = onePage("/MediaBox [0 0 200 100]");
    std::shared_ptr<RZPDFPage> page = document->pageAtIndex(0);
    std::shared_ptr<RZPDFImprint> object = squareOn(*page);

    static std::shared_ptr<RZPDFImprint> squareOn(RZPDFPage &page)
    {
        const QByteArray square = PdfBuilder::withPages({{60, 80, "0 0 1 rg 0 0 60 80 re f"}}).build();
        auto pdfImprint = QBPDFImprint::imprintWithData(square, {10, 10});
        pdfImprint->setSize({60, 80});
        const auto object = RZPDFImprint::imprintWith(pdfImprint, nullptr);
        page.imprints();
        page.insertImprint(object, 0);
        return object;
    }
};

TEST(PageGeometry, ObjectsTurnWithThePage)
{
    const PageWithSquare fixture;
    const auto &page = fixture.page;
    const auto &object = fixture.object;
    page->rotatePage(90);
    // A quarter turn counter-clockwise: (x, y) of the 200 × 100 page lands on (100 - y, x).
    EXPECT_EQ(page->bounds(), QRectF(0, 0, 100, 200));
    // The square covers x 10 to 70 and y 10 to 90. The new x runs from 100 - 90 to 100 - 10, and
    // the new y from 10 to 70.
    EXPECT_EQ(object->geometry().drawnBounds().toRect(), QRect(10, 10, 80, 60));
    EXPECT_EQ(object->pdfImprint()->rect().toRect(), QRect(10, 10, 80, 60));
}

TEST(PageGeometry, ARotationAngleTurnsThePageClockwiseAsItsRotateEntryDoes)
{
    // (x, y) of the 200 × 100 page lands on (y, 200 - x): its left edge becomes its top.
    const PageWithSquare fixture;
    const auto &page = fixture.page;
    const auto &object = fixture.object;
    page->setRotationAngle(90);
    EXPECT_EQ(page->bounds(), QRectF(0, 0, 100, 200));
    // The opposite direction to rotatePage(90): x takes over the old y, 10 to 90, and y runs from
    // 200 - 70 = 130 to 200 - 10 = 190.
    EXPECT_EQ(object->geometry().drawnBounds().toRect(), QRect(10, 130, 80, 60));
}
