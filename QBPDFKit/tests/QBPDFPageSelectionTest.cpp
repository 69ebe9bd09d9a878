#include <QBPDFKit/document/QBPDFDocument.h>
#include "document/QBPDFDocumentDetail.h"
#include "support/CostLimitedCache.h"
#include <QBPDFKit/page/QBPDFPage.h>
#include "page/QBPDFPagePrivate.h"
#include "support/LogCapture.h"
#include "support/PdfBuilder.h"
#include <QBPDFKit/fonts/QBPDFFont.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include "support/ToolRun.h"
#include "text/AttributedString.h"
#include <QBPDFKit/text/QBPDFBaseline.h>
#include <QBPDFKit/text/QBPDFTextBlob.h>

#include <gtest/gtest.h>

#include <thread>

using namespace Qt::StringLiterals;

namespace {

// Helvetica at 10 from (100, 700): a TJ move of a whole em between "Fol" and "vex", which the
// content parser writes as a space; 40 below, "a b" with a word spacing of 2.
// Widths: F 6.11, o 5.56, l 2.22, v 5, e 5.56, x 5, a 5.56, b 5.56, space 2.78.
const QByteArray twoLines = "BT /F1 10 Tf 100 700 Td [(Fol) -1000 (vex)] TJ 0 -40 Td 2 Tw (a b) Tj ET";

// The page holds its document weakly: the document is kept beside it.
struct PreparedPage
{
    std::shared_ptr<QBPDFDocument> document;
    std::shared_ptr<QBPDFPage> page;
};

PreparedPage preparedPage(const QByteArray &content, const QByteArray &pageEntries = {},
                          const QVariantMap &options = {})
{
    PdfBuilder pdf = PdfBuilder::withPages({{612, 792, content}});
    if (!pageEntries.isEmpty())
        pdf.set(4, "<< /Type /Page /Parent 2 0 R /Resources << /Font << /F1 3 0 R >> >> /Contents 5 0 R " + pageEntries
                       + " >>");
    const auto document = QBPDFDocument::initWithData(pdf.build(), options);
    const auto page = document->pages().first();
    page->prepareForSelection();
    return {document, page};
}

QStringList lineTexts(QBPDFPage &page)
{
    QStringList lines;
    const QString text = page.pageString();
    for (const auto &line : page.pageBaselines())
        lines.append(text.mid(line->rangeInPageString().location, line->rangeInPageString().length).trimmed());
    return lines;
}

}

TEST(QBPDFPageSelectionTest, PreparationMeasuresEveryGlyphOfThePage)
{
    const auto [document, page] = preparedPage(twoLines);
    ASSERT_TRUE(page->preparedForSelection());
    ASSERT_EQ(page->pageString(), u"Fol vex\na b\n"_s);
    const auto blobs = page->pageTextBlobs();
    ASSERT_EQ(blobs.size(), 2);
    const auto advances = [](const QBPDFTextBlob &blob) {
        const auto *widths = reinterpret_cast<const double *>(blob.widthsData().constData());
        return std::vector<double>(widths, widths + blob.nWidths());
    };
    const std::vector<double> expected[] = {{6.11, 5.56, 2.22, 10, 5, 5.56, 5}, {5.56, 4.78, 5.56}};
    for (qsizetype k = 0; k < 2; ++k) {
        const std::vector<double> measured = advances(*blobs[k]);
        ASSERT_EQ(measured.size(), expected[k].size());
        for (size_t g = 0; g < measured.size(); ++g)
            EXPECT_NEAR(measured[g], expected[k][g], 1e-4) << "blob " << k << " glyph " << g;
    }
    EXPECT_NEAR(blobs[0]->width(), 39.45, 1e-4);

    // Once prepared, a second call leaves the measured model alone.
    blobs[0]->setWidth(1);
    page->prepareForSelection();
    EXPECT_EQ(blobs[0]->width(), 1);
}

TEST(QBPDFPageSelectionTest, TwoByteFontsMeasureCodesOfTwoBytes)
{
    PdfBuilder pdf = PdfBuilder::withPages({{612, 792, "BT /F1 10 Tf 100 700 Td [<0041> -500 <0042>] TJ ET"}});
    pdf.set(3, "<< /Type /Font /Subtype /Type0 /BaseFont /Test /Encoding /Identity-H /DescendantFonts "
               "[<< /Type /Font /Subtype /CIDFontType2 /BaseFont /Test /DW 600 /W [66 [700]] >>] >>");
    const auto document = QBPDFDocument::initWithData(pdf.build());
    const auto page = document->pages().first();
    page->prepareForSelection();
    // The move of half an em is written as a space, which takes the move; B keeps its own 7.
    // (Without a character map the three characters are unknown, but there are three.)
    ASSERT_EQ(page->pageString().size(), 4);
    const auto blobs = page->pageTextBlobs();
    ASSERT_EQ(blobs.size(), 1);
    const auto *widths = reinterpret_cast<const double *>(blobs[0]->widthsData().constData());
    EXPECT_EQ(std::vector<double>(widths, widths + blobs[0]->nWidths()), (std::vector<double>{6, 5, 7}));
    EXPECT_EQ(page->charPositionForPoint({112, 702}, nullptr), 2);
}

// Two forms may give one font name to different fonts: each form's text is read and measured
// in its own form's font, not in the first font of that name.
TEST(QBPDFPageSelectionTest, TextInAFormIsReadInThatFormsOwnFont)
{
    PdfBuilder pdf = PdfBuilder::withPages({{612, 792, "q /Fm0 Do Q q /Fm1 Do Q"}});
    const quint32 twoByte = pdf.add("<< /Type /Font /Subtype /Type0 /BaseFont /Test /Encoding /Identity-H /DescendantFonts "
                                    "[<< /Type /Font /Subtype /CIDFontType2 /BaseFont /Test /DW 600 >>] >>");
    const quint32 courier = pdf.add("<< /Type /Font /Subtype /Type1 /BaseFont /Courier /Encoding /WinAnsiEncoding >>");
    const auto form = [&](quint32 font, const QByteArray &content) {
        const quint32 number = pdf.add("null");
        pdf.setStream(number,
                      "/Type /XObject /Subtype /Form /BBox [0 0 612 792] /Resources << /Font << /F1 "
                          + QByteArray::number(font) + " 0 R >> >>",
                      content);
        return QByteArray::number(number);
    };
    const QByteArray wideForm = form(twoByte, "BT /F1 12 Tf 72 700 Td <00410042> Tj ET");
    const QByteArray courierForm = form(courier, "BT /F1 20 Tf 72 600 Td (Draft) Tj ET");
    pdf.set(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 5 0 R /Resources << /XObject << /Fm0 "
                   + wideForm + " 0 R /Fm1 " + courierForm + " 0 R >> >> >>");
    const auto document = QBPDFDocument::initWithData(pdf.build());
    const auto page = document->pages().first();
    LogCapture log;
    page->prepareForSelection();
    EXPECT_TRUE(page->pageString().contains(u"Draft"_s)) << qPrintable(page->pageString());
    EXPECT_EQ(log.lines(), QStringList());
    const auto blobs = page->pageTextBlobs();
    const auto draft = std::find_if(blobs.cbegin(), blobs.cend(), [](const auto &blob) { return blob->string() == u"Draft"_s; });
    ASSERT_NE(draft, blobs.cend());
    // Courier's glyphs are 0.6 em wide.
    const auto *widths = reinterpret_cast<const double *>((*draft)->widthsData().constData());
    for (int index = 0; index < 5; ++index)
        EXPECT_NEAR(widths[index], 12, 1e-5) << index;
}

TEST(QBPDFPageSelectionTest, PointsAndRectanglesFindTheMeasuredCharacters)
{
    const auto [document, page] = preparedPage(twoLines);
    const struct
    {
        double x;
        qsizetype position;
    } cases[] = {{107, 1}, {115, 3}, {123, 3}, {125, 4}, {139, 6}};
    for (const auto &c : cases)
        EXPECT_EQ(page->charPositionForPoint({c.x, 702}, nullptr), c.position) << c.x;
    // On the space of "a b", widened by the word spacing.
    EXPECT_EQ(page->charPositionForPoint({108, 662}, nullptr), 9);

    // From the middle of "o" to the middle of "l": the one character "l".
    const auto lines = page->baselinesWithinRects({{100, 695, 1, 10}});
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines.first()->charRangeWithinRect({108.89, 695, 3.89, 10}), (qbpdf::Range{2, 1}));

    EXPECT_EQ(page->stringInPageWithinRects({{95, 697, 60, 10}}), u"Fol vex"_s);
    EXPECT_EQ(page->stringInPageWithinRects({{95, 657, 9, 10}}), u"a"_s);
}

TEST(QbpdftoolCharAt, PrintsThePositionAndCharacterOrNone)
{
    const QByteArray pdf = PdfBuilder::withPages({{612, 792, twoLines}}).build();
    const struct
    {
        const char *x;
        const char *y;
        QByteArray output;
    } cases[] = {{"107", "702", "1 o"}, {"108", "662", "9 U+0020"}, {"300", "300", "none"}};
    for (const auto &c : cases) {
        const auto run = runQbpdftool({u"char-at"_s, u"{in}"_s, u"--page"_s, u"1"_s, QString::fromLatin1(c.x),
                                       QString::fromLatin1(c.y)},
                                      pdf);
        ASSERT_TRUE(run);
        EXPECT_EQ(run->exitCode, 0);
        // The output holds standard error too.
        EXPECT_TRUE(run->output.split('\n').contains(c.output)) << run->output.constData();
    }
    const auto beyond = runQbpdftool({u"char-at"_s, u"{in}"_s, u"--page"_s, u"2"_s, u"1"_s, u"1"_s}, pdf);
    ASSERT_TRUE(beyond);
    EXPECT_EQ(beyond->exitCode, 1);
}

TEST(QBPDFPageSelectionTest, LinesOutsideTheCropBoxAreDropped)
{
    // Page text space starts at the crop box corner (100, 100): "inside" lies at (50, 50),
    // "edge" runs over the box's right side, "left" ends left of it and "above" is above it.
    // The column analysis then rebuilds the page text from the lines that stay.
    const QByteArray content = "BT /F1 10 Tf 150 150 Td (inside) Tj ET BT /F1 10 Tf 380 250 Td (edge) Tj ET "
                               "BT /F1 10 Tf 20 200 Td (left) Tj ET BT /F1 10 Tf 150 600 Td (above) Tj ET";
    const auto cropped = preparedPage(content, "/MediaBox [0 0 612 792] /CropBox [100 100 400 400]");
    EXPECT_EQ(lineTexts(*cropped.page), (QStringList{u"edge"_s, u"inside"_s}));
    EXPECT_EQ(cropped.page->pageString(), u"edge\ninside\n"_s);

    // With no line in the crop box the column analysis finds nothing to regroup: the lines are
    // gone and their characters stay in the page text.
    const auto allOutside = preparedPage("BT /F1 10 Tf 20 200 Td (left) Tj ET BT /F1 10 Tf 150 600 Td (above) Tj ET",
                                         "/MediaBox [0 0 612 792] /CropBox [100 100 400 400]");
    EXPECT_TRUE(allOutside.page->pageBaselines().isEmpty());
    EXPECT_EQ(allOutside.page->pageString(), u"above\nleft\n"_s);

    // A quarter-turned page 200 wide and 400 high is 400 wide in page text space: text near its
    // top edge lies right of x 200 and stays.
    const auto turned = preparedPage("BT /F1 10 Tf 20 350 Td (top) Tj ET", "/MediaBox [0 0 200 400] /CropBox [0 0 200 400] /Rotate 90",
                                     {{QBPDFDocumentOptionNoRemoveRotationKey, true}});
    ASSERT_EQ(lineTexts(*turned.page), QStringList{u"top"_s});
    EXPECT_GT(turned.page->pageBaselines().first()->bounds().x(), 200);
}

TEST(QBPDFPageSelectionTest, LinesBelowOthersGetParagraphSpacingOrALineHeight)
{
    // A font that reaches 0.8 above its baseline and 0.2 below it: at 10, line boxes are 10
    // high and start 2 below the baseline. "one" on 700; "two" on 680 (10 free above it);
    // "three" on 670, touching "two"; "four" on 663, overlapping "three" by 3.
    PdfBuilder pdf = PdfBuilder::withPages({{612, 792, "BT /F1 10 Tf 100 700 Td (one) Tj 0 -20 Td (two) Tj "
                                                       "0 -10 Td (three) Tj 0 -7 Td (four) Tj ET"}});
    pdf.set(3, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /FontDescriptor << /Type /FontDescriptor "
               "/FontName /Helvetica /Flags 32 /Ascent 800 /Descent -200 /FontBBox [0 -200 1000 800] >> >>");
    const auto document = QBPDFDocument::initWithData(pdf.build());
    const auto page = document->pages().first();
    page->prepareForSelection();
    ASSERT_EQ(lineTexts(*page), (QStringList{u"one"_s, u"two"_s, u"three"_s, u"four"_s}));
    const auto text = qbpdf::QBPDFPagePrivate::get(*page).richPageString();
    const struct
    {
        int line;
        std::optional<double> spacingBefore;
        std::optional<double> lineHeightMultiple;
    } cases[] = {
        {0, {}, {}},       // the first line has none
        {1, 10, 0},        // free space above
        {2, 0, 0.8},       // touching: 0 + 1 + the font's descent (-0.2)
        {3, 0, 1},         // overlapping: below 0.75, so 1
    };
    for (const auto &c : cases) {
        // The whole line, its line feed included, carries the style.
        const qbpdf::Range line = page->pageBaselines()[c.line]->rangeInPageString();
        qbpdf::Range run;
        const auto style = text->attributesAt(line.location, &run).paragraphStyle;
        ASSERT_EQ(style.has_value(), c.spacingBefore.has_value()) << c.line;
        if (!style)
            continue;
        EXPECT_NEAR(style->paragraphSpacingBefore, *c.spacingBefore, 1e-6) << c.line;
        EXPECT_NEAR(style->lineHeightMultiple, *c.lineHeightMultiple, 1e-6) << c.line;
        EXPECT_EQ(run.location, line.location);
        EXPECT_EQ(text->attributesAt(line.end() - 1).paragraphStyle, style) << c.line;
    }
    // Font and colour stay with the characters.
    EXPECT_TRUE(text->attributesAt(4).font);
}

TEST(QBPDFPageSelectionTest, LinksAndPhoneNumbersOfThePageTextInTextOrder)
{
    const auto [document, page] = preparedPage("BT /F1 10 Tf 72 700 Td (Call 555-123-4567) Tj 0 20 Td "
                                               "(Docs at www.example.com) Tj ET");
    ASSERT_EQ(page->pageString(), u"Docs at www.example.com\nCall 555-123-4567\n"_s);
    const auto &links = page->clickableURLs();
    ASSERT_EQ(links.size(), 2);
    EXPECT_EQ(links[0].kind, qbpdf::DetectedLink::Kind::Link);
    EXPECT_EQ(links[0].range, (qbpdf::Range{8, 15}));
    EXPECT_EQ(page->clickableURLForCharPosition(10), QUrl(u"http://www.example.com"_s));
    EXPECT_EQ(links[1].kind, qbpdf::DetectedLink::Kind::PhoneNumber);
    EXPECT_EQ(links[1].range, (qbpdf::Range{29, 12}));
    EXPECT_EQ(links[1].phoneNumber, u"555-123-4567"_s);
}

TEST(QBPDFPageSelectionTest, PreparedPagesGoIntoTheDocumentCacheUnderTheMemoryTheyHold)
{
    const QByteArray content = "BT /F1 10 Tf 72 700 Td (cached) Tj ET";
    const auto [document, page] = preparedPage(content);
    auto &cache = qbpdf::documentDetail(*document).preparedForSelectionCache();
    EXPECT_EQ(cache.name(), u"QBPDFDocument preparedForSelectionCache"_s);
    EXPECT_EQ(cache.totalCostLimit(), 104857600u);
    // The parse tree's arena counts, not only the content.
    const quint64 cost = page->cacheCost();
    EXPECT_GT(cost, quint64(content.size()) + 1000);
    EXPECT_EQ(cache.object(page->uuid()), page);
    EXPECT_EQ(cache.totalCost(), cost);

    // A reset page stays cached until it is prepared again, then comes back at its new cost.
    page->resetContent();
    EXPECT_TRUE(cache.contains(page->uuid()));
    page->prepareForSelection();
    EXPECT_EQ(page->pageString(), u"cached\n"_s);
    EXPECT_EQ(cache.count(), 1);
    EXPECT_EQ(page->cacheCost(), cost);
    EXPECT_EQ(cache.totalCost(), cost);

    // A large page costs what its tree takes: several tens of bytes per content byte.
    QByteArray large;
    for (int i = 0; large.size() < 400'000; ++i)
        large += "BT /F1 10 Tf 72 " + QByteArray::number(700 - i % 60 * 11) + " Td (word " + QByteArray::number(i) + ") Tj ET\n";
    const auto prepared = preparedPage(large);
    EXPECT_GT(prepared.page->cacheCost(), quint64(large.size()) * 20);
    EXPECT_LT(prepared.page->cacheCost(), quint64(large.size()) * 100);

    // A page without text is prepared and cached all the same, with nothing found on it.
    const auto empty = preparedPage("");
    EXPECT_TRUE(empty.page->preparedForSelection());
    EXPECT_TRUE(empty.page->pageBaselines().isEmpty());
    EXPECT_TRUE(empty.page->clickableURLs().isEmpty());
    EXPECT_TRUE(qbpdf::documentDetail(*empty.document).preparedForSelectionCache().contains(empty.page->uuid()));
}

TEST(QBPDFPageSelectionTest, EvictionDropsSelectionDataExceptOnTheFirstPage)
{
    const QByteArray content = "BT /F1 10 Tf 72 700 Td (page text) Tj ET";
    const auto document = QBPDFDocument::initWithData(PdfBuilder::withPages({{612, 792, content}, {612, 792, content},
                                                                             {612, 792, content}})
                                                          .build());
    const auto &pages = document->pages();
    auto &cache = qbpdf::documentDetail(*document).preparedForSelectionCache();

    pages[1]->prepareForSelection();
    // Room for one page.
    const quint64 cost = pages[1]->cacheCost();
    cache.setTotalCostLimit(cost * 3 / 2);
    const auto font = pages[1]->fontWithName(u"F1"_s);
    ASSERT_TRUE(font);
    ASSERT_EQ(document->lookupFont(font->fontDictionary()), font);
    pages[2]->prepareForSelection();

    // Page 2 (index 1) was the least recently used: its selection data is gone and recorded.
    EXPECT_FALSE(cache.contains(pages[1]->uuid()));
    EXPECT_FALSE(pages[1]->preparedForSelection());
    EXPECT_FALSE(pages[1]->preparedForSearch());
    // Read from the text model: asking the page for its text would prepare it again.
    EXPECT_TRUE(qbpdf::QBPDFPagePrivate::get(*pages[1]).text().string().isEmpty());
    EXPECT_TRUE(pages[1]->pageBaselines().isEmpty());
    EXPECT_TRUE(pages[1]->pageTextBlobs().isEmpty());
    EXPECT_EQ(pages[1]->cacheCost(), 0u);
    EXPECT_FALSE(document->lookupFont(font->fontDictionary()));
    EXPECT_EQ(document->lastEvictedCost(), cost);
    EXPECT_EQ(document->lastEvictedUUID(), pages[1]->uuid());

    // The first page is evicted without losing its data, and nothing about it is recorded.
    pages[0]->prepareForSelection();
    EXPECT_FALSE(pages[2]->preparedForSelection());
    pages[1]->prepareForSelection();
    EXPECT_FALSE(cache.contains(pages[0]->uuid()));
    EXPECT_TRUE(pages[0]->preparedForSelection());
    EXPECT_EQ(pages[0]->pageString(), u"page text\n"_s);
    EXPECT_EQ(document->lastEvictedUUID(), pages[2]->uuid());

    // An evicted page is rebuilt from its content.
    EXPECT_TRUE(pages[1]->preparedForSelection());
    EXPECT_EQ(pages[1]->pageString(), u"page text\n"_s);
    EXPECT_EQ(lineTexts(*pages[1]), QStringList{u"page text"_s});
    EXPECT_EQ(pages[1]->cacheCost(), cost);

    // An eviction on another thread that meets a preparation under way leaves the page to it.
    {
        std::lock_guard preparing(qbpdf::QBPDFPagePrivate::get(*pages[1]).text().prepareForSelectionLock());
        std::thread([&] { pages[1]->doneWithSelection(); }).join();
    }
    EXPECT_TRUE(pages[1]->preparedForSelection());
    EXPECT_EQ(pages[1]->pageString(), u"page text\n"_s);
}

TEST(QBPDFPageSelectionTest, APageLargerThanTheCacheRaisesTheLimitWhenEvictedAgain)
{
    const auto document = QBPDFDocument::initWithData(PdfBuilder::withPages(2).build());
    const auto page = document->pages()[1];
    auto &cache = qbpdf::documentDetail(*document).preparedForSelectionCache();
    const auto insertLargePage = [&] {
        page->setCacheCost(150'000'000);
        cache.insert(page->uuid(), page, page->cacheCost());
    };
    insertLargePage();
    EXPECT_EQ(document->lastEvictedCost(), 150'000'000u);
    EXPECT_EQ(cache.totalCostLimit(), 104'857'600u);
    insertLargePage();
    EXPECT_EQ(cache.totalCostLimit(), 125'829'120u);
    // Another page's eviction does not grow it.
    const auto other = document->pages()[0]->copy();
    other->setPageNumber(1);
    other->setCacheCost(130'000'000);
    cache.insert(other->uuid(), other, other->cacheCost());
    EXPECT_EQ(cache.totalCostLimit(), 125'829'120u);
    EXPECT_EQ(document->lastEvictedUUID(), other->uuid());
}

TEST(QBPDFPageSelectionTest, ThreadsPreparingPagesOfASmallCacheEachGetWholePages)
{
    const QByteArray content = "BT /F1 10 Tf 72 700 Td (page text) Tj ET";
    const auto document = QBPDFDocument::initWithData(PdfBuilder::withPages(std::vector<PdfBuilder::Page>(4, {612, 792, content})).build());
    const auto &pages = document->pages();
    // Room for one page: every preparation evicts another page, often one another thread reads.
    pages[0]->prepareForSelection();
    const quint64 limit = pages[0]->cacheCost() * 3 / 2;
    qbpdf::documentDetail(*document).preparedForSelectionCache().setTotalCostLimit(limit);
    std::atomic<int> wrongTexts = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 4; ++round) {
                const auto &page = pages[(t + round) % pages.size()];
                page->prepareForSelection();
                const QString text = page->pageString();
                // Read while another thread may drop it: whole or empty, never torn.
                if (text != u"page text\n"_s && !text.isEmpty())
                    ++wrongTexts;
            }
        });
    }
    for (auto &thread : threads)
        thread.join();
    EXPECT_EQ(wrongTexts, 0);
    EXPECT_LE(qbpdf::documentDetail(*document).preparedForSelectionCache().totalCost(), limit);
}
