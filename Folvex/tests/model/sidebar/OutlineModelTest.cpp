/*
 * Checks OutlineModel, which shows a document's outline as a tree with the user's bookmarks under
 * one item at the top, and OutlineScreenMarks, which picks the outline items that belong to the
 * part of the pages in sight. The model tests build a PDF with a hand-written outline, open it and
 * then add, remove, undo or select through the model, reading the tree back after each step. The
 * marks test needs no PDF: it places a few items at known heights and moves a window over them.
 */
#include "model/ModelFixtures.h"

#include "model/document/RZPDFDocument.h"
#include "model/sidebar/OutlineModel.h"
#include "model/sidebar/OutlineScreenMarks.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/navigation/QBPDFOutline.h>

#include <gtest/gtest.h>

namespace {

// Ten pages (page i is object 4 + 2i) with `outline` as objects from 100 on, the root being 100.
QByteArray pagesWithOutline(const std::vector<QByteArray> &outline)
{
    // Item i of the list becomes object 100 + i, so the dictionaries passed in must refer to each
    // other by those numbers: the second entry is 101 0 R. Object 1, the catalog, is replaced to
    // point at the root.
    PdfBuilder pdf = PdfBuilder::withPages(10);
    pdf.set(1, "<< /Type /Catalog /Pages 2 0 R /Outlines 100 0 R >>");
    for (size_t i = 0; i < outline.size(); ++i)
        pdf.set(quint32(100 + i), outline[i]);
    return pdf.build();
}

QStringList titlesUnder(const OutlineModel &model, const QModelIndex &parent = {})
{
    QStringList titles;
    for (int row = 0; row < model.rowCount(parent); ++row)
        titles << model.index(row, 0, parent).data().toString();
    return titles;
}

// Members are destroyed in reverse order, so the model goes before the document it was built on.
struct Opened
{
    std::shared_ptr<RZPDFDocument> document;
    std::unique_ptr<OutlineModel> model;
};

Opened open(const QByteArray &pdf)
{
    Opened opened{ModelFixtures::opened(pdf), nullptr};
    opened.model = std::make_unique<OutlineModel>(opened.document);
    return opened;
}

} // namespace

TEST(OutlineModel, BookmarksComeFirstInPageOrderAndAPageHasOne)
{
    auto [document, model] = open(pagesWithOutline({"<< /First 101 0 R /Last 101 0 R /Count 1 >>",
                                                     "<< /Title (Chapter) /Parent 100 0 R /Dest [4 0 R /Fit] >>"}));
    ASSERT_EQ(titlesUnder(*model), QStringList{u"Chapter"_s});
    // Pages count from 0 here but from 1 in titles: 8, 1 and 4 become "Page 9", "Page 2" and "Page
    // 5". They are added out of order to show that the model sorts them.
    for (const qint64 page : {8, 1, 4})
        EXPECT_EQ(model->addBookmarkToPage(page).result, OutlineModel::AddResult::added);
    const OutlineModel::Added again = model->addBookmarkToPage(4);
    EXPECT_EQ(again.result, OutlineModel::AddResult::exists);
    EXPECT_EQ(again.bookmark->title(), u"Page 5"_s);

    EXPECT_EQ(titlesUnder(*model), (QStringList{u"Bookmarks"_s, u"Chapter"_s}));
    const QModelIndex bookmarks = model->index(0, 0);
    EXPECT_EQ(titlesUnder(*model, bookmarks), (QStringList{u"Page 2"_s, u"Page 5"_s, u"Page 9"_s}));
    EXPECT_EQ(model->index(2, 0, bookmarks).data(OutlineModel::PageRole).toLongLong(), 8);
    EXPECT_FALSE(model->flags(bookmarks) & Qt::ItemIsSelectable);
    EXPECT_TRUE(model->flags(model->index(0, 0, bookmarks)) & Qt::ItemIsSelectable);

    // Three additions, three steps: the page that had one added none.
    auto &undo = document->undoManager();
    for (int step = 0; step < 3; ++step)
        undo.undo();
    EXPECT_FALSE(undo.canUndo());
    // The bookmarks item goes with its last bookmark, in the model and in the document alike, and
    // the first redo brings both back.
    EXPECT_EQ(titlesUnder(*model), QStringList{u"Chapter"_s});
    EXPECT_FALSE(document->pdfDocument()->bookmarksOutlineRoot());
    undo.redo();
    EXPECT_EQ(titlesUnder(*model), (QStringList{u"Bookmarks"_s, u"Chapter"_s}));
    EXPECT_EQ(titlesUnder(*model, model->index(0, 0)), QStringList{u"Page 9"_s});
}

TEST(OutlineModel, RemovingIsOneStepPerBookmarkAndUndoKeepsTheTitle)
{
    auto [document, model] = open(ModelFixtures::pages(6));
    model->addBookmarkToPage(1);
    model->addBookmarkToPage(3, u"Results"_s);
    // Held in a list of its own, so the removals below do not depend on what the outline root
    // still holds.
    const auto bookmarks = document->pdfDocument()->bookmarksOutlineRoot()->children();
    // Neither the bookmarks item nor an ordinary item is removed.
    EXPECT_FALSE(model->removeBookmarkItem(document->pdfDocument()->bookmarksOutlineRoot()));

    model->removeBookmarks(bookmarks);
    EXPECT_EQ(model->rowCount(), 0);
    auto &undo = document->undoManager();
    EXPECT_EQ(undo.undoActionName(), u"Remove TOC Entry"_s);
    undo.undo();
    // The bookmarks were removed in list order, "Page 2" and then "Results", so undoing brings
    // back "Results" first. It returns with the title it was given, not the default, which would
    // be "Page 4".
    EXPECT_EQ(titlesUnder(*model, model->index(0, 0)), QStringList{u"Results"_s});
    undo.undo();
    EXPECT_EQ(titlesUnder(*model, model->index(0, 0)), (QStringList{u"Page 2"_s, u"Results"_s}));
    EXPECT_EQ(undo.undoActionName(), u"Add Bookmark"_s);
    EXPECT_EQ(OutlineModel::textOf({document->pdfDocument()->bookmarksOutlineRoot()}),
              u"- My Bookmarks\n  - Page 2\n  - Results\n"_s);
}

TEST(OutlineModel, SelectionsHoldSiblingsOrOneLevelAndNeverTheBookmarksItem)
{
    // A (with children A1, A2) and B (with child B1), after the bookmarks item.
    auto [document, model] = open(pagesWithOutline(
        {"<< /First 101 0 R /Last 104 0 R >>",
         "<< /Title (A) /Parent 100 0 R /Next 104 0 R /First 102 0 R /Last 103 0 R /Dest [4 0 R /Fit] >>",
         "<< /Title (A1) /Parent 101 0 R /Next 103 0 R /Dest [6 0 R /Fit] >>",
         "<< /Title (A2) /Parent 101 0 R /Prev 102 0 R /Dest [8 0 R /Fit] >>",
         "<< /Title (B) /Parent 100 0 R /Prev 101 0 R /First 105 0 R /Last 105 0 R /Dest [10 0 R /Fit] >>",
         "<< /Title (B1) /Parent 104 0 R /Dest [12 0 R /Fit] >>"}));
    // Adds the bookmarks item as row 0, which moves A to row 1 and B to row 2.
    model->addBookmarkToPage(0);
    const QModelIndex bookmarks = model->index(0, 0), a = model->index(1, 0), b = model->index(2, 0);
    const QModelIndex a1 = model->index(0, 0, a), a2 = model->index(1, 0, a), b1 = model->index(0, 0, b);
    ASSERT_EQ(b1.data().toString(), u"B1"_s);
    // With nothing selected before, only the highest level among the candidates stays: a1 gives
    // way to a, and both a2 and b1 give way to b. The bookmarks item is dropped although it is on
    // the same level as a.
    EXPECT_EQ(model->allowedSelection({}, {bookmarks, a, a1}), QModelIndexList{a});
    EXPECT_EQ(model->allowedSelection({}, {a2, b, b1}), QModelIndexList{b});
    // Shift-click from A1 down to B1: the siblings of A1 only.
    EXPECT_EQ(model->allowedSelection({a1}, {a1, a2, b, b1}), (QModelIndexList{a1, a2}));
}

TEST(OutlineModel, DamagedOutlinesAreShownCut)
{
    // A loop through /Next and /First, and a chain 100 levels deep.
    auto [document, model] = open(pagesWithOutline(
        {"<< /First 101 0 R /Last 102 0 R >>",
         "<< /Title (A) /Parent 100 0 R /Next 102 0 R /First 102 0 R /Dest [4 0 R /Fit] >>",
         "<< /Title (B) /Parent 100 0 R /Next 101 0 R /First 101 0 R /Dest [99 0 R /Fit] >>"}));
    // A and B name each other as next and as first child, so a walk without a guard would never
    // end. The exact cut is left open: a few items must remain, the first of them still leading to
    // page 0.
    const auto items = model->itemsInTreeOrder();
    EXPECT_LE(items.size(), 3u);
    ASSERT_FALSE(items.empty());
    EXPECT_EQ(model->index(0, 0).data(OutlineModel::PageRole).toLongLong(), 0);

    std::vector<QByteArray> deep{"<< /First 101 0 R /Last 101 0 R >>"};
    // Level n is object 100 + n and names object 101 + n as its first child; level 100 has no
    // child and ends the chain.
    for (int level = 1; level <= 100; ++level)
        deep.push_back("<< /Title (L" + QByteArray::number(level) + ") /Parent " + QByteArray::number(19 + level)
                       + " 0 R" + (level < 100 ? " /First " + QByteArray::number(101 + level) + " 0 R" : "") + " >>");
    auto [deepDocument, deepModel] = open(pagesWithOutline(deep));
    int deepest = 0;
    for (const auto &[level, item] : deepModel->itemsInTreeOrder())
        deepest = std::max(deepest, level);
    // The chain must be cut, not refused: some nesting stays, but none below kMaxDepth.
    EXPECT_GT(deepest, 1);
    EXPECT_LE(deepest, OutlineModel::kMaxDepth);
}

TEST(OutlineScreenMarks, MarksItemsInSightAndTheNearestBeforeIt)
{
    // Pages 600 high, 10 apart in view space (y up): page i spans [y(i), y(i) + 600].
    const auto pageY = [](qint64 page) { return 10000.0 - 610.0 * double(page); };
    const auto item = [](const char *name) { return QBPDFOutline::outlineWithTitle(QString::fromLatin1(name), 0, {}, nullptr); };
    const auto a = item("a"), b = item("b"), c = item("c"), d = item("d");
    OutlineScreenMarks marks;
    // Each entry is an item, its page and its height on that page. They are given out of order on
    // purpose, and the one with page -1 has no place and must never be marked.
    marks.setEntries({{c, 3, 300}, {a, 1, 500}, {d, 7, 100}, {b, 3, 590}, {item("none"), -1, 0}});
    // Takes the top edge of the window and its height downwards. As y points up, the rectangle
    // starts at top - height, and a page is in sight when it overlaps that span.
    const auto sight = [&](double top, double height) {
        QList<qint64> pages;
        for (qint64 page = 0; page < 10; ++page)
            if (pageY(page) < top && pageY(page) + 600 > top - height)
                pages << page;
        return OutlineScreenMarks::Sight{QRectF(0, top - height, 600, height), pages,
                                         [&](qint64 page) { return QRectF(0, pageY(page), 600, 600); }};
    };
    struct Case
    {
        const char *what;
        double top, height;
        QList<std::shared_ptr<QBPDFOutline>> marked;
    };
    // Items in sight come first, then the nearest one before them. Page 3 starts at 10000 - 1830 =
    // 8170, which puts c at 8470 and b at 8760. In the first case the window spans 8320 to 8520: c
    // is inside and b is the nearest above. In the third it spans 8660 to 8760: b sits right on
    // the top edge, so nothing before it is on screen and a is left out. In the last no item lies
    // above the window, and the list is empty.
    const Case cases[] = {
        {"page 3's lower half: c in sight, b above it", pageY(3) + 350, 200, {c, b}},
        {"page 3's top half: b in sight, a before it", pageY(3) + 600, 200, {b, a}},
        {"b exactly at the top edge: a is not marked", pageY(3) + 590, 100, {b}},
        {"page 5 alone: the nearest before it", pageY(5) + 600, 500, {c}},
        {"pages 6 and 7: d in sight", pageY(7) + 300, 700, {d, c}},
        {"above every destination", pageY(0) + 600, 100, {}},
    };
    for (const Case &test : cases)
        EXPECT_EQ(marks.itemsOnScreen(sight(test.top, test.height)), test.marked) << test.what;
}
