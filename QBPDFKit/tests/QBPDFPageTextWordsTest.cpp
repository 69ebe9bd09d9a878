#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/page/QBPDFPage.h>
#include "support/PdfBuilder.h"
#include "support/ToolRun.h"
#include <QBPDFKit/text/QBPDFBaseline.h>
#include <QBPDFKit/text/QBPDFTextBlob.h>
#include "text/RightToLeftText.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Every glyph of F1 and F2 is half an em wide, the space a quarter: at size 10, 5 and 2.5. F2
// reads the codes A, B, C and D as the Hebrew letters shin, lamed, vav and final mem.
QByteArray wordsDocument(const QByteArray &content, const QByteArray &pageEntries = {})
{
    QByteArray widths;
    for (int code = 32; code <= 126; ++code)
        widths += code == 32 ? "250 " : "500 ";
    const QByteArray font = "/Type /Font /Subtype /Type1 /BaseFont /Courier /FirstChar 32 /LastChar 126 /Widths ["
                            + widths + "]";
    PdfBuilder pdf = PdfBuilder::withPages({{300, 200, content}});
    pdf.set(3, "<< " + font + " >>");
    pdf.set(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Resources << /Font << /F1 3 0 R /F2 6 0 R >> >> "
               "/Contents 5 0 R " + pageEntries + ">>");
    pdf.set(6, "<< " + font + " /ToUnicode 7 0 R >>");
    pdf.setStream(7, "", "/CIDInit /ProcSet findresource begin 12 dict begin begincmap 1 begincodespacerange <00> <FF> "
                         "endcodespacerange 4 beginbfchar <41> <05E9> <42> <05DC> <43> <05D5> <44> <05DD> endbfchar "
                         "endcmap end end");
    return pdf.build();
}

struct WordsPage
{
    std::shared_ptr<QBPDFDocument> document;
    std::shared_ptr<QBPDFPage> page;
};

WordsPage searchedPage(const QByteArray &content)
{
    WordsPage words{QBPDFDocument::initWithData(wordsDocument(content)), nullptr};
    if (words.document && !words.document->pages().isEmpty()) {
        words.page = words.document->pages().first();
        words.page->prepareForSearch();
    }
    return words;
}

// A 300 × 200 page (object 4) showing `content` (object 5) with the fonts `fonts` names.
PdfBuilder pageWithFonts(const QByteArray &content, const QByteArray &fonts)
{
    PdfBuilder pdf = PdfBuilder::withPages({{300, 200, content}});
    pdf.set(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Resources << /Font << " + fonts
                   + " >> >> /Contents 5 0 R >>");
    return pdf;
}

// The text of a /ToUnicode map with one code-space range and `count` bfchar entries.
QByteArray toUnicodeMap(const QByteArray &codeSpace, int count, const QByteArray &entries)
{
    return "/CIDInit /ProcSet findresource begin 12 dict begin begincmap 1 begincodespacerange " + codeSpace
        + " endcodespacerange " + QByteArray::number(count) + " beginbfchar " + entries + " endbfchar endcmap end end";
}

// The first page of `file`, prepared for selection (none when the file has no page).
WordsPage selectablePage(const QByteArray &file)
{
    WordsPage words{QBPDFDocument::initWithData(file), nullptr};
    if (words.document && !words.document->pages().isEmpty()) {
        words.page = words.document->pages().first();
        words.page->prepareForSelection();
    }
    return words;
}

// The page text's lines follow each other, each ending in its one line feed, and every blob's
// range lies within its line: from where the blob before it ends, or, for text drawn over the
// blob before it, within that blob's range.
void expectConsistentModel(QBPDFPage &page)
{
    const QString text = page.pageString();
    ASSERT_TRUE(text.endsWith(u'\n'));
    qsizetype position = 0;
    for (const auto &line : page.baselines()) {
        const qbpdf::Range range = line->rangeInPageString();
        EXPECT_EQ(range.location, position);
        EXPECT_EQ(text.indexOf(u'\n', range.location), range.end() - 1);
        qsizetype blobEnd = range.location;
        qbpdf::Range previous{range.location, 0};
        for (const auto &blob : line->blobs()) {
            const qbpdf::Range own = blob->rangeInPageString();
            const bool overPrevious = own.location >= previous.location && own.location < previous.end();
            EXPECT_TRUE(own.location == blobEnd || overPrevious) << blob->description().toStdString();
            blobEnd = std::max(blobEnd, own.end());
            previous = own;
        }
        EXPECT_EQ(blobEnd, range.end());
        position = range.end();
    }
    EXPECT_EQ(position, text.size());
}

}

TEST(QBPDFPageTextWordsTest, RunsOfATableRowLyingApartAreSeparateWords)
{
    // Cells drawn by operators of their own, no space in any; a table of contents' page number.
    const auto [document, page] = searchedPage("BT /F1 10 Tf 20 150 Td (Black) Tj 40 0 Td (DarkGray) Tj "
                                               "50 0 Td (Gray) Tj 30 0 Td (White) Tj ET "
                                               "BT /F1 10 Tf 20 100 Td (closure) Tj 200 0 Td (84) Tj ET");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->pageString(), u"Black DarkGray Gray White\nclosure 84\n"_s);
    expectConsistentModel(*page);
    const auto row = page->baselines().first()->blobs();
    ASSERT_EQ(row.size(), 4);
    EXPECT_EQ(row[0]->rangeInPageString(), (qbpdf::Range{0, 6})) << "the space after a cell is the cell's";
    EXPECT_EQ(row[1]->rangeInPageString(), (qbpdf::Range{6, 9}));
    // A point on the first glyph of "DarkGray" (x 60 to 65) is its character.
    EXPECT_EQ(page->charPositionForPoint({62, 152}, nullptr), 6);

    // Selection keeps the spaces and the model (the page number may go to a column of its own).
    page->prepareForSelection();
    EXPECT_TRUE(page->pageString().startsWith(u"Black DarkGray Gray White\n"_s)) << page->pageString().toStdString();
    expectConsistentModel(*page);
    EXPECT_EQ(page->stringInPageWithinRects({QRectF(58, 148, 50, 6)}), u"DarkGray"_s);
    EXPECT_EQ(page->stringInPageWithinRects({QRectF(15, 148, 85, 6)}), u"Black DarkGray"_s);
    EXPECT_EQ(page->stringInPageWithinRects({QRectF(15, 148, 35, 6), QRectF(15, 98, 40, 6)}), u"Black\nclosure"_s);
}

// Text turned a quarter and shown one glyph at a time: its lines join the glyphs along their own
// baseline, not across it, and a point on a glyph finds that glyph. A rectangle over glyphs reads
// them along the line, and text shown on without a move goes on up or down the page.
TEST(QBPDFPageTextWordsTest, QuarterTurnedGlyphsJoinAlongTheirBaseline)
{
    const struct
    {
        const char *turn;
        QByteArray matrix;
        double start;
        double step; // +1: the text runs up the page
        QString text;
        QPointF onR; // on the "r" of "Vertical"
    } cases[] = {
        {"up", "0 1 -1 0", 20, 1, u"Vertical writing\nSecond column\n"_s, {95, 32.5}},
        {"down", "0 -1 1 0", 180, -1, u"Second column\nVertical writing\n"_s, {105, 167.5}},
    };
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.turn);
        const auto column = [&entry](const QByteArray &text, int x) {
            QByteArray shown;
            double along = entry.start;
            for (const char glyph : text) {
                shown += entry.matrix + ' ' + QByteArray::number(x) + ' ' + QByteArray::number(along) + " Tm (" + glyph + ") Tj ";
                along += entry.step * (glyph == ' ' ? 2.5 : 5);
            }
            return shown;
        };
        const auto [document, page] = searchedPage("BT /F1 10 Tf " + column("Vertical writing", 100) + column("Second column", 120) + "ET");
        ASSERT_TRUE(page);
        EXPECT_EQ(page->pageString(), entry.text);
        expectConsistentModel(*page);
        page->prepareForSelection();
        EXPECT_EQ(page->pageString(), entry.text);
        const qsizetype r = page->pageString().indexOf(u"rtical"_s);
        EXPECT_EQ(page->charPositionForPoint(entry.onR, nullptr), r);
        // "rt" selected: the glyphs' stretch of the column, 5 each, from the third glyph on.
        for (const auto &line : page->baselines()) {
            if (line->rangeInPageString().location <= r && r < line->rangeInPageString().end()) {
                const QRectF rt = line->rectForRangeInPageString({r, 2});
                EXPECT_DOUBLE_EQ(rt.top(), entry.step > 0 ? entry.start + 10 : entry.start - 20);
                EXPECT_DOUBLE_EQ(rt.height(), 10);
                EXPECT_EQ(page->stringInPageWithinRects({rt.adjusted(1, 1, -1, -1)}), u"rt"_s);
            }
        }

        const auto [shownOn, shownOnPage] = searchedPage("BT /F1 10 Tf " + entry.matrix + " 100 100 Tm (Ver) Tj (tical) Tj ET");
        ASSERT_TRUE(shownOnPage);
        EXPECT_EQ(shownOnPage->pageString(), u"Vertical\n"_s);
    }
}

// Codes of one and two bytes mixed in a font that names GBK-EUC-H, without and with a /ToUnicode
// map: each glyph is placed by its own width (A 0.5 em, B9D8 0.6, B 1), a point on a glyph finds
// it, and the text and the line's ends are those pdftotext reads.
TEST(QBPDFPageTextWordsTest, MixedLengthCodesOfAPublishedCMapArePlacedOneByOne)
{
    const QByteArray font = "<< /Type /Font /Subtype /Type0 /BaseFont /STSong-Light /Encoding /GBK-EUC-H %1 /DescendantFonts "
                            "[<< /Type /Font /Subtype /CIDFontType0 /BaseFont /STSong-Light /DW 1000 /W [846 [500] 1841 [600]] "
                            "/CIDSystemInfo << /Registry (Adobe) /Ordering (GB1) /Supplement 4 >> /FontDescriptor << /Type "
                            "/FontDescriptor /FontName /STSong-Light /Flags 6 /FontBBox [0 -200 1000 900] /ItalicAngle 0 "
                            "/Ascent 880 /Descent -120 /CapHeight 700 /StemV 80 >> >>] >>";
    PdfBuilder pdf = pageWithFonts("BT /C1 20 Tf 20 150 Td (A\xB9\xD8" "B) Tj ET BT /T1 20 Tf 20 100 Td <41B9D842> Tj ET",
                                   "/C1 3 0 R /T1 6 0 R");
    pdf.set(3, QString::fromLatin1(font).arg(QString()).toLatin1());
    pdf.set(6, QString::fromLatin1(font).arg(u"/ToUnicode 7 0 R"_s).toLatin1());
    pdf.setStream(7, "", toUnicodeMap("<00> <80>", 3, "<41> <0061> <B9D8> <4E00> <42> <0062>"));
    const QByteArray file = pdf.build();
    const auto [document, page] = selectablePage(file);
    ASSERT_TRUE(page);
    // The /ToUnicode map gives the text; the CMap still splits the codes and finds their widths.
    const QString text = QString::fromUtf16(u"\uFF21\u5173\uFF22\na\u4E00b\n");
    EXPECT_EQ(page->pageString(), text);
    for (const double baseline : {150.0, 100.0}) {
        SCOPED_TRACE(baseline);
        const qsizetype line = baseline == 150 ? 0 : 4;
        // A: 20-30, the two-byte glyph: 30-42, B: 42-62.
        for (const auto &[x, index] : {std::pair{25.0, 0}, {36.0, 1}, {41.0, 1}, {45.0, 2}, {60.0, 2}})
            EXPECT_EQ(page->charPositionForPoint({x, baseline + 5}, nullptr), line + index) << x;
    }
    EXPECT_NEAR(QBPDFPage::boundsForBaselines(page->baselines()).right(), 62, 0.01);

    const auto peer = runTool(u"pdftotext"_s, {u"-bbox"_s, u"{in}"_s, u"-"_s}, file);
    if (!peer)
        GTEST_SKIP() << "pdftotext is not installed";
    static const QRegularExpression word(u"<word xMin=\"([0-9.]+)\"[^>]*xMax=\"([0-9.]+)\"[^>]*>([^<]+)</word>"_s);
    QString words;
    for (const auto &match : word.globalMatch(QString::fromUtf8(peer->output))) {
        words += match.captured(3) + u'\n';
        EXPECT_NEAR(match.captured(1).toDouble(), 20, 0.01);
        EXPECT_NEAR(match.captured(2).toDouble(), 62, 0.01);
    }
    EXPECT_EQ(words, text);
}

// Vertical writing (Identity-V): glyphs follow each other down the page by their vertical
// displacement (the second one half an em by /W2, the others an em), text shown on without a move
// continues down the column, columns read from the right, and a point on a glyph finds it.
// A page showing `content` with /V1, an Identity-V font whose descendant has `metrics` (/W,
// /W2, …) and whose codes 1 to 5 read 一, 二, 三, 四 and 五.
QByteArray verticalWritingFile(const QByteArray &content, const QByteArray &metrics)
{
    PdfBuilder pdf = pageWithFonts(content, "/V1 3 0 R");
    pdf.set(3, "<< /Type /Font /Subtype /Type0 /BaseFont /KozMinPro-Regular /Encoding /Identity-V /ToUnicode 6 0 R "
               "/DescendantFonts [<< /Type /Font /Subtype /CIDFontType0 /BaseFont /KozMinPro-Regular " + metrics + " "
               "/CIDSystemInfo << /Registry (Adobe) /Ordering (Japan1) /Supplement 4 >> /FontDescriptor << /Type "
               "/FontDescriptor /FontName /KozMinPro-Regular /Flags 6 /FontBBox [0 -200 1000 900] /ItalicAngle 0 "
               "/Ascent 880 /Descent -120 /CapHeight 700 /StemV 80 >> >>] >>");
    pdf.setStream(6, "", toUnicodeMap("<0000> <FFFF>", 5, "<0001> <4E00> <0002> <4E8C> <0003> <4E09> <0004> <56DB> <0005> <4E94>"));
    return pdf.build();
}

// pdftotext's text of `file`, or none without pdftotext.
std::optional<QString> peerText(const QByteArray &file)
{
    const auto peer = runTool(u"pdftotext"_s, {u"{in}"_s, u"-"_s}, file);
    return peer ? std::optional(QString::fromUtf8(peer->output)) : std::nullopt;
}

TEST(QBPDFPageTextWordsTest, VerticalWritingRunsDownColumnsReadFromTheRight)
{
    const QByteArray file = verticalWritingFile(
        "BT /V1 20 Tf 150 180 Td <00040005> Tj ET BT /V1 20 Tf 200 180 Td <0001> Tj <00020003> Tj ET", "/W2 [2 [-500 500 880]]");
    const auto [document, page] = selectablePage(file);
    ASSERT_TRUE(page);
    ASSERT_EQ(page->baselines().size(), 2);
    const QString text = QString::fromUtf16(u"\u4E00\u4E8C\u4E09\n\u56DB\u4E94\n");
    EXPECT_EQ(page->pageString(), text);
    // The right column: 180-160, 160-150, 150-130; the left one: 180-160, 160-140; each 20 wide.
    const std::pair<QPointF, qsizetype> hits[] = {
        {{200, 170}, 0}, {{205, 155}, 1}, {{195, 135}, 2}, {{150, 175}, 4}, {{152, 145}, 5}};
    for (const auto &[point, index] : hits)
        EXPECT_EQ(page->charPositionForPoint(point, nullptr), index) << point.x() << ' ' << point.y();
    // A selection of the second and third glyphs of the right column covers them down the column.
    EXPECT_EQ(page->baselines().first()->rectForRangeInPageString({1, 2}), QRectF(190, 130, 20, 30));
    const QRectF bounds = QBPDFPage::boundsForBaselines(page->baselines());
    EXPECT_NEAR(bounds.left(), 140, 0.01);
    EXPECT_NEAR(bounds.right(), 210, 0.01);
    EXPECT_NEAR(bounds.top(), 130, 0.01);
    EXPECT_NEAR(bounds.bottom(), 180, 0.01);
    // A rectangle over the second and third glyphs reads them down the column.
    EXPECT_EQ(page->stringInPageWithinRects({QRectF(195, 131, 10, 28)}), u"\u4E8C\u4E09"_s);

    const auto peer = peerText(file);
    if (!peer)
        GTEST_SKIP() << "pdftotext is not installed";
    EXPECT_EQ(QString(*peer).remove(QRegularExpression(u"\\s"_s)), QString(text).remove(u'\n'));
}

// A column is as wide as its glyphs' position vectors put them: 一 is half an em wide (/W) and
// stands across the line by half its width, 二 reaches 0.3 em left of it and 0.7 right (/W2). In a
// TJ array a positive number moves the text down its column, a wide move is a word space, and a
// negative number moves it back up.
TEST(QBPDFPageTextWordsTest, VerticalColumnsFollowTheGlyphsPositionVectorsAndMovesDownThem)
{
    const QByteArray file = verticalWritingFile("BT /V1 20 Tf 100 180 Td <0001> Tj ET BT /V1 20 Tf 200 180 Td <0002> Tj ET "
                                                "BT /V1 20 Tf 50 180 Td [<0003> 500 <0004> -500 <0005>] TJ ET",
                                                "/W [1 [500]] /W2 [2 [-1000 300 880]]");
    const auto [document, page] = selectablePage(file);
    ASSERT_TRUE(page);
    const QString text = QString::fromUtf16(u"\u4E8C\n\u4E00\n\u4E09 \u56DB\u4E94\n");
    EXPECT_EQ(page->pageString(), text);
    // 一: x 95-105; 二: x 194-214; 三 180-160, 四 150-130 (a move of 10 down), 五 140-120 (10 back up).
    const std::pair<QPointF, qsizetype> hits[] = {{{96, 170}, 2},  {{104, 170}, 2}, {{93, 170}, QBPDFTextBlob::notFound},
                                                  {{195, 170}, 0}, {{213, 170}, 0}, {{192, 170}, QBPDFTextBlob::notFound},
                                                  {{50, 170}, 4},  {{50, 145}, 6}};
    for (const auto &[point, index] : hits)
        EXPECT_EQ(page->charPositionForPoint(point, nullptr), index) << point.x() << ' ' << point.y();
    const QRectF right = page->baselines().first()->bounds();
    EXPECT_NEAR(right.left(), 194, 0.01);
    EXPECT_NEAR(right.right(), 214, 0.01);

    const auto peer = peerText(file);
    if (!peer)
        GTEST_SKIP() << "pdftotext is not installed";
    EXPECT_EQ(QString(*peer).remove(u'\f').split(u'\n', Qt::SkipEmptyParts).join(u'\n'), text.trimmed());
}

// Vertical writing under a text matrix turned a quarter runs across the page, its glyphs' right
// side up (turned left) or down (turned right): each column is a line, and a point on a glyph
// finds it. Either way the columns read as pdftotext reads them: turned right, from the right.
TEST(QBPDFPageTextWordsTest, VerticalWritingUnderATurnedMatrixRunsAcross)
{
    const struct
    {
        const char *turn;
        QByteArray content;
        QPointF onSecond; // on 二
        double lineTop;
    } cases[] = {
        {"left", "BT /V1 20 Tf 0 1 -1 0 150 40 Tm <0001> Tj <00020003> Tj 0 1 -1 0 110 40 Tm <00040005> Tj ET", {180, 45}, 50},
        {"right", "BT /V1 20 Tf 0 -1 1 0 150 160 Tm <0001> Tj <00020003> Tj 0 -1 1 0 190 160 Tm <00040005> Tj ET", {120, 155}, 170},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.turn);
        const QByteArray file = verticalWritingFile(c.content, "");
        const auto [document, page] = selectablePage(file);
        ASSERT_TRUE(page);
        ASSERT_EQ(page->baselines().size(), 1);
        const qsizetype second = page->pageString().indexOf(u'\u4E8C');
        EXPECT_EQ(page->charPositionForPoint(c.onSecond, nullptr), second);
        const QRectF line = page->baselines().first()->bounds();
        EXPECT_NEAR(line.bottom(), c.lineTop, 0.01);
        EXPECT_NEAR(line.height(), 20, 0.01);
        EXPECT_NEAR(line.width(), 100, 0.01);
        EXPECT_EQ(page->pageString(), QString::fromUtf16(u"\u56DB\u4E94\u4E00\u4E8C\u4E09\n"));
        if (const auto peer = peerText(file))
            EXPECT_EQ(peer->trimmed(), page->pageString().trimmed());
    }
}

// Three lines, the first two of two runs each, turned by the text matrix or shown on a turned
// page, drawn first line first or last: the page text reads them from the first line on, each
// from its start, however the text is turned, as pdftotext reads them. A line upside down
// among upright ones keeps its place and reads from the right. Mirrored text (a negative
// horizontal scale) reads from the right too: its runs and glyphs follow each other leftwards,
// where pdftotext reads each mirrored line backwards, glyph by glyph.
TEST(QBPDFPageTextWordsTest, TurnedLinesReadFromTheFirstLineAndEachFromItsStart)
{
    const struct
    {
        const char *turn;
        QByteArray matrix;
        QByteArray pageEntries;
        QByteArray secondMatrix; // the first line's when empty
        QString peerText = u"First line\nSecond line\nThird\n"_s;
    } cases[] = {
        {"upright", "1 0 0 1 50 150", "", ""},
        {"a quarter left", "0 1 -1 0 150 40", "", ""},
        {"upside down", "-1 0 0 -1 250 50", "", ""},
        {"a quarter right", "0 -1 1 0 150 160", "", ""},
        {"page turned right", "1 0 0 1 50 150", "/Rotate 90 ", ""},
        {"page upside down", "1 0 0 1 50 150", "/Rotate 180 ", ""},
        {"page turned left", "1 0 0 1 50 150", "/Rotate 270 ", ""},
        {"the second line upside down", "1 0 0 1 50 150", "", "-1 0 0 -1 130 120"},
        {"mirrored", "-1 0 0 1 250 150", "", "", u"enil tsriF\nenil dnoceS\ndrihT\n"_s},
        {"the second line mirrored", "1 0 0 1 50 150", "", "-1 0 0 1 130 150", u"First line\nenil dnoceS\nThird\n"_s},
        {"mirrored, a quarter left", "0 -1 -1 0 150 160", "", "", u"enil tsriF\nenil dnoceS\ndrihT\n"_s},
        {"mirrored, a quarter right", "0 1 1 0 150 40", "", "", u"enil tsriF\nenil dnoceS\ndrihT\n"_s},
    };
    const QString text = u"First line\nSecond line\nThird\n"_s;
    for (const auto &c : cases) {
        const QByteArray lines[] = {c.matrix + " Tm (First) Tj 30 0 Td (line) Tj ",
                                    (c.secondMatrix.isEmpty() ? c.matrix : c.secondMatrix) + " Tm 0 -15 Td (Second) Tj 35 0 Td (line) Tj ",
                                    c.matrix + " Tm 0 -30 Td (Third) Tj "};
        for (const bool lastFirst : {false, true}) {
            SCOPED_TRACE(std::string(c.turn) + (lastFirst ? ", last line drawn first" : ""));
            const QByteArray content = "BT /F1 10 Tf " + (lastFirst ? lines[2] + lines[1] + lines[0] : lines[0] + lines[1] + lines[2]) + "ET";
            const QByteArray file = wordsDocument(content, c.pageEntries);
            const auto [document, page] = selectablePage(file);
            ASSERT_TRUE(page);
            EXPECT_EQ(page->pageString(), text);
            expectConsistentModel(*page);
            if (const auto peer = peerText(file))
                EXPECT_EQ(QString(*peer).remove(u'\f').split(u'\n', Qt::SkipEmptyParts).join(u'\n') + u'\n', c.peerText);
        }
    }
}

// An upside-down label whose glyphs reach down level with an upright line, shown between the
// line's two runs: each line stays whole, the label's where its baseline lies.
TEST(QBPDFPageTextWordsTest, AnUpsideDownLabelLevelWithALineLeavesItWhole)
{
    const auto [document, page] = selectablePage(wordsDocument("BT /F1 10 Tf 1 0 0 1 50 150 Tm (First) Tj -1 0 0 -1 250 157 Tm "
                                                               "(Label) Tj 1 0 0 1 80 150 Tm (line) Tj 1 0 0 1 50 120 Tm (Third) Tj ET"));
    ASSERT_TRUE(page);
    EXPECT_EQ(page->pageString(), u"Label\nFirst line\nThird\n"_s);
    expectConsistentModel(*page);
}

// A rectangle drawn over the middle word of a line, a unit beyond it on every side, selects that
// word whichever way the line is turned and whether its words are one run or three (an upside-down
// or mirrored line holds its runs and glyphs from the right), and a drag from its first glyph to
// its last takes the word.
TEST(QBPDFPageTextWordsTest, ARectangleOverTheMiddleWordSelectsItHoweverTheLineIsTurned)
{
    const struct
    {
        const char *turn;
        QByteArray matrix;
        QByteArray pageEntries;
        QByteArray above = "Above";
    } cases[] = {
        {"upright", "1 0 0 1 50 150", ""},
        {"a quarter left", "0 1 -1 0 150 40", ""},
        {"upside down", "-1 0 0 -1 250 50", ""},
        {"a quarter right", "0 -1 1 0 150 160", ""},
        {"page upside down", "1 0 0 1 50 150", "/Rotate 180 "},
        {"mirrored", "-1 0 0 1 250 50", ""},
        {"mirrored, a quarter left", "0 -1 -1 0 150 160", ""},
        {"mirrored, a quarter right", "0 1 1 0 150 40", ""},
        // Most of the page upright: the line is a label read upside down among upright lines.
        {"an upside-down label", "-1 0 0 -1 250 50", "", "A longer upright line above the label"},
    };
    const QByteArray runs[] = {"(One two three) Tj", "(One) Tj 20 0 Td (two) Tj 20 0 Td (three) Tj"};
    for (const auto &c : cases) {
        for (const QByteArray &run : runs) {
            SCOPED_TRACE(std::string(c.turn) + ", " + run.toStdString());
            // An upright line above and below the turned one, as a label among lines.
            const QByteArray content = "BT /F1 10 Tf 1 0 0 1 20 190 Tm (" + c.above + ") Tj " + c.matrix + " Tm " + run
                + " 1 0 0 1 20 5 Tm (Below) Tj ET";
            const auto [document, page] = selectablePage(wordsDocument(content, c.pageEntries));
            ASSERT_TRUE(page);
            const QString text = page->pageString();
            const qsizetype at = text.indexOf(u"two"_s);
            ASSERT_GE(at, 0) << text.toStdString();
            const auto baselines = page->baselines();
            const auto line = std::find_if(baselines.cbegin(), baselines.cend(),
                                           [&](const auto &baseline) { return baseline->rangeInPageString().contains(at); });
            ASSERT_NE(line, baselines.cend());
            const QRectF word = (*line)->rectForRangeInPageString({at, 3});
            const qbpdf::Range selected = (*line)->charRangeWithinRect(word.adjusted(-1, -1, 1, 1));
            // The space the rectangle reaches into may come along, as on an upright line.
            EXPECT_EQ(text.mid(selected.location, selected.length).trimmed(), u"two"_s);
            EXPECT_EQ(page->stringInPageWithinRects({word.adjusted(-1, -1, 1, 1)}).trimmed(), u"two"_s);
            // A drag from the word's first glyph to its last.
            for (const qsizetype glyph : {at, at + 2})
                EXPECT_EQ(page->charPositionForPoint((*line)->rectForRangeInPageString({glyph, 1}).center(), nullptr), glyph);
        }
    }
}

TEST(QBPDFPageTextWordsTest, KerningInsideAWordAddsNoSpace)
{
    const struct
    {
        const char *content;
        QString text;
    } cases[] = {
        // Adjustments of kerning and tracking, either way.
        {"[(W) 80 (or) -40 (ld) 120 (s)] TJ", u"Worlds"_s},
        // A word split over operators placed close together, or over a font change.
        {"(Hel) Tj 15.5 0 Td (lo) Tj", u"Hello"_s},
        {"(Hel) Tj /F1 12 Tf (lo) Tj", u"Hello"_s},
        // Letters drawn tight by character spacing: the gap after them is what the glyphs leave.
        {"-1 Tc (Ty) Tj 0 Tc 9 0 Td (pe) Tj", u"Type"_s},
        // Text shown on without a move, once even with the same letters.
        {"(ll) Tj (ll) Tj", u"llll"_s},
        // A move of a word space parts words, also in text that holds spaces of its own.
        {"[(a few) -300 (words)] TJ", u"a few words"_s},
        {"(two) Tj 18 0 Td (words) Tj", u"two words"_s},
        // A move alone (a TJ of numbers) between runs shown without other moves.
        {"(two) Tj [-1000] TJ (words) Tj", u"two words"_s},
        {"(one) Tj [-50] TJ (word) Tj", u"oneword"_s},
        // Spaces of the text's own are not doubled.
        {"[(one ) -300 (two) -300] TJ (three) Tj", u"one two three"_s},
        {"(one ) Tj 40 0 Td (two) Tj", u"one two"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.content);
        const auto [document, page] = searchedPage(QByteArray("BT /F1 10 Tf 20 100 Td ") + c.content + " ET");
        ASSERT_TRUE(page);
        EXPECT_EQ(page->pageString(), c.text + u"\n"_s);
        expectConsistentModel(*page);
    }
}

TEST(QBPDFPageTextWordsTest, TextDrawnTwiceForBoldnessIsReadOnce)
{
    const char *const drawnTwice[] = {
        // Slightly offset, by text objects of their own.
        "BT /F1 10 Tf 20 100 Td (Bold) Tj ET BT /F1 10 Tf 20.4 100.2 Td (Bold) Tj ET BT /F1 10 Tf 50 100 Td (text) Tj ET",
        // At the very same place, the text position set again; three times.
        "BT /F1 10 Tf 20 100 Td (Bold) Tj 0 0 Td (Bold) Tj 0 0 Td (Bold) Tj 30 0 Td (text) Tj ET",
    };
    for (const char *content : drawnTwice) {
        SCOPED_TRACE(content);
        const auto [document, page] = searchedPage(content);
        ASSERT_TRUE(page);
        EXPECT_EQ(page->pageString(), u"Bold text\n"_s);
        expectConsistentModel(*page);
        // Clearing the word clears every drawing of it.
        const auto line = page->baselines().first();
        EXPECT_EQ(line->contentForClearingRange({0, 4}, nullptr).size(), line->blobs().size() - 1);
        EXPECT_EQ(page->stringInPageWithinRects({QRectF(15, 98, 100, 6)}), u"Bold text"_s);

        page->prepareForSelection();
        EXPECT_EQ(page->pageString(), u"Bold text\n"_s);
        expectConsistentModel(*page);
        EXPECT_NEAR(page->baselines().first()->bounds().width(), 50, 0.5) << "the drawings lie over each other";
    }
}

TEST(QBPDFPageTextWordsTest, RightToLeftRunBesideALeftToRightOneReadsInOrder)
{
    // "Name:" then the Hebrew word shin lamed vav final-mem, its glyphs shown as they stand
    // from the left: final mem first. Upside down too: turned, the glyphs stand as upright.
    for (const QByteArray matrix : {"1 0 0 1 20 100", "-1 0 0 -1 250 100"}) {
        SCOPED_TRACE(matrix.constData());
        const auto [document, page] = searchedPage("BT /F1 10 Tf " + matrix + " Tm (Name:) Tj 30 0 Td /F2 10 Tf (DCBA) Tj "
                                                   "25 0 Td /F1 10 Tf (ok) Tj ET");
        ASSERT_TRUE(page);
        EXPECT_EQ(page->pageString(), u"Name: \u05E9\u05DC\u05D5\u05DD ok\n"_s);
        expectConsistentModel(*page);
    }
}

TEST(QBPDFPageTextWordsTest, RightToLeftRunsTurnToReadingOrder)
{
    const struct
    {
        QString shown;
        QString read;
    } cases[] = {
        {u"abc def"_s, u"abc def"_s},
        {u"\u05DD\u05D5\u05DC\u05E9"_s, u"\u05E9\u05DC\u05D5\u05DD"_s},
        // Two words of one run, and a run beside Latin letters on either side.
        {u"\u05D1\u05D0 \u05D3\u05D2"_s, u"\u05D2\u05D3 \u05D0\u05D1"_s},
        {u"x \u05D1\u05D0 y"_s, u"x \u05D0\u05D1 y"_s},
        // Numbers inside a run keep their order; before its first letter they are not in it.
        {u"\u05D1 12.5 \u05D0"_s, u"\u05D0 12.5 \u05D1"_s},
        {u"2024 \u05D1\u05D0"_s, u"2024 \u05D0\u05D1"_s},
    };
    for (const auto &c : cases)
        EXPECT_EQ(qbpdf::RightToLeftText::readingOrder(c.shown), c.read) << c.shown.toStdString();
}
