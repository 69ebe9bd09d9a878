/*
 * Checks the page list of a document: access by index, inserting, removing, replacing, finding a
 * page by its reference, and undoing changes. The documents come from PdfBuilder and their pages
 * are compared as shared pointers, so equality means the same page object and not one with equal
 * content. UndoRecorder plays the undo manager by keeping the callbacks the document hands over
 * with each change. Positions count from zero, and kNotFound stands for a page that is not in the
 * list.
 */
#include <QBPDFKit/document/QBPDFDocument.h>
#include "document/QBPDFDocumentDetail.h"
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectReference.h>
#include <QBPDFKit/page/QBPDFPage.h>
#include "support/PdfBuilder.h"

#include <gtest/gtest.h>

namespace {

using Pages = QList<std::shared_ptr<QBPDFPage>>;

std::shared_ptr<QBPDFDocument> threePages()
{
    const auto document = QBPDFDocument::initWithData(PdfBuilder::withPages(3).build());
    EXPECT_TRUE(document);
    return document;
}

// Collects the inverse operations the document registers as an undo manager does: what is
// registered while undoing is the redo.
struct UndoRecorder
{
    QList<std::function<void()>> undos;
    QList<std::function<void()>> redos;
    bool undoing = false;
    void attach(QBPDFDocument &document)
    {
        // The callback keeps a pointer to this recorder, so the recorder must stay alive and in
        // place for as long as the document can still report changes.
        document.setPageListUndoRegistrar([this](std::function<void()> undo) { (undoing ? redos : undos).append(std::move(undo)); });
    }
    void undoLast()
    {
        // The document registers the inverse while the undo runs, so the flag must be set around
        // the call; otherwise the redo would land among the undos.
        undoing = true;
        // The entry leaves the list before it runs, so it cannot be run a second time.
        undos.takeLast()();
        undoing = false;
    }
};

}

TEST(QBPDFDocumentPageList, IndexesAtOrPastTheEndAreRefused)
{
    const auto document = threePages();
    const Pages original = document->pages();
    struct Case { quint64 index; std::shared_ptr<QBPDFPage> expected; };
    // With three pages, 2 is the last valid index. kNotFound is an index value too and must be
    // refused like other large ones, since a caller may pass on a failed search.
    for (const Case &test : {Case{2, original.at(2)}, Case{3, nullptr}, Case{5, nullptr}, Case{QBPDFDocument::kNotFound, nullptr}})
        EXPECT_EQ(document->pageAtIndex(test.index), test.expected) << test.index;
    EXPECT_EQ(QBPDFDocument::create()->pageAtIndex(0), nullptr);

    EXPECT_FALSE(document->removePageAtIndex(3));
    EXPECT_FALSE(document->removePageAtIndex(QBPDFDocument::kNotFound));
    // Inserting at the count itself would append, but 99 leaves a gap after the three pages.
    EXPECT_FALSE(document->insertPage(original.at(0), 99));
    EXPECT_FALSE(QBPDFDocument::create()->removePageAtIndex(0));
    EXPECT_EQ(document->pages(), original);
}

TEST(QBPDFDocumentPageList, InsertRemoveAndFind)
{
    const auto document = threePages();
    const Pages original = document->pages();
    EXPECT_FALSE(document->insertPage(original.at(1), 1)); // the very page is already there
    const auto other = QBPDFDocument::initWithData(PdfBuilder::withPages(1).build());
    const auto foreign = other->pageAtIndex(0);
    ASSERT_TRUE(document->insertPage(foreign, 3)); // the count appends
    EXPECT_EQ(document->pageCount(), 4u);
    EXPECT_EQ(document->pageAtIndex(3), foreign);
    // The page came from another document, where its number was 0; it now follows its place in
    // this list.
    EXPECT_EQ(foreign->pageNumber(), 3u);
    EXPECT_EQ(document->indexForPage(original.at(2)), 2u);

    ASSERT_TRUE(document->removePageAtIndex(0));
    EXPECT_EQ(document->pages(), (Pages{original.at(1), original.at(2), foreign}));
    EXPECT_EQ(document->indexForPage(original.at(0)), QBPDFDocument::kNotFound);

    const auto reference = QBPDFMakeReference(original.at(2)->pageDictionary());
    EXPECT_EQ(document->pageForReference(reference), original.at(2));
    // The removed page still has its dictionary, but a reference to it no longer finds a page.
    EXPECT_EQ(document->pageForReference(QBPDFMakeReference(original.at(0)->pageDictionary())), nullptr);
}

TEST(QBPDFDocumentPageList, FindsAReboundPageByItsNewAndItsOldReference)
{
    const auto document = threePages();
    const auto page = document->pageAtIndex(1);
    const auto oldReference = QBPDFMakeReference(page->pageDictionary());
    ASSERT_EQ(document->pageForReference(oldReference), page); // builds the lookup before the change

    // The page is rebound as a move would do it: reserve a number, copy the dictionary under that
    // number, store the copy, and only then point the page to it. A lookup built earlier knows
    // only the old number.
    const quint32 number = qbpdf::documentDetail(*document).reserveObjectNumber();
    const auto rebound = std::static_pointer_cast<QBPDFObjectDictionary>(page->pageDictionary()->copyWithDocument(qbpdf::objectHolder(document), number, 0));
    document->setObject(rebound, number, 0);
    page->setPageDictionary(rebound);

    EXPECT_EQ(document->pageForReference(QBPDFMakeReference(rebound)), page);
    EXPECT_EQ(document->pageForReference(oldReference), page);
    // The neighbour is checked as well, so that updating one entry has not disturbed the others.
    EXPECT_EQ(document->pageForReference(QBPDFMakeReference(document->pageAtIndex(2)->pageDictionary())),
              document->pageAtIndex(2));
}

TEST(QBPDFDocumentPageList, EveryChangeRegistersItsInverseAndUndoRegistersTheRedo)
{
    const auto document = threePages();
    UndoRecorder undo;
    undo.attach(*document);
    const Pages p = document->pages();
    const auto other = QBPDFDocument::initWithData(PdfBuilder::withPages(1).build());

    // With pages 0, 1, 2 and the new page x, the list becomes 0 x 1 2, after the removal 0 x 1,
    // and after the reordering 1 0 x. Each step registers one inverse.
    ASSERT_TRUE(document->insertPage(other->pageAtIndex(0), 1));
    const Pages afterInsert = document->pages();
    ASSERT_TRUE(document->removePageAtIndex(3));
    const Pages afterRemove = document->pages();
    document->setPagesFromArray({afterRemove.at(2), afterRemove.at(0), afterRemove.at(1)});
    ASSERT_EQ(undo.undos.size(), 3);

    undo.undoLast();
    EXPECT_EQ(document->pages(), afterRemove);
    undo.undoLast();
    EXPECT_EQ(document->pages(), afterInsert);
    undo.undoLast();
    EXPECT_EQ(document->pages(), p);
    // Page numbers must go back along with the order, not just the list itself.
    for (qsizetype i = 0; i < p.size(); ++i)
        EXPECT_EQ(p.at(i)->pageNumber(), quint32(i));
    // Redoing the first undone step, the last registered, gives the list after the insert back.
    ASSERT_EQ(undo.redos.size(), 3);
    undo.redos.takeLast()();
    EXPECT_EQ(document->pages(), afterInsert);
}
