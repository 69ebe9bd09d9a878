#include "platform/PlatformPDFContext.h"
#include "platform/PlatformPDFDocument.h"
#include "platform/PlatformPDFPage.h"
#include "support/PdfBuilder.h"

#include <gtest/gtest.h>

// Redrawing every page of a document into the context and opening the result again keeps the
// pages, their sizes and their content.
TEST(PlatformPDFContext, RedrawnPagesRoundTripThroughTheRenderer)
{
    auto source = qbpdf::PlatformPDFDocument::fromData(PdfBuilder::withPages({{612, 792}, {792, 612}, {300, 400}}).build());
    ASSERT_TRUE(source);
    qbpdf::PlatformPDFContext context;
    for (int number = 1; number <= source->pageCount(); ++number) {
        auto page = source->page(number);
        EXPECT_TRUE(page->draw(context.beginPage(page->mediaBox())));
        context.endPage();
    }
    EXPECT_EQ(context.pageCount(), 3);
    const QByteArray bytes = context.close();
    ASSERT_TRUE(bytes.startsWith("%PDF-"));
    // No moment of writing: the same drawing gives the same bytes.
    EXPECT_FALSE(bytes.contains("/CreationDate"));

    auto redrawn = qbpdf::PlatformPDFDocument::fromData(bytes);
    ASSERT_TRUE(redrawn);
    ASSERT_EQ(redrawn->pageCount(), 3);
    for (int number = 1; number <= 3; ++number) {
        auto page = redrawn->page(number);
        EXPECT_EQ(page->mediaBox(), source->page(number)->mediaBox()) << number;
        // The black rectangle at x 72..272, y 72..172 (PDF space) of every page.
        const QImage image = page->image(72);
        EXPECT_LT(qGray(image.pixel(170, image.height() - 122)), 64) << number;
        EXPECT_GT(qGray(image.pixel(image.width() - 20, 20)), 240) << number;
    }
    EXPECT_EQ(context.close(), QByteArray());
}

TEST(PlatformPDFContext, ClosingWithoutPagesGivesNoBytes)
{
    qbpdf::PlatformPDFContext context;
    EXPECT_EQ(context.close(), QByteArray());
}

// Qt's PDF writer stores page sizes in whole points.
TEST(PlatformPDFContext, PageSizesAreRoundedToWholePoints)
{
    qbpdf::PlatformPDFContext context;
    context.beginPage(QRectF(0, 0, 595.3, 841.9)).fillRect(QRectF(0, 0, 10, 10), Qt::black);
    context.endPage();
    auto document = qbpdf::PlatformPDFDocument::fromData(context.close());
    ASSERT_TRUE(document);
    EXPECT_EQ(document->page(1)->mediaBox(), QRectF(0, 0, 595, 842));
}

TEST(PlatformPDFContext, BrokenMediaBoxesGetLetterPages)
{
    qbpdf::PlatformPDFContext context;
    for (const QRectF &box : {QRectF(), QRectF(0, 0, 300, 400), QRectF(0, 0, -5, 100), QRectF(0, 0, qInf(), 100)}) {
        context.beginPage(box);
        context.endPage();
    }
    auto document = qbpdf::PlatformPDFDocument::fromData(context.close());
    ASSERT_TRUE(document);
    ASSERT_EQ(document->pageCount(), 4);
    const QRectF letter(0, 0, 612, 792);
    EXPECT_EQ(document->page(1)->mediaBox(), letter);
    EXPECT_EQ(document->page(2)->mediaBox(), QRectF(0, 0, 300, 400));
    EXPECT_EQ(document->page(3)->mediaBox(), letter);
    EXPECT_EQ(document->page(4)->mediaBox(), letter);
}
