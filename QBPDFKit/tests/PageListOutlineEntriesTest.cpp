/*
 * Checks that outline items leave and return together with the pages they lead to. The tests share
 * one four-page document built from raw PDF objects, change its page list or call a page's own
 * outline methods, and compare the whole outline as one string of title:page with children in
 * brackets. Removed items are parked on the page object itself, so a test takes its pointer to the
 * page before removing it.
 */
#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/navigation/QBPDFDestination.h>
#include <QBPDFKit/navigation/QBPDFOutline.h>
#include <QBPDFKit/page/QBPDFPage.h>
#include "support/OutlineShape.h"
#include "support/PdfBuilder.h"

#include <gtest/gtest.h>

namespace {

// Four pages (objects 4, 6, 8, 10) and the outline A→1, B→2 [B1→3, B2→2], C→4.
std::shared_ptr<QBPDFDocument> outlinedDocument()
{
    PdfBuilder pdf = PdfBuilder::withPages(4);
    pdf.set(1, "<< /Type /Catalog /Pages 2 0 R /Outlines 20 0 R >>");
    // Items 21 to 23 form the top level through /Next, and 24 and 25 hang below B through its
    // /First; there is no /Prev, /Parent or /Count to read the tree by.
    pdf.set(20, "<< /Type /Outlines /First 21 0 R >>");
    pdf.set(21, "<< /Title (A) /Next 22 0 R /Dest [4 0 R /Fit] >>");
    pdf.set(22, "<< /Title (B) /Next 23 0 R /Dest [6 0 R /Fit] /First 24 0 R >>");
    pdf.set(23, "<< /Title (C) /Dest [10 0 R /Fit] >>");
    pdf.set(24, "<< /Title (B1) /Next 25 0 R /Dest [8 0 R /Fit] >>");
    pdf.set(25, "<< /Title (B2) /Dest [6 0 R /Fit] >>");
    return QBPDFDocument::initWithData(pdf.build());
}

QStringList titles(const QList<std::shared_ptr<QBPDFOutline>> &items)
{
    QStringList result;
    for (const auto &item : items)
        result.append(item->title());
    return result;
}

}

TEST(PageListOutlineEntries, RemovedPagesTakeTheirItemsAlongAndUndoPutsThemBack)
{
    const auto document = outlinedDocument();
    ASSERT_TRUE(document);
    std::function<void()> undo;
    // Keeps the undo step the document registers for a page change; a later registration would
    // replace it.
    document->setPageListUndoRegistrar([&undo](std::function<void()> registered) { undo = std::move(registered); });
    const auto second = document->pageAtIndex(1);

    ASSERT_TRUE(document->removePageAtIndex(1));
    EXPECT_EQ(outlineShape(document->outlineRoot()), u"A:1 C:3"_qs);
    // B keeps the child that leads elsewhere; the one leading to the same page is parked first.
    EXPECT_EQ(titles(second->deletedTOCEntries()), (QStringList{u"B2"_qs, u"B"_qs}));
    // B1 led to page 3, which became page 2 when the page before it went.
    EXPECT_EQ(outlineShape(second->deletedTOCEntries().last()), u"B1:2"_qs);

    ASSERT_TRUE(undo);
    undo();
    ASSERT_EQ(document->pageCount(), 4u);
    // The parked list empties as its items return. B2 comes back beside B at the top level, not
    // below it as before the removal.
    EXPECT_TRUE(second->deletedTOCEntries().isEmpty());
    // Back just before the first item that leads to a later page.
    EXPECT_EQ(outlineShape(document->outlineRoot()), u"A:1 B2:2 B:2[B1:3] C:4"_qs);
}

TEST(PageListOutlineEntries, ItemsComeBackAtTheEndWhenNoItemLeadsLaterAndInsertKeepsThem)
{
    const auto document = outlinedDocument();
    ASSERT_TRUE(document);
    const auto last = document->pageAtIndex(3);
    ASSERT_TRUE(document->removePageAtIndex(3));
    EXPECT_EQ(outlineShape(document->outlineRoot()), u"A:1 B:2[B1:3 B2:2]"_qs);
    EXPECT_EQ(titles(last->deletedTOCEntries()), QStringList{u"C"_qs});
    // The page comes back first: its item goes before the first item of a later page.
    ASSERT_TRUE(document->insertPage(last, 0));
    // Inserting at 0 moves the other pages up by one: A from 1 to 2, B from 2 to 3, B1 from 3 to
    // 4.
    EXPECT_EQ(outlineShape(document->outlineRoot()), u"C:1 A:2 B:3[B1:4 B2:3]"_qs);
}

TEST(PageListOutlineEntries, SavedItemsStillInTheOutlineFollowTheirPage)
{
    const auto document = outlinedDocument();
    ASSERT_TRUE(document);
    const auto first = document->pageAtIndex(0);
    first->collectOutlineItemsPointingToThePageFromOutline(document->outlineRoot());
    EXPECT_EQ(titles(first->savedPointingOutlines()), QStringList{u"A"_qs});
    first->saveOutlineItemsPointingToThePageFromOutline(document->outlineRoot());
    const auto copies = first->savedPointingOutlines();
    // One entry, not two: saving replaces what collecting put in the list, and it stores copies,
    // so the pointer differs from the outline's own item.
    ASSERT_EQ(copies.size(), 1);
    EXPECT_NE(copies.first(), document->outlineRoot()->children().first());
    first->clearSavedPointingOutlines();
    EXPECT_TRUE(first->savedPointingOutlines().isEmpty());
    // Reconnecting with nothing saved changes nothing.
    first->reconnectSavedPointingOutlinesToDocument(document);
    EXPECT_EQ(outlineShape(document->outlineRoot()), u"A:1 B:2[B1:3 B2:2] C:4"_qs);
}
