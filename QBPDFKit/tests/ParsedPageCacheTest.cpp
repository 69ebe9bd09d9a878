/*
 * Checks how parsed page content is released and rebuilt, mostly by lowering the cache's cost
 * limit. The tests build small PDFs in memory, prepare pages for search or selection, and look at
 * which ones still hold their tree and text. With a limit of 1, an insert pushes out earlier pages
 * unless an unsaved edit, selection data or a caller's pointer keeps content alive. Released pages
 * must read the same again, also with four threads competing.
 */
#include <QBPDFKit/document/QBPDFDocument.h>
#include "document/QBPDFDocumentDetail.h"
#include "document/ParsedPageCache.h"
#include <QBPDFKit/content/QBPDFStreamStructure.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectStream.h>
#include <QBPDFKit/codecs/QBPDFLazyData.h>
#include <QBPDFKit/page/QBPDFPage.h>
#include "support/PdfBuilder.h"

#include <gtest/gtest.h>

#include <thread>

using namespace Qt::StringLiterals;

namespace {

QByteArray pageContent(int number)
{
    return "BT /F1 12 Tf 72 700 Td (Page " + QByteArray::number(number) + " of the cache test) Tj ET";
}

std::shared_ptr<QBPDFDocument> documentOfPages(int count)
{
    std::vector<PdfBuilder::Page> pages;
    for (int number = 1; number <= count; ++number)
        pages.push_back({612, 792, pageContent(number)});
    return QBPDFDocument::initWithData(PdfBuilder::withPages(pages).build());
}

// Prepares every page's text and returns the texts, first to last.
QStringList preparedTexts(QBPDFDocument &document)
{
    QStringList texts;
    for (const auto &page : document.pages()) {
        page->prepareForSearch();
        texts.append(page->pageString());
    }
    return texts;
}

// Either part counts as held, so false means that both are gone. It must not ask
// streamStructure(), which hands out a tree even for a page nobody prepared and would undo the
// release being checked.
bool isHeld(QBPDFPage &page)
{
    return page.hasStreamStructure() || !page.pageTextBlobs().isEmpty();
}

} // namespace

TEST(ParsedPageCacheTest, PagesBeyondTheLimitLetTheirContentGoAndParseAgainTheSame)
{
    const auto document = documentOfPages(6);
    const auto &pages = document->pages();
    auto &cache = qbpdf::documentDetail(*document).parsedPageCache();
    pages.first()->prepareForSearch();
    // One prepared page serves as the unit, so the limit set below doesn't depend on how cost is
    // counted. A zero here would make that limit 0 as well.
    const quint64 onePage = cache.totalCost();
    ASSERT_GT(onePage, 0u);
    // Room for about two pages: the older ones go as the later ones come.
    cache.setCostLimit(onePage * 5 / 2);
    const QStringList texts = preparedTexts(*document);

    EXPECT_LE(cache.totalCost(), cache.costLimit());
    // With room for 2.5 pages, only pages 4 and 5 can remain after six preparations, so 0 to 3
    // must be gone. Page 4 is left unchecked.
    for (qsizetype k = 0; k < 4; ++k)
        EXPECT_FALSE(isHeld(*pages[k])) << "page " << k;
    EXPECT_TRUE(isHeld(*pages[5]));
    // The content stream's decoded bytes went with the tree.
    const auto stream = pages[0]->pageDictionary()->streamFor(u"Contents"_s);
    ASSERT_TRUE(stream);
    EXPECT_TRUE(stream->decodedData()->generatedData().isEmpty());

    // Asked again, a released page parses afresh into the same text and the same tree.
    for (qsizetype k = 0; k < pages.size(); ++k) {
        pages[k]->prepareForSearch();
        EXPECT_EQ(pages[k]->pageString(), texts[k]);
        EXPECT_EQ(pages[k]->streamStructure()->streamData().trimmed(), pageContent(int(k) + 1));
    }
}

TEST(ParsedPageCacheTest, EditedContentAndSelectionDataAreKeptWhenEvicted)
{
    const auto document = documentOfPages(3);
    const auto &pages = document->pages();
    pages[0]->streamStructure()->setModified(true); // an edit not yet written back
    pages[1]->prepareForSelection();
    qbpdf::documentDetail(*document).parsedPageCache().setCostLimit(1); // every insert evicts every earlier page
    pages[2]->prepareForSearch();

    EXPECT_TRUE(pages[0]->hasStreamStructure());
    EXPECT_TRUE(pages[0]->streamStructure()->modified());
    EXPECT_TRUE(pages[1]->preparedForSelection());
    EXPECT_FALSE(pages[1]->pageTextBlobs().isEmpty());
    // The selection cache lets the selection data go with the tree.
    pages[1]->doneWithSelection();
    EXPECT_FALSE(pages[1]->hasStreamStructure());
    // Of an edited page it keeps both: its text read again would come with a tree of its own.
    const auto edited = pages[0]->streamStructure();
    pages[0]->prepareForSelection();
    pages[0]->doneWithSelection();
    EXPECT_TRUE(pages[0]->preparedForSelection());
    EXPECT_FALSE(pages[0]->pageString().isEmpty());
    EXPECT_EQ(pages[0]->streamStructure(), edited);
}

TEST(ParsedPageCacheTest, ATreeHeldByACallerStaysUntilALaterInsertFindsItFree)
{
    const auto document = documentOfPages(3);
    const auto &pages = document->pages();
    // A second owner besides the page: while this pointer lives, eviction has to pass the tree
    // over, even with the limit of 1 exceeded.
    auto held = pages[0]->streamStructure();
    qbpdf::documentDetail(*document).parsedPageCache().setCostLimit(1);
    pages[1]->prepareForSearch();
    EXPECT_TRUE(pages[0]->hasStreamStructure()) << "busy: the caller still walks it";
    EXPECT_TRUE(pages[1]->hasStreamStructure()) << "the page just prepared is its caller's";

    // Another preparation has to follow, because evictions are made on insert. That insert also
    // takes page 1, which was spared earlier only as the page just prepared.
    held.reset();
    pages[2]->prepareForSearch();
    EXPECT_FALSE(pages[0]->hasStreamStructure());
    EXPECT_FALSE(pages[1]->hasStreamStructure());
    EXPECT_EQ(pages[2]->pageString(), u"Page 3 of the cache test\n"_s);
}

TEST(ParsedPageCacheTest, ThreadsReadingPagesOfASmallCacheEachGetWholeTexts)
{
    const auto document = documentOfPages(8);
    qbpdf::documentDetail(*document).parsedPageCache().setCostLimit(1);
    std::vector<std::thread> threads;
    std::atomic<int> wrong{0};
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&document, &wrong, t] {
            for (int round = 0; round < 20; ++round) {
                // Thread t starts at page t and moves on one page a round, wrapping at 8: thread 3
                // reads pages 3 to 7, then 0 in round 5. The threads thus keep crossing the same
                // pages.
                const qsizetype index = (t + round) % 8;
                const auto page = document->pages()[index];
                // Other threads' inserts evict the page at once: its text must not go between
                // the preparation that pageString makes and the read.
                if (!page->pageString().contains(u"Page %1 of"_s.arg(index + 1)))
                    ++wrong;
                page->prepareForSearch();
                // The local pointer shares ownership, so another thread's insert can't destroy the
                // tree while streamData() reads it.
                const auto structure = page->streamStructure();
                if (!structure || structure->streamData().trimmed() != pageContent(int(index) + 1))
                    ++wrong;
            }
        });
    }
    for (auto &thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
}

TEST(ParsedPageCacheTest, ReleasedContentLetsTheDecodedBytesOfItsFormsGo)
{
    PdfBuilder pdf;
    pdf.set(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.set(2, "<< /Type /Pages /Kids [4 0 R] /Count 1 >>");
    pdf.set(3, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    pdf.set(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Resources << /XObject << /Fm1 6 0 R >> >> "
               "/Contents 5 0 R >>");
    // The page's own stream only invokes /Fm1; the text and its font belong to form 6. Finding the
    // text therefore shows that the form was decoded too.
    pdf.setStream(5, "", "q /Fm1 Do Q");
    pdf.setStream(6, "/Type /XObject /Subtype /Form /BBox [0 0 300 200] /Resources << /Font << /F1 3 0 R >> >>",
                  "BT /F1 12 Tf 10 100 Td (Drawn by a form) Tj ET");
    const auto document = QBPDFDocument::initWithData(pdf.build());
    ASSERT_TRUE(document);
    const auto &page = document->pages().first();
    page->prepareForSearch();
    const QString text = page->pageString();
    ASSERT_TRUE(text.contains(u"Drawn by a form"_s));
    const auto form = document->objectWithNumber(6, 0, true)->asStream();
    // The bytes must be there before the release, or finding them empty afterwards would prove
    // nothing.
    ASSERT_FALSE(form->decodedData()->generatedData().isEmpty());

    ASSERT_EQ(page->releaseContentModel(), QBPDFPage::ContentRelease::Released);
    EXPECT_TRUE(form->decodedData()->generatedData().isEmpty());
    page->prepareForSearch();
    EXPECT_EQ(page->pageString(), text);
}
