/*
 * Checks how the page tree becomes the list of pages, for sound trees and for damaged ones. Each
 * test writes a tree by hand, with pages numbered from 10 on, opens it and compares object
 * numbers, indexes and boxes. Wrong counts, foreign leaves, cycles and a root without kids must
 * still give a usable list, and the log shows which path was taken. Two kinds of position occur:
 * pageNumber() follows the list, pageIndex() the order of /Kids in the tree. The last tests look
 * at when page dictionaries are read, including from several threads.
 */
#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/page/QBPDFPage.h>
#include "support/LogCapture.h"
#include "support/PdfBuilder.h"
#include "document/QBPDFDocumentDetail.h"

#include <thread>

#include <gtest/gtest.h>

namespace {

// A catalog (1), a root Pages node (2) with `rootBody`, and page dictionaries from 10 on.
PdfBuilder treeWithPages(const QByteArray &rootBody, int pageCount)
{
    PdfBuilder pdf;
    pdf.set(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.set(2, rootBody);
    // The width of each media box is 100 plus the position, so a box tells which page it came
    // from: object 13 is 103 wide. The parent is 2 for all of them, also where a test hangs them
    // under another node.
    for (int i = 0; i < pageCount; ++i)
        pdf.set(10 + i, "<< /Type /Page /Parent 2 0 R /MediaBox [ 0 0 " + QByteArray::number(100 + i) + " 200 ] >>");
    return pdf;
}

// kids(10, 3) gives "[ 10 0 R 11 0 R 12 0 R ]". The space before each reference also lets a caller
// insert another entry right after the bracket.
QByteArray kids(int first, int count)
{
    QByteArray text = "[";
    for (int i = 0; i < count; ++i)
        text += ' ' + QByteArray::number(first + i) + " 0 R";
    return text + " ]";
}

QList<quint32> pageNumbers(const std::shared_ptr<QBPDFDocument> &document)
{
    QList<quint32> numbers;
    for (const auto &page : document->pages())
        numbers.append(page->objectNumber());
    return numbers;
}

}

TEST(QBPDFDocumentPageTree, IntermediateNodesGiveDepthFirstOrderAndKeepIndexes)
{
    PdfBuilder pdf = treeWithPages("<< /Type /Pages /Kids [ 3 0 R 4 0 R 5 0 R ] /Count 10 >>", 10);
    pdf.set(3, "<< /Type /Pages /Parent 2 0 R /Kids " + kids(10, 3) + " /Count 3 >>");
    pdf.set(4, "<< /Type /Pages /Parent 2 0 R /Kids " + kids(13, 3) + " /Count 3 >>");
    pdf.set(5, "<< /Type /Pages /Parent 2 0 R /Kids " + kids(16, 4) + " /Count 4 >>");
    LogCapture log;
    const auto document = QBPDFDocument::initWithData(pdf.build());
    ASSERT_TRUE(document);
    EXPECT_EQ(pageNumbers(document), (QList<quint32>{10, 11, 12, 13, 14, 15, 16, 17, 18, 19}));
    // The message compares the root's three direct kids with its /Count of 10. That is normal for
    // a nested tree, so it is only logged and the bytes are not rewritten.
    EXPECT_TRUE(log.contains(u"Number of pages in Pages dictionary (3) is not equal to number of pages in document object (10)"_qs));
    // Object 17 is the second page of the third node; its index counts across all nodes, not
    // within its own.
    EXPECT_EQ(document->pages().at(7)->pageIndex(), 7u);
    EXPECT_EQ(document->wholeFileRewrites(), 0);
}

TEST(QBPDFDocumentPageTree, WrongCountFlattensTheTreeAndRebuildsTheBytes)
{
    // The root claims 12 pages while its one node lists 10. The pages really found decide, and
    // both /Count and /Kids of the root are corrected to them.
    PdfBuilder pdf = treeWithPages("<< /Type /Pages /Kids [ 3 0 R ] /Count 12 >>", 10);
    pdf.set(3, "<< /Type /Pages /Parent 2 0 R /Kids " + kids(10, 10) + " /Count 10 >>");
    LogCapture log;
    const auto document = QBPDFDocument::initWithData(pdf.build());
    ASSERT_TRUE(document);
    EXPECT_TRUE(log.contains(u"warning: pageObjects count (10) does not match pageCount (12)"_qs));
    EXPECT_EQ(document->pages().size(), 10);
    EXPECT_EQ(document->pagesObject()->object(u"Count"_qs)->longLongValue(), 10);
    EXPECT_EQ(document->pagesObject()->object(u"Kids"_qs)->arrayValue().size(), 10);
    // Changing the tree in memory is not enough: the bytes are rebuilt once, so that what reads
    // the file itself also sees ten pages.
    EXPECT_EQ(document->wholeFileRewrites(), 1);
    EXPECT_EQ(document->CGPDFNumberOfPages(), 10);
    EXPECT_EQ(pageNumbers(document), (QList<quint32>{10, 11, 12, 13, 14, 15, 16, 17, 18, 19}));
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(document->pages().at(i)->pageIndex(), quint32(i)) << "the rebuilt tree is flat";
    // These are the rebuilt bytes, not the ones passed in, so the corrected count must be in them.
    const QByteArray bytes = *document->dataRepresentation();
    EXPECT_TRUE(bytes.startsWith("%PDF-1.7\n")) << "the document's version is kept";
    EXPECT_TRUE(bytes.contains("/Count 10"));
}

TEST(QBPDFDocumentPageTree, LeafOfAnotherTypeBecomesAPageOfThePreviousSize)
{
    PdfBuilder pdf = treeWithPages("<< /Type /Pages /Kids [ 10 0 R 30 0 R 11 0 R ] /Count 3 >>", 2);
    // The annotation sits between pages 10 and 11, so it is known which page comes before it.
    pdf.set(30, "<< /Type /Annot /Subtype /Text /Rect [ 0 0 10 10 ] >>");
    LogCapture log;
    const auto document = QBPDFDocument::initWithData(pdf.build());
    ASSERT_TRUE(document);
    EXPECT_TRUE(log.contains(u"Expected Page or Pages object, found: Annot"_qs));
    ASSERT_EQ(document->pages().size(), 3);
    const auto replacement = document->pages().at(1)->pageDictionary();
    // The width 100 is that of page 10; page 11, which follows, would have given 101.
    EXPECT_EQ(replacement->object(u"MediaBox"_qs)->directObject(), "[ 0 0 100 200 ]");
    EXPECT_EQ(replacement->parentObjectNumber(), 2u);
}

TEST(QBPDFDocumentPageTree, CyclesAndEndlessNestingStop)
{
    PdfBuilder pdf = treeWithPages("<< /Type /Pages /Kids [ 3 0 R 10 0 R ] /Count 1 >>", 1);
    // The node lists its own parent and itself, so two different cycles are met before page 10,
    // the one real page, is reached.
    pdf.set(3, "<< /Type /Pages /Parent 2 0 R /Kids [ 2 0 R 3 0 R ] /Count 0 >>");
    const auto document = QBPDFDocument::initWithData(pdf.build());
    ASSERT_TRUE(document);
    EXPECT_EQ(pageNumbers(document), QList<quint32>{10});
}

TEST(QBPDFDocumentPageTree, RootWithoutKidsIsReplacedByAnOrphanPagesNode)
{
    PdfBuilder pdf = treeWithPages("<< /Type /Pages /Count 5 >>", 5);
    // Nothing refers to node 7; it can only be found by looking through the objects. Its pages
    // still name 2 as their parent.
    pdf.set(7, "<< /Type /Pages /Kids " + kids(10, 5) + " /Count 5 >>");
    LogCapture log;
    const auto document = QBPDFDocument::initWithData(pdf.build());
    ASSERT_TRUE(document);
    EXPECT_TRUE(log.contains(u"The repair attempt was successful, the document's page tree has been restored."_qs));
    EXPECT_EQ(document->pages().size(), 5);
    EXPECT_EQ(document->pagesObject()->objectNumber(), 7u);
    // Finding the node is only half the repair: the pages' parent and the catalog's /Pages must
    // both change from 2 to 7, or later walks up and down the tree would disagree.
    EXPECT_EQ(document->pages().at(0)->pageDictionary()->parentObjectNumber(), 7u);
    EXPECT_EQ(document->rootObject()->object(u"Pages"_qs)->objectNumber(), 7u);
}

TEST(QBPDFDocumentPageTree, FormSubmitInstructionPageIsNoticed)
{
    // The entry stands on the first page only. The value 1 has the lowest bit set and is noticed;
    // 2 has it clear and is not.
    for (const auto &[flags, expected] : {std::pair{1, true}, std::pair{2, false}}) {
        PdfBuilder pdf = treeWithPages("<< /Type /Pages /Kids " + kids(10, 2) + " /Count 2 >>", 2);
        pdf.set(10, "<< /Type /Page /Parent 2 0 R /MediaBox [ 0 0 100 100 ] /FolvexFlags " + QByteArray::number(flags) + " >>");
        const auto document = QBPDFDocument::initWithData(pdf.build());
        ASSERT_TRUE(document);
        EXPECT_EQ(document->hadFormSubmitInstructionsOnOpen(), expected) << flags;
    }
}

TEST(QBPDFDocumentPageTree, PageIndexesFollowTheKidsOrder)
{
    // Kids rising in object number, and kids that do not.
    for (const QByteArray &kidList : {kids(10, 3), QByteArray("[ 12 0 R 10 0 R 11 0 R ]")}) {
        const auto document = QBPDFDocument::initWithData(
            treeWithPages("<< /Type /Pages /Kids " + kidList + " /Count 3 >>", 3).build());
        ASSERT_TRUE(document);
        auto pages = document->pages();
        // A wrong index is set on purpose, so that the check fails if updatePageIndexes() leaves
        // existing values alone.
        pages.at(1)->setPageIndex(7);
        document->updatePageIndexes();
        for (quint32 i = 0; i < 3; ++i)
            EXPECT_EQ(document->pages().at(i)->pageIndex(), i) << kidList.constData();
        // Swapping the first and last page changes the list but not /Kids. The page now first has
        // number 0 but keeps index 2, its place in the tree.
        std::swap(pages[0], pages[2]);
        document->setPages(pages);
        document->updatePageIndexes();
        EXPECT_EQ(document->pages().at(0)->pageNumber(), 0u);
        EXPECT_EQ(document->pages().at(0)->pageIndex(), 2u) << kidList.constData();
        EXPECT_EQ(document->pages().at(1)->pageIndex(), 1u) << kidList.constData();
        EXPECT_EQ(document->pages().at(2)->pageIndex(), 0u) << kidList.constData();
    }
}

// Pages in object streams of several revisions under two intermediate nodes: the large tree is
// read ahead on several threads and still gives every page, in order, with its own dictionary;
// a node listing itself does not make the reading go round.
TEST(QBPDFDocumentPageTree, LargeTreeInObjectStreamsKeepsEveryPageInOrder)
{
    // 200 pages in 4 revisions make 50 each: objects 10 to 59 first, then 60 to 109, and so on up
    // to 209. Nodes 3 and 4 share them in halves, 10 to 109 and 110 to 209, so each half spans two
    // revisions.
    constexpr int kPages = 200;
    constexpr int kRevisions = 4;
    for (const bool selfListing : {false, true}) {
        PdfBuilder pdf;
        // A classic cross-reference table has no entry for an object inside an object stream, so
        // the stream form is needed, and it is chosen again for each update.
        pdf.setXrefForm(PdfBuilder::XrefForm::Stream);
        pdf.set(1, "<< /Type /Catalog /Pages 2 0 R >>");
        pdf.set(2, "<< /Type /Pages /Kids [ 3 0 R 4 0 R ] /Count " + QByteArray::number(kPages) + " >>");
        pdf.set(3, "<< /Type /Pages /Parent 2 0 R /Kids " + kids(10, kPages / 2) + " /Count " + QByteArray::number(kPages / 2) + " >>");
        QByteArray secondHalf = kids(10 + kPages / 2, kPages / 2);
        // The node is put before its pages, so it meets itself before it has given any of them.
        // Its /Count stays at 100, as the extra entry adds no page.
        if (selfListing)
            secondHalf.insert(1, " 4 0 R");
        pdf.set(4, "<< /Type /Pages /Parent 2 0 R /Kids " + secondHalf + " /Count " + QByteArray::number(kPages / 2) + " >>");
        for (int revision = 0; revision < kRevisions; ++revision) {
            if (revision > 0) {
                pdf.startUpdate();
                pdf.setXrefForm(PdfBuilder::XrefForm::Stream);
            }
            for (int i = revision * kPages / kRevisions; i < (revision + 1) * kPages / kRevisions; ++i)
                pdf.setCompressed(quint32(10 + i), "<< /Type /Page /Parent " + QByteArray(i < kPages / 2 ? "3" : "4")
                                                       + " 0 R /MediaBox [ 0 0 " + QByteArray::number(100 + i) + " 200 ] >>");
        }
        LogCapture log;
        const auto document = QBPDFDocument::initWithData(pdf.build());
        ASSERT_TRUE(document) << selfListing;
        ASSERT_EQ(document->pages().size(), kPages) << selfListing;
        for (int i = 0; i < kPages; ++i) {
            // The number shows the order is right and the width that the dictionary belongs to
            // that number, which results from several threads could mix up.
            EXPECT_EQ(document->pages().at(i)->objectNumber(), quint32(10 + i)) << i;
            EXPECT_EQ(document->pages().at(i)->mediaBox().width(), 100 + i) << i;
        }
        const bool skipped = std::any_of(log.lines().cbegin(), log.lines().cend(),
                                         [](const QString &line) { return line.endsWith(u"met again or nested too deep"); });
        EXPECT_EQ(skipped, selfListing);
    }
}

TEST(QBPDFDocumentPageTree, PagesWaitToBeParsedUntilUsed)
{
    PdfBuilder pdf = treeWithPages("<< /Type /Pages /Count 5 /Kids " + kids(10, 5) + " >>", 5);
    // A Type only a parse reads: kept in object 9.
    pdf.set(9, "/Page");
    // The /Type is a reference, so the text of the page alone does not say what it is. This page
    // may be parsed early, which is why index 3 is left out of the check below.
    pdf.set(13, "<< /Type 9 0 R /Parent 2 0 R /MediaBox [ 0 0 103 200 ] >>");
    const auto document = QBPDFDocument::initWithData(pdf.build(), {{QBPDFDocumentOptionNoRemoveRotationKey, true}});
    ASSERT_TRUE(document);
    // Asking for object numbers must not parse anything, since the next check still expects
    // unparsed dictionaries.
    ASSERT_EQ(pageNumbers(document), (QList<quint32>{10, 11, 12, 13, 14}));
    // The first page is read for its flags; the others were walked by their text alone.
    for (int index : {1, 2, 4})
        EXPECT_FALSE(document->pages().at(index)->pageDictionary()->isParsed()) << index;
    // Asking for the box parses a page on demand, and the result must be the same whether it was
    // read early or late.
    for (int index = 0; index < 5; ++index)
        EXPECT_EQ(document->pages().at(index)->mediaBox().width(), 100 + index) << index;
}

TEST(QBPDFDocumentPageTree, PagesAreFoundByTheirReferencesAndReadOnFirstUse)
{
    // A node passing its MediaBox and Rotate down to two pages, one of which turns further, and
    // a page with boxes of its own.
    PdfBuilder pdf = treeWithPages("<< /Type /Pages /Count 3 /Kids [ 3 0 R 12 0 R ] >>", 0);
    pdf.set(3, "<< /Type /Pages /Parent 2 0 R /Kids [ 10 0 R 11 0 R ] /Count 2 /MediaBox [ 0 0 300 400 ] /Rotate 90 >>");
    pdf.set(10, "<< /Type /Page /Parent 3 0 R >>");
    pdf.set(11, "<< /Type /Page /Parent 3 0 R /Rotate 180 >>");
    pdf.set(12, "<< /Type /Page /Parent 2 0 R /MediaBox [ 0 0 500 600 ] /CropBox [ 10 20 110 220 ] >>");
    const auto document = QBPDFDocument::initWithData(pdf.build(), {{QBPDFDocumentOptionNoRemoveRotationKey, true}});
    ASSERT_TRUE(document);
    const auto pages = document->pages();
    ASSERT_EQ(pageNumbers(document), (QList<quint32>{10, 11, 12}));
    // Pages 10, 11 and 12 stand in this order in the list, so the index gives the object number
    // directly.
    const auto unread = [&](int index) { return qbpdf::documentDetail(*document).isUnreadObject(10 + index, 0); };
    // Numbers, positions and equality come from the references (the first page is read for its flags).
    for (int index = 0; index < 3; ++index)
        EXPECT_EQ(document->indexForPage(pages.at(index)), quint64(index));
    EXPECT_FALSE(pages.at(1)->isEqual(*pages.at(2)));
    // Searching and comparing the pages above must not have read these two, or the threads below
    // would no longer race for the first read.
    EXPECT_TRUE(unread(1) && unread(2));

    // Threads asking at once find the one dictionary the store holds.
    std::vector<std::shared_ptr<QBPDFObjectDictionary>> found(8);
    // The vector has its full size beforehand, so each thread writes to a slot of its own through
    // a reference that stays valid. The slots are compared only after all threads have joined.
    std::vector<std::thread> threads;
    for (auto &each : found)
        threads.emplace_back([&each, &pages] { each = pages.at(1)->pageDictionary(); });
    for (auto &thread : threads)
        thread.join();
    ASSERT_TRUE(found.front());
    for (const auto &each : found)
        EXPECT_EQ(each, found.front());
    // The dictionary the threads got must also be the one stored under number 11. A second copy
    // would let changes to the page miss the document.
    EXPECT_EQ(document->objectWithNumber(11, 0, true), found.front());
    EXPECT_FALSE(unread(1));

    EXPECT_EQ(pages.at(0)->mediaBox(), QRectF(0, 0, 300, 400));
    EXPECT_EQ(pages.at(0)->rotationAngle(), 90u);
    EXPECT_EQ(pages.at(1)->mediaBox(), QRectF(0, 0, 300, 400));
    // The page's own /Rotate replaces the inherited 90; the two are not added up to 270.
    EXPECT_EQ(pages.at(1)->rotationAngle(), 180u);
    EXPECT_EQ(pages.at(2)->mediaBox(), QRectF(0, 0, 500, 600));
    // The PDF box gives two corners and QRectF a corner and a size: from 10 to 110 is a width of
    // 100, from 20 to 220 a height of 200.
    EXPECT_EQ(pages.at(2)->cropBox(), QRectF(10, 20, 100, 200));
    // Page 12 hangs directly under the root, so the rotation of node 3 does not reach it.
    EXPECT_EQ(pages.at(2)->rotationAngle(), 0u);
}
