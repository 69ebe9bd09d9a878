/*
 * Drives the thumbnail grid inside a real document window with clicks, keys, drag events and
 * direct calls, then checks page order, selection and undo. The fixture writes a PDF into a
 * temporary folder, opens it through a shared opener, unfolds the sidebar and hands back the grid.
 * Pages are compared by pointer where order matters, so a moved page can be told from a copy and
 * undo must bring back the same objects. Drop positions count pages from 0 and name the page after
 * which the new ones go.
 */
#include "ui/OpenWindowsCleanup.h"
#include <QBPDFKit/document/QBPDFDocument.h>
#include "model/ModelFixtures.h"
#include "model/commands/PageDragCodec.h"
#include "model/document/RZPDFDocument.h"
#include "model/page/RZPDFPage.h"
#include "model/view/DocSpecificSettingsStore.h"
#include "model/view/ViewSettings.h"
#include "platform/UserDefaults.h"
#include "render/PageDrawing.h"
#include "render/RZPDFBackgroundPageRenderer.h"
#include "services/settings/QBPreferencesManager.h"
#include "ui/document/DocumentWindow.h"
#include "ui/editing/InsertImagePanel.h"
#include "ui/pageview/RZPDFDocDisplay.h"
#include "ui/sidebar/RZThumbnailsViewController.h"
#include "ui/sidebar/ThumbView.h"
#include "ui/stationery/StationeryWindow.h"
#include "ui/window/SidebarController.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDir>
#include <QFileDialog>
#include <QImage>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class ThumbViewTest : public ::testing::Test
{
protected:
    // Runs while the fixture's members still exist, so the windows close before the opener and
    // settings they depend on are destroyed.
    void TearDown() override { closeWindowsAndDialogs(m_opener); }

    ThumbView *open(const QString &name, int pages) { return openPdf(name, ModelFixtures::pages(pages)); }

    // Returns null when the window does not open or the thumbnails slot holds another kind of
    // pane, so callers assert on the result before using it.
    ThumbView *openPdf(const QString &name, const QByteArray &pdf)
    {
        DocumentWindow *window = openInWindow(m_opener, ModelFixtures::writeFile(m_dir, name, pdf));
        if (!window)
            return nullptr;
        window->resize(900, 700);
        window->show();
        // A fatal ASSERT cannot be used here, because it needs a function that returns void; a
        // window that is not exposed is recorded and the function carries on.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        window->sidebar().setCollapsed(false);
        window->sidebar().selectTab(SidebarController::thumbnails);
        auto *pane = dynamic_cast<RZThumbnailsViewController *>(window->sidebar().paneAt(SidebarController::thumbnails));
        return pane ? pane->thumbView() : nullptr;
    }

    // Turns layout coordinates into viewport coordinates by taking off the vertical scroll: a
    // centre at (100, 500) with the bar at 300 gives (100, 200). Only vertical scrolling is
    // counted, and a page scrolled out of view gives a point outside the viewport.
    static QPoint centreOf(ThumbView &view, qint64 page)
    {
        return view.layout().rectForPage(page).center().toPoint() - QPoint(0, view.verticalScrollBar()->value());
    }

    // The raw pointers serve as identities for comparing order and own nothing. Lists taken before
    // and after an edit are equal only if the very same page objects stand in the same places.
    static QList<RZPDFPage *> pageList(const RZPDFDocument &document)
    {
        QList<RZPDFPage *> pages;
        for (const auto &page : document.pages())
            pages.append(page.get());
        return pages;
    }

    // The order of these members matters: the settings file lies in the folder, the preferences
    // use the settings and the opener uses the preferences. They are destroyed in reverse, so none
    // outlives what it was built on.
    QTemporaryDir m_dir;
    UserDefaults m_defaults{m_dir.filePath(u"prefs.conf"_s)};
    QBPreferencesManager m_preferences{m_defaults};
    DocumentOpener m_opener{m_preferences};
};

} // namespace

TEST_F(ThumbViewTest, TheGridShowsRenderedThumbnailsAndAClickSelectsAndGoesToThePage)
{
    ThumbView *view = open(u"ten.pdf"_s, 10);
    ASSERT_NE(view, nullptr);
    const auto document = view->document();
    ASSERT_EQ(view->layout().pageCount(), 10);
    const auto key = PageDrawing::thumbnailKey(*document->pageAtIndex(0));
    // Waiting this way keeps the event loop turning, so a thumbnail finished elsewhere can still
    // be delivered; the key is built from the page itself, as a lookup in the shared cache needs.
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_opener.renderer().cache().find(key).has_value(); }, 5000))
        << "the first page's thumbnail is made off the main thread";

    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, centreOf(*view, 2));
    EXPECT_EQ(view->selectedIndexes(), QList<qint64>{2});
    // The plain click on page 2 is the anchor, and the shifted click extends the selection to page
    // 4 with both ends included.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ShiftModifier, centreOf(*view, 4));
    EXPECT_EQ(view->selectedIndexes(), (QList<qint64>{2, 3, 4}));

    // Delete removes them as one step; the page after them is selected.
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Delete);
    EXPECT_EQ(document->pageCount(), 7);
    // With 2, 3 and 4 gone from ten pages, index 2 now belongs to the page that was at 5. Undo
    // must restore the old selection as well as the pages.
    EXPECT_EQ(view->selectedIndexes(), QList<qint64>{2});
    document->undoManager().undo();
    EXPECT_EQ(document->pageCount(), 10);
    EXPECT_EQ(view->selectedIndexes(), (QList<qint64>{2, 3, 4}));

    // The Pages menu and the context menu are the grid's commands.
    auto *pane = dynamic_cast<RZThumbnailsViewController *>(
        qobject_cast<DocumentWindow *>(view->window())->sidebar().paneAt(SidebarController::thumbnails));
    EXPECT_EQ(pane->pagesMenu(), view->contextMenu());

    // New from selection: a window of its own with copies, unsaved; the source stays.
    const qsizetype windows = m_opener.windows().size();
    view->newFromSelection();
    // Fatal on purpose: the next lines take the last window as the new one, and with a wrong count
    // they would examine some other document.
    ASSERT_EQ(m_opener.windows().size(), windows + 1);
    const auto made = m_opener.windows().last()->document();
    EXPECT_EQ(made->pageCount(), 3);
    EXPECT_TRUE(made->isDocumentEdited());
    EXPECT_EQ(document->pageCount(), 10);

    // Cut, then paste into another document's grid, twice: copies each time.
    view->cut();
    // The cut takes the same three pages that undo had selected again, 10 - 3 = 7, and the undo
    // entry carries the name for a cut, not for a plain delete.
    EXPECT_EQ(document->pageCount(), 7);
    EXPECT_EQ(document->undoManager().undoActionName(), PageListCommands::cutActionName);
    ThumbView *other = open(u"two.pdf"_s, 2);
    ASSERT_NE(other, nullptr);
    EXPECT_TRUE(other->canPaste());
    other->paste();
    other->paste();
    // Two pages of its own plus three from each paste: 2 + 3 + 3 = 8. A paste therefore must not
    // use up what was cut.
    EXPECT_EQ(other->document()->pageCount(), 8);
}

TEST_F(ThumbViewTest, DropsMoveWithinAGridCopyBetweenGridsAndRefuseStrangers)
{
    ThumbView *view = open(u"ten.pdf"_s, 10);
    ThumbView *other = open(u"two.pdf"_s, 2);
    ASSERT_NE(view, nullptr);
    ASSERT_NE(other, nullptr);
    const auto document = view->document();
    const QList<RZPDFPage *> before = pageList(*document);
    // Builds by hand what a page drag carries: the source grid's token, this process's id, the
    // document's address in hexadecimal and the page indexes. Without a mouse drag in the way, a
    // test can also name pages that do not exist.
    const auto payload = [](ThumbView &source, const QList<qint64> &indexes) {
        auto data = std::make_unique<QMimeData>();
        data->setData(PageDragCodec::mimeType,
                      PageDragCodec::encode({source.token(), QCoreApplication::applicationPid(),
                                             QString::number(quintptr(source.document().get()), 16), indexes}));
        return data;
    };

    // Pages 2 and 3 go after page 7. Since both leave from in front of that gap, they end at 7 + 1
    // - 2 = 6 and at 7, and pages 4 to 7 each move up by two.
    ASSERT_TRUE(view->dropMimeData(*payload(*view, {2, 3}), 7, Qt::MoveAction));
    const QList<RZPDFPage *> after = pageList(*document);
    const QList<RZPDFPage *> expected{before[0], before[1], before[4], before[5], before[6],
                                      before[7], before[2], before[3], before[8], before[9]};
    EXPECT_EQ(after, expected);
    EXPECT_EQ(view->selectedIndexes(), (QList<qint64>{6, 7}));
    document->undoManager().undo();
    EXPECT_EQ(pageList(*document), before);

    ASSERT_TRUE(other->dropMimeData(*payload(*view, {0, 1, 2}), -1, Qt::CopyAction));
    // 2 + 3 = 5. Just the count is checked here, not where the copies land for position -1.
    EXPECT_EQ(other->document()->pageCount(), 5);
    EXPECT_EQ(document->pageCount(), 10) << "the source keeps its pages";

    // A token of no grid, or pages the source does not have: no drop.
    auto stranger = payload(*view, {1});
    // Setting the same type again replaces the good payload. The process id and page index 1 would
    // both pass for a real source, so the unknown token and document are what the refusal must
    // rest on.
    stranger->setData(PageDragCodec::mimeType, PageDragCodec::encode({"nobody", QCoreApplication::applicationPid(),
                                                                       u"x"_s, {1}}));
    EXPECT_FALSE(other->dropMimeData(*stranger, 0, Qt::CopyAction));
    // Ten pages have the indexes 0 to 9, so 10 is the first one past the end.
    EXPECT_FALSE(other->dropMimeData(*payload(*view, {10}), 0, Qt::CopyAction));
    EXPECT_EQ(other->document()->pageCount(), 5);
}

TEST_F(ThumbViewTest, DraggingSelectedPagesAfterAnotherPageMovesThemAsOneStep)
{
    ThumbView *view = open(u"ten.pdf"_s, 10);
    ASSERT_NE(view, nullptr);
    const auto document = view->document();
    const QList<RZPDFPage *> before = pageList(*document);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, centreOf(*view, 2));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ShiftModifier, centreOf(*view, 3));
    ASSERT_EQ(view->selectedIndexes(), (QList<qint64>{2, 3}));

    // Pressing on the selection and moving starts the drag; the offscreen platform answers it
    // with no drop at once, which changes nothing. (The drag takes the button's release.)
    const QPoint press = centreOf(*view, 2);
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, press);
    // The move goes four pixels beyond the platform's drag distance; a shorter one could still
    // count as a click.
    QTest::mouseMove(view->viewport(), press + QPoint(0, QApplication::startDragDistance() + 4));
    EXPECT_EQ(pageList(*document), before);
    EXPECT_EQ(view->selectedIndexes(), (QList<qint64>{2, 3})) << "a drag keeps the selection";

    // What that drag carries, dropped through the grid's own drag events on the gap after page 7.
    const auto data = view->dragData(nullptr);
    ASSERT_NE(data, nullptr);
    const auto outside = QBPDFDocument::initWithData(data->data(u"application/pdf"_s));
    ASSERT_NE(outside, nullptr);
    EXPECT_EQ(outside->pageCount(), 2) << "other programs get the two pages as a PDF file";
    const QRectF gap = view->layout().gapRect(7);
    ASSERT_FALSE(gap.isEmpty());
    // Scrolls the gap to about the middle of the viewport so that the events land inside it. The
    // scroll bar limits the value to its range, which is why the next line reads the real value
    // back and does not reuse the one asked for.
    view->verticalScrollBar()->setValue(int(gap.center().y()) - view->viewport()->height() / 2);
    const QPointF at = gap.center() - QPointF(0, view->verticalScrollBar()->value());
    // Both actions are offered, so the move reported later is the grid's own choice and not the
    // only one left to it.
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
    // The undo stack must be empty at this point, or the last check of the test could not show
    // that the drop added exactly one step.
    ASSERT_FALSE(document->undoManager().canUndo());
    // Enter, move and drop are sent in the order a real drag would produce them. The events hold a
    // bare pointer to the payload, so the payload has to live until the drop has been handled.
    QDragEnterEvent enter(at.toPoint(), actions, data.get(), Qt::LeftButton, {});
    QApplication::sendEvent(view->viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDragMoveEvent move(at.toPoint(), actions, data.get(), Qt::LeftButton, {});
    QApplication::sendEvent(view->viewport(), &move);
    ASSERT_TRUE(move.isAccepted());
    EXPECT_EQ(move.dropAction(), Qt::MoveAction) << "within its own grid a page drag moves";
    QDropEvent drop(at, actions, data.get(), Qt::LeftButton, {});
    QApplication::sendEvent(view->viewport(), &drop);
    EXPECT_TRUE(drop.isAccepted());

    const QList<RZPDFPage *> expected{before[0], before[1], before[4], before[5], before[6],
                                      before[7], before[2], before[3], before[8], before[9]};
    EXPECT_EQ(pageList(*document), expected);
    EXPECT_EQ(view->selectedIndexes(), (QList<qint64>{6, 7}));
    document->undoManager().undo();
    EXPECT_EQ(pageList(*document), before);
    EXPECT_FALSE(document->undoManager().canUndo()) << "the move was one undo step";
}

TEST_F(ThumbViewTest, AWindowTakesItsDocumentsThumbnailSizeAndKeepsItWhenClosed)
{
    m_preferences.setRememberDocs(true);
    const QString path = ModelFixtures::writeFile(m_dir, u"kept.pdf"_s, ModelFixtures::pages(3));
    ViewSettings remembered;
    remembered.thumbnailZoom = 0.7f;
    // The size is stored under the file's path before the window opens. Opening writes the same
    // file name into the same folder, so the entry is there to be found.
    ASSERT_TRUE(DocSpecificSettingsStore(m_defaults).saveForFile(path, remembered.toVariantMap()));
    ThumbView *view = open(u"kept.pdf"_s, 3);
    ASSERT_NE(view, nullptr);
    // The stored float 0.7 becomes about 0.69999999 as a double, roughly 1.2e-8 off, so the
    // tolerance lets it pass while an exact comparison would fail.
    EXPECT_TRUE(QTest::qWaitFor([view] { return std::abs(view->currentZoom() - 0.7) < 1e-6; }, 2000));

    view->setCurrentZoom(1.5);
    // Closing is what must write the new size back. From here on the test reads the store and no
    // longer touches the grid.
    qobject_cast<DocumentWindow *>(view->window())->closeWithoutAsking();
    const auto entry = DocSpecificSettingsStore(m_defaults).settingsForFile(path);
    ASSERT_TRUE(entry);
    const auto kept = ViewSettings::fromVariantMap(*entry);
    ASSERT_TRUE(kept && kept->thumbnailZoom);
    EXPECT_FLOAT_EQ(*kept->thumbnailZoom, 1.5f);
}

TEST_F(ThumbViewTest, BlankPagesComeFromTheStationerySheetAndImagesTakeTheSelectedPagesSize)
{
    // The middle page alone is landscape, so a new page of 792 by 612 can only have taken its size
    // from the selected page and not from a neighbour.
    ThumbView *view = openPdf(u"sizes.pdf"_s, ModelFixtures::pagesOfSizes({{612, 792}, {792, 612}, {612, 792}}));
    ASSERT_NE(view, nullptr);
    const auto document = view->document();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, centreOf(*view, 1));
    ASSERT_EQ(view->selectedIndexes(), QList<qint64>{1});

    view->insertBlankPage();
    auto *sheet = view->window()->findChild<StationeryWindow *>();
    ASSERT_TRUE(sheet && sheet->isVisible());
    EXPECT_TRUE(sheet->choice().landscape()) << "the selected page is wider than high";
    sheet->accept();
    ASSERT_EQ(document->pageCount(), 4);
    // The blank page goes in after the selected page 1, hence index 2.
    EXPECT_EQ(document->pageAtIndex(2)->bounds().size(), QSizeF(792, 612));
    document->undoManager().undo();
    ASSERT_EQ(document->pageCount(), 3);

    // A small picture goes onto a page of the selected page's size, not its own.
    view->setPageSelection([] {
        RZPageSelection one;
        one.select({1, 1});
        return one;
    }());
    QImage picture(60, 30, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    const QString path = m_dir.filePath(u"small.png"_s);
    ASSERT_TRUE(picture.save(path));
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(path)});
    // Dropped after page 1, the 60 by 30 picture becomes page 2 and must measure 792 by 612.
    ASSERT_TRUE(view->dropMimeData(files, 1, Qt::CopyAction));
    ASSERT_EQ(document->pageCount(), 4);
    EXPECT_EQ(document->pageAtIndex(2)->bounds().size(), QSizeF(792, 612));
}

// A folder dropped on the grid brings the PDFs and pictures below it, in name order; other
// files in it are passed over.
TEST_F(ThumbViewTest, AFolderDroppedOnTheGridInsertsTheFilesBelowIt)
{
    ThumbView *view = open(u"host.pdf"_s, 1);
    ASSERT_NE(view, nullptr);
    const auto document = view->document();
    ASSERT_TRUE(QDir(m_dir.path()).mkpath(u"drop/inner"_s));
    // The page sizes tell the files apart once inserted: 300 square is b.pdf, 400 square is c.pdf.
    ModelFixtures::writeFile(m_dir, u"drop/b.pdf"_s, ModelFixtures::pagesOfSizes({{300, 300}}));
    ModelFixtures::writeFile(m_dir, u"drop/inner/c.pdf"_s, ModelFixtures::pagesOfSizes({{400, 400}, {400, 400}}));
    ModelFixtures::writeFile(m_dir, u"drop/notes.txt"_s, "not a page");
    QImage picture(20, 10, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    ASSERT_TRUE(picture.save(m_dir.filePath(u"drop/a.png"_s)));
    QMimeData folder;
    folder.setUrls({QUrl::fromLocalFile(m_dir.filePath(u"drop"_s))});
    ASSERT_TRUE(view->dropMimeData(folder, 0, Qt::CopyAction));
    // One page was there already, a.png and b.pdf add one each, c.pdf adds two and the text file
    // none: 5. The picture takes index 1, b.pdf index 2 and the inner folder's pages 3 and 4.
    ASSERT_EQ(document->pageCount(), 5);
    EXPECT_EQ(document->pageAtIndex(2)->bounds().size(), QSizeF(300, 300));
    EXPECT_EQ(document->pageAtIndex(3)->bounds().size(), QSizeF(400, 400));
    EXPECT_EQ(document->pageAtIndex(4)->bounds().size(), QSizeF(400, 400));
}

TEST_F(ThumbViewTest, TheInsertImagePanelStartsInTheFolderChosenLast)
{
    QBPreferencesManager &preferences = QBPreferencesManager::sharedManager();
    // This test works on the shared preferences and not on the fixture's, so the old folder is
    // kept and put back at the end; otherwise later users of the shared object would see the
    // changed path.
    const QString kept = preferences.localDocumentsPath();
    QTemporaryDir pictures;
    const QString path = pictures.filePath(u"one.png"_s);
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(path));
    preferences.setLocalDocumentsPath(m_dir.path());
    QString startedIn;
    // Choosing files blocks in a modal loop, so the timer is armed first and fires inside that
    // loop, where the panel is the active modal widget.
    QTimer::singleShot(0, [&] {
        auto *panel = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(panel, nullptr);
        startedIn = panel->directory().absolutePath();
        panel->selectFile(path);
        // The dialog's accept is protected, so it is called by name through the meta-object.
        QMetaObject::invokeMethod(panel, "accept");
    });
    const QStringList chosen = InsertImagePanel::chooseFiles(nullptr, u"Insert Image"_s);
    EXPECT_EQ(startedIn, QDir(m_dir.path()).absolutePath());
    EXPECT_EQ(chosen, QStringList{path});
    // The picture lies in a different folder from the one the panel started in, so this shows that
    // the choice itself changed the remembered path.
    EXPECT_EQ(preferences.localDocumentsPath(), QDir(pictures.path()).absolutePath());
    preferences.setLocalDocumentsPath(kept);
}
