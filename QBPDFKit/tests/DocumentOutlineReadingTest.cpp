/*
 * Builds small PDFs with hand-written outline objects, opens them and checks the tree that the
 * document makes of them. Most trees are compared through outlineShape, which writes an item as
 * title, colon and one-based page, or "-" without a page, with its children in brackets. The tests
 * cover item attributes and destinations, broken or endless links, the special "My Bookmarks"
 * item, and moving items up or down a level.
 */
#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/navigation/QBPDFDestination.h>
#include <QBPDFKit/navigation/QBPDFOutline.h>
#include <QBPDFKit/page/QBPDFPage.h>
#include "support/LogCapture.h"
#include "support/OutlineShape.h"
#include "support/PdfBuilder.h"

#include <gtest/gtest.h>

namespace {

// Six pages (objects 4, 6, 8, 10, 12, 14), a catalog with /Outlines 20 0 R and `catalogEntries`;
// outline items from 20 on.
PdfBuilder withOutline(const QByteArray &catalogEntries = {})
{
    PdfBuilder pdf = PdfBuilder::withPages(6);
    // Replaces the catalog that withPages made. Object 20 is only referred to here, so each test
    // sets it before building.
    pdf.set(1, "<< /Type /Catalog /Pages 2 0 R /Outlines 20 0 R " + catalogEntries + " >>");
    return pdf;
}

std::shared_ptr<QBPDFDocument> open(const PdfBuilder &pdf)
{
    const auto document = QBPDFDocument::initWithData(pdf.build());
    // EXPECT rather than ASSERT: ASSERT returns without a value, which a function with a result
    // cannot do.
    EXPECT_TRUE(document);
    return document;
}

}

TEST(DocumentOutlineReading, ItemsKeepTitleFlagsColourExpansionAndDestinations)
{
    // "both" leads to page 1 in /Dests and to page 2 in the name tree, so the page in the shape
    // tells which one was used.
    PdfBuilder pdf = withOutline("/Dests << /both [4 0 R /Fit] /onlyDests [8 0 R /Fit] >> /Names << /Dests << /Names [(both) [6 0 R /Fit]] >> >>");
    pdf.set(20, "<< /Type /Outlines /First 21 0 R /Last 23 0 R /Count 3 >>");
    pdf.set(21, "<< /Title (One) /Parent 20 0 R /Next 22 0 R /Dest [4 0 R /Fit] /F 259 /C [1 0 0] /Count 2 /First 24 0 R >>");
    // /both is a name and (onlyDests) below is a string, yet each is found in the other kind of
    // table: the form of a destination does not limit where it is looked up.
    pdf.set(22, "<< /Title (Named) /Parent 20 0 R /Next 23 0 R /Dest /both /F 3 /Count -1 /First 25 0 R >>");
    pdf.set(23, "<< /Title <FEFF0054006F006F> /Parent 20 0 R /A << /S /GoTo /D (onlyDests) >> /C [0 1] >>");
    pdf.set(24, "<< /Title (Child) /Parent 21 0 R /Next 26 0 R /Dest [12 0 R /XYZ 0 0 0] >>");
    pdf.set(25, "<< /Title (My Bookmarks) /Parent 22 0 R /Dest (missing) >>");
    pdf.set(26, "<< /Title (Gone) /Parent 21 0 R /Dest [99 0 R /Fit] >>");
    const auto document = open(pdf);
    // "Gone" points to an object that does not exist and "My Bookmarks" to an unknown name; both
    // items stay in the tree, without a page.
    const auto root = document->outlineRoot();
    // The name tree wins over the catalog's /Dests; "My Bookmarks" below the top is ordinary.
    EXPECT_EQ(outlineShape(root), u"One:1[Child:5 Gone:-] Named:2[My Bookmarks:-] Too:3"_qs);
    const auto items = root->children();
    ASSERT_EQ(items.size(), 3);
    // /F 259 is 256 + 3, and the 256 is dropped.
    EXPECT_EQ(items[0]->flags(), 3);
    EXPECT_EQ(items[0]->color(), QBPDFColor::colorWithRed(1, 0, 0));
    // The sign of /Count decides: 2 is expanded, -1 is collapsed, and an item without /Count is
    // not expanded.
    EXPECT_TRUE(items[0]->isExpanded());
    EXPECT_EQ(items[1]->flags(), 3);
    EXPECT_FALSE(items[1]->isExpanded());
    EXPECT_FALSE(items[1]->children().first()->isBookmarksRoot());
    // A colour of fewer than three numbers is black instead of ending the reading.
    EXPECT_TRUE(items[2]->colorIsBlack());
    EXPECT_FALSE(items[2]->isExpanded());
    EXPECT_EQ(items[0]->document(), document);
    EXPECT_EQ(document->bookmarksOutlineRoot(), nullptr);
    EXPECT_FALSE(document->bookmarks());
}

TEST(DocumentOutlineReading, LoopsAndMissingLinksEndTheWalkKeepingWhatWasRead)
{
    // `objects` holds the items from 21 on, and `shape` is the tree expected from them.
    struct Case { const char *name; std::vector<std::pair<int, QByteArray>> objects; QString shape; };
    const std::vector<Case> cases = {
        {"Next loop back to the first", {{21, "<< /Title (A) /Next 22 0 R /Dest [4 0 R /Fit] >>"}, {22, "<< /Title (B) /Next 21 0 R >>"}}, u"A:1 B:-"_qs},
        {"Next to itself", {{21, "<< /Title (A) /Next 21 0 R >>"}}, u"A:-"_qs},
        {"First back to an ancestor", {{21, "<< /Title (A) /First 22 0 R >>"}, {22, "<< /Title (B) /Next 21 0 R /First 21 0 R >>"}}, u"A:-[B:-]"_qs},
        {"Next to a missing object", {{21, "<< /Title (A) /Next 22 0 R >>"}, {22, "<< /Title (B) /Next 77 0 R >>"}}, u"A:- B:-"_qs},
        {"Next to null", {{21, "<< /Title (A) /Next null >>"}}, u"A:-"_qs},
    };
    for (const Case &test : cases) {
        // A new builder for each case, so that no item of an earlier case is left in the file.
        PdfBuilder pdf = withOutline();
        // Neither /Last nor /Count is given: the walk goes by /First and /Next alone.
        pdf.set(20, "<< /Type /Outlines /First 21 0 R >>");
        for (const auto &[number, object] : test.objects)
            pdf.set(number, object);
        EXPECT_EQ(outlineShape(open(pdf)->outlineRoot()), test.shape) << test.name;
    }
}

TEST(DocumentOutlineReading, DeepChainsStopAtTheDepthLimit)
{
    PdfBuilder pdf = withOutline();
    pdf.set(20, "<< /Type /Outlines /First 21 0 R >>");
    // Objects 21 to 520 each name the next as their first child; the last names 521, which does
    // not exist. Reading them all would give a depth of 500, so anything below shows that the
    // limit cut the chain.
    constexpr int kLevels = 500;
    for (int level = 0; level < kLevels; ++level)
        pdf.set(21 + level, "<< /Title (L) /First " + QByteArray::number(22 + level) + " 0 R >>");
    LogCapture log;
    const auto root = open(pdf)->outlineRoot();
    int depth = 0;
    // Each item has one child at most, so following the first child measures the whole depth.
    for (auto item = root; item->hasChildren(); item = item->children().first())
        ++depth;
    EXPECT_GT(depth, 10);
    EXPECT_LT(depth, kLevels);
    EXPECT_FALSE(log.lines().filter(u"Outline deeper than"_qs).isEmpty());
}

TEST(DocumentOutlineReading, BookmarksComeFirstSortedAndASecondBookmarksItemIsMerged)
{
    PdfBuilder pdf = withOutline();
    pdf.set(20, "<< /Type /Outlines /First 21 0 R >>");
    // The file order is Chapter, then two bookmarks items, the first with pages 5 and 2, the
    // second with page 3. Merged and sorted by page they give 2, 3, 5, ahead of Chapter. "inner"
    // stays under "five" and takes no part in the sorting.
    pdf.set(21, "<< /Title (Chapter) /Next 22 0 R /Dest [4 0 R /Fit] >>");
    pdf.set(22, "<< /Title (My Bookmarks) /Next 23 0 R /First 24 0 R /F 2 /C [1 0 0] >>");
    pdf.set(23, "<< /Title (My Bookmarks) /First 26 0 R >>");
    pdf.set(24, "<< /Title (five) /Next 25 0 R /Dest [12 0 R /Fit] /F 2 /First 27 0 R >>");
    pdf.set(25, "<< /Title (two) /Dest [6 0 R /Fit] >>");
    pdf.set(26, "<< /Title (three) /Dest [8 0 R /Fit] >>");
    pdf.set(27, "<< /Title (inner) /Dest [8 0 R /Fit] >>");
    const auto document = open(pdf);
    const auto root = document->outlineRoot();
    EXPECT_EQ(outlineShape(root), u"My Bookmarks:-[two:2 three:3 five:5[inner:3]] Chapter:1"_qs);
    const auto bookmarksItem = document->bookmarksOutlineRoot();
    ASSERT_TRUE(bookmarksItem);
    EXPECT_EQ(root->children().first(), bookmarksItem);
    EXPECT_TRUE(bookmarksItem->isBookmarksRoot());
    // Object 22 has /F 2, but the bookmarks item does not take over the flags from the file;
    // neither does "five" below.
    EXPECT_EQ(bookmarksItem->flags(), 0);
    const auto bookmarks = document->bookmarks();
    ASSERT_TRUE(bookmarks);
    EXPECT_EQ(bookmarks->size(), 3);
    for (const auto &bookmark : *bookmarks) {
        EXPECT_TRUE(bookmark->isBookmark());
        EXPECT_EQ(bookmark->flags(), 0);
    }
    // The bookmarks' own children are ordinary items.
    EXPECT_FALSE(document->bookmarks()->last()->children().first()->isBookmark());
}

TEST(DocumentOutlineReading, NoOutlineGivesAnEmptyRootAndBookmarksCanBeCreated)
{
    PdfBuilder pdf = PdfBuilder::withPages(2);
    const auto document = open(pdf);
    const auto root = document->outlineRoot();
    ASSERT_TRUE(root);
    EXPECT_FALSE(root->hasChildren());
    // No bookmarks item gives null here, unlike the created one below, whose list exists but is
    // empty.
    EXPECT_FALSE(document->bookmarksOutlineRoot());

    PdfBuilder withChapter = withOutline();
    withChapter.set(20, "<< /Type /Outlines /First 21 0 R >>");
    withChapter.set(21, "<< /Title (Chapter) /Dest [4 0 R /Fit] >>");
    const auto other = open(withChapter);
    const auto created = other->createBookmarksTopLevel();
    EXPECT_EQ(other->bookmarksOutlineRoot(), created);
    // The created item goes to the front, before the chapter read from the file.
    EXPECT_EQ(other->outlineRoot()->children().first(), created);
    ASSERT_TRUE(other->bookmarks());
    EXPECT_TRUE(other->bookmarks()->isEmpty());
    // A new reading that finds no bookmarks item keeps the one there was, first.
    other->processOutline();
    // The created item was never written to the file, so the second reading cannot find it there
    // and has to carry it over.
    EXPECT_EQ(outlineShape(other->outlineRoot()), u"My Bookmarks:- Chapter:1"_qs);
}

TEST(DocumentOutlineReading, PromotionRulesUseTheDocumentsRoot)
{
    PdfBuilder pdf = withOutline();
    pdf.set(20, "<< /Type /Outlines /First 21 0 R >>");
    pdf.set(21, "<< /Title (A) /Next 22 0 R /First 23 0 R >>");
    pdf.set(22, "<< /Title (B) >>");
    pdf.set(23, "<< /Title (A1) >>");
    const auto document = open(pdf);
    const auto items = document->outlineRoot()->children();
    // A is already at the top level and has no item before it to move under. B can go under A, and
    // A1 can leave A.
    EXPECT_FALSE(items[0]->canPromote());
    EXPECT_FALSE(items[0]->canDemote());
    EXPECT_TRUE(items[1]->canDemote());
    EXPECT_TRUE(items[0]->children().first()->canPromote());
    // An item that belongs to no document has no root to be measured against and cannot be
    // promoted.
    EXPECT_FALSE(QBPDFOutline::outlineWithTitle(u"loose"_qs, 0, std::nullopt, nullptr)->canPromote());
}
