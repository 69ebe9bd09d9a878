#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectStream.h>
#include <QBPDFKit/page/QBPDFPage.h>
#include <QBPDFKit/support/UndoManager.h>
#include "support/PdfBuilder.h"
#include "support/ToolRun.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

// A page showing `content` in Helvetica (F1); the page already has a font under the name the
// new fonts would take first. By default a line drawn under a scaling "cm" and followed by
// another line, so that the replacement must be placed back through the matrix in force.
QByteArray textFixture(const QByteArray &content =
                           "q 2 0 0 2 0 0 cm BT /F1 8 Tf 10 60 Td (Hello world) Tj 0 -20 Td (Second line) Tj ET Q")
{
    PdfBuilder pdf;
    pdf.set(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.set(2, "<< /Type /Pages /Kids [4 0 R] /Count 1 >>");
    pdf.set(3, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
    pdf.set(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Resources << /Font << /F1 3 0 R /FvR1 3 0 R >> >> "
               "/Contents 5 0 R >>");
    pdf.setStream(5, "", content);
    return pdf.build();
}

std::shared_ptr<QBPDFPage> firstPage(const std::shared_ptr<QBPDFDocument> &document)
{
    return document && !document->pages().isEmpty() ? document->pages().first() : nullptr;
}

QString preparedText(const std::shared_ptr<QBPDFPage> &page)
{
    page->prepareForSelection();
    return page->pageString();
}

QString reopenedText(const std::shared_ptr<QBPDFDocument> &document)
{
    return preparedText(firstPage(QBPDFDocument::initWithData(document->changedDocData())));
}

} // namespace

TEST(ReplacementText, FragmentEndsAndBeginsTextObjectsAndNamesFontsApart)
{
    const auto document = QBPDFDocument::initWithData(textFixture());
    const auto page = firstPage(document);
    ASSERT_TRUE(page);
    const QString text = preparedText(page);
    const qsizetype at = text.indexOf(u"world"_s);
    ASSERT_GE(at, 0) << qPrintable(text);

    // Greek letters are not in the page font's encoding: the drawing's font comes along.
    QMap<QString, QBPDFObjectPtr> fonts;
    const auto fragment = page->contentDataForReplacement(u"\u03B8\u03AD\u03C1\u03B5"_s, qbpdf::Range{at, 5}, &fonts);
    ASSERT_TRUE(fragment);
    EXPECT_TRUE(fragment->startsWith("ET ")) << fragment->constData();
    EXPECT_TRUE(fragment->endsWith(" BT")) << fragment->constData();
    EXPECT_EQ(fragment->count("BT"), fragment->count("ET"));
    ASSERT_FALSE(fonts.isEmpty());
    for (auto font = fonts.cbegin(); font != fonts.cend(); ++font) {
        EXPECT_NE(font.key(), u"F1"_s);
        EXPECT_NE(font.key(), u"FvR1"_s);
        EXPECT_TRUE(fragment->contains("/" + font.key().toLatin1() + ' '));
        // The copy lives in this document under a number of its own.
        EXPECT_GT(font.value()->resolvedObject()->objectNumber(), 5u);
    }

    // The page font has every letter of a Latin word: it is used, and nothing is copied.
    const auto inPageFont = page->contentDataForReplacement(u"there"_s, qbpdf::Range{at, 5}, &fonts);
    ASSERT_TRUE(inPageFont);
    EXPECT_TRUE(fonts.isEmpty());
    EXPECT_TRUE(inPageFont->contains("/F1 8 Tf")) << inPageFont->constData();
    EXPECT_TRUE(inPageFont->contains("(there) Tj")) << inPageFont->constData();

    EXPECT_FALSE(page->contentDataForReplacement(u"x"_s, qbpdf::Range{text.size() + 10, 2}, nullptr));
}

// A wider string is drawn narrower, not spaced closer: its word spaces shrink with its glyphs,
// so that its words still read apart.
TEST(ReplacementText, AWiderStringIsDrawnNarrowerToFitTheArea)
{
    const auto document = QBPDFDocument::initWithData(textFixture());
    const auto page = firstPage(document);
    const QString text = preparedText(page);
    const qsizetype at = text.indexOf(u"world"_s);
    const auto narrow = page->contentDataForReplacement(u"word"_s, qbpdf::Range{at, 5}, nullptr);
    const auto wide = page->contentDataForReplacement(u"wonderful worlds"_s, qbpdf::Range{at, 5}, nullptr);
    ASSERT_TRUE(narrow && wide);
    EXPECT_TRUE(narrow->contains(" 100 Tz ")) << narrow->constData();
    static const QRegularExpression scaled(u" (\\d+(\\.\\d+)?) Tz "_s);
    const auto match = scaled.match(QString::fromLatin1(*wide));
    ASSERT_TRUE(match.hasMatch()) << wide->constData();
    EXPECT_LT(match.captured(1).toDouble(), 60) << wide->constData();
    EXPECT_FALSE(wide->contains(" Tc ")) << wide->constData();
}

class ReplacedWord : public testing::TestWithParam<const char16_t *>
{
};

// In the page's own font, and in the drawing's font for letters the page font lacks.
INSTANTIATE_TEST_SUITE_P(Fonts, ReplacedWord, testing::Values(u"there", u"\u03B8\u03AD\u03C1\u03B5"));

TEST_P(ReplacedWord, ReadsInPlaceAndUndoRestoresThePage)
{
    const QString word = QString::fromUtf16(GetParam());
    const auto document = QBPDFDocument::initWithData(textFixture());
    const auto page = firstPage(document);
    ASSERT_TRUE(page);
    const QString before = preparedText(page);
    const quint32 contentsBefore = page->pageDictionary()->object(u"Contents"_s)->objectNumber();
    const qsizetype at = before.indexOf(u"world"_s);
    ASSERT_GE(at, 0);

    ASSERT_TRUE(page->replaceText(qbpdf::Range{at, 5}, word));
    const QString after = preparedText(page);
    EXPECT_TRUE(after.contains(word)) << qPrintable(after);
    EXPECT_FALSE(after.contains(u"world"_s)) << qPrintable(after);
    EXPECT_TRUE(after.contains(u"Second line"_s)) << qPrintable(after);
    // "Hello" comes before the new word on the same line, the second line after it.
    EXPECT_LT(after.indexOf(u"Hello"_s), after.indexOf(word));
    EXPECT_LT(after.indexOf(word), after.indexOf(u"Second"_s));
    EXPECT_TRUE(reopenedText(document).contains(word));

    if (const auto check = runTool(u"qpdf"_s, {u"--check"_s, u"{in}"_s}, document->changedDocData())) {
        EXPECT_EQ(check->exitCode, 0) << check->output.constData();
    }

    page->undoManager().undo();
    EXPECT_EQ(preparedText(page), before);
    EXPECT_EQ(page->pageDictionary()->object(u"Contents"_s)->objectNumber(), contentsBefore);
    EXPECT_EQ(reopenedText(document), before);
    page->undoManager().redo();
    EXPECT_TRUE(preparedText(page).contains(word));
}

TEST(ReplacementText, RangesThatCannotBeReplacedChangeNothing)
{
    const auto document = QBPDFDocument::initWithData(textFixture());
    const auto page = firstPage(document);
    const QString text = preparedText(page);
    // Across two lines, and empty.
    EXPECT_FALSE(page->replaceText(qbpdf::Range{text.indexOf(u"world"_s), 10}, u"x"_s));
    EXPECT_FALSE(page->replaceText(qbpdf::Range{0, 0}, u"x"_s));
    EXPECT_EQ(preparedText(page), text);
}

namespace {

// Where pdftotext sets each word of the first page: its left edge by word; empty without it.
QMap<QString, double> wordLeftEdges(const QByteArray &pdf)
{
    QMap<QString, double> edges;
    const auto boxes = runTool(u"pdftotext"_s, {u"-bbox"_s, u"{in}"_s, u"-"_s}, pdf);
    static const QRegularExpression word(u"<word xMin=\"([0-9.]+)\"[^>]*>([^<]+)</word>"_s);
    for (auto it = word.globalMatch(QString::fromUtf8(boxes ? boxes->output : QByteArray())); it.hasNext();) {
        const auto match = it.next();
        edges.insert(match.captured(2), match.captured(1).toDouble());
    }
    return edges;
}

} // namespace

TEST(ReplacementText, ASecondReplacementOnAChangedLineLandsWhereItsWordWas)
{
    // The line is shown by two operators; the first replacement leaves a move of the replaced
    // text's width before the second, which the second replacement must read as that wide.
    const auto document =
        QBPDFDocument::initWithData(textFixture("BT /F1 12 Tf 72 100 Td (Hello world) Tj ( again and more) Tj ET"));
    const auto page = firstPage(document);
    const QMap<QString, double> before = wordLeftEdges(document->changedDocData());
    if (before.isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";

    for (const auto &[from, to] : {std::pair(u"world"_s, u"there"_s), std::pair(u"again"_s, u"later"_s)}) {
        const QString text = preparedText(page);
        ASSERT_TRUE(page->replaceText(qbpdf::Range{text.indexOf(from), from.size()}, to)) << qPrintable(from);
        EXPECT_NEAR(wordLeftEdges(document->changedDocData()).value(to), before.value(from), 0.01) << qPrintable(to);
    }
    EXPECT_EQ(preparedText(page).trimmed(), u"Hello there later and more"_s);
}
