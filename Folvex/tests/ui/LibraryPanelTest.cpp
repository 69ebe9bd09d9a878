/*
 * Drives the Library panel through its widgets and checks the results in the document, the stamp
 * store and the library store. A cell travels from panel to page, or within the table, as mime
 * data holding the panel's token, a category, a row and a stamp family; a token from elsewhere is
 * how the tests stand in for another process. What lands on a page is read from its imprints and
 * then undone, which also shows that placing is one undo step. The chosen category and the stored
 * stamps and items can outlast a test, so tests set the category they need, count from a baseline
 * and take out what they added.
 */
#include "model/ModelFixtures.h"
#include "model/document/RZPDFDocument.h"
#include "model/library/LibraryDragCodec.h"
#include "model/library/LibraryPanelModel.h"
#include "model/library/LibraryStore.h"
#include "model/library/StampStore.h"
#include "model/imprints/RZPDFImprint.h"
#include "model/page/RZPDFPage.h"
#include "platform/UserDefaults.h"
#include "render/RZPDFBackgroundPageRenderer.h"
#include "ui/editing/PageViewCommands.h"
#include "ui/editing/PageViewEditing.h"
#include "ui/library/LibraryPanel.h"
#include "ui/library/LibraryPreviewWindow.h"
#include "ui/library/StampEditorDialog.h"
#include "ui/pageview/NotificationCenter.h"
#include "ui/pageview/RZPDFDocDisplay.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/support/UndoManager.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QFile>
#include <QMenu>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>

#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(LibraryPanel, OpensOnTheStoredCategoryWithoutTakingTheKeyboard)
{
    // The category has to be stored before the panel is constructed, because the test expects the
    // panel to come up on it without a call to setCategory(). It is kept as text: "2" opens on
    // marks.
    UserDefaults::standard().setObject(LibraryPanelModel::categoryKey, u"2"_s);
    LibraryPanel panel;
    panel.setIsVisible(true);
    EXPECT_EQ(panel.windowTitle(), u"Library"_s);
    EXPECT_TRUE(panel.windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_EQ(panel.category(), LibraryPanelModel::marks);
    EXPECT_EQ(panel.width(), 414);
    EXPECT_EQ(panel.table().model()->columnCount(), 3);

    // 7 ends on shapes, and the defaults then hold "0", the category really shown, not the number
    // that was asked for.
    panel.setCategory(7);
    EXPECT_EQ(panel.category(), LibraryPanelModel::shapes);
    // A category switch keeps the panel's width; a narrower panel may be made again.
    EXPECT_EQ(panel.width(), 414);
    EXPECT_EQ(panel.minimumWidth(), 150);
    EXPECT_EQ(panel.table().model()->rowCount(), 4);
    EXPECT_EQ(UserDefaults::standard().objectForKey(LibraryPanelModel::categoryKey).toString(), u"0"_s);
}

TEST(LibraryPanel, DoubleClickPlacesTheShapeOnTheViewThatReportedASelection)
{
    const auto document = ModelFixtures::opened(ModelFixtures::onePage("/MediaBox [0 0 612 792]", "").build());
    RZPDFBackgroundPageRenderer renderer;
    RZPDFDocDisplay display{renderer};
    PageViewEditing editing{display};
    display.setDocument(document);
    LibraryPanel panel;
    panel.setIsVisible(true);
    panel.setCategory(LibraryPanelModel::shapes);
    // The cell's rectangle is read only after the window is exposed, when the table has its final
    // layout; a centre taken earlier could miss the cell.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    QTableView &table = panel.table();
    // visualRect() answers in viewport coordinates, so the clicks below go to table.viewport() and
    // not to the table itself.
    const QPoint cell = table.visualRect(table.model()->index(0, 0)).center();

    // No page view has spoken yet: nothing goes anywhere.
    QTest::mouseDClick(table.viewport(), Qt::LeftButton, {}, cell);
    const auto page = document->pageAtIndex(0);
    EXPECT_TRUE(page->imprints()->isEmpty());

    // An empty selection is enough: what counts is which display sent the signal, and from then on
    // the panel places cells there.
    Q_EMIT NotificationCenter::shared().docSelectionChanged(&display, {});
    QTest::mouseDClick(table.viewport(), Qt::LeftButton, {}, cell);
    ASSERT_EQ(page->imprints()->size(), 1);
    // A single undo empties the page again, so the double click made no second step.
    document->undoManager().undo();
    EXPECT_TRUE(page->imprints()->isEmpty());

    // A closed view is let go.
    Q_EMIT NotificationCenter::shared().docDisplayDocumentClosed(&display);
    // Called directly, because the return value tells a refusal apart from a click that merely
    // missed.
    EXPECT_FALSE(panel.insertCell(0, 0));
}

// A page view of one Letter page beside the Library panel showing its shapes.
class LibraryPanelOnPage : public ::testing::Test
{
protected:
    // The display is exposed before the panel appears, so its viewport has a real size when a test
    // turns a viewport point into a page point.
    void SetUp() override
    {
        display.setDocument(document);
        display.resize(700, 900);
        display.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&display));
        panel.setIsVisible(true);
        panel.setCategory(LibraryPanelModel::shapes);
    }

    // Members are built in this order and destroyed in reverse: the display holds the renderer,
    // and the editing works on the display, so each must come after what it uses.
    const std::shared_ptr<RZPDFDocument> document =
        ModelFixtures::opened(ModelFixtures::onePage("/MediaBox [0 0 612 792]", "").build());
    RZPDFBackgroundPageRenderer renderer;
    RZPDFDocDisplay display{renderer};
    PageViewEditing editing{display};
    LibraryPanel panel;
};

TEST_F(LibraryPanelOnPage, ACellDroppedOnAPageIsPlacedAtTheDropAsOneStep)
{
    QAbstractItemModel &cells = *panel.table().model();
    EXPECT_TRUE(cells.flags(cells.index(0, 0)).testFlag(Qt::ItemIsDragEnabled));

    // Off the viewport's centre on purpose: a cell that was simply centred in the view would miss
    // the expected point by far more than the tolerance of 2.
    const QPoint target = display.viewport()->rect().center() + QPoint(-60, 40);
    const auto location = display.locate(target);
    ASSERT_EQ(location.pageIndex, 0);
    // Plays the end of a drag by hand: enter, then drop, at the same point and with the same data.
    // Both events only point at the data, so the caller keeps it alive until the lambda returns.
    // The result is whether the page view accepted the drop.
    const auto dropOnPage = [&](QMimeData &data) {
        // Qt delivers a drop only to the widget that took the drag's entry.
        QDragEnterEvent enter(target, Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(display.viewport(), &enter);
        QDropEvent drop(QPointF(target), Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(display.viewport(), &drop);
        return drop.isAccepted();
    };
    const auto page = document->pageAtIndex(0);

    // A cell of a panel that is not in this process places nothing.
    const auto foreign = LibraryDragCodec::mimeData({"elsewhere", LibraryPanelModel::shapes, 0, 0, 0});
    EXPECT_FALSE(dropOnPage(*foreign));
    EXPECT_TRUE(page->imprints()->isEmpty());

    // The model's mimeData() hands a new object to its caller, who must delete it; these are the
    // same bytes a real drag of the first cell would carry.
    std::unique_ptr<QMimeData> data(cells.mimeData({cells.index(0, 0)}));
    ASSERT_TRUE(data);
    EXPECT_TRUE(dropOnPage(*data));
    ASSERT_EQ(page->imprints()->size(), 1);
    // The shape is centred on the drop point: the middle of its drawn bounds is compared with the
    // page point, not one of its corners.
    const QPointF centre = page->imprints()->first()->geometry().drawnBounds().center();
    EXPECT_NEAR(centre.x(), location.inPage.x(), 2);
    EXPECT_NEAR(centre.y(), location.inPage.y(), 2);
    document->undoManager().undo();
    EXPECT_TRUE(page->imprints()->isEmpty());
}

TEST_F(LibraryPanelOnPage, EditPasteWithACellOnTheClipboardPlacesItAsOneStep)
{
    QAbstractItemModel &cells = *panel.table().model();
    const auto page = document->pageAtIndex(0);
    QAction *paste = editing.commands().actions().paste;

    // A cell of a panel that is not in this process places nothing.
    QGuiApplication::clipboard()->setMimeData(
        LibraryDragCodec::mimeData({"elsewhere", LibraryPanelModel::shapes, 0, 0, 0}).release());
    // The paste item's state is brought up to date with the clipboard by hand. Triggering a
    // disabled action does nothing, so the checks below hold whether the item is off or the paste
    // itself is refused.
    editing.commands().updateActions();
    paste->trigger();
    EXPECT_TRUE(page->imprints()->isEmpty());
    // A refused paste must not leave an empty step behind either, or the user would undo nothing.
    EXPECT_FALSE(document->undoManager().canUndo());

    QGuiApplication::clipboard()->setMimeData(cells.mimeData({cells.index(1, 0)}));
    editing.commands().updateActions();
    ASSERT_TRUE(paste->isEnabled());
    paste->trigger();
    ASSERT_EQ(page->imprints()->size(), 1);
    EXPECT_EQ(document->undoManager().undoActionName(), u"FolvexMenuPaste"_s);
    document->undoManager().undo();
    EXPECT_TRUE(page->imprints()->isEmpty());
    EXPECT_FALSE(document->undoManager().canUndo()) << "the paste was one step";
    // The clipboard is shared by the whole process; a cell left there could be pasted by a later
    // test.
    QGuiApplication::clipboard()->clear();
}

TEST(LibraryPanel, TheStampEditorStoresItsStampOnlyOnOk)
{
    LibraryPanel panel;
    panel.setIsVisible(true);
    panel.setCategory(LibraryPanelModel::stamps);
    StampStore &stamps = panel.model().stampStore();
    // The built-in stamps are not there at once, so the test waits up to a minute for family 1 to
    // fill before it counts anything.
    ASSERT_TRUE(QTest::qWaitFor([&] { return stamps.countForStampFamily(1) > 0; }, 60000));
    // The user may already have stamps in the store, so later counts are compared with this number
    // and not with zero.
    const qsizetype before = stamps.countForStampFamily(StampStore::kUserFamily);
    auto *newStamp = panel.findChild<QPushButton *>(u"newStamp"_s);
    ASSERT_TRUE(newStamp && newStamp->isVisible());

    // Opens the editor with a real click, checks its starting state, fills it in and returns it
    // still open, so that the two runs below differ only in the button pressed. It uses EXPECT
    // throughout, since ASSERT cannot be used in a lambda that returns a value.
    const auto fill = [&] {
        QTest::mouseClick(newStamp, Qt::LeftButton);
        StampEditorDialog *editor = panel.stampEditor();
        EXPECT_TRUE(editor && editor->isVisible());
        // Ok is off while the editor is untouched and, checked further down, on once the fields
        // are filled.
        EXPECT_FALSE(editor->buttons().button(QDialogButtonBox::Ok)->isEnabled());
        EXPECT_EQ(editor->lookBox().currentIndex(), 2);
        editor->labelField().setText(u"Approved by QA"_s);
        editor->lookBox().setCurrentIndex(1);
        editor->colorBox().setCurrentIndex(4);
        EXPECT_FALSE(editor->previewLabel().pixmap().isNull());
        EXPECT_TRUE(editor->buttons().button(QDialogButtonBox::Ok)->isEnabled());
        return editor;
    };
    QTest::mouseClick(fill()->buttons().button(QDialogButtonBox::Cancel), Qt::LeftButton);
    EXPECT_EQ(stamps.countForStampFamily(StampStore::kUserFamily), before);
    // Lets the event loop handle what the cancelled editor left queued before the button is
    // clicked again. The second fill() expects look 2 once more, so nothing chosen in the
    // cancelled run may carry over.
    QTest::qWait(0);

    QTest::mouseClick(fill()->buttons().button(QDialogButtonBox::Ok), Qt::LeftButton);
    ASSERT_EQ(stamps.countForStampFamily(StampStore::kUserFamily), before + 1);
    // The user's own stamps are shown, the new one first.
    EXPECT_EQ(panel.table().model()->rowCount(), before + 1);
    // Index 0 is the newest stamp. Opening its file shows that a readable PDF was written, not
    // just an entry counted.
    const auto placed = QBPDFDocument::initWithURL(stamps.itemPathAtIndex(0, StampStore::kUserFamily));
    ASSERT_TRUE(placed);
    // Leaves the user's family as it was found.
    stamps.removeStampAtIndex(0);
}

TEST(LibraryPanel, OwnStampsMoveWithinTheTableAndNothingElseDoes)
{
    LibraryPanel panel;
    panel.setIsVisible(true);
    panel.setCategory(LibraryPanelModel::stamps);
    StampStore &stamps = panel.model().stampStore();
    ASSERT_TRUE(QTest::qWaitFor([&] { return stamps.countForStampFamily(1) > 0; }, 60000));
    QString error;
    // New stamps go to the front, so "Second" is added before "First" to give the order First,
    // Second.
    ASSERT_TRUE(stamps.addStamp(u"Second"_s, u"UserDefinedAsDynamic"_s, u"Red"_s, &error));
    ASSERT_TRUE(stamps.addStamp(u"First"_s, u"UserDefinedAsDynamic"_s, u"Blue"_s, &error));
    const QString first = stamps.itemPathAtIndex(0, StampStore::kUserFamily);
    QAbstractItemModel &cells = *panel.table().model();
    // The data a drag of one of this panel's own stamp rows would carry.
    const auto own = [&](int family, int row) {
        return LibraryDragCodec::mimeData({panel.token(), LibraryPanelModel::stamps, row, 0, family});
    };

    // The built-in families are shown: their rows stay.
    const auto builtIn = own(LibraryPanelModel::kStandardBusinessFamily, 0);
    // Row and column -1 with a cell as parent is Qt's way of saying that the drop is on that cell
    // and not between two.
    EXPECT_FALSE(cells.canDropMimeData(builtIn.get(), Qt::MoveAction, -1, -1, cells.index(1, 0)));

    auto *family = panel.findChild<QComboBox *>();
    // The user's family is looked up by its item data, so the test does not depend on where it
    // stands in the list.
    family->setCurrentIndex(family->findData(StampStore::kUserFamily));
    ASSERT_GE(cells.rowCount(), 2);
    const auto foreign = LibraryDragCodec::mimeData({"elsewhere", LibraryPanelModel::stamps, 0, 0, StampStore::kUserFamily});
    EXPECT_FALSE(cells.canDropMimeData(foreign.get(), Qt::MoveAction, -1, -1, cells.index(1, 0)));
    const auto mine = own(StampStore::kUserFamily, 0);
    // A row dropped on itself is refused, as nothing would move.
    EXPECT_FALSE(cells.canDropMimeData(mine.get(), Qt::CopyAction, -1, -1, cells.index(0, 0)));
    // Row 0 goes onto row 1: First, Second becomes Second, First. The path noted above must
    // therefore be found at index 1. The action is a copy, yet the stamp moves and is not doubled.
    ASSERT_TRUE(cells.dropMimeData(mine.get(), Qt::CopyAction, -1, -1, cells.index(1, 0)));
    EXPECT_EQ(stamps.itemPathAtIndex(1, StampStore::kUserFamily), first);
    // The higher index goes first, so that the other added stamp is still at 0 for the next call.
    // Stamps that were there before are left alone.
    stamps.removeStampAtIndex(1);
    stamps.removeStampAtIndex(0);
}

namespace {

// Writes the bytes to a file in the directory and returns its full path. A failed open or a short
// write marks the test as failed but still returns the path; the file is closed when the QFile
// goes out of scope.
QString writtenFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    QFile file(dir.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    return file.fileName();
}

} // namespace

TEST(LibraryPanel, FilesDroppedOnTheTableAreAddedAndTheRefusedNamed)
{
    LibraryPanel panel;
    panel.setIsVisible(true);
    // Starts on marks so that the switch to items after the drop can be seen.
    panel.setCategory(LibraryPanelModel::marks);
    LibraryStore &library = panel.model().library();
    const qsizetype before = library.count();
    QTemporaryDir files;
    QImage picture(30, 20, QImage::Format_RGB32);
    picture.fill(Qt::green);
    const QString green = files.filePath(u"green.png"_s);
    ASSERT_TRUE(picture.save(green));
    // Only a header line and no drawing: this is the file the panel is to refuse.
    const QString eps = writtenFile(files, u"mark.eps"_s, "%!PS-Adobe-3.0 EPSF-3.0\n");

    // The Add button's menu offers the file panel next to the selection.
    auto *add = panel.findChild<QPushButton *>(u"libraryAdd"_s);
    ASSERT_TRUE(add && add->menu());
    QStringList titles;
    for (const QAction *action : add->menu()->actions())
        titles.append(action->text());
    EXPECT_EQ(titles, (QStringList{u"Add Selection"_s, u"Add from File…"_s}));

    QMimeData dropped;
    // One good file and one refused in the same drop: the good one must still go in, so the count
    // rises by one, not two, and the drop as a whole succeeds.
    dropped.setUrls({QUrl::fromLocalFile(green), QUrl::fromLocalFile(eps)});
    QAbstractItemModel &cells = *panel.table().model();
    // No parent cell here: the files are dropped on the table as a whole.
    ASSERT_TRUE(cells.canDropMimeData(&dropped, Qt::CopyAction, -1, -1, {}));
    ASSERT_TRUE(cells.dropMimeData(&dropped, Qt::CopyAction, -1, -1, {}));
    ASSERT_EQ(library.count(), before + 1);
    EXPECT_EQ(panel.category(), LibraryPanelModel::items);
    auto *problem = panel.findChild<QLabel *>(u"libraryProblem"_s);
    ASSERT_TRUE(problem);
    EXPECT_TRUE(problem->isVisible());
    EXPECT_TRUE(problem->text().contains(u"mark.eps"_s));
    // Only the refused file is named; the one that was added must not look like a problem.
    EXPECT_FALSE(problem->text().contains(u"green.png"_s));
    library.removeImprintsAtIndex(0);

    // A cell of the panel's own is not a file.
    const auto cell = LibraryDragCodec::mimeData({panel.token(), LibraryPanelModel::shapes, 0, 0, 3});
    EXPECT_FALSE(cells.canDropMimeData(cell.get(), Qt::CopyAction, -1, -1, {}));
}

TEST(LibraryPanel, QuickLookShowsTheCellLargerAndClosesOnTheSecondAsk)
{
    LibraryPanel panel;
    panel.setIsVisible(true);
    panel.setCategory(LibraryPanelModel::shapes);
    panel.togglePreview(0, 0);
    LibraryPreviewWindow *preview = panel.previewWindow();
    ASSERT_TRUE(preview && preview->isVisible());
    // The preview must not become the active window, or it would take the keyboard from the
    // document.
    EXPECT_FALSE(preview->isActiveWindow());
    // The pixmap's height is in device pixels; divided by the ratio it is 240 at any screen scale,
    // for example 480 pixels at a ratio of 2.
    EXPECT_EQ(preview->picture().height() / preview->picture().devicePixelRatio(), 240);
    // Asking again for the same cell hides the window but keeps it, which is why the pointer can
    // still be read below.
    panel.togglePreview(0, 0);
    EXPECT_FALSE(preview->isVisible());
    // Past the end nothing is shown.
    panel.togglePreview(9, 0);
    EXPECT_FALSE(preview->isVisible());
}

TEST_F(LibraryPanelOnPage, SpaceInThePageViewPreviewsTheChosenCellWhenNoAttachmentIsSelected)
{
    // Key handling depends on focus, so the display must be the active window before Space is
    // sent.
    display.activateWindow();
    display.setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&display));
    // The preview window may not exist before the first preview, so the pointer is tested before
    // its visibility.
    const auto previewShown = [this] { return panel.previewWindow() && panel.previewWindow()->isVisible(); };

    // No cell chosen: Space is the view's own.
    QTest::keyClick(&display, Qt::Key_Space);
    EXPECT_FALSE(previewShown());

    panel.table().setCurrentIndex(panel.table().model()->index(1, 0));
    QTest::keyClick(&display, Qt::Key_Space);
    ASSERT_TRUE(previewShown());
    EXPECT_TRUE(display.hasFocus()) << "the preview leaves the keyboard with the document";
    QTest::keyClick(&display, Qt::Key_Space);
    EXPECT_FALSE(previewShown());

    // A panel off screen previews nothing.
    panel.setIsVisible(false);
    QTest::keyClick(&display, Qt::Key_Space);
    EXPECT_FALSE(previewShown());
}
