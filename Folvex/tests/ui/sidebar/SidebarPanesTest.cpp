/*
 * Drives the sidebar's panes in real document windows and checks them against the document, the
 * page view and the undo manager. Each test builds a small PDF, opens it through the fixture,
 * fetches a pane by its tab and acts on its view or model. Some panes catch up with the document
 * only later, so their state is awaited with a time limit, while the document and its undo names
 * are checked at once. Edits made in a pane are expected to be undoable through the document's own
 * undo manager.
 */
#include "ui/OpenWindowsCleanup.h"
#include "core/LogCapture.h"
#include "model/ModelFixtures.h"
#include "model/document/RZPDFDocument.h"
#include "model/imprints/RZPDFImprint.h"
#include "model/page/RZPDFPage.h"
#include "model/sidebar/AnnotationListModel.h"
#include "model/sidebar/OutlineModel.h"
#include "platform/RZLocalizedString.h"
#include "platform/UserDefaults.h"
#include "services/settings/QBPreferencesManager.h"
#include "support/PdfBuilder.h"
#include "ui/document/DocumentWindow.h"
#include "ui/editing/PageViewEditing.h"
#include "model/view/editing/MouseDispatch.h"
#include "model/view/editing/ObjectSelection.h"
#include "ui/pageview/RZPDFDocDisplay.h"
#include "ui/sidebar/RZAnnotationsViewController.h"
#include "ui/sidebar/RZBookmarksOutlineView.h"
#include "ui/sidebar/RZBookmarksViewController.h"
#include "ui/sidebar/RZFormFieldsViewController.h"
#include "ui/window/SidebarController.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListView>
#include <QMimeData>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Fixture owning the settings and the opener that the windows depend on. The members are built in
// order, each from the one before: folder, defaults file inside it, preferences, opener.
// Reordering them would hand a constructor an object that does not exist yet.
class SidebarPanesTest : public ::testing::Test
{
protected:
    // Windows are closed here, while the opener and the preferences are still alive; the members
    // are destroyed only after this.
    void TearDown() override { closeWindowsAndDialogs(m_opener); }

    // Opens the bytes as a file in a window and waits until it is on screen. The result may be
    // null, so callers assert it first: a fatal assertion cannot be used in a function that
    // returns a value.
    DocumentWindow *open(const QByteArray &pdf)
    {
        DocumentWindow *window = openInWindow(m_opener, ModelFixtures::writeFile(m_dir, u"doc.pdf"_s, pdf));
        if (window) {
            window->show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        }
        return window;
    }
    // Gives null when the tab holds a pane of another type, so a wrong tab number shows up as a
    // failed assertion and not as a bad cast.
    template <class Pane>
    static Pane *pane(DocumentWindow &window, int tab)
    {
        return dynamic_cast<Pane *>(window.sidebar().paneAt(tab));
    }

    QTemporaryDir m_dir;
    UserDefaults m_defaults{m_dir.filePath(u"prefs.conf"_s)};
    QBPreferencesManager m_preferences{m_defaults};
    DocumentOpener m_opener{m_preferences};
};

} // namespace

TEST_F(SidebarPanesTest, AddBookmarkOpensTheTabAddsThePageInViewAndMarksIt)
{
    DocumentWindow *window = open(ModelFixtures::pages(10));
    ASSERT_NE(window, nullptr);
    window->pageView()->goToPage(4);
    QApplication::processEvents();
    // Read before the bookmark is added, because opening the sidebar could change what is in view.
    // It counts from 0 while titles count from 1: index 4 gives "Page 5".
    const qint64 inView = window->pageView()->pageClosestToCenter();
    window->actions().addBookmark->trigger();
    EXPECT_FALSE(window->sidebar().isCollapsed());
    EXPECT_EQ(window->sidebar().selectedTab(), SidebarController::bookmarks);

    auto *bookmarks = pane<RZBookmarksViewController>(*window, SidebarController::bookmarks);
    ASSERT_NE(bookmarks, nullptr);
    OutlineModel &model = *bookmarks->model();
    // The bookmark is a child of the single top row, not a top row itself.
    const QModelIndex bookmark = model.index(0, 0, model.index(0, 0));
    ASSERT_TRUE(bookmark.isValid());
    EXPECT_EQ(bookmark.data().toString(), u"Page %1"_s.arg(inView + 1));
    const QList<std::shared_ptr<QBPDFOutline>> selected = bookmarks->outlineView()->selectedItems();
    EXPECT_EQ(selected, QList{model.itemAt(bookmark)});
    // The bookmark's page is on screen: its row is marked once the rows have settled.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bookmarks->outlineView()->outlinesToHighlight() == selected; }, 2000));

    window->document()->undoManager().undo();
    // Undoing the first bookmark also removes the top row that held it, leaving the model empty.
    EXPECT_EQ(model.rowCount(), 0);
}

TEST_F(SidebarPanesTest, AnnotationsPaneSaysHowManyTheFiltersHide)
{
    // The filters live in the shared defaults, so they are reset both before the test, to start
    // from the built-in choice, and after it, to leave nothing behind for others.
    UserDefaults &defaults = UserDefaults::standard();
    for (const AnnotationListModel::Filter &filter : AnnotationListModel::filters())
        defaults.removeObject(QString::fromLatin1(filter.key));
    DocumentWindow *window = open(ModelFixtures::pageWithAnnotations({
        "<< /Type /Annot /Subtype /Link /Rect [10 10 50 50] /A << /S /URI /URI (http://example.com) >> >>",
        "<< /Type /Annot /Subtype /Highlight /Rect [10 60 50 80] /QuadPoints [10 80 50 80 10 60 50 60] /Contents (x) >>",
    }));
    ASSERT_NE(window, nullptr);
    window->sidebar().setCollapsed(false);
    window->sidebar().selectTab(SidebarController::annotations);
    auto *annotations = pane<RZAnnotationsViewController>(*window, SidebarController::annotations);
    ASSERT_NE(annotations, nullptr);
    // With default filters neither the link nor the highlight is listed, so both count as hidden.
    ASSERT_TRUE(QTest::qWaitFor([&] { return annotations->summary() == u"No items, 2 hidden"_s; }, 5000));
    EXPECT_EQ(annotations->list()->model()->rowCount(), 0);

    // Links shown: the link is listed, the highlight still hidden.
    annotations->filterNoteType(4);
    ASSERT_TRUE(QTest::qWaitFor([&] { return annotations->summary() == u"1 item, 1 hidden"_s; }, 5000));
    for (const AnnotationListModel::Filter &filter : AnnotationListModel::filters())
        defaults.removeObject(QString::fromLatin1(filter.key));
}

TEST_F(SidebarPanesTest, TheFormFieldsPaneListsFieldsAndDropsAFieldLowerInItsPage)
{
    using ModelFixtures::textField;
    DocumentWindow *window = open(ModelFixtures::pagesWithFields({{textField("a"), textField("b"), textField("c")}}));
    ASSERT_NE(window, nullptr);
    // A tab of its own, reached like the others; choosing a field selects it on its page.
    ASSERT_TRUE(window->sidebar().shownTabs().contains(SidebarController::formFields));
    window->sidebar().selectTab(SidebarController::formFields);
    auto *fields = pane<RZFormFieldsViewController>(*window, SidebarController::formFields);
    ASSERT_NE(fields, nullptr);
    QAbstractItemModel *model = fields->list()->model();
    ASSERT_NE(model, nullptr);
    // Three fields make four rows because row 0 is not a field: a, b and c sit in rows 1, 2 and 3.
    ASSERT_EQ(model->rowCount(), 4);
    fields->list()->setCurrentIndex(model->index(2, 0));
    PageViewEditing *editing = window->pageView()->findChild<PageViewEditing *>();
    ASSERT_NE(editing, nullptr);
    ASSERT_EQ(editing->dispatch().selection().items().size(), 1);
    EXPECT_EQ(editing->dispatch().selection().items().first()->fieldName(), u"b"_s);
    // What the list view does when a row is dropped: the model's own MIME data, dropped above row 4.
    const std::unique_ptr<QMimeData> dragged(model->mimeData({model->index(1, 0)}));
    // Position 4 lies past the last row. Once a has left row 1, b and c move up to rows 1 and 2,
    // and a ends in row 3.
    model->dropMimeData(dragged.get(), Qt::MoveAction, 4, 0, {});
    EXPECT_EQ(model->index(3, 0).data().toString(), u"a"_s);
    EXPECT_EQ(window->document()->undoManager().undoActionName(), u"FolvexContextMenuArrange"_s);
    // Undone through the page view's commands; the pane reads the page again.
    window->document()->undoManager().undo();
    EXPECT_TRUE(QTest::qWaitFor([&] { return model->index(1, 0).data().toString() == u"a"_s; }));
}

TEST_F(SidebarPanesTest, AnExtendedBookmarkSelectionKeepsToSiblings)
{
    PdfBuilder pdf = PdfBuilder::withPages(4);
    // Replaces the catalog to add an outline with two top entries, A and B, where A has the child
    // A1. Their destinations are different pages, so a jump can be told from staying put.
    pdf.set(1, "<< /Type /Catalog /Pages 2 0 R /Outlines 100 0 R >>");
    pdf.set(100, "<< /First 101 0 R /Last 103 0 R >>");
    pdf.set(101, "<< /Title (A) /Parent 100 0 R /Next 103 0 R /First 102 0 R /Last 102 0 R /Dest [4 0 R /Fit] >>");
    pdf.set(102, "<< /Title (A1) /Parent 101 0 R /Dest [6 0 R /Fit] >>");
    pdf.set(103, "<< /Title (B) /Parent 100 0 R /Prev 101 0 R /Dest [8 0 R /Fit] >>");
    DocumentWindow *window = open(pdf.build());
    ASSERT_NE(window, nullptr);
    auto *bookmarks = pane<RZBookmarksViewController>(*window, SidebarController::bookmarks);
    RZBookmarksOutlineView *tree = bookmarks->outlineView();
    // Opens A, so that A1 is a visible row between A and B.
    tree->expandAll();
    const QModelIndex a = tree->model()->index(0, 0), a1 = tree->model()->index(0, 0, a), b = tree->model()->index(1, 0);
    tree->selectionModel()->select(a1, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // Neither B nor A has the same parent as A1: B is on the level above and A is the parent
    // itself. Both attempts to extend the selection must leave A1 alone selected.
    tree->selectionModel()->select(QItemSelection(a1, b), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    tree->selectionModel()->select(a, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_EQ(tree->selectionModel()->selectedRows(), QModelIndexList{a1});
    // Choosing the page of a row shows it.
    tree->selectionModel()->select(b, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    EXPECT_EQ(window->pageView()->pageClosestToCenter(), 2);
}

TEST_F(SidebarPanesTest, TheAttachmentsPaneListsTheFilesWhenItIsFirstShown)
{
    PdfBuilder pdf = PdfBuilder::withPages(2);
    // The attachment takes three parts: the stream with its bytes, a file specification pointing
    // to it, and an entry in the catalog's EmbeddedFiles name tree.
    pdf.setStream(20, "/Type /EmbeddedFile", "hello");
    pdf.set(21, "<< /Type /Filespec /F (note.txt) /UF (note.txt) /EF << /F 20 0 R >> >>");
    pdf.set(1, "<< /Type /Catalog /Pages 2 0 R /Names << /EmbeddedFiles << /Names [(note.txt) 21 0 R] >> >> >>");
    DocumentWindow *window = open(pdf.build());
    ASSERT_NE(window, nullptr);
    // Another tab is chosen first, so the attachments pane is certain to be out of sight when its
    // table is examined.
    window->sidebar().selectTab(SidebarController::thumbnails);
    auto *table = window->findChild<QTableView *>(u"attachmentsTable"_s);
    ASSERT_NE(table, nullptr);
    // Listing walks every page: nothing is read while the pane is out of sight.
    EXPECT_EQ(table->model(), nullptr);

    window->sidebar().setCollapsed(false);
    window->sidebar().selectTab(SidebarController::attachments);
    // The table has no model until the files have been listed, so the model is tested before its
    // rows are counted.
    ASSERT_TRUE(QTest::qWaitFor([&] { return table->model() && table->model()->rowCount() == 1; }, 5000));
    EXPECT_EQ(table->model()->index(0, 0).data().toString(), u"note.txt"_s);
}

// The panes' own Delete and Ctrl+C win over the window's Edit items with the same keys, which
// the main menu carries as window shortcuts: without that, Qt finds the key ambiguous and runs
// neither.
TEST_F(SidebarPanesTest, DeleteAndCopyActInTheBookmarksAndAnnotationsPanesAheadOfTheWindowsKeys)
{
    DocumentWindow *window = open(ModelFixtures::pageWithAnnotations(
        {"<< /Type /Annot /Subtype /Text /Rect [10 10 30 30] /Contents (first note) >>",
         "<< /Type /Annot /Subtype /Text /Rect [60 60 80 80] /Contents (second note) >>"}));
    ASSERT_NE(window, nullptr);
    // What the main menu adds: window-wide Delete and Copy.
    for (const QKeySequence &key : {QKeySequence(QKeySequence::Delete), QKeySequence(QKeySequence::Copy)}) {
        auto *windowItem = new QAction(window);
        windowItem->setShortcut(key);
        window->addAction(windowItem);
    }
    // Must be in place before the first key press, since the last check searches it for Qt's
    // warning about an ambiguous shortcut.
    LogCapture log;

    window->actions().addBookmark->trigger();
    auto *bookmarks = pane<RZBookmarksViewController>(*window, SidebarController::bookmarks);
    RZBookmarksOutlineView *tree = bookmarks->outlineView();
    // Adding a bookmark leaves it selected, and the keys below act on that selection.
    ASSERT_EQ(tree->selectedItems().size(), 1);
    tree->setFocus();
    QTest::keyClick(tree, Qt::Key_C, Qt::ControlModifier);
    EXPECT_TRUE(QGuiApplication::clipboard()->text().contains(u"Page 1"_s));
    QTest::keyClick(tree, Qt::Key_Delete);
    EXPECT_EQ(bookmarks->model()->rowCount(), 0);
    EXPECT_EQ(window->document()->undoManager().undoActionName(), u"Remove TOC Entry"_s);

    window->sidebar().selectTab(SidebarController::annotations);
    auto *annotations = pane<RZAnnotationsViewController>(*window, SidebarController::annotations);
    QListView *list = annotations->list();
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->model() && list->model()->rowCount() == 2; }, 5000));
    list->setFocus();
    // Row 1 is the second note, so the copied text shows that the selected row was used and not
    // simply the first.
    list->selectionModel()->select(list->model()->index(1, 0), QItemSelectionModel::ClearAndSelect);
    QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
    EXPECT_TRUE(QGuiApplication::clipboard()->text().contains(u"second note"_s));
    QTest::keyClick(list, Qt::Key_Delete);
    // The page loses its annotation at once, but the list follows later, hence the wait on the
    // next line.
    EXPECT_EQ(window->document()->pages().first()->imprints()->size(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->model()->rowCount() == 1; }, 5000));
    EXPECT_EQ(window->document()->undoManager().undoActionName(), RZLocalizedString("FolvexMenuDelete"));
    window->document()->undoManager().undo();
    EXPECT_EQ(window->document()->pages().first()->imprints()->size(), 2);
    EXPECT_FALSE(log.lines().join(u'\n').contains(u"Ambiguous"_s));
}

// Renamed in place: the title is trimmed and cut, an empty one refused, each rename one undo step.
TEST_F(SidebarPanesTest, BookmarksAreRenamedInPlaceWithUndo)
{
    DocumentWindow *window = open(ModelFixtures::pages(3));
    ASSERT_NE(window, nullptr);
    window->actions().addBookmark->trigger();
    auto *bookmarks = pane<RZBookmarksViewController>(*window, SidebarController::bookmarks);
    OutlineModel &model = *bookmarks->model();
    const QModelIndex bookmark = model.index(0, 0, model.index(0, 0));
    ASSERT_TRUE(model.flags(bookmark) & Qt::ItemIsEditable);
    // Only the bookmark can be renamed; the row above it cannot.
    EXPECT_FALSE(model.flags(model.index(0, 0)) & Qt::ItemIsEditable);

    // F2 or a click on the selected row opens the title's editor; what it commits is setData.
    EXPECT_TRUE(bookmarks->outlineView()->editTriggers() & QAbstractItemView::EditKeyPressed);
    EXPECT_TRUE(model.setData(bookmark, u"  Chapter One  "_s));
    EXPECT_EQ(bookmark.data().toString(), u"Chapter One"_s);
    EXPECT_EQ(window->document()->undoManager().undoActionName(), u"Edit TOC Entry"_s);

    // Nothing is left of this title after trimming, so it is refused and the old one stays.
    EXPECT_FALSE(model.setData(bookmark, u"   "_s));
    EXPECT_TRUE(model.setData(bookmark, QString(10000, u'x')));
    EXPECT_EQ(bookmark.data().toString().size(), OutlineModel::kMaxTitleLength);
    // Two renames succeeded, so the first undo goes from the cut title to "Chapter One" and the
    // second to "Page 1". Had the refused title left an undo step, the second undo would not get
    // that far.
    window->document()->undoManager().undo();
    EXPECT_EQ(bookmark.data().toString(), u"Chapter One"_s);
    window->document()->undoManager().undo();
    EXPECT_EQ(bookmark.data().toString(), u"Page 1"_s);
    window->document()->undoManager().redo();
    EXPECT_EQ(bookmark.data().toString(), u"Chapter One"_s);
}
