#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/fonts/QBPDFFont.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/page/QBPDFPage.h>
#include "support/LogCapture.h"
#include "support/PdfBuilder.h"
#include <QBPDFKit/text/QBPDFTextBlob.h>
#include "text/TextOperandParser.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// The first page of a document whose page draws `content` with Helvetica as /F1.
std::shared_ptr<QBPDFPage> preparedPage(const QByteArray &content, std::shared_ptr<QBPDFDocument> &document)
{
    document = QBPDFDocument::initWithData(PdfBuilder::withPages({{200, 100, content}}).build());
    const auto page = document ? document->pages().value(0) : nullptr;
    // Parsed without the text model, so the blobs stay in content order.
    if (page) {
        page->setupFontInfo(page->pageDictionary()->objectFromAncestorsForKey(u"Resources"_s), QString());
        page->parseContent();
    }
    return page;
}

} // namespace

TEST(TextOperandParserTest, OperandsDecodeToGlyphCodes)
{
    const struct
    {
        const char *operand;
        QByteArray codes;
        QList<double> adjustments;
        QList<qsizetype> spaces;
        bool writesDown = false;
    } cases[] = {
        {"(Hello)", "Hello", {}, {}},
        {"[(Hel) -20 (lo)]", "Hello", {0, 0, 0, -20}, {}},
        {"[(Hello) -500 (World)]", "HelloWorld", {0, 0, 0, 0, 0, -500}, {5}},
        {"[-250]", "", {-250}, {0}},
        {"<48656C6C6F>", "Hello", {}, {}},
        // An odd last digit is followed by 0; white space may stand between digits.
        {"<48656>", "He`", {}, {}},
        {"<4 8\n6>", "H`", {}, {}},
        {"(a\\n\\101\\\\\\(b\\\n)", "a\nA\\(b", {}, {}},
        {"(a(b)c\r\nd\\q)", "a(b)c\ndq", {}, {}},
        {"(\\0053)", "\0053", {}, {}},
        // Vertical writing moves on down its column for a positive number.
        {"[(Hello) 500 (World) -500 (!)]", "HelloWorld!", {0, 0, 0, 0, 0, 500, 0, 0, 0, 0, -500}, {5}, true},
    };
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.operand);
        const auto decoded = qbpdf::TextOperandParser::decodeOperand(entry.operand, 62.5, entry.writesDown);
        EXPECT_EQ(decoded.codeBytes(), entry.codes);
        EXPECT_EQ(QList<double>(decoded.adjustments.cbegin(), decoded.adjustments.cend()), entry.adjustments);
        EXPECT_EQ(QList<qsizetype>(decoded.spacePositions.cbegin(), decoded.spacePositions.cend()), entry.spaces);
    }
}

TEST(TextOperandParserTest, IllegalHexDigitsAreReadAsALiteral)
{
    LogCapture log;
    EXPECT_EQ(qbpdf::TextOperandParser::decodeOperand("<48zz>", 50, false).codeBytes(), "H48zz>");
    EXPECT_TRUE(log.contains(
        u"illegal character `z' encountered in hex string, attempting to parse as string literal instead."_s));
}

TEST(TextOperandParserTest, RewriteTextShowsOneGlyphPerOperator)
{
    const struct
    {
        QByteArray operand;
        QByteArray data;
        bool twoByte;
        std::optional<QByteArray> rewrite;
    } cases[] = {
        {"[(a) -200 (b)]", "[(a) -200 (b)] TJ", false, "(a) Tj [-200 (b)] TJ"},
        {"(a)", "(a) '", false, "T*  (a) Tj"},
        {"(\\(\n)", "(\\(\n) Tj", false, "(\\() Tj <0a> Tj"},
        {"<0041>", "<0041> Tj", true, "<0041> Tj"},
        {"(a)", "(a) BT", false, std::nullopt},
    };
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.data.constData());
        const auto decoded = qbpdf::TextOperandParser::decodeOperand(entry.operand, 1000, false);
        EXPECT_EQ(qbpdf::TextOperandParser::rewriteText(decoded, entry.twoByte, entry.data, entry.operand.size()),
                  entry.rewrite);
    }
}

TEST(TextOperandParserTest, BlobsOfTextShowingOperators)
{
    std::shared_ptr<QBPDFDocument> document;
    const auto page = preparedPage("BT /F1 10 Tf 1 0 0 1 100 50 Tm 5 Tw [(Hello) -500 (World)] TJ "
                                   "1 0 0 1 20 50.03 Tm (Hi) Tj 0 0.06 Td (there) Tj [0] TJ () Tj 2 0 0 2 0 0 Tm [-250] TJ ET",
                                   document);
    ASSERT_TRUE(page);
    const auto blobs = page->pageTextBlobs();
    ASSERT_EQ(blobs.size(), 4);
    const auto font = page->fontWithName(u"F1"_s);
    ASSERT_TRUE(font);

    EXPECT_EQ(blobs[0]->string(), u"Hello World"_s);
    EXPECT_EQ(blobs[0]->location(), QPointF(100, 50));
    EXPECT_DOUBLE_EQ(blobs[0]->ascent(), font->ascent() * 10);
    // The descent lies below the baseline whatever sign the font gives it.
    EXPECT_DOUBLE_EQ(blobs[0]->descent(), -std::abs(font->descent() * 10));
    EXPECT_EQ(blobs[0]->blobStream(), "[(Hello) -500 (World)]");
    // Within 0.05 of the blob before, a blob shares its baseline.
    EXPECT_EQ(blobs[1]->location(), QPointF(20, 50));
    EXPECT_EQ(blobs[1]->string(), u"Hi"_s);
    EXPECT_NEAR(blobs[2]->location().y(), 50.09, 1e-9);
    // Adjustments alone make a blob without text, as wide as they move: a quarter of the 10-point
    // font size, doubled by the text matrix.
    EXPECT_EQ(blobs[3]->string(), QString());
    EXPECT_DOUBLE_EQ(blobs[3]->width(), 5);
}

TEST(TextOperandParserTest, WideMovesBecomeWordSpacesWhereTheTextHasNoneOfItsOwn)
{
    // More moves and codes than the parser keeps in place: its lists grow onto the heap.
    QByteArray longRun = "[";
    QStringList longWords;
    for (int word = 0; word < 60; ++word) {
        longRun += "(words" + QByteArray::number(word % 10) + ") -500 ";
        longWords.append(u"words"_s + QString::number(word % 10));
    }
    longRun += "]";
    const struct
    {
        QByteArray operand;
        QString text;
    } cases[] = {
        {longRun, longWords.join(u' ') + u' '},
        {"[(a) -500 -500 (b)]", u"a b"_s},
        {"[-500 (a) -500 (b) -500]", u" a b "_s},
        {"[(a b) -500 (c)]", u"a b c"_s},
        {"[(a ) -500 (b) -500 ( c)]", u"a b c"_s},
        // Kerning inside a word, and moves back.
        {"[(ab) -20 (c) 500 (d)]", u"abcd"_s},
    };
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.operand.constData());
        std::shared_ptr<QBPDFDocument> document;
        const auto page = preparedPage(QByteArray("BT /F1 10 Tf ") + entry.operand + " TJ ET", document);
        ASSERT_TRUE(page);
        const auto blobs = page->pageTextBlobs();
        ASSERT_EQ(blobs.size(), 1);
        EXPECT_EQ(blobs[0]->string(), entry.text);
    }
}

TEST(TextOperandParserTest, RewritesWhileTheMapIsSet)
{
    std::shared_ptr<QBPDFDocument> document;
    const auto page = preparedPage("BT /F1 10 Tf [(Hello) -500 (x)] TJ ET", document);
    ASSERT_TRUE(page);
    page->setRewritesDictionary(QMap<quint64, QByteArray>());
    page->resetContent();
    page->setupFontInfo(page->pageDictionary()->object(u"Resources"_s), QString());
    page->parseContent();
    const auto blobs = page->pageTextBlobs();
    ASSERT_EQ(blobs.size(), 1);
    // No space is put in while rewriting.
    EXPECT_EQ(blobs[0]->string(), u"Hellox"_s);
    const auto rewrites = page->rewritesDictionary();
    ASSERT_TRUE(rewrites);
    EXPECT_EQ(rewrites->value(quint64(quintptr(blobs[0].get()))), "(H) Tj (e) Tj (l) Tj (l) Tj (o) Tj [-500 (x)] TJ");
}
