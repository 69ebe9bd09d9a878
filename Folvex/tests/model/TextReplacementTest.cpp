/*
 * Edits content streams by byte range through RZPDFPage::replaceRanges and checks the bytes that
 * result, in the open document and after writing and reading it again. Ranges and replacements
 * pair up by index and are applied in list order, each range counting in the bytes the earlier
 * ones left. A range that doesn't fit, or a range without a replacement, makes the call return
 * false. An edit changes the document, so each case opens its own.
 */
#include "ModelFixtures.h"
#include "support/PdfBuilder.h"

#include "model/document/RZPDFDocument.h"
#include "model/page/RZPDFPage.h"

#include <QBPDFKit/codecs/QBPDFLazyData.h>
#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectStream.h>
#include <QBPDFKit/page/QBPDFPage.h>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// 100 bytes of page content: one line of text, then a comment that fills it up.
const QByteArray kContent = QByteArray("BT /F1 12 Tf 72 700 Td (Hello) Tj ET\n%").leftJustified(100, 'x');

// The page holds its document weakly: the test keeps the document.
std::shared_ptr<RZPDFDocument> documentWithContent()
{
    return ModelFixtures::opened(PdfBuilder::withPages({{612, 792, kContent}}).build());
}

// Reaches the stream through the page dictionary, while storedContent() looks it up by object
// number; comparing both shows that the page and the document's object agree after an edit.
std::shared_ptr<QBPDFObjectStream> contentOf(const RZPDFPage &page)
{
    return page.pdfPage()->pageDictionary()->streamFor(u"Contents"_s);
}

// Object 5 holds the first page's content in these built files. If it is missing or no stream, the
// result is empty, so the comparison fails instead of the test crashing.
QByteArray storedContent(const RZPDFPage &page)
{
    const auto stored = std::dynamic_pointer_cast<QBPDFObjectStream>(page.pdfPage()->document()->objectWithNumber(5, 0, true));
    return stored ? stored->decodedData()->data() : QByteArray();
}

} // namespace

TEST(TextReplacement, RangesAreReplacedInOrderWithoutShifting)
{
    using Replacement = RZPDFPage::ContentReplacement;
    struct Case
    {
        const char *what;
        QList<qbpdf::Range> ranges;
        QList<Replacement> replacements;
        QByteArray expected;
    };
    // In the ascending case, deleting bytes 10 and 11 leaves 98 bytes, so {30, 2} then hits the
    // original bytes 32 and 33; working from the end avoids this. In the insertion case the new
    // content lands at 40, where the replacement before it ended, although its own range says 0. A
    // newline goes in front of it, which keeps it apart from the operator or comment before.
    const Case cases[] = {
        {"shorter", {{10, 5}}, {QByteArray("abc")}, kContent.left(10) + "abc" + kContent.mid(15)},
        {"deleted", {{10, 5}}, {QByteArray()}, kContent.left(10) + kContent.mid(15)},
        {"from the end", {{30, 2}, {10, 2}}, {QByteArray("Z"), QByteArray("YYY")},
         kContent.left(10) + "YYY" + kContent.mid(12, 18) + "Z" + kContent.mid(32)},
        {"ascending, so the second lands early", {{10, 2}, {30, 2}}, {QByteArray(""), QByteArray("Z")},
         kContent.left(10) + kContent.mid(12, 20) + "Z" + kContent.mid(34)},
        {"inserted after a replacement", {{40, 0}, {0, 0}}, {QByteArray(), RZPDFPage::ContentInsertion{"q Q", {}}},
         kContent.left(40) + "\nq Q" + kContent.mid(40)},
    };
    for (const Case &c : cases) {
        const auto document = documentWithContent();
        const auto page = document->pageAtIndex(0);
        ASSERT_TRUE(page->replaceRanges(c.ranges, c.replacements, contentOf(*page))) << c.what;
        EXPECT_EQ(contentOf(*page)->decodedData()->data(), c.expected) << c.what;
        EXPECT_EQ(storedContent(*page), c.expected) << c.what;
    }
}

TEST(TextReplacement, ARangeOutsideTheBytesWritesNothing)
{
    // The last case fits the 100 bytes read, not the 98 left after the first edit.
    const QList<qbpdf::Range> refused[] = {{{95, 6}}, {{-1, 2}}, {{10, 5}, {97, 2}}};
    // {95, 6} would end at 101, one past the content, and {-1, 2} starts before it. In the last
    // case the first range would fit by itself, so the unchanged content shows that one bad range
    // keeps the others from being written too.
    for (const auto &ranges : refused) {
        const auto document = documentWithContent();
        const auto page = document->pageAtIndex(0);
        // One replacement for each range, so that the refusal is due to the ranges and not to the
        // counts.
        QList<RZPDFPage::ContentReplacement> replacements(ranges.size(), QByteArray("abc"));
        EXPECT_FALSE(page->replaceRanges(ranges, replacements, contentOf(*page)));
        EXPECT_EQ(contentOf(*page)->decodedData()->data(), kContent);
    }
    const auto document = documentWithContent();
    const auto page = document->pageAtIndex(0);
    // Here the range lies within the bytes; the empty replacement list is what gets the call
    // refused.
    EXPECT_FALSE(page->replaceRanges({{1, 1}}, {}, contentOf(*page)));
}

TEST(TextReplacement, InsertedContentBringsItsFonts)
{
    const auto document = documentWithContent();
    const auto page = document->pageAtIndex(0);
    const auto font = QBPDFMakeDictionary({});
    // The first, empty pair changes no bytes; it gives the insertion a place to follow, here the
    // very start of the content.
    ASSERT_TRUE(page->replaceRanges({{0, 0}, {0, 0}},
                                    {QByteArray(), RZPDFPage::ContentInsertion{"BT /F9 9 Tf ET", {{u"F9"_s, font}}}},
                                    contentOf(*page)));
    // F9 must join the fonts the page already had: the old text still draws with F1.
    const auto fonts = page->pdfPage()->pageDictionary()->dictionaryFor(u"Resources"_s)->dictionaryFor(u"Font"_s);
    ASSERT_TRUE(fonts);
    EXPECT_TRUE(fonts->object(u"F9"_s));
    EXPECT_TRUE(fonts->object(u"F1"_s));
    // Saved and read again, the page draws the new content.
    const auto reread = ModelFixtures::opened(page->pdfPage()->document()->dataRepresentationForUpdatedDocument());
    EXPECT_TRUE(contentOf(*reread->pageAtIndex(0))->decodedData()->data().startsWith("\nBT /F9 9 Tf ET"));
}

TEST(TextReplacement, AFormDrawnByThePageIsStoredUnderItsOwnNumber)
{
    PdfBuilder pdf = PdfBuilder::withPages({{612, 792, "/X1 Do"}});
    pdf.setStream(10, "/Type /XObject /Subtype /Form /BBox [0 0 100 100]", "0 0 m 50 50 l S");
    // Replaces the built page dictionary so that its resources name the form as X1; the content
    // stays in object 5.
    pdf.set(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /XObject << /X1 10 0 R >> >> "
               "/Contents 5 0 R >>");
    const auto document = ModelFixtures::opened(pdf.build());
    const auto page = document->pageAtIndex(0);
    const auto engineDocument = page->pdfPage()->document();
    const auto form = std::dynamic_pointer_cast<QBPDFObjectStream>(engineDocument->objectWithNumber(10, 0, true));
    ASSERT_TRUE(form);
    // Offset 6 is just after "0 0 m ", and the nine bytes of "50 50 l S" reach to the end of the
    // form's stream.
    ASSERT_TRUE(page->replaceRanges({{6, 9}}, {QByteArray("10 10 l S")}, form));
    const auto reread = ModelFixtures::opened(engineDocument->dataRepresentationForUpdatedDocument());
    const auto stored = std::dynamic_pointer_cast<QBPDFObjectStream>(
        reread->pageAtIndex(0)->pdfPage()->document()->objectWithNumber(10, 0, true));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->decodedData()->data(), QByteArray("0 0 m 10 10 l S"));
    // The page's own stream must still only call the form; the edit belongs in object 10.
    EXPECT_EQ(storedContent(*reread->pageAtIndex(0)), QByteArray("/X1 Do"));
}
