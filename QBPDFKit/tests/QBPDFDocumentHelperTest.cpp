/*
 * Opens documents whose page lists imprint streams and checks the display copy, which is the
 * original bytes followed by an update that writes the page again without those streams.
 * pageWithImprints builds the input; displayPageOf opens it and gives back the page dictionary
 * and, on request, the document's bytes. Other tests cover the cases that need no copy and the way
 * the update links to the older cross-reference section. The last test checks which numbers the
 * object tracker gives to new objects.
 */
#include <QBPDFKit/document/QBPDFDocument.h>
#include "document/QBPDFDocumentDetail.h"
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectReference.h>
#include <QBPDFKit/page/QBPDFPage.h>
#include "support/PdfBuilder.h"
#include "support/ToolRun.h"
#include "writer/QBPDFDocumentHelper.h"
#include "writer/QBPDFDocumentObjectTracker.h"

#include <gtest/gtest.h>

namespace {

// One page (3) inheriting its MediaBox, with a content stream (5), a stored page object (form
// 10) drawn by stream 9, and `contents` / `imprints` as given.
PdfBuilder pageWithImprints(const QByteArray &contents, const QByteArray &imprints, bool flattened = false)
{
    PdfBuilder pdf;
    pdf.set(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.set(2, "<< /Type /Pages /Kids [ 3 0 R ] /Count 1 /MediaBox [ 0 0 400 300 ] >>");
    pdf.set(3, "<< /Type /Page /Parent 2 0 R /Resources << /XObject << /FolvexImprint1 10 0 R >> >> /Contents " + contents
                   + " /FolvexImprints " + imprints + " >>");
    pdf.setStream(5, "", "0 0 1 rg 10 10 100 100 re f");
    // Stream 9 is tied to form 10 in two ways: by the FolvexImprint entry in its dictionary and by
    // the resource name it draws. Flattening changes the dictionary only, not the drawing.
    pdf.setStream(9, flattened ? "/FolvexImprint 10 0 R /Flattened true" : "/FolvexImprint 10 0 R", "q /FolvexImprint1 Do Q");
    pdf.setStream(10, "/Type /XObject /Subtype /Form /BBox [ 0 0 100 100 ] /FolvexLocation [ 200 10 ]",
                  "1 0 0 rg 0 0 100 100 re f");
    return pdf;
}

// The page of the document opened from `bytes`, and the document's bytes: the display copy.
std::shared_ptr<QBPDFObjectDictionary> displayPageOf(const QByteArray &bytes, QByteArray *copy = nullptr)
{
    // Being static, the list keeps each opened document until the program ends, so the dictionary
    // returned stays usable after the local pointer is gone.
    static QList<std::shared_ptr<QBPDFDocument>> openDocuments; // pages hold them weakly
    const auto document = QBPDFDocument::initWithData(bytes);
    if (!document)
        return nullptr;
    openDocuments.append(document);
    // Opening has already put the copy in place, so the document's own bytes are the ones to take
    // here.
    if (copy)
        *copy = *document->dataRepresentation();
    return document->pages().first()->pageDictionary();
}

}

TEST(QBPDFDocumentHelper, DisplayPagesLeaveOutImprintStreams)
{
    struct Case
    {
        QByteArray contents;
        QByteArray imprints;
        bool flattened;
        QByteArray expected;
        // What stays listed: a flattened stream is page content that later saves keep listed.
        QByteArray listed = {};
    };
    // In the first case stream 9 is listed and drops out, and the single stream left is written as
    // a bare reference. Flattened, it stays in Contents and in the list. In the third case
    // Contents is nothing but stream 9, which leaves an empty array. In the last case the list is
    // empty, so stream 9 stays although it draws the form.
    const Case cases[] = {
        {"[ 5 0 R 9 0 R ]", "[ 9 0 R ]", false, "5 0 R"},
        {"[ 5 0 R 9 0 R ]", "[ 9 0 R ]", true, "[ 5 0 R 9 0 R ]", "[ 9 0 R ]"},
        {"9 0 R", "[ 9 0 R ]", false, "[ ]"},
        {"[ 5 0 R 9 0 R ]", "[ ]", false, "[ 5 0 R 9 0 R ]"},
    };
    for (const Case &c : cases) {
        QByteArray copy;
        const auto page = displayPageOf(pageWithImprints(c.contents, c.imprints, c.flattened).build(), &copy);
        ASSERT_TRUE(page);
        EXPECT_EQ(page->dictionaryValue().value(u"Contents"_qs)->directObject(), c.expected) << c.contents.constData();
        const QBPDFObjectPtr listed = page->dictionaryValue().value(u"FolvexImprints"_qs);
        // A missing key gives a null pointer, compared here as an empty string. Only the flattened
        // case keeps its list; even the empty one is gone from the display page.
        EXPECT_EQ(listed ? listed->directObject() : QByteArray(), c.listed);
        // Written again under its own number, in its own tree: every reference to it holds.
        EXPECT_EQ(page->objectNumber(), 3u);
        EXPECT_EQ(page->dictionaryValue().value(u"Parent"_qs)->directObject(), "2 0 R");
        // This section heading means one entry, starting at object 3: the update's table covers
        // the page alone.
        EXPECT_TRUE(copy.contains("xref\n3 1\n")) << copy.constData();
    }
}

TEST(QBPDFDocumentHelper, NoCopyWithoutAPageObjectThePageHasRead)
{
    // Without its form the listed stream is nothing the application draws: it stays.
    PdfBuilder unread = pageWithImprints("[ 5 0 R 9 0 R ]", "[ 9 0 R ]");
    // Only the resources differ from the usual page. Stream 9 still names form 10, but the page no
    // longer leads to it.
    unread.set(3, "<< /Type /Page /Parent 2 0 R /Resources << >> /Contents [ 5 0 R 9 0 R ] /FolvexImprints [ 9 0 R ] >>");
    for (const QByteArray &bytes : {PdfBuilder::withPages(2).build(), unread.build()}) {
        const auto document = QBPDFDocument::initWithData(bytes);
        ASSERT_TRUE(document);
        // Both routes have to agree: the document keeps the bytes it was given, and asking the
        // helper directly yields nothing.
        EXPECT_EQ(*document->dataRepresentation(), bytes);
        EXPECT_TRUE(QBPDFDocumentHelper::documentHelperWithDocument(document)->displayCopyData().isEmpty());
    }
}

TEST(QBPDFDocumentHelper, DisplayCopyIsAnUpdateThatReadersAccept)
{
    const QByteArray bytes = pageWithImprints("[ 5 0 R 9 0 R ]", "[ 9 0 R ]").build();
    QByteArray copy;
    ASSERT_TRUE(displayPageOf(bytes, &copy));
    // The old bytes must stay unchanged at the front, because the offsets in their table are still
    // used for every object the update does not replace.
    ASSERT_TRUE(copy.startsWith(bytes));
    const QByteArray update = copy.mid(bytes.size());
    EXPECT_FALSE(update.contains("%PDF"));
    EXPECT_FALSE(update.contains("XRefStm")) << "the old section is a classic table";

    const auto reopened = QBPDFDocument::initWithData(copy);
    ASSERT_TRUE(reopened);
    EXPECT_EQ(qbpdf::documentDetail(*reopened).openAttempt(), 1);
    // Read as an ordinary file, the copy has to show the same reduced Contents as the display
    // page.
    EXPECT_EQ(reopened->pages().first()->pageDictionary()->dictionaryValue().value(u"Contents"_qs)->directObject(), "5 0 R");
    const auto check = runTool(u"qpdf"_qs, {u"--check"_qs, u"{in}"_qs}, copy);
    if (!check)
        GTEST_SKIP() << "qpdf is not installed";
    EXPECT_EQ(check->exitCode, 0) << check->output.constData();
}

TEST(QBPDFDocumentHelper, UpdateAfterACrossReferenceStreamNamesItTwiceAndStartsOnANewLine)
{
    PdfBuilder pdf = pageWithImprints("[ 5 0 R 9 0 R ]", "[ 9 0 R ]");
    pdf.setXrefForm(PdfBuilder::XrefForm::Stream);
    QByteArray bytes = pdf.build();
    bytes.chop(1); // no line end after "%%EOF"
    QByteArray copy;
    ASSERT_TRUE(displayPageOf(bytes, &copy));
    const QByteArray update = copy.mid(bytes.size());
    // Without a line end of its own, the update's first object would run into the marker, as in
    // "%%EOF3 0 obj".
    EXPECT_TRUE(update.startsWith("\n"));
    // This is the offset of the old section, which is a cross-reference stream. The new table
    // gives it under both keys, Prev and XRefStm.
    const QByteArray previous = QByteArray::number(pdf.startxref());
    EXPECT_TRUE(update.contains("/Prev " + previous));
    EXPECT_TRUE(update.contains("/XRefStm " + previous));
    // Every cross-reference stream needs a W entry for its field widths, so its absence shows that
    // the update uses a classic table.
    EXPECT_FALSE(update.contains("/W ["));
    const auto reopened = QBPDFDocument::initWithData(copy);
    ASSERT_TRUE(reopened);
    EXPECT_EQ(qbpdf::documentDetail(*reopened).openAttempt(), 1);
    EXPECT_EQ(reopened->CGPDFNumberOfPages(), 1);
    const auto check = runTool(u"qpdf"_qs, {u"--check"_qs, u"{in}"_qs}, copy);
    if (check) {
        EXPECT_EQ(check->exitCode, 0) << check->output.constData();
    }
}

TEST(QBPDFDocumentObjectTracker, NewObjectsFillGapsLowestFirstUnlessAppendOnly)
{
    PdfBuilder pdf = PdfBuilder::withPages(1); // objects 1 to 5
    for (quint32 number : {6u, 8u, 9u, 10u, 11u})
        pdf.set(number, "<< >>");
    const auto document = QBPDFDocument::initWithData(pdf.build());
    ASSERT_TRUE(document);
    const auto full = QBPDFDocumentObjectTracker::trackerWithDocument(document, false);
    // Numbers 1 to 6 and 8 to 11 are taken, so 7 is the only gap and 12 the first number past the
    // end. The list runs downwards with the lowest number last; 7 is given out first, then 12, and
    // with the list used up the next is 13.
    EXPECT_EQ(full->freeObjectNumbers(), (QList<quint32>{12, 7}));
    EXPECT_EQ(full->trackObject(QBPDFMakeDictionary({}))->objectNumber(), 7u);
    EXPECT_EQ(full->trackObject(QBPDFMakeDictionary({}))->objectNumber(), 12u);
    EXPECT_EQ(full->trackObject(QBPDFMakeDictionary({}))->objectNumber(), 13u);
    const auto own = document->objectWithNumber(5, 0, true);
    // An object that already has a number keeps it and comes back as the same pointer. Tracking it
    // twice adds it once, which with the three new ones makes four.
    EXPECT_EQ(full->trackObject(own), own);
    EXPECT_EQ(full->trackObject(own), own);
    EXPECT_EQ(full->trackedObjects().size(), 4);

    const auto append = QBPDFDocumentObjectTracker::trackerWithDocument(document, true);
    // In append-only mode gap 7 is left alone and numbering starts past the highest object. The 12
    // and 13 given out by the other tracker have no effect here.
    EXPECT_EQ(append->trackObject(QBPDFMakeDictionary({}), u"Pages"_qs)->objectNumber(), 12u);
    EXPECT_EQ(append->objectReferenceForKey(u"Pages"_qs)->objectNumber(), 12u);
    // Without a document there are no numbers to go by, so no tracker is made.
    EXPECT_FALSE(QBPDFDocumentObjectTracker::trackerWithDocument(nullptr, true));
}
