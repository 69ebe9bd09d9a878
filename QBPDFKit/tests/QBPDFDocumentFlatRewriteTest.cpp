/*
 * Rewrites whole documents as plain objects followed by one classic cross-reference table, and
 * checks the resulting bytes. A test builds its input, opens it, may change it through setObject
 * or setPages, and then takes the output from changedDocData, writeChangedDocData or
 * updateDocData; the last also makes the open document read itself again from the rewrite. Many
 * expectations are exact byte strings, blanks and line ends included. External tools check the
 * result as well where they are installed, and a missing tool fails no test.
 */
#include <QBPDFKit/document/QBPDFDocument.h>
#include "document/QBPDFDocumentDetail.h"
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/page/QBPDFPage.h>
#include "support/LogCapture.h"
#include "support/PdfBuilder.h"
#include "support/ToolRun.h"

#include <QBuffer>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// A document whose page tree and fonts lie in an object stream.
PdfBuilder withObjectStream()
{
    PdfBuilder pdf;
    // Objects inside an object stream can only be located through a cross-reference stream, as a
    // classic table has no entry type for them.
    pdf.setXrefForm(PdfBuilder::XrefForm::Stream);
    pdf.setCompressed(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.setCompressed(2, "<< /Type /Pages /Kids [ 3 0 R ] /Count 1 >>");
    pdf.set(3, "<< /Type /Page /Parent 2 0 R /MediaBox [ 0 0 300 300 ] /Resources << /Font << /F1 5 0 R >> >> /Contents 4 0 R >>");
    // A stream cannot itself lie in an object stream, so the page contents stay an object of their
    // own.
    pdf.setStream(4, "", "BT /F1 24 Tf 20 150 Td (Flat) Tj ET");
    pdf.setCompressed(5, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    pdf.setTrailer("/Root 1 0 R /Info 9 0 R");
    pdf.set(9, "<< /Title (Rewritten) >>");
    return pdf;
}

}

TEST(QBPDFDocumentFlatRewrite, ExpandsObjectStreamsIntoOneClassicTable)
{
    const auto document = QBPDFDocument::initWithData(withObjectStream().build());
    ASSERT_TRUE(document);
    const QBPDFArrayList before = document->allObjectsSorted(true, false);
    // Object number 0 heads the free list and is no real object, so it can stand for "not found".
    quint32 objectStream = 0;
    // The builder chooses the number of the object stream, so it is looked up by its Type. Objects
    // without a dictionary or a Type are passed over.
    for (const auto &entry : before) {
        const auto dictionary = entry->resolvedDictionary();
        if (dictionary && dictionary->type() && dictionary->type()->stringValue() == u"ObjStm")
            objectStream = entry->objectNumber();
    }
    ASSERT_NE(objectStream, 0u);

    const QByteArray rewrite = document->changedDocData();
    // Object 1 lay in the object stream; here it follows the header directly as a plain object.
    EXPECT_TRUE(rewrite.startsWith("%PDF-1.7\n1 0 obj\n<<"));
    EXPECT_FALSE(rewrite.contains("/ObjStm"));
    EXPECT_FALSE(rewrite.contains("/XRef"));
    // Prev would point to an older section, and a full rewrite has none.
    EXPECT_FALSE(rewrite.contains("/Prev"));
    EXPECT_TRUE(rewrite.contains("/Info 9 0 R"));
    // The members now stand on their own, so the number of their container answers a null object
    // in the open document too.
    EXPECT_EQ(document->objectWithNumber(objectStream, 0, true)->objectType(), QBPDFObjectTypeNull);

    const auto check = runTool(u"qpdf"_qs, {u"--check"_qs, u"{in}"_qs}, rewrite);
    // GTEST_SKIP leaves the test at once, so the text check below is not reached either. The byte
    // checks above have already counted.
    if (!check)
        GTEST_SKIP() << "qpdf is not installed";
    EXPECT_EQ(check->exitCode, 0) << check->output.constData();
    // The word is drawn by the content stream, so finding it shows that page, contents and font
    // are still connected.
    const auto text = runTool(u"pdftotext"_qs, {u"{in}"_qs, u"-"_qs}, rewrite);
    if (text) {
        EXPECT_TRUE(text->output.contains("Flat"));
    }
}

TEST(QBPDFDocumentFlatRewrite, EntriesAreTwentyBytesWithTheDocumentLineEnd)
{
    for (const QByteArray &eol : {QByteArray("\r\n"), QByteArray("\n")}) {
        const auto document = QBPDFDocument::initWithData(PdfBuilder::withPages({PdfBuilder::Page{}}, {}, eol).build());
        ASSERT_TRUE(document);
        const QByteArray rewrite = document->changedDocData();
        // An entry is 10 digits, a blank, 5 digits, a blank and a letter, 18 bytes in all, so its
        // line end must fill two more. "\r\n" does so by itself, while "\n" needs a blank before
        // it.
        const QByteArray entryEnd = eol.size() == 2 ? eol : " " + eol;
        // The one-page document has objects 1 to 5. With entry 0, the head of the free list, that
        // makes six entries, of which the five in use are counted below.
        EXPECT_TRUE(rewrite.contains("xref" + eol + "0 6" + eol + "0000000000 65535 f" + entryEnd));
        EXPECT_TRUE(rewrite.endsWith("%%EOF" + eol));
        // Latin-1 turns each byte into one character, so the pattern works on the file's bytes as
        // they are.
        const QRegularExpression entry(QStringLiteral("\\d{10} \\d{5} n") + QRegularExpression::escape(QString::fromLatin1(entryEnd)));
        EXPECT_EQ(QString::fromLatin1(rewrite).count(entry), 5);
    }
}

TEST(QBPDFDocumentFlatRewrite, GapsAreFreeAndSizeIsOnePastTheHighestNumber)
{
    PdfBuilder pdf = PdfBuilder::withPages(1);
    // The page takes objects 1 to 5, so 6 and 7 are missing, 8 is null and 9 is the highest. The
    // table runs from 0 to 9, which gives ten entries and a Size of 10.
    pdf.set(9, "<< /Unused true >>");
    pdf.set(8, "null");
    const auto document = QBPDFDocument::initWithData(pdf.build());
    ASSERT_TRUE(document);
    const QByteArray rewrite = document->changedDocData();
    EXPECT_TRUE(rewrite.contains("0 10\n"));
    EXPECT_TRUE(rewrite.contains("0000000000 00000 f \n0000000000 00000 f \n0000000000 00000 f \n")) << "6, 7 and 8";
    // PDF treats a reference to a missing object as null, so a null object needs no body and its
    // entry can be free.
    EXPECT_FALSE(rewrite.contains("8 0 obj"));
    EXPECT_TRUE(rewrite.contains("/Size 10"));
}

TEST(QBPDFDocumentFlatRewrite, HugeObjectNumbersAreNotWritten)
{
    QByteArray bytes = PdfBuilder::withPages(1).build();
    const auto document = QBPDFDocument::initWithData(bytes);
    ASSERT_TRUE(document);
    // The number fits into 32 bits, but a table reaching up to it would need four billion entries
    // of 20 bytes, about 80 GB.
    document->setObject(QBPDFMakeDictionaryWithID({}, qbpdf::objectHolder(document), 4000000000u, 0), 4000000000u, 0);
    LogCapture log;
    const QByteArray rewrite = document->changedDocData();
    // A loose bound: it allows for changes in layout but not for a table filled up to the huge
    // number.
    EXPECT_LT(rewrite.size(), bytes.size() * 2);
    EXPECT_TRUE(log.contains(u"Not writing object with out-of-range number 4000000000"_qs));
}

TEST(QBPDFDocumentFlatRewrite, UpdateDocDataRereadsThePagesFromTheRewrite)
{
    const auto document = QBPDFDocument::initWithData(PdfBuilder::withPages(3).build());
    ASSERT_TRUE(document);
    auto pages = document->pages();
    pages.removeAt(1);
    document->setPages(pages);
    document->updateDocData();
    EXPECT_EQ(document->pages().size(), 2);
    EXPECT_EQ(document->CGPDFNumberOfPages(), 2);
    EXPECT_TRUE(document->pastDecryption());
    // With index 1 removed, the former third page moves up to that place, under object number 8.
    EXPECT_EQ(document->pages().at(1)->objectNumber(), 8u);
    // The page dictionaries read back must belong to this document object, not to another one
    // opened on the same bytes.
    EXPECT_EQ(document->pages().at(1)->pageDictionary()->document(), document);
    const auto reopened = QBPDFDocument::initWithData(*document->dataRepresentation());
    ASSERT_TRUE(reopened);
    EXPECT_EQ(reopened->pages().size(), 2);
    // A count of 1 means that the written bytes opened without a second try.
    EXPECT_EQ(qbpdf::documentDetail(*reopened).openAttempt(), 1);
}

// A long page list is read back on several threads: every page keeps its own dictionary.
TEST(QBPDFDocumentFlatRewrite, UpdateDocDataRereadsManyPagesInOrder)
{
    constexpr int kPages = 150;
    std::vector<PdfBuilder::Page> sizes;
    // Each page gets its own width, 100 + i. Once the first page is removed, the page at index i
    // must be 101 + i wide, so a swapped or repeated page shows up at once.
    for (int i = 0; i < kPages; ++i)
        sizes.push_back({double(100 + i), 200, "0 g"});
    const auto document = QBPDFDocument::initWithData(PdfBuilder::withPages(sizes).build());
    ASSERT_TRUE(document);
    auto pages = document->pages();
    pages.removeAt(0);
    document->setPages(pages);
    document->updateDocData();
    // An assertion, because the loop indexes the list up to this size.
    ASSERT_EQ(document->pages().size(), kPages - 1);
    for (int i = 0; i < kPages - 1; ++i) {
        const auto page = document->pages().at(i);
        EXPECT_EQ(page->pageDictionary()->document(), document) << i;
        EXPECT_EQ(page->mediaBox().width(), 101 + i) << i;
    }
}

TEST(QBPDFDocumentFlatRewrite, ObjectsNeverReadGoOutAsTheirTextAndDamagedOnesAsTheParserMendsThem)
{
    PdfBuilder pdf = withObjectStream();
    // The uneven blanks are a marker: writing the object from its parsed form would even them out,
    // so finding them again shows that the text was copied.
    pdf.set(10, "<</Spacing[1 2   3]/Self 10 0 R>>");
    pdf.setCompressed(11, "<</Packed(kept as written)>>");
    // A stream whose Length is wrong: the parser finds its end.
    pdf.set(12, "<< /Length 99 >>\nstream\nabcdef\nendstream");
    const auto document = QBPDFDocument::initWithData(pdf.build());
    ASSERT_TRUE(document);
    const QByteArray rewrite = document->changedDocData();
    EXPECT_TRUE(rewrite.contains("10 0 obj\n<</Spacing[1 2   3]/Self 10 0 R>>\nendobj\n"));
    EXPECT_TRUE(rewrite.contains("11 0 obj\n<</Packed(kept as written)>>\nendobj\n"));
    // "abcdef" is six bytes, and the line end before endstream does not count, so the stated 99
    // has to become 6.
    EXPECT_TRUE(rewrite.contains("/Length 6"));
    const auto check = runTool(u"qpdf"_qs, {u"--check"_qs, u"{in}"_qs}, rewrite);
    if (!check)
        GTEST_SKIP() << "qpdf is not installed";
    EXPECT_EQ(check->exitCode, 0) << check->output.constData();
}

TEST(QBPDFDocumentFlatRewrite, WrittenToADeviceAsItIsMadeTheBytesAreTheSame)
{
    PdfBuilder pdf = withObjectStream();
    // Larger than one part of the output, so that it goes out in several.
    pdf.setStream(10, "", QByteArray(3 << 20, 'x'));
    const auto document = QBPDFDocument::initWithData(pdf.build());
    ASSERT_TRUE(document);
    QBuffer device;
    ASSERT_TRUE(device.open(QIODevice::WriteOnly));
    // This call and changedDocData further down each make a rewrite of their own, which is why the
    // ID has to be taken out before comparing.
    ASSERT_TRUE(document->writeChangedDocData(device));
    // The second ID string is new with every rewrite.
    const QRegularExpression id(QStringLiteral("/ID \\[[^\\]]*\\]"));
    const auto withoutID = [&id](const QByteArray &bytes) { return QString::fromLatin1(bytes).remove(id); };
    EXPECT_EQ(withoutID(device.data()), withoutID(document->changedDocData()));

    QBuffer full;
    // Opened for reading only, the buffer refuses every write, and that failure has to reach the
    // caller as false.
    full.open(QIODevice::ReadOnly);
    EXPECT_FALSE(document->writeChangedDocData(full)) << "a device that takes nothing";
}

TEST(QBPDFDocumentFlatRewrite, ObjectsOfLaterGenerationsKeepTheirGeneration)
{
    PdfBuilder pdf = withObjectStream();
    // The last argument is the generation. References name number and generation together, so
    // writing this object as "10 0 obj" would leave a reference "10 1 R" without a target.
    pdf.set(10, "<< /Reused true >>", 1);
    const auto document = QBPDFDocument::initWithData(pdf.build());
    ASSERT_TRUE(document);
    const QByteArray rewrite = document->changedDocData();
    EXPECT_TRUE(rewrite.contains("10 1 obj\n<< /Reused true >>\nendobj\n"));
    EXPECT_TRUE(rewrite.contains("1 0 obj\n"));
}
