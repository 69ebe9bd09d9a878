/*
 * Exercises a tree of outline items: style and titles, counting, moving items between levels,
 * searching by page, loops and change notices. Small trees are built bottom-up with item() and
 * itemTo(), mostly under an untitled root, and compared as lists of titles. An item is moved by a
 * call on the item itself that is given the root, so the tests pass the same root throughout and
 * check both the old and the new parent afterwards. Parents hold their children by shared pointer,
 * so a loop has to be cut by hand.
 */
#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/navigation/QBPDFDestination.h>
#include <QBPDFKit/navigation/QBPDFOutline.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectReal.h>
#include <QBPDFKit/page/QBPDFPage.h>
#include <QBPDFKit/support/NotificationCenter.h>
#include "support/AnnotatedPdf.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Items start collapsed, without a destination, colour or style flags, so a test sets only what it
// checks.
std::shared_ptr<QBPDFOutline> item(const QString &title, const QList<std::shared_ptr<QBPDFOutline>> &children = {},
                                   bool expanded = false)
{
    auto outline = QBPDFOutline::outlineWithTitle(title, 0, std::nullopt, nullptr);
    outline->addChildren(children);
    outline->setExpanded(expanded);
    return outline;
}

// An item going to `page` at `top`.
std::shared_ptr<QBPDFOutline> itemTo(const QString &title, const std::shared_ptr<QBPDFPage> &page, double top = 0)
{
    // Starts from an empty dictionary; the page and the top are set afterwards. The destination is
    // tied to the document that the page belongs to.
    auto destination = QBPDFDestination::destinationWithDictionary(QBPDFMakeDictionary({}), page->document());
    destination->setPage(page);
    destination->setTopObj(QBPDFMakeReal(top));
    return QBPDFOutline::outlineWithTitle(title, 0, std::nullopt, destination);
}

QStringList titles(const QList<std::shared_ptr<QBPDFOutline>> &items)
{
    QStringList result;
    for (const auto &outline : items)
        result.append(outline->title());
    return result;
}

} // namespace

TEST(QBPDFOutline, StyleFlagsColourAndTitles)
{
    // Bit value 1 is italic and 2 is bold, so 3 sets both while 2 alone leaves italic off.
    EXPECT_TRUE(QBPDFOutline::outlineWithTitle(u"a"_s, 3, std::nullopt, nullptr)->bold());
    EXPECT_TRUE(QBPDFOutline::outlineWithTitle(u"a"_s, 1, std::nullopt, nullptr)->italic());
    EXPECT_FALSE(QBPDFOutline::outlineWithTitle(u"a"_s, 2, std::nullopt, nullptr)->italic());
    // Only the two lowest bits are kept: 0x103 becomes 3.
    EXPECT_EQ(QBPDFOutline::outlineWithTitle(u"a"_s, 0x103, std::nullopt, nullptr)->flags(), 3);
    EXPECT_TRUE(QBPDFOutline::outlineWithTitle(u"a"_s, 0, QBPDFColor::blackColor(), nullptr)->colorIsBlack());
    EXPECT_FALSE(QBPDFOutline::outlineWithTitle(u"a"_s, 0, QBPDFColor::redColor(), nullptr)->colorIsBlack());

    const auto root = QBPDFOutline::bookmarksRoot();
    EXPECT_EQ(root->title(), u"My Bookmarks"_s);
    EXPECT_EQ(root->displayTitle(), u"Bookmarks"_s);
    // An ordinary item with the same title keeps it on display, so the shorter name depends on
    // being the bookmarks root and not on the text.
    EXPECT_EQ(item(u"My Bookmarks"_s)->displayTitle(), u"My Bookmarks"_s);
}

TEST(QBPDFOutline, CountsAndText)
{
    const auto root = item({}, {item(u"A"_s, {item(u"A1"_s), item(u"A2"_s)}, true), item(u"B"_s, {item(u"B1"_s)})});
    // Counts A, A1, A2 and B. B1 is left out because B is collapsed, while the root's own
    // collapsed state does not hide its children. flattenedOutlineItems() ignores expansion and so
    // lists all five.
    EXPECT_EQ(root->expandedChildNodes(), 4);
    EXPECT_EQ(titles(root->flattenedOutlineItems()), QStringList({u"A"_s, u"A1"_s, u"A2"_s, u"B"_s, u"B1"_s}));
    EXPECT_EQ(item(u"T"_s, {item(u"C"_s)})->textRepresentation(), u"- T\n  - C\n"_s);
}

TEST(QBPDFOutline, PromoteAndDemoteKeepCountsRight)
{
    const auto a = item(u"A"_s);
    const auto b = item(u"B"_s);
    const auto c = item(u"C"_s);
    const auto root = item({}, {a, b, c});
    // A has no sibling before it to become its parent, and it already sits at the top level, so
    // neither move is open to it.
    EXPECT_FALSE(a->canDemote(root));
    EXPECT_FALSE(a->canPromote(root));
    // Demoting makes an item the last child of the sibling before it. The moves are asserted
    // because each later step relies on the tree left by the one before.
    ASSERT_TRUE(b->demote(root));
    EXPECT_EQ(titles(root->children()), QStringList({u"A"_s, u"C"_s}));
    EXPECT_EQ(titles(a->children()), QStringList({u"B"_s}));
    // Two steps for C: first under A, after B, then under B. The root is left with A alone, but
    // three items still hang below it.
    ASSERT_TRUE(c->demote(root));
    ASSERT_TRUE(c->demote(root));
    EXPECT_EQ(titles(b->children()), QStringList({u"C"_s}));
    EXPECT_EQ(root->numberOfChildren(), 1u);
    EXPECT_EQ(root->flattenedOutlineItems().size(), 3);

    // Promoting puts an item right after its former parent: C lands behind B under A, then B lands
    // behind A under the root. C stays with A, and B cannot go higher.
    ASSERT_TRUE(c->promote(root));
    EXPECT_EQ(titles(a->children()), QStringList({u"B"_s, u"C"_s}));
    EXPECT_EQ(b->numberOfChildren(), 0u);
    ASSERT_TRUE(b->promote(root));
    EXPECT_EQ(titles(root->children()), QStringList({u"A"_s, u"B"_s}));
    EXPECT_EQ(a->numberOfChildren(), 1u);
    EXPECT_FALSE(b->promote(root));
    EXPECT_EQ(root->flattenedOutlineItems().size(), 3);
}

TEST(QBPDFOutline, BookmarksAreNeitherPromotedNorDemoted)
{
    const auto bookmarks = QBPDFOutline::bookmarksRoot();
    const auto mark = QBPDFOutline::bookmarkWithTitle(u"mark"_s, nullptr);
    bookmarks->addChild(mark);
    const auto second = item(u"Second"_s);
    const auto root = item({}, {bookmarks, second});
    // The sibling before "Second" is the bookmarks root, which takes no demoted items. demote()
    // itself has to refuse as well, not just canDemote().
    EXPECT_FALSE(second->canDemote(root));
    EXPECT_FALSE(mark->canPromote(root));
    EXPECT_FALSE(mark->canAddChild());
    EXPECT_FALSE(second->demote(root));
}

TEST(QBPDFOutline, PageQueriesAndOrder)
{
    const auto document = annotatedDocument({}, {}, 3);
    const auto page = document->pages()[1];
    const auto low = itemTo(u"low"_s, page, 300);
    const auto high = itemTo(u"high"_s, page, 700);
    const auto first = itemTo(u"first"_s, document->pages()[0], 10);
    auto parent = item(u"P"_s, {low, high, first});
    parent->sortChildrenByLocation();
    // Sorted by page first, then from the top of the page down. PDF heights grow upwards, so 700
    // comes before 300.
    EXPECT_EQ(titles(parent->children()), QStringList({u"first"_s, u"high"_s, u"low"_s}));
    // Two children go to this page; the answer is the one that the sort has just put first.
    EXPECT_EQ(parent->childWithDestinationToPage(page), high);

    // B and its child C both go to the page, while A goes nowhere.
    const auto c = itemTo(u"C"_s, page);
    const auto b = itemTo(u"B"_s, page);
    b->addChild(c);
    const auto a = item(u"A"_s, {b});
    const auto copies = a->copyAllOutlineItemsPointingToPage(page);
    // One result, not two: C comes along inside B and is not listed again by itself. The copies
    // are new objects at both levels, whereas collecting returns the original B.
    ASSERT_EQ(copies.size(), 1);
    EXPECT_NE(copies.first(), b);
    EXPECT_EQ(titles(copies.first()->children()), QStringList({u"C"_s}));
    EXPECT_NE(copies.first()->children().first(), c);
    EXPECT_EQ(a->collectAllOutlineItemsPointingToPage(page), QList<std::shared_ptr<QBPDFOutline>>({b}));
}

TEST(QBPDFOutline, WalksEndOnLoops)
{
    const auto a = item(u"A"_s, {}, true);
    // A and B become each other's child, and the root holds A, so a walk that does not remember
    // where it has been would never end.
    const auto b = item(u"B"_s, {a}, true);
    a->addChild(b);
    const auto root = item({}, {a});
    EXPECT_EQ(titles(root->flattenedOutlineItems()), QStringList({u"A"_s, u"B"_s}));
    EXPECT_EQ(root->expandedChildNodes(), 2);
    // One line each for the root, A and B.
    EXPECT_EQ(root->textRepresentation().count(u'\n'), 3);
    // The root lists A directly too, yet the search gives B as its parent.
    EXPECT_EQ(a->outlineParentStartingAt(root), b);
    // The items own each other: cut the loop so that they go with the test.
    a->setChildren({});
}

TEST(QBPDFOutline, TitleChangePostsOneNotification)
{
    const auto outline = item(u"Old"_s);
    QList<qbpdf::Notification> seen;
    // Registered for this outline alone, so title changes of other items would not be counted.
    const auto token = qbpdf::NotificationCenter::defaultCenter().addObserver(
        QBPDFOutlineTitleDidChangeNotification, outline.get(), [&](const qbpdf::Notification &n) { seen.append(n); });
    outline->setTitle(u"New"_s);
    // Removed before the assertion, which leaves the test when it fails; the observer refers to
    // `seen` and must not outlive it.
    qbpdf::NotificationCenter::defaultCenter().removeObserver(token);
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen.first().userInfo.value(QBPDFOutlineOldTitleKey).toString(), u"Old"_s);
    EXPECT_EQ(seen.first().userInfo.value(QBPDFOutlineTitleKeyPathKey).toString(), u"title"_s);
    EXPECT_EQ(outline->title(), u"New"_s);
}
