#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/document/QBPDFRenderingCopy.h>
#include "document/QBPDFDocumentDetail.h"
#include "platform/PlatformPDFDocument.h"
#include "platform/PlatformPDFPage.h"
#include "support/LogCapture.h"
#include "support/PdfBuilder.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>
#include <thread>

namespace {

std::shared_ptr<QBPDFDocument> documentOf(int pageCount)
{
    std::vector<PdfBuilder::Page> pages(pageCount);
    for (auto &page : pages)
        page.content = "0 0 0 rg 10 10 50 50 re f";
    return QBPDFDocument::initWithData(PdfBuilder::withPages(pages).build());
}

}

TEST(QBPDFDocumentRenderingCopy, RebuiltWhenTheHundredAndSecondDistinctPageIsDrawn)
{
    const auto document = documentOf(102);
    ASSERT_TRUE(document);
    const auto first = qbpdf::documentDetail(*document).renderingCopy();
    for (quint32 number = 1; number <= 101; ++number) {
        auto page = qbpdf::documentDetail(*document).CGPDFPageNumberForDrawing(number);
        ASSERT_TRUE(page) << number;
        qbpdf::documentDetail(*document).finishedDrawingPage(page);
    }
    EXPECT_EQ(qbpdf::documentDetail(*document).renderingCopy(), first);
    EXPECT_EQ(document->requestedCGPageIndexes().size(), 101u);

    auto page = qbpdf::documentDetail(*document).CGPDFPageNumberForDrawing(102);
    ASSERT_TRUE(page);
    EXPECT_NE(qbpdf::documentDetail(*document).renderingCopy(), first);
    EXPECT_EQ(page->document(), qbpdf::documentDetail(*document).renderingCopy());
    EXPECT_EQ(document->requestedCGPageIndexes(), std::set<quint32>{102});
    qbpdf::documentDetail(*document).finishedDrawingPage(page);
    EXPECT_FALSE(page);
}

TEST(QBPDFDocumentRenderingCopy, OnePageDrawnAgainAndAgainNeverRebuilds)
{
    const auto document = documentOf(6);
    ASSERT_TRUE(document);
    const auto first = qbpdf::documentDetail(*document).renderingCopy();
    for (int i = 0; i < 300; ++i) {
        auto page = qbpdf::documentDetail(*document).CGPDFPageNumberForDrawing(5);
        qbpdf::documentDetail(*document).finishedDrawingPage(page);
    }
    EXPECT_EQ(qbpdf::documentDetail(*document).renderingCopy(), first);
    EXPECT_FALSE(qbpdf::documentDetail(*document).CGPDFPageNumberForDrawing(7)) << "out of range";
    EXPECT_FALSE(qbpdf::documentDetail(*document).CGPDFPageNumber(0));
}

TEST(QBPDFDocumentRenderingCopy, HeldPageStaysDrawableAcrossARebuildOnAnotherThread)
{
    const auto document = documentOf(2);
    ASSERT_TRUE(document);
    auto page = qbpdf::documentDetail(*document).CGPDFPageNumberForDrawing(1);
    ASSERT_TRUE(page);
    const std::weak_ptr<const qbpdf::PlatformPDFDocument> oldCopy = page->document();

    std::thread rebuilder([&] {
        for (int i = 0; i < 5; ++i)
            document->updateCGDocument(std::nullopt);
    });
    // Readers on this thread meanwhile only ever see a whole copy.
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(document->CGPDFNumberOfPages(), 2);
    rebuilder.join();

    EXPECT_NE(qbpdf::documentDetail(*document).renderingCopy(), oldCopy.lock());
    const QImage image = page->image(36);
    EXPECT_FALSE(image.isNull()) << "the page is still drawable after the rebuild";
    qbpdf::documentDetail(*document).finishedDrawingPage(page);
    EXPECT_TRUE(oldCopy.expired()) << "the hold was the last owner of the old copy";

    QImage target(100, 100, QImage::Format_ARGB32);
    target.fill(Qt::white);
    QPainter painter(&target);
    EXPECT_TRUE(document->CGPDFDrawPageNumber(2, painter));
}

TEST(QBPDFDocumentRenderingCopy, PlatformFailuresAreLoggedAndLeaveNoCopy)
{
    const auto document = documentOf(1);
    ASSERT_TRUE(document);
    LogCapture log;
    document->updateCGDocument(u"secret"_qs);
    EXPECT_TRUE(document->hasCGPDFDocument());
    EXPECT_TRUE(log.contains(u"CGPDFDocumentIsEncrypted() reports that the document is not encrypted although it should be."_qs));
    EXPECT_FALSE(log.lines().join(u'\n').contains(u"secret"_qs));

    document->setDataRepresentation(std::make_shared<const QByteArray>("not a pdf at all"));
    document->updateCGDocument(std::nullopt);
    EXPECT_FALSE(document->hasCGPDFDocument());
    EXPECT_TRUE(log.contains(u"CGPDFDocumentCreateWithProvider() failed to create a document with the specified data provider."_qs));
    EXPECT_EQ(document->CGPDFNumberOfPages(), 0);
    EXPECT_FALSE(qbpdf::documentDetail(*document).CGPDFPageNumberForDrawing(1));
}

TEST(QBPDFDocumentRenderingCopy, CopyIsOfTheBytesItWasAskedForWheneverItIsFirstUsed)
{
    const auto document = documentOf(3);
    ASSERT_TRUE(document);
    // The bytes change after the copy was asked for but before anything used it.
    document->setDataRepresentation(std::make_shared<const QByteArray>("not a pdf at all"));
    EXPECT_TRUE(document->hasCGPDFDocument());
    EXPECT_EQ(document->CGPDFNumberOfPages(), 3);
}

TEST(QBPDFDocumentRenderingCopy, AThreadsOwnCopyDrawsTheSamePageAndKnowsItsGeneration)
{
    const auto document = documentOf(2);
    ASSERT_TRUE(document);
    const auto own = document->newRenderingCopy();
    ASSERT_TRUE(own);
    EXPECT_NE(own->pageCount(), 0);
    const QImage shared = document->renderingCopy()->pageImage(1, 72);
    const QImage drawn = own->pageImage(1, 72);
    ASSERT_FALSE(drawn.isNull());
    EXPECT_EQ(drawn, shared);
    EXPECT_EQ(own->pageSize(1), QSizeF(612, 792));
    const QRect section(5, 700, 80, 80);
    EXPECT_EQ(own->pageImage(1, 72, section).convertToFormat(drawn.format()), drawn.copy(section));
    EXPECT_TRUE(own->pageImage(3, 72).isNull());

    EXPECT_EQ(own->generation(), document->renderingCopyGeneration());
    document->updateCGDocument(std::nullopt);
    EXPECT_GT(document->renderingCopyGeneration(), own->generation());
    EXPECT_FALSE(own->pageImage(2, 72).isNull()) << "an old copy still draws its bytes";
}

// A copy draws every page into the memory it drew the last one in: each image must show its
// own page, and an image handed out must stay as it was while later pages are drawn.
TEST(QBPDFDocumentRenderingCopy, EachImageShowsItsOwnPageWhateverWasDrawnBefore)
{
    std::vector<PdfBuilder::Page> pages(3);
    pages[0].content = "1 0 0 rg 0 0 612 792 re f";
    pages[1].content = "0 0 1 rg 100 100 50 50 re f";
    pages[2].content = "";
    const auto document = QBPDFDocument::initWithData(PdfBuilder::withPages(pages).build());
    ASSERT_TRUE(document);
    std::vector<QImage> alone;
    for (quint32 number = 1; number <= 3; ++number)
        alone.push_back(document->newRenderingCopy()->pageImage(number, 72).convertToFormat(QImage::Format_RGB32));
    ASSERT_EQ(alone[0].pixel(300, 300), qRgb(255, 0, 0));
    ASSERT_EQ(alone[2].pixel(300, 300), qRgb(255, 255, 255));

    const auto copy = document->newRenderingCopy();
    QImage held = copy->pageImage(1, 72);
    for (const quint32 number : {2u, 3u, 2u, 3u, 1u, 3u}) {
        const QImage image = copy->pageImage(number, 72);
        EXPECT_EQ(image.convertToFormat(QImage::Format_RGB32), alone[number - 1]) << number;
        EXPECT_EQ(held.convertToFormat(QImage::Format_RGB32), alone[0]) << "after page " << number;
    }
    held = QImage(); // its memory may be lent again
    EXPECT_EQ(copy->pageImage(3, 72).convertToFormat(QImage::Format_RGB32), alone[2]);
    EXPECT_EQ(copy->pageImage(2, 72, QRect(90, 630, 80, 80)).convertToFormat(QImage::Format_RGB32),
              alone[1].copy(90, 630, 80, 80));
    EXPECT_EQ(copy->pageImage(3, 72).convertToFormat(QImage::Format_RGB32), alone[2]);
}

// A copy keeps its drawing state from page to page: pages of other sizes and turns, and a
// damaged page between them, must leave every later page drawn as a fresh copy draws it.
TEST(QBPDFDocumentRenderingCopy, PagesOfOtherSizesTurnsAndDamageLeaveTheNextPageDrawnAsAlone)
{
    std::vector<PdfBuilder::Page> pages(5);
    pages[0].content = "1 0 0 rg 0 0 306 396 re f";
    pages[1] = {300, 200, "0 0 1 rg 0 0 100 50 re f"};
    pages[2] = {792, 612, "0 1 0 rg 0 0 200 300 re f"};
    pages[4] = {200, 300, "1 0 1 rg 20 20 60 60 re f"};
    PdfBuilder pdf = PdfBuilder::withPages(pages);
    const auto pageDictionary = [](int index, const QByteArray &size, const QByteArray &extra) {
        return "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + size + "] /Resources << /Font << /F1 3 0 R >> >> /Contents "
               + QByteArray::number(5 + 2 * index) + " 0 R " + extra + " >>";
    };
    pdf.set(6, pageDictionary(1, "300 200", "/Rotate 90"));
    pdf.set(8, pageDictionary(2, "792 612", "/Rotate 180"));
    // Page 4: content that claims compression it does not have, then operators cut short.
    pdf.setStream(11, "/Filter /FlateDecode", "not deflated at all");
    pdf.set(10, pageDictionary(3, "612 792", "/Rotate 270 /Resources 999 0 R"));
    const auto document = QBPDFDocument::initWithData(pdf.build());
    ASSERT_TRUE(document);

    const auto alone = [&](quint32 number) {
        return document->newRenderingCopy()->pageImage(number, 72).convertToFormat(QImage::Format_RGB32);
    };
    const QImage turned = alone(2);
    ASSERT_EQ(turned.size(), QSize(200, 300)) << "the quarter turn swaps the sides";
    ASSERT_EQ(turned.pixel(10, 10), qRgb(0, 0, 255)) << "the blue corner turns to the top left";

    const auto copy = document->newRenderingCopy();
    for (const quint32 number : {1u, 2u, 3u, 4u, 5u, 2u, 4u, 1u, 3u}) {
        const QImage image = copy->pageImage(number, 72).convertToFormat(QImage::Format_RGB32);
        if (number == 4)
            continue; // whatever the damaged page shows, the next must not suffer
        EXPECT_EQ(image, alone(number)) << "page " << number;
    }
}

// Without paper the page shows only what it draws: clear around a blue square, half of it
// where the square is drawn at half opacity, and the same page on white paper where asked. A
// large image (not kept between pages) keeps its alpha too.
TEST(QBPDFDocumentRenderingCopy, APageImageWithoutPaperKeepsTheContentsOwnAlpha)
{
    const QByteArray content = "/GS1 gs 0 0 1 rg 100 100 50 50 re f";
    PdfBuilder pdf = PdfBuilder::withPages({{612, 792, content}});
    pdf.set(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] "
               "/Resources << /ExtGState << /GS1 << /ca 0.5 >> >> >> /Contents 5 0 R >>");
    const auto document = QBPDFDocument::initWithData(pdf.build());
    ASSERT_TRUE(document);
    const auto copy = document->newRenderingCopy();
    for (const double dotsPerInch : {72.0, 72.0 * 4}) {
        const double scale = dotsPerInch / 72;
        const QPoint inside = QPointF(125 * scale, (792 - 125) * scale).toPoint();
        const QImage clear = copy->pageImage(1, dotsPerInch, {}, QBPDFRenderingCopy::Paper::none);
        ASSERT_EQ(clear.format(), QImage::Format_ARGB32_Premultiplied) << dotsPerInch;
        EXPECT_EQ(clear.pixelColor(10, 10).alpha(), 0) << dotsPerInch;
        const QColor half = clear.pixelColor(inside);
        EXPECT_NEAR(half.alpha(), 128, 2) << dotsPerInch;
        EXPECT_EQ(half.red(), 0);
        EXPECT_GT(half.blue(), 250) << "the colour is the content's own, not mixed with white";
        const QImage white = copy->pageImage(1, dotsPerInch);
        EXPECT_EQ(white.pixel(10, 10), qRgb(255, 255, 255)) << dotsPerInch;
        EXPECT_EQ(qRed(white.pixel(inside)), qGreen(white.pixel(inside))) << "blue at half over white";
        EXPECT_NEAR(qRed(white.pixel(inside)), 127, 2) << dotsPerInch;
    }
}

// A page drawn at its own place in a larger picture: through any transform, straight into the
// pixels (a line at a fraction of a pixel stays one crisp pixel, as the page's own drawing at
// that place would be), clipped to the crop box, and clear around.
TEST(QBPDFDocumentRenderingCopy, APlacedPageImageDrawsThroughItsTransformIntoItsPixels)
{
    // A 20 × 10 crop box; red fills its left half, a blue square lies outside it.
    const QByteArray content = "1 0 0 rg 0 0 10 10 re f 0 0 1 rg 30 0 10 10 re f 0 g 0.5 w 15 0 m 15 10 l S";
    PdfBuilder pdf = PdfBuilder::withPages({{40, 10, content}});
    pdf.set(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 40 10] /CropBox [0 0 20 10] /Contents 5 0 R >>");
    const auto document = QBPDFDocument::initWithData(pdf.build());
    ASSERT_TRUE(document);
    const auto copy = document->newRenderingCopy();
    // Twice the size, y down, moved by (3.5, 2): the page covers (3.5, 2)–(43.5, 22).
    const QTransform placed(2, 0, 0, -2, 3.5, 22);
    const QImage image = copy->placedPageImage(1, placed, QSize(100, 30));
    ASSERT_EQ(image.size(), QSize(100, 30));
    ASSERT_EQ(image.format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(image.pixelColor(10, 10), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(2, 10).alpha(), 0) << "left of the page";
    EXPECT_EQ(image.pixelColor(70, 10).alpha(), 0) << "the blue square lies outside the crop box";
    EXPECT_EQ(image.pixelColor(10, 25).alpha(), 0) << "below the page";
    // The one-point line at x = 15 covers device x 33.5–34.5: drawn there, not a blurred pair.
    EXPECT_GT(std::max(image.pixelColor(33, 10).alpha(), image.pixelColor(34, 10).alpha()), 200);
    // Turned a quarter: the page's left half (red) is now its top (y down, x from the page's y).
    const QImage turned = copy->placedPageImage(1, QTransform(0, 1, 1, 0, 0, 0), QSize(10, 20));
    ASSERT_EQ(turned.size(), QSize(10, 20));
    EXPECT_EQ(turned.pixelColor(5, 5), QColor(Qt::red));
    EXPECT_EQ(turned.pixelColor(5, 17).alpha(), 0);
    EXPECT_TRUE(copy->placedPageImage(2, placed, QSize(10, 10)).isNull()) << "no such page";
}
