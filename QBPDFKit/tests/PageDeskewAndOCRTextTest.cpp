/*
 * Builds one-page PDFs in memory, edits the page and compares what comes back with what was put
 * in. pageWithContent makes the document and contentOf reads the page's decoded content again, so
 * an edit is judged by the operators it leaves. Turns are checked through the matrix at the head
 * of the content, and undo through the return of the earlier opening. Where pdftoppm or pdftotext
 * gives a result, the saved bytes or the OCR layer also go through that tool; without one, those
 * checks are passed over and the rest still count.
 */
#include <QBPDFKit/codecs/QBPDFLazyData.h>
#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/geometry/QBPDFGeometry.h>
#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectStream.h>
#include <QBPDFKit/page/QBPDFPage.h>
#include <QBPDFKit/support/UndoManager.h>

#include "support/PdfBuilder.h"
#include "support/ToolRun.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A scanned page: a grey picture, recognised text over it in render mode 3 and with fill alpha
// 0, a visible line and text in render mode 7 (invisible, but clipping).
const QByteArray kScannedContent =
    "q 400 0 0 300 100 400 cm /Im0 Do Q "
    "q BT /F1 24 Tf 3 Tr 120 600 Td (Recognised words) Tj ET Q "
    "q BT /F1 24 Tf /GS0 gs 120 560 Td (Clear words) Tj ET Q "
    "BT /F1 12 Tf 0 Tr 72 72 Td (Visible line) Tj ET "
    "q BT /F1 12 Tf 7 Tr 72 100 Td (Clipping) Tj ET Q";

// Wraps the content in resources that cover the names it draws with: font F1, image Im0 and GS0,
// whose fill alpha is 0. The content is stored as object 5, and APageWithoutOCRTextIsNotWritten
// depends on that number.
std::shared_ptr<QBPDFDocument> pageWithContent(const QByteArray &content)
{
    PdfBuilder pdf;
    pdf.set(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.set(2, "<< /Type /Pages /Kids [4 0 R] /Count 1 >>");
    pdf.set(3, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    // The 612 by 792 box puts the page centre at (306, 396), the fixed point the deskew test works
    // out by hand.
    pdf.set(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 5 0 R /Resources << /Font << /F1 3 0 R >> "
               "/XObject << /Im0 6 0 R >> /ExtGState << /GS0 << /ca 0 >> >> >> >>");
    pdf.setStream(5, "", content);
    // Two by two samples at 8 bits each need exactly 4 bytes.
    pdf.setStream(6, "/Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceGray /BitsPerComponent 8",
                  QByteArray("\x20\x80\xc0\x40", 4));
    auto document = QBPDFDocument::initWithData(pdf.build());
    EXPECT_TRUE(document && document->pages().size() == 1);
    return document;
}

// Contents may be one stream or an array of streams, so a single stream is wrapped in a list and
// both take the same loop. The newline after each part keeps the last token of one stream from
// running into the first of the next. The page must have Contents.
QByteArray contentOf(const std::shared_ptr<QBPDFPage> &page)
{
    const QBPDFObjectPtr contents = page->pageDictionary()->object(u"Contents"_s);
    QByteArray joined;
    const auto array = contents ? contents->asArray() : nullptr;
    for (const QBPDFObjectPtr &entry : array ? array->arrayValue() : QBPDFArrayList{contents})
        joined += entry->asStream()->decodedData()->data() + '\n';
    return joined;
}

// Collapses whitespace before splitting, so line breaks in the content don't matter. A token that
// is no number gives 0, so callers must first know that numbers stand there.
QList<double> leadingNumbers(const QByteArray &content, int count)
{
    QList<double> numbers;
    for (const QByteArray &token : content.simplified().split(' ').mid(0, count))
        numbers.append(token.toDouble());
    return numbers;
}

// The content has to open with six numbers and then cm, with nothing before them. value(6) yields
// an empty token for shorter content, so the assertion fails there and the at() calls below are
// reached only with six numbers present. A failed assertion leaves this helper but not the calling
// test.
void expectLeadingTransform(const QByteArray &content, const QTransform &expected)
{
    ASSERT_EQ(content.simplified().split(' ').value(6), "cm") << content.constData();
    const QList<double> numbers = leadingNumbers(content, 6);
    // The operands of cm come in the order a b c d e f, which are m11, m12, m21, m22, dx and dy in
    // QTransform.
    const QList<double> wanted{expected.m11(), expected.m12(), expected.m21(), expected.m22(), expected.dx(), expected.dy()};
    for (qsizetype index = 0; index < 6; ++index)
        EXPECT_NEAR(numbers.at(index), wanted.at(index), 1e-4) << content.constData();
}

// At 36 dpi a point is half a pixel, so the page becomes a small 306 by 396 picture. The document
// is saved first, so the picture shows its edits.
std::optional<QByteArray> rendered(const std::shared_ptr<QBPDFDocument> &document)
{
    const auto run = runTool(u"pdftoppm"_s, {u"-r"_s, u"36"_s, u"{in}"_s}, document->dataRepresentationForUpdatedDocument());
    return run ? std::optional(run->output) : std::nullopt;
}

} // namespace

TEST(PageOCRTextRemoval, InvisibleTextGoesAndEverythingElseStays)
{
    const auto document = pageWithContent(kScannedContent);
    const auto page = document->pages().first();
    const auto before = rendered(document);
    page->removeOCRText();
    const QByteArray content = contentOf(page);
    EXPECT_FALSE(content.contains("Recognised words"));
    EXPECT_FALSE(content.contains("Clear words"));
    EXPECT_TRUE(content.contains("(Visible line)"));
    // Text in mode 7 paints nothing but adds to the clipping path, so removing it could change
    // what is drawn after it.
    EXPECT_TRUE(content.contains("(Clipping)"));
    EXPECT_TRUE(content.contains("/Im0 Do"));
    // The four text objects stay, two of them without their string, so BT and ET remain paired.
    EXPECT_EQ(content.count("BT"), 4);
    EXPECT_EQ(content.count("ET"), 4);
    if (before) {
        EXPECT_EQ(rendered(document), before);
    }
    if (const auto text = runTool(u"pdftotext"_s, {u"{in}"_s, u"-"_s}, document->dataRepresentationForUpdatedDocument())) {
        EXPECT_FALSE(text->output.contains("Recognised"));
    }
}

TEST(PageOCRTextRemoval, APageWithoutOCRTextIsNotWritten)
{
    const auto document = pageWithContent("BT /F1 12 Tf 72 72 Td (Visible line) Tj ET");
    const auto page = document->pages().first();
    page->removeOCRText();
    // Contents still refers to object 5, the stream the file was built with.
    EXPECT_EQ(page->pageDictionary()->dictionaryValue().value(u"Contents"_s)->objectNumber(), 5u);
}

TEST(PageDeskew, AHalfDegreeTurnsAboutTheCentreAndTheBoxesStay)
{
    const auto document = pageWithContent("0 0 1 rg 10 10 100 50 re f");
    const auto page = document->pages().first();
    page->deskew(0.5);
    // QTransform products apply the left factor first: move the centre to the origin, turn, move
    // back. Half a degree gives about 1 0.0087 -0.0087 1 3.467 -2.655.
    QTransform expected = QTransform::fromTranslate(-306, -396) * QTransform().rotate(0.5) * QTransform::fromTranslate(306, 396);
    expectLeadingTransform(contentOf(page), expected);
    EXPECT_NEAR(expected.map(QPointF(306, 396)).x(), 306, 1e-9);
    EXPECT_GT(expected.m12(), 0); // counter-clockwise in page space
    EXPECT_EQ(qbpdf::CGRectFromPDFArray(page->pageDictionary()->object(u"MediaBox"_s)), QRectF(0, 0, 612, 792));
    EXPECT_TRUE(contentOf(page).contains("re"));

    // A turn by 0 must still write 1 0 0 1 0 0 cm. The unedited content has 100 as its seventh
    // token, so it could not pass.
    const auto level = pageWithContent("0 0 1 rg 10 10 100 50 re f");
    level->pages().first()->deskew(0);
    expectLeadingTransform(contentOf(level->pages().first()), QTransform());
}

TEST(PageDeskew, EachUndoTakesBackItsOwnTurnAndEachRedoTurnsAgain)
{
    const auto document = pageWithContent(kScannedContent);
    const auto page = document->pages().first();
    const auto before = rendered(document);
    page->deskew(0.5);
    page->deskew(-1.5);
    // The newest matrix is written in front of the older one, so the head of the content tells
    // which turn came last.
    const QTransform second = QBPDFPage::pageTransformForSmallRotation(-1.5, QRectF(0, 0, 612, 792));
    expectLeadingTransform(contentOf(page), second);
    page->undoManager().undo();
    expectLeadingTransform(contentOf(page), QBPDFPage::pageTransformForSmallRotation(0.5, QRectF(0, 0, 612, 792)));
    page->undoManager().undo();
    EXPECT_TRUE(contentOf(page).simplified().startsWith("q 400 0 0 300 100 400 cm")) << contentOf(page).constData();
    if (before) {
        EXPECT_EQ(rendered(document), before);
    }
    // Each redo turns the content again, and its undo takes that turn back.
    page->undoManager().redo();
    expectLeadingTransform(contentOf(page), QBPDFPage::pageTransformForSmallRotation(0.5, QRectF(0, 0, 612, 792)));
    page->undoManager().redo();
    expectLeadingTransform(contentOf(page), second);
    page->undoManager().undo();
    page->undoManager().undo();
    EXPECT_TRUE(contentOf(page).simplified().startsWith("q 400 0 0 300 100 400 cm")) << contentOf(page).constData();
    if (before) {
        EXPECT_EQ(rendered(document), before);
    }
}

TEST(PageRotation, AnEmptyPageGetsJustTheTransform)
{
    const auto document = pageWithContent("");
    const auto page = document->pages().first();
    // The matrix sends (x, y) to (792 - y, x), a quarter turn that lands the 612 by 792 page in a
    // 792 by 612 area from the origin.
    page->addPageRotation(QTransform(0, 1, -1, 0, 792, 0));
    EXPECT_EQ(contentOf(page).simplified(), "0 1 -1 0 792 0 cm");
}

TEST(PageOCRLayer, InvisibleRangesAndTheDrawnLayer)
{
    const auto document = pageWithContent(kScannedContent);
    const auto page = document->pages().first();
    page->prepareForSelection();
    const QString text = page->pageString();
    const qsizetype recognised = text.indexOf(u"Recognised"_s);
    const qsizetype visible = text.indexOf(u"Visible"_s);
    // indexOf gives -1 for a missing word, which must not go on as the start of a range.
    ASSERT_GE(recognised, 0);
    ASSERT_GE(visible, 0);
    EXPECT_TRUE(page->isOCRTextInRange({recognised, 5}));
    EXPECT_FALSE(page->isOCRTextInRange({visible, 3}));

    const QByteArray layer = page->pdfDataForOCRLayer();
    ASSERT_TRUE(layer.startsWith("%PDF"));
    // Asking twice must give the same bytes.
    EXPECT_EQ(page->pdfDataForOCRLayer(), layer);
    if (const auto run = runTool(u"pdftotext"_s, {u"{in}"_s, u"-"_s}, layer)) {
        EXPECT_TRUE(run->output.contains("Recognised")) << run->output.constData();
        EXPECT_TRUE(run->output.contains("Clear")) << run->output.constData();
        EXPECT_FALSE(run->output.contains("Visible")) << run->output.constData();
    }

    // Each word sits where its glyphs are on the page (pdftotext measures from the top).
    if (const auto boxes = runTool(u"pdftotext"_s, {u"-bbox"_s, u"{in}"_s, u"-"_s}, layer)) {
        const QString html = QString::fromUtf8(boxes->output);
        // Captures the left edge and the lower edge of the word's box.
        const QRegularExpression word(uR"re(xMin="([\d.]+)" yMin="[\d.]+" xMax="[\d.]+" yMax="([\d.]+)">Recognised<)re"_s);
        const QRegularExpressionMatch match = word.match(html);
        ASSERT_TRUE(match.hasMatch()) << boxes->output.constData();
        EXPECT_NEAR(match.captured(1).toDouble(), 120, 3);
        // The text was set at (120, 600). The lower edge is flipped to page space by 792 - yMax,
        // and the wider tolerance allows for the box reaching below the baseline.
        EXPECT_NEAR(792 - match.captured(2).toDouble(), 600, 8);
    }

    const auto empty = pageWithContent("");
    // With no text at all, the empty range still counts as OCR text and the layer is still a PDF.
    EXPECT_TRUE(empty->pages().first()->isOCRTextInRange({0, 0}));
    EXPECT_TRUE(empty->pages().first()->pdfDataForOCRLayer().startsWith("%PDF"));
}
