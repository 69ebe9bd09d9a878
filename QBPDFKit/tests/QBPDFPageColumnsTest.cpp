#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/page/QBPDFPage.h>
#include "page/QBPDFPagePrivate.h"
#include "page/QBPDFPreparePageColumnOperation.h"
#include <QBPDFKit/support/NotificationCenter.h>
#include "platform/PlatformRenderer.h"
#include "support/PdfBuilder.h"
#include "text/AttributedString.h"
#include <QBPDFKit/text/QBPDFBaseline.h>
#include "text/GlyphAdvances.h"
#include <QBPDFKit/text/QBPDFTextBlob.h>

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

struct OpenPage
{
    std::shared_ptr<QBPDFDocument> document;
    std::shared_ptr<QBPDFPage> page;
};

OpenPage searchablePage(const PdfBuilder &pdf)
{
    const auto document = QBPDFDocument::initWithData(pdf.build());
    const auto page = document->pages().first();
    page->prepareForSearch();
    return {document, page};
}

OpenPage searchablePage(const QByteArray &content)
{
    return searchablePage(PdfBuilder::withPages({{612, 792, content}}));
}

// Prepared for search, with the advances of every glyph measured, as selection preparation
// has them before it looks for columns.
OpenPage measuredPage(const PdfBuilder &pdf)
{
    OpenPage opened = searchablePage(pdf);
    for (const auto &blob : opened.page->pageTextBlobs())
        qbpdf::GlyphAdvances::measureTextBlob(*blob, opened.page->fontWithName(blob->gstate().Tfont()).get());
    return opened;
}

OpenPage measuredPage(const QByteArray &content)
{
    return measuredPage(PdfBuilder::withPages({{612, 792, content}}));
}

// Ten lines of two columns at 10 points, 14 apart: "Left n" at x 72 and "Right n" at x 322 on
// the same baselines.
QByteArray twoColumnContent()
{
    QByteArray content = "BT /F1 10 Tf 72 700 Td";
    for (int line = 0; line < 10; ++line) {
        const QByteArray number = QByteArray::number(line);
        content += " (Left line " + number + ") Tj 250 0 Td (Right line " + number + ") Tj -250 -14 Td";
    }
    return content + " ET";
}

QStringList lineTexts(const QBPDFPage &page)
{
    return page.pageString().split(u'\n', Qt::SkipEmptyParts);
}

QStringList twoColumnLines()
{
    QStringList lines;
    for (const char *side : {"Left", "Right"})
        for (int line = 0; line < 10; ++line)
            lines.append(u"%1 line %2"_s.arg(QLatin1StringView(side)).arg(line));
    return lines;
}

}

TEST(QBPDFPageColumnsTest, RegionsSplitLinesAtTheGutterAndOrderThemRegionByRegion)
{
    const auto [document, page] = searchablePage("BT /F1 10 Tf 72 700 Td (Left one) Tj 250 0 Td (Right one) Tj "
                                                 "-250 -14 Td (Left two) Tj 250 0 Td (Right two) Tj ET "
                                                 "BT /F1 10 Tf 72 50 Td (Footer) Tj ET");
    ASSERT_EQ(page->pageString(), u"Left one Right one\nLeft two Right two\nFooter\n"_s);

    // The footer lies in no region.
    page->processColumns({QRectF(0, 100, 300, 692), QRectF(300, 100, 312, 692)});

    EXPECT_EQ(page->pageString(), u"Left one\nLeft two\nRight one\nRight two\n"_s);
    const auto baselines = page->pageBaselines();
    ASSERT_EQ(baselines.size(), 4);
    const QString text = page->pageString();
    qsizetype expectedStart = 0;
    for (const auto &baseline : baselines) {
        const qbpdf::Range range = baseline->rangeInPageString();
        EXPECT_EQ(range.location, expectedStart);
        ASSERT_EQ(baseline->blobs().size(), 1);
        const auto &blob = baseline->blobs().first();
        EXPECT_EQ(text.mid(blob->rangeInPageString().location, blob->rangeInPageString().length), blob->string() + u"\n"_s);
        expectedStart = range.end();
    }
    EXPECT_EQ(expectedStart, text.size());
}

TEST(QBPDFPageColumnsTest, ATwoColumnPageListsItsLeftColumnFirst)
{
    const auto [document, page] = measuredPage(twoColumnContent());
    ASSERT_EQ(lineTexts(*page).first(), u"Left line 0 Right line 0"_s);

    // The analysis run to its end, as selection preparation runs it where it has the time: its
    // time limit (a busy machine) is not what this checks; column-analysis-bench measures it.
    const auto analysis = QBPDFPreparePageColumnOperation::initWithPage(page);
    analysis->start();
    ASSERT_TRUE(analysis->isFinished());
    page->processColumns(analysis->scaledSubdivisions());

    EXPECT_EQ(lineTexts(*page), twoColumnLines());
    EXPECT_EQ(page->pageBaselines().size(), 20);
}

TEST(QBPDFPageColumnsTest, ACancelledAnalysisKeepsTheLinesAndText)
{
    const auto [document, page] = measuredPage(twoColumnContent());
    const auto baselines = page->pageBaselines();
    const QString text = page->pageString();

    // Cancelled once it runs, as the time limit would cancel it.
    const auto token = qbpdf::NotificationCenter::defaultCenter().addObserver(u"isExecuting"_s, nullptr, [](const qbpdf::Notification &notification) {
        std::static_pointer_cast<QBPDFPreparePageColumnOperation>(notification.sender)->cancel();
    });
    const bool finished = page->prepareColumns();
    qbpdf::NotificationCenter::defaultCenter().removeObserver(token);

    EXPECT_TRUE(finished);
    EXPECT_EQ(page->pageBaselines(), baselines);
    EXPECT_EQ(page->pageString(), text);
}

// Read again from the same content, a page keeps the reading order of its last analysis, whether
// it gave up (the time limit under load) or finished: an edit chooses characters by their
// indexes in one reading and finds them in the next.
TEST(QBPDFPageColumnsTest, ThePageReadAgainKeepsTheReadingOrderOfItsLastAnalysis)
{
    for (const bool firstGivesUp : {true, false}) {
        SCOPED_TRACE(firstGivesUp ? "first gives up" : "first finishes");
        const auto [document, page] = searchablePage(twoColumnContent());
        const auto cancelWhile = [](bool cancelling, const std::function<void()> &body) {
            const auto token = qbpdf::NotificationCenter::defaultCenter().addObserver(
                u"isExecuting"_s, nullptr, [cancelling](const qbpdf::Notification &notification) {
                    if (cancelling)
                        std::static_pointer_cast<QBPDFPreparePageColumnOperation>(notification.sender)->cancel();
                });
            body();
            qbpdf::NotificationCenter::defaultCenter().removeObserver(token);
        };
        cancelWhile(firstGivesUp, [&] { page->prepareForSelection(); });
        const QString first = page->pageString();
        ASSERT_EQ(first.startsWith(u"Left line 0 Right line 0"_s), firstGivesUp) << qPrintable(first);

        page->resetContent();
        cancelWhile(!firstGivesUp, [&] { page->prepareForSelection(); });

        EXPECT_EQ(page->pageString().toStdString(), first.toStdString());
    }
}

TEST(QBPDFPageColumnsTest, TextSetWiderThanOnThePageIsKernedCloser)
{
    // Ten letters at a character spacing of 0.1 (kern 1 at size 10), then one more letter. The
    // first blob is made 2 units narrower, or wider, than its typeset text.
    PdfBuilder pdf = PdfBuilder::withPages({{612, 792, "BT /F1 10 Tf 0.1 Tc 72 700 Td (ABCDEFGHIJ) Tj (K) Tj ET"}});
    pdf.set(3, "<< /Type /Font /Subtype /Type1 /BaseFont /ABCDEF+Helvetica >>");
    struct Case
    {
        double widthChange;
        float kern;
    };
    for (const Case &testCase : {Case{-2, 0.8f}, Case{2, 1.0f}}) {
        const auto [document, page] = searchablePage(pdf);
        const auto blob = page->pageTextBlobs().first();
        ASSERT_EQ(blob->string(), u"ABCDEFGHIJ"_s);
        const qbpdf::TextAttributes before = qbpdf::QBPDFPagePrivate::get(*page).richPageString()->attributesAt(0);
        ASSERT_TRUE(before.font);
        ASSERT_EQ(before.kern, 1.0f);
        const double typeset = before.font->advance(blob->string()) + 10 * 1.0;
        const double width = typeset + testCase.widthChange;
        const std::vector<double> advances(10, width / 10);
        blob->setWidthsData(QByteArray(reinterpret_cast<const char *>(advances.data()), qsizetype(sizeof(double) * advances.size())));
        blob->setWidth(width);

        page->processColumns({QRectF(0, 0, 612, 792)});

        ASSERT_EQ(page->pageString(), u"ABCDEFGHIJK\n"_s);
        qbpdf::Range run;
        const qbpdf::TextAttributes after = qbpdf::QBPDFPagePrivate::get(*page).richPageString()->attributesAt(0, &run);
        EXPECT_EQ(run, (qbpdf::Range{0, 10})) << testCase.widthChange;
        ASSERT_TRUE(after.kern);
        EXPECT_NEAR(*after.kern, testCase.kern, 1e-4) << testCase.widthChange;
        EXPECT_EQ(after.RZFontName, u"Helvetica"_s);
        EXPECT_EQ(after.font, before.font);
    }
}

TEST(QBPDFPageColumnsTest, FontDisplayNamesLeaveOutTheSubsetTag)
{
    const std::pair<QString, QString> cases[] = {
        {u"ABCDEF+Helvetica-Bold"_s, u"Helvetica-Bold"_s},
        {u"Times-Roman"_s, u"Times-Roman"_s},
        {u"A+B+C"_s, u"B+C"_s},
        {u""_s, u""_s},
    };
    for (const auto &[name, displayName] : cases)
        EXPECT_EQ(QBPDFPage::fontDisplayNameFrom(name), displayName) << name.toStdString();
}

TEST(QBPDFPageColumnsTest, AnImageOfBlobsAndPageLeavesOutRunsOfAFewSpaces)
{
    // Four lines at x 100, each blob 40 points high: only the blob of five spaces and the one
    // with a letter are drawn.
    const auto [document, page] = measuredPage("BT /F1 40 Tf 100 700 Td (    ) Tj 0 -100 Td ( ) Tj "
                                               "0 -100 Td (     ) Tj 0 -100 Td (a ) Tj ET");
    const auto operation = QBPDFPreparePageColumnOperation::initWithPage(page);
    ASSERT_EQ(operation->imageSize(), QSize(306, 396));
    operation->createTextBlocksImageData();
    const QByteArray image = operation->imageData();
    ASSERT_EQ(image.size(), 306 * 396);
    ASSERT_TRUE(std::all_of(image.cbegin(), image.cend(), [](char value) { return value == 0 || value == char(255); }));
    const auto blackNear = [&](double x, double y) {
        // Around the blob's start on its baseline, in image rows from the top.
        const int column = int(x / 2), row = int(396 - y / 2);
        for (int r = row - 8; r <= row + 2; ++r)
            for (int c = column - 2; c <= column + 4; ++c)
                if (image[qsizetype(r) * 306 + c] == 0)
                    return true;
        return false;
    };
    EXPECT_FALSE(blackNear(100, 700)) << "four spaces";
    EXPECT_FALSE(blackNear(100, 600)) << "one space";
    EXPECT_TRUE(blackNear(100, 500)) << "five spaces";
    EXPECT_TRUE(blackNear(100, 400)) << "a letter";
}

TEST(QBPDFPageColumnsTest, ACancelledOperationFinishesWithoutRegions)
{
    const auto [document, page] = measuredPage("BT /F1 10 Tf 72 700 Td (Some text on the page) Tj ET");

    const auto early = QBPDFPreparePageColumnOperation::initWithPage(page);
    early->cancel();
    early->runWithTimeLimit(std::chrono::milliseconds(500));
    EXPECT_TRUE(early->isFinished());
    EXPECT_FALSE(early->isExecuting());
    EXPECT_TRUE(early->scaledSubdivisions().isEmpty());

    // Cancelled once it runs, as the time limit would: it stops before drawing the first line.
    const auto running = QBPDFPreparePageColumnOperation::initWithPage(page);
    QStringList changes;
    const auto token = qbpdf::NotificationCenter::defaultCenter().addObserver({}, running.get(), [&](const qbpdf::Notification &notification) {
        changes.append(notification.name);
        if (notification.name == u"isExecuting"_s && running->isExecuting())
            running->cancel();
    });
    running->runWithTimeLimit(std::chrono::milliseconds(500));
    qbpdf::NotificationCenter::defaultCenter().removeObserver(token);
    EXPECT_EQ(changes, (QStringList{u"isExecuting"_s, u"isExecuting"_s, u"isFinished"_s}));
    EXPECT_TRUE(running->isFinished());
    EXPECT_TRUE(running->scaledSubdivisions().isEmpty());
    EXPECT_TRUE(running->imageData().isEmpty());

    // Left alone, the same page gives a region around its line, in page text space (run
    // without the time limit, which a busy machine could reach).
    const auto complete = QBPDFPreparePageColumnOperation::initWithPage(page);
    complete->start();
    const QList<QRectF> regions = complete->scaledSubdivisions();
    EXPECT_TRUE(std::any_of(regions.cbegin(), regions.cend(), [](const QRectF &region) {
        return region.contains(QRectF(72, 698, 100, 8));
    }));
}

TEST(QBPDFPageColumnsTest, PageMarksAreDrawnWhereThePageShowsThem)
{
    if (!qbpdf::platformRendererOpen())
        GTEST_SKIP() << "no platform renderer";
    // A black rectangle from (100, 500) to (300, 600) in user space. Upright it fills columns
    // 50 to 150 and rows 96 to 146 of the half-size image (rows go down); turned a quarter
    // clockwise, columns 250 to 300 and rows 50 to 150 of an image 396 wide.
    struct Case
    {
        const char *rotate;
        QSize size;
        QRect black;
    };
    for (const Case &testCase : {Case{"0", QSize(306, 396), QRect(QPoint(50, 96), QPoint(149, 145))},
                                 Case{"90", QSize(396, 306), QRect(QPoint(250, 50), QPoint(299, 149))}}) {
        PdfBuilder pdf = PdfBuilder::withPages({{612, 792, "0 0 0 rg 100 500 200 100 re f"}});
        pdf.set(2, QByteArray("<< /Type /Pages /Kids [4 0 R] /Count 1 /Rotate ") + testCase.rotate + " >>");
        const auto [document, page] = searchablePage(pdf);
        const auto operation = QBPDFPreparePageColumnOperation::initWithPage(page);
        ASSERT_EQ(operation->imageSize(), testCase.size) << testCase.rotate;
        operation->createTextBlocksImageData();
        const QByteArray image = operation->imageData();
        ASSERT_EQ(image.size(), testCase.size.width() * testCase.size.height());
        const auto pixel = [&](QPoint point) { return uchar(image[qsizetype(point.y()) * testCase.size.width() + point.x()]); };
        const QRect inside = testCase.black.adjusted(1, 1, -1, -1);
        const QRect outside = testCase.black.adjusted(-3, -3, 3, 3);
        for (const QPoint corner : {inside.topLeft(), inside.bottomRight(), inside.center()})
            EXPECT_EQ(pixel(corner), 0) << testCase.rotate;
        for (const QPoint corner : {outside.topLeft(), outside.bottomRight(), outside.topRight(), outside.bottomLeft()})
            EXPECT_EQ(pixel(corner), 255) << testCase.rotate;
        const auto blackPixels = std::count(image.cbegin(), image.cend(), char(0));
        EXPECT_NEAR(double(blackPixels), 5000.0, 400.0) << testCase.rotate;
    }
}

// The page's text reaches the image only as its blocks: letters the text reads as a few spaces
// leave no mark, though the page shows them.
TEST(QBPDFPageColumnsTest, TextIsDrawnOnlyAsItsBlocks)
{
    if (!qbpdf::platformRendererOpen())
        GTEST_SKIP() << "no platform renderer";
    PdfBuilder pdf = PdfBuilder::withPages({{612, 792, "BT /F1 60 Tf 100 400 Td (WWW) Tj ET"}});
    pdf.set(3, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /ToUnicode 6 0 R >>");
    pdf.setStream(6, "", "/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CMapName /Spaces def "
                         "/CMapType 2 def 1 begincodespacerange <00> <FF> endcodespacerange "
                         "1 beginbfchar <57> <0020> endbfchar endcmap CMapName currentdict /CMap defineresource pop "
                         "end end");
    const auto [document, page] = measuredPage(pdf);
    ASSERT_EQ(page->pageTextBlobs().value(0) ? page->pageTextBlobs().first()->string() : QString(), u"   "_s);
    const auto operation = QBPDFPreparePageColumnOperation::initWithPage(page);
    operation->createTextBlocksImageData();
    const QByteArray image = operation->imageData();
    ASSERT_EQ(image.size(), 306 * 396);
    EXPECT_EQ(std::count(image.cbegin(), image.cend(), char(0)), 0);
}

TEST(QBPDFPageColumnsTest, APageTooLargeForAnImageKeepsItsReadingOrder)
{
    // Half of 200,000 points square would be ten billion pixels: no image, no regions.
    const auto document = QBPDFDocument::initWithData(PdfBuilder::withPages({{200000, 200000, twoColumnContent()}}).build());
    const auto page = document->pages().first();
    page->prepareForSearch();
    const QString text = page->pageString();

    const auto operation = QBPDFPreparePageColumnOperation::initWithPage(page);
    operation->runWithTimeLimit(std::chrono::milliseconds(500));
    EXPECT_TRUE(operation->isFinished());
    EXPECT_TRUE(operation->scaledSubdivisions().isEmpty());

    page->prepareForSelection();
    EXPECT_EQ(page->pageString(), text);
}
