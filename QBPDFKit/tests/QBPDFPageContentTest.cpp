/*
 * Builds small PDFs in memory and checks how a page turns its /Contents into a parsed structure
 * and how its resource fonts are registered by name. A fixture records the PDF objects first, and
 * opening it serialises them into a document, so objects must be set before that call. Parsing
 * several streams yields one merged stream that stays outside the document until it is installed,
 * and only installing takes an object number. The remaining checks cover the number counter itself
 * and the arena memory behind a parsed tree.
 */
#include <QBPDFKit/content/QBPDFStreamStructure.h>
#include "document/QBPDFDocumentDetail.h"
#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/fonts/QBPDFFont.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectStream.h>
#include <QBPDFKit/page/QBPDFPage.h>
#include "support/ParseArena.h"
#include <QBPDFKit/codecs/QBPDFLazyData.h>
#include "support/LogCapture.h"
#include "support/PdfBuilder.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A one-page document whose page 4 has `contents` as its /Contents value and `resources` as
// its /Resources; objects 10 and up are set by the caller.
struct OnePage
{
    PdfBuilder pdf;
    std::shared_ptr<QBPDFDocument> document;
    std::shared_ptr<QBPDFPage> page;

    // Only records objects, so a caller can still add streams or replace objects before open()
    // builds the bytes.
    explicit OnePage(const QByteArray &contents,
                     const QByteArray &resources = "<< /Font << /F1 3 0 R >> >>")
    {
        pdf.set(1, "<< /Type /Catalog /Pages 2 0 R >>");
        pdf.set(2, "<< /Type /Pages /Kids [4 0 R] /Count 1 >>");
        pdf.set(3, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
        // With empty `contents` the /Contents key is left out altogether, because a key without a
        // value would shift the pairs of the dictionary.
        pdf.set(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Resources " + resources
                       + (contents.isEmpty() ? QByteArray() : " /Contents " + contents) + " >>");
    }
    // ASSERT macros return from the enclosing void function, which is why this is not done in the
    // constructor. A failure ends open() only; the calling test carries on with `page` still null.
    void open()
    {
        document = QBPDFDocument::initWithData(pdf.build());
        ASSERT_TRUE(document);
        ASSERT_EQ(document->pages().size(), 1);
        page = document->pages().first();
    }
};

// A null stream reads as empty bytes, so a comparison with expected text fails cleanly instead of
// dereferencing null.
QByteArray decoded(const std::shared_ptr<QBPDFObjectStream> &stream)
{
    return stream ? stream->decodedData()->data() : QByteArray();
}

} // namespace

TEST(QBPDFPageContentTest, PageWithoutContentsParsesToAnEmptyStructure)
{
    OnePage fixture("");
    fixture.open();
    // No parseContent() comes first: asking for the structure is enough to get one, and it is
    // non-null even when there is nothing to parse.
    const auto structure = fixture.page->streamStructure();
    ASSERT_TRUE(structure);
    EXPECT_TRUE(structure->streamData().isEmpty());
    EXPECT_TRUE(fixture.page->pageTextBlobs().isEmpty());
    EXPECT_FALSE(fixture.page->hasNewStream());
}

TEST(QBPDFPageContentTest, OneStreamIsParsedWithoutMerging)
{
    // A lone reference and an array of one must behave alike.
    for (const char *contents : {"10 0 R", "[10 0 R]"}) {
        SCOPED_TRACE(contents);
        OnePage fixture(contents);
        fixture.pdf.setStream(10, "", "0 0 m 10 10 l S");
        fixture.open();
        // This query only reports. If it parsed on demand, as streamStructure() does, it would
        // already be true here.
        EXPECT_FALSE(fixture.page->hasStreamStructure());
        fixture.page->parseContent();
        EXPECT_TRUE(fixture.page->hasStreamStructure());
        // The bytes come through unchanged, without the trailing space that merging adds after
        // each stream.
        EXPECT_EQ(fixture.page->streamStructure()->streamData(), "0 0 m 10 10 l S");
        EXPECT_FALSE(fixture.page->hasNewStream());
    }
}

TEST(QBPDFPageContentTest, SeveralStreamsAreMergedAndInstalledOnce)
{
    OnePage fixture("[10 0 R 11 0 R 12 0 R 13 0 R]");
    // Of these four, 11 (plain) and 12 (flattened imprint) belong to the page's own content. The
    // marker in 10 and the unflattened imprint in 13 must stay out of the merge.
    fixture.pdf.setStream(10, "/FolvexMarker true", "marker");
    fixture.pdf.setStream(11, "", "1 0 0 RG");
    fixture.pdf.setStream(12, "/FolvexImprint 1 /Flattened true", "flat");
    fixture.pdf.setStream(13, "/FolvexImprint 1 /Flattened false", "floating");
    fixture.open();
    const auto &page = fixture.page;

    page->parseContent();
    const auto merged = page->potentialNewStream();
    ASSERT_TRUE(merged);
    // Each merged stream is followed by a space, which keeps the last token of one from running
    // into the first of the next, as in "RGflat".
    EXPECT_EQ(decoded(merged), "1 0 0 RG flat ");
    // Parsing uses up no object number; installing takes the next one.
    EXPECT_EQ(merged->objectNumber(), 0u);
    // The object count doubles as the next free number. It is read before the second parse, so a
    // parse that reserved a number would show up as a higher count.
    const quint32 expectedNumber = fixture.document->objectCount();
    page->parseContent();
    EXPECT_EQ(fixture.document->objectCount(), expectedNumber);

    EXPECT_FALSE(page->isUsingNewStream());
    page->useNewStream();
    EXPECT_TRUE(page->isUsingNewStream());
    // The page dictionary is read only after useNewStream(), since that call is what rewrites
    // /Contents.
    const QBPDFObjectPtr contents = page->pageDictionary()->object(u"Contents"_s);
    ASSERT_TRUE(contents);
    // In place of the streams it was parsed from; the marker and the page object's drawing stay.
    EXPECT_EQ(contents->directObject(), "[ 10 0 R " + QByteArray::number(expectedNumber) + " 0 R 13 0 R ]");
    EXPECT_EQ(fixture.document->objectCount(), expectedNumber + 1);
    const auto installed = fixture.document->objectWithNumber(expectedNumber, 0, true)->resolvedStream();
    EXPECT_EQ(decoded(installed), "1 0 0 RG flat ");
    // The installed stream is compressed, so its text has to be compared through decoded() and not
    // as raw bytes.
    EXPECT_EQ(installed->dictionary()->object(u"Filter"_s)->directObject(), "/FlateDecode");

    // A second install changes nothing.
    page->useNewStream();
    EXPECT_EQ(page->pageDictionary()->object(u"Contents"_s)->directObject(), contents->directObject());
    EXPECT_EQ(fixture.document->objectCount(), expectedNumber + 1);
}

TEST(QBPDFPageContentTest, ObjectNumbersAreReservedOneByOne)
{
    const auto document = QBPDFDocument::create();
    // Raising the count to 7 makes 7 the next number handed out; two reservations give 7 and 8 and
    // leave the count at 9.
    qbpdf::documentDetail(*document).raiseObjectCount(7);
    EXPECT_EQ(qbpdf::documentDetail(*document).reserveObjectNumber(), 7u);
    EXPECT_EQ(qbpdf::documentDetail(*document).reserveObjectNumber(), 8u);
    EXPECT_EQ(document->objectCount(), 9u);
}

TEST(QBPDFPageContentTest, FontsByResourceName)
{
    // /Bad points at object 9, a plain number, so that entry must be logged and skipped while F1
    // is still registered.
    OnePage fixture("", "<< /Font << /F1 3 0 R /Bad 9 0 R >> >>");
    fixture.pdf.set(9, "42");
    fixture.open();
    const auto &page = fixture.page;
    // Has to exist before setupFontInfo() runs, or the message would not be captured.
    LogCapture log;
    page->setupFontInfo(page->pageDictionary()->object(u"Resources"_s), QString());
    EXPECT_TRUE(log.contains(u"Font \"Bad\" does not reference a valid font dictionary!"_s));
    ASSERT_TRUE(page->fontWithName(u"F1"_s));
    EXPECT_EQ(page->fontWithName(u"F1"_s)->fontName(), u"Helvetica"_s);

    const auto font = page->fontWithName(u"F1"_s);
    // A non-empty prefix is joined to the name with a dot, giving "Fm0.F2"; an empty one leaves
    // the name as it is.
    page->addFont(font, u"F2"_s, u"Fm0"_s);
    page->addFont(font, u"XF3"_s, QString());
    EXPECT_EQ(page->pageFonts().keys(), (QStringList{u"F1"_s, u"Fm0.F2"_s, u"XF3"_s}));
    // A bare name also finds a prefixed entry, but only after the dot: "F2" matches "Fm0.F2",
    // while "F3" does not match "XF3" although that ends in the same letters.
    EXPECT_EQ(page->fontWithName(u"F2"_s), font);
    EXPECT_FALSE(page->fontWithName(u"F3"_s));

    // The document's font list shares one font per dictionary between setups.
    page->resetContent();
    EXPECT_TRUE(page->pageFonts().isEmpty());
    // The second setup uses another prefix, yet looking up "F1" must return the very font obtained
    // before the reset.
    page->setupFontInfo(page->pageDictionary()->object(u"Resources"_s), u"P"_s);
    EXPECT_EQ(page->fontWithName(u"F1"_s), font);
    EXPECT_EQ(fixture.document->lookupFont(font->fontDictionary()), font);
}

TEST(QBPDFPageContentTest, AParsedTreeLivesInOneArenaThatGoesWithTheDocument)
{
    // The counter covers arenas beyond this test's own, so the checks compare with a starting
    // value and not with zero.
    const int arenasBefore = qbpdf::ParseArena::liveCount();
    {
        // The inner block destroys the fixture and the local `structure` before the final count;
        // either one surviving could keep the arena alive.
        OnePage one("5 0 R");
        one.pdf.setStream(5, "", "q 1 0 0 1 5 5 cm /P <</MCID 0>> BDC BT /F1 10 Tf (Hi) Tj ET EMC 0 0 10 10 re f Q");
        one.open();
        const auto structure = one.page->streamStructure();
        ASSERT_TRUE(structure && !structure->isUnusable());
        ASSERT_EQ(one.page->textBlobs().size(), 1);
        // Reading the structure and then the text blobs must add exactly one arena between them.
        EXPECT_EQ(qbpdf::ParseArena::liveCount(), arenasBefore + 1);
    }
    // Nothing of the tree, its blobs or paths holds the arena once the document is gone.
    EXPECT_EQ(qbpdf::ParseArena::liveCount(), arenasBefore);
}
