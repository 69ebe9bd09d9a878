/*
 * Draws parts of pages to PDF and rasterizes the results with poppler, so the output is judged by
 * its pixels rather than its operators. One test runs the command line tool's clip on a built page
 * and compares it with the same region cut from a render of the whole page. The other drives the
 * renderer directly, with a picture laid across the edge of the asked-for rectangle, once with
 * objects and once without. Renders are made at 72 dpi, where a point is a pixel and sizes in the
 * two units compare as they stand.
 */
#include "ModelFixtures.h"
#include "ToolProcess.h"
#include "model/document/RZPDFDocument.h"
#include "model/imprints/RZImageRep.h"
#include "model/imprints/RZPDFImprint.h"
#include "model/page/RZPDFPage.h"
#include "render/PageDrawing.h"
#include "render/RZPDFRenderer.h"
#include "support/PdfBuilder.h"

#include <QBPDFKit/document/QBPDFDocument.h>

#include <QFile>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Skipping in SetUp keeps the test bodies from running, as both of them need pdftoppm for their
// renders.
class PageRendererTest : public FolderTest
{
protected:
    void SetUp() override
    {
        if (!have(u"pdftoppm"_s))
            GTEST_SKIP() << "pdftoppm is not installed";
    }
    // A blue band across the middle quarter's left edge, and text inside it.
    static QByteArray page()
    {
        return PdfBuilder::withPages({{612, 792, "0 0 1 rg 100 300 300 200 re f BT /F1 36 Tf 200 400 Td (Folvex) Tj ET"}})
            .build();
    }
    // Counts strongly red pixels; blue is not looked at, so magenta would count too.
    static int redPixels(const QImage &image)
    {
        int red = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                red += qRed(image.pixel(x, y)) > 200 && qGreen(image.pixel(x, y)) < 60;
        return red;
    }
};

// The middle quarter of a page, drawn by poppler from the clip, is that region of the page.
TEST_F(PageRendererTest, AClipOfThePagesMiddleQuarterShowsThatRegionOfThePage)
{
    const QString source = file(u"page.pdf"_s, page());
    const QString out = path(u"clip.pdf"_s);
    const ToolRun run = folvexdoc({u"clip"_s, source, u"--page"_s, u"1"_s, u"--rect"_s, u"153"_s,
                                                  u"198"_s, u"459"_s, u"594"_s, u"-o"_s, out});
    ASSERT_EQ(run.status, 0) << qPrintable(run.err);
    EXPECT_EQ(run.out, u"size 306.00 396.00\n"_s);
    EXPECT_TRUE(qpdfFindsNoErrors(out));
    const QImage clip = firstPageRender(out, path(u"clip"_s), 72);
    // The clip's y runs up from the page's bottom and the image's down from its top, so the top
    // edge at 594 becomes row 792 - 594 = 198.
    const QImage region = firstPageRender(source, path(u"page"_s), 72).copy(153, 792 - 594, 306, 396);
    EXPECT_GE(shareOfPixelsWithin10Percent(clip, region), 0.99);
    EXPECT_EQ(folvexdoc({u"clip"_s, source, u"--page"_s, u"1"_s, u"--rect"_s, u"1"_s, u"1"_s, u"1"_s,
                                        u"9"_s, u"-o"_s, out})
                  .status,
              2)
        << "an empty rectangle";
}

TEST_F(PageRendererTest, OnlyTheFirstPageIsDrawnWithItsObjectsUnlessTurnedOff)
{
    const auto document = ModelFixtures::opened(ModelFixtures::pagesOfSizes({{612, 792}, {300, 400}}));
    ASSERT_TRUE(document);
    const auto first = document->pageAtIndex(0);
    QImage red(100, 100, QImage::Format_RGB32);
    red.fill(Qt::red);
    // Half of it lies left of the rectangle: the crop cuts it there.
    const auto picture = RZPDFImprint::imprintWithImageRep(RZImageRep::fromImage(red), first);
    picture->geometry().setRectControlPointsOrigin({100, 300}, {200, 400}, 0);
    first->imprints();
    first->insertImprint(picture);

    RZPDFRenderer renderer;
    renderer.setPages({first, document->pageAtIndex(1)});
    renderer.setCropToBounds(true);
    EXPECT_EQ(renderer.knowsPageRange(), std::pair(qsizetype(1), qsizetype(2)));
    EXPECT_EQ(renderer.rectForPage(2), PageDrawing::drawableBounds(*document->pageAtIndex(1)));
    EXPECT_TRUE(renderer.rectForPage(3).isNull());

    // The picture spans x 100 to 200 and the rectangle starts at 150, so 50 of its columns remain,
    // with its full height of 100: 5000 red pixels, give or take 400.
    const QRectF rect(150, 250, 200, 200);
    for (const bool withObjects : {true, false}) {
        renderer.setDrawImprints(withObjects);
        const std::optional<QByteArray> pdf = renderer.pdfDataInRect(rect);
        ASSERT_TRUE(pdf);
        const auto read = QBPDFDocument::initWithData(*pdf);
        ASSERT_TRUE(read);
        // Two pages were set, yet the rectangle is taken from the first alone.
        EXPECT_EQ(read->pageCount(), 1u);
        const QString out = path(withObjects ? u"with.pdf"_s : u"without.pdf"_s);
        QFile file(out);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(*pdf) == pdf->size());
        // Closed before the render, so that the buffered bytes are in the file when the other
        // process reads it.
        file.close();
        const QImage shown = firstPageRender(out, out + u"-render"_s, 72);
        EXPECT_EQ(shown.size(), QSize(200, 200));
        if (withObjects)
            EXPECT_NEAR(redPixels(shown), 50 * 100, 400) << "the object's part inside the rectangle";
        else
            EXPECT_EQ(redPixels(shown), 0);
    }
    EXPECT_FALSE(renderer.pdfDataInRect({}));
}

} // namespace
