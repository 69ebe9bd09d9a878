/*
 * Drives a page view as a user does, with keys, mouse, pen, gestures and the clipboard, and checks
 * what comes of it in the document, in grabbed pixels or in saved bytes. Input goes to the view,
 * its viewport or an editor laid over it; the editing layer hands it to the chosen tool, which
 * changes the page's objects and registers undo steps. So a test chooses a tool, often by Control
 * and a digit, before the clicks meant for it. Menus, focus changes and the removal of editors
 * come through the event loop and are waited for. Points are in page units, y up.
 */
#include "model/ModelFixtures.h"
#include "model/view/tools/ToolRegistry.h"
#include "model/ToolProcess.h"
#include "model/pageview/PageViewFixtures.h"
#include "model/document/RZPDFDocument.h"
#include "model/imprints/RZImageRep.h"
#include "model/forms/RZPDFFormField.h"
#include "model/imprints/RZPDFImprint.h"
#include "model/imprints/text/RZPDFTextImprint.h"
#include "model/imprints/text/TextEditSession.h"
#include "model/page/RZPDFPage.h"
#include "model/imprints/RZPDFScribbleImprint.h"
#include "model/richtext/RZRichTextCodec.h"
#include "model/view/editing/CopyBuffer.h"
#include "model/view/editing/MouseDispatch.h"
#include "services/pageview/ScriptField.h"
#include "render/RZPDFBackgroundPageRenderer.h"
#include "support/PdfBuilder.h"
#include "render/CopiedObjectsDrawing.h"
#include "ui/editing/InPlaceEditor.h"
#include "ui/editing/PageObjectActions.h"
#include "ui/editing/PageViewClipboard.h"
#include "ui/editing/PageViewCommands.h"
#include "ui/editing/PageViewContextMenu.h"
#include "ui/editing/PageViewCursors.h"
#include "ui/editing/PageViewEditing.h"
#include "ui/editing/ScribblePreview.h"
#include "ui/EditingView.h"
#include "ui/pageview/RZPDFDocDisplay.h"
#include "ui/pageview/services/AttachmentPreviewDialog.h"
#include "ui/signature/SignaturePadSheet.h"
#include "ui/text/RZTextView.h"

#include <QBPDFKit/annotations/QBPDFAnnotation.h>
#include <QBPDFKit/content/Interactable.h>
#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/page/QBPDFPage.h>

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QTemporaryDir>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPointingDevice>
#include <QTabletEvent>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QTest>
#include <QToolTip>

#include <algorithm>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// One page of 612 x 792 with a red picture as its only object, shown in a view with the editing
// layer on it. Tests that need other content replace the document and hand it to the display
// again; the picture then belongs to the earlier document and is not on the page shown.
class PageViewEditingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The page has empty content, so what is seen on it comes from the objects a test puts
        // there.
        document = ModelFixtures::opened(PdfBuilder::withPages({{612, 792, ""}}).build());
        const auto page = document->pageAtIndex(0);
        QImage image(100, 50, QImage::Format_RGB32);
        image.fill(Qt::red);
        picture = RZPDFImprint::imprintWithImageRep(RZImageRep::fromImage(image), page);
        // Two opposite corners: the picture covers x 100 to 200 and y 100 to 150, its centre at
        // (150, 125), where the tests click.
        picture->geometry().setRectControlPointsOrigin({100, 100}, {200, 150}, 0);
        page->imprints();
        // Inserting this way registers no undo step. Tests rely on that when they undo their own
        // single edit and then expect canUndo() to be false.
        page->insertImprint(picture);
        display.resize(700, 900);
        display.setDocument(document);
        display.show();
        // A failed assertion in SetUp() keeps the test body from running, so no test sends input
        // to a view that is not on screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&display));
    }

    // Where a point of page 1's space lies in the viewport.
    QPointF onViewport(QPointF inPage)
    {
        // The smallest corner of the page's rectangle is its lower left, y running up. The sum is
        // a point of the view in page units, and the transform adds scroll, zoom and the flip to
        // widget coordinates. It is computed anew for each call, so it stays right after a zoom.
        return display.viewToViewport().map(display.layout().viewRectForPageNo(0).topLeft() + inPage);
    }
    // `buttons` is what is held once the event has happened: the left button for a press or a drag
    // step, none for a release or for plain hovering. The event is delivered before the function
    // returns.
    void send(QEvent::Type type, QPointF inPage, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers = {})
    {
        const QPointF at = onViewport(inPage);
        QMouseEvent event(type, at, display.viewport()->mapToGlobal(at), Qt::LeftButton, buttons, modifiers);
        QApplication::sendEvent(display.viewport(), &event);
    }
    // A tablet pen's step; Qt sends one that no widget takes again as a mouse event, which the
    // tests send themselves. Whether a widget took it.
    bool sendPen(QEvent::Type type, QPointF inPage, double pressure)
    {
        // Static because an event only points to its device, and so that the steps of a stroke all
        // come from the same pen.
        static const QPointingDevice pen(u"pen"_s, 7, QInputDevice::DeviceType::Stylus,
                                         QPointingDevice::PointerType::Pen,
                                         QInputDevice::Capability::Position | QInputDevice::Capability::Pressure, 1, 1);
        const QPointF at = onViewport(inPage);
        QTabletEvent event(type, &pen, at, display.viewport()->mapToGlobal(at), pressure, 0, 0, 0, 0, 0, {},
                           Qt::LeftButton, type == QEvent::TabletRelease ? Qt::NoButton : Qt::LeftButton);
        QApplication::sendEvent(display.viewport(), &event);
        return event.isAccepted();
    }
    static bool isSmoothed(RZPDFScribbleImprint &scribble)
    {
        // A stroke that was not smoothed consists of straight segments, so a single curve element
        // is enough to tell.
        const RZBezierPath path = scribble.bezierPath();
        return std::ranges::any_of(path.elements(), [](const RZBezierPath::Element &element) {
            return element.kind == RZBezierPath::Kind::Curve;
        });
    }
    void click(QPointF at)
    {
        // No move lies between press and release, so a tool sees a click and not a drag.
        send(QEvent::MouseButtonPress, at, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, at, Qt::NoButton);
    }
    // A text box saying "Box" on page 1, at (300, 300) to (450, 340).
    std::shared_ptr<RZPDFTextImprint> insertTextBox()
    {
        // The storage is handed over to the new object. The box is added after the picture and
        // lies above it in the stack; like the picture, it is inserted without an undo step.
        const auto page = document->pageAtIndex(0);
        auto text = RZPDFTextImprint::newTextStorage();
        QTextCursor(text.get()).insertText(u"Box"_s);
        auto box = RZPDFTextImprint::imprintWithTextStorage(std::move(text), page);
        box->geometry().setRectControlPointsOrigin({300, 300}, {450, 340}, 0);
        page->insertImprint(box);
        return box;
    }
    // Whether `open` shows the page view's context menu at `expected` (the screen may push the
    // menu up, never sideways here).
    ::testing::AssertionResult contextMenuOpensAt(const std::function<void()> &open, QPoint expected)
    {
        // `open` has to return while the menu is up, since the wait follows it. The menu is hidden
        // again before the verdict, so the next call does not find it already visible.
        QMenu *menu = editing.contextMenu().menu();
        open();
        if (!QTest::qWaitFor([menu] { return menu->isVisible(); }))
            return ::testing::AssertionFailure() << "the menu did not open";
        const QPoint at = menu->pos();
        menu->hide();
        // x may differ by one pixel either way, y by one pixel downward but by any amount upward.
        // With (200, 500) expected, (201, 480) passes and (200, 502) fails.
        if (std::abs(at.x() - expected.x()) > 1 || at.y() > expected.y() + 1)
            return ::testing::AssertionFailure() << at.x() << ", " << at.y() << " not at " << expected.x() << ", "
                                                 << expected.y();
        return ::testing::AssertionSuccess();
    }
    void drag(QPointF from, QPointF to, Qt::KeyboardModifiers modifiers = {})
    {
        // Two moves, the first half-way: a drag from (150, 120) to (200, 100) passes (175, 110).
        // The modifiers are held from press to release.
        send(QEvent::MouseButtonPress, from, Qt::LeftButton, modifiers);
        send(QEvent::MouseMove, (from + to) / 2, Qt::LeftButton, modifiers);
        send(QEvent::MouseMove, to, Qt::LeftButton, modifiers);
        send(QEvent::MouseButtonRelease, to, Qt::NoButton, modifiers);
    }

    // The order matters: the display takes the renderer and the editing takes the display, and
    // they are destroyed the other way round.
    RZPDFBackgroundPageRenderer renderer;
    RZPDFDocDisplay display{renderer};
    PageViewEditing editing{display};
    std::shared_ptr<RZPDFDocument> document;
    std::shared_ptr<RZPDFImprint> picture;
};

// The subtypes of the first page's annotations in the document as saved, as qpdf reads them,
// sorted.
QStringList savedAnnotationSubtypes(RZPDFDocument &document)
{
    // Writes the document to a temporary folder, has qpdf print it as JSON and follows the
    // references from page to annotations to subtype. The answer comes from an independent reader
    // of the bytes and not from the model that wrote them. The folder goes with the function.
    QTemporaryDir folder;
    const QString path = folder.filePath(u"saved.pdf"_s);
    QFile file(path);
    const auto data = document.dataOfType({});
    // A failure to save gives a list that equals no expected one, so the caller's comparison fails
    // with a readable reason.
    if (!data || !file.open(QIODevice::WriteOnly) || file.write(*data) != data->size())
        return {u"not saved"_s};
    file.close();
    const QJsonObject json = QJsonDocument::fromJson(
        runProgram(u"qpdf"_s, {u"--json=2"_s, u"--json-key=pages"_s, u"--json-key=qpdf"_s, path}).out.toUtf8()).object();
    // In this JSON form "qpdf" is an array whose second element maps object names to objects.
    const QJsonObject objects = json[u"qpdf"_s].toArray().at(1).toObject();
    // An indirect reference is written as a string such as "5 0 R" and its object is stored under
    // "obj:5 0 R". Values that are no strings are direct and are returned as they are, so both
    // ways of writing /Annots work.
    const auto resolved = [&objects](const QJsonValue &value) {
        return value.isString() ? objects[u"obj:"_s + value.toString()][u"value"_s] : value;
    };
    const QJsonValue page = resolved(json[u"pages"_s][0][u"object"_s]);
    QStringList subtypes;
    for (const QJsonValue annotation : resolved(page[u"/Annots"_s]).toArray())
        subtypes.append(resolved(annotation)[u"/Subtype"_s].toString());
    // Sorted, since callers compare which annotations are there and not their order.
    subtypes.sort();
    return subtypes;
}

bool near(const QRectF &a, const QRectF &b)
{
    // The position may be off by up to 1.5 units, because a drag goes through whole pixels, while
    // the size must stay the same: a move may not resize.
    return std::abs(a.x() - b.x()) < 1.5 && std::abs(a.y() - b.y()) < 1.5 && std::abs(a.width() - b.width()) < 0.01
        && std::abs(a.height() - b.height()) < 0.01;
}

} // namespace

// The press lands inside the picture but off its centre, so the drag has to keep the offset of the
// grab. No click selects the picture beforehand: the press of the drag does it.
TEST_F(PageViewEditingTest, ADragMovesThePictureAndTheUndoKeyPutsItBack)
{
    // The edit tool from its key.
    QTest::keyClick(&display, Qt::Key_1, Qt::ControlModifier);
    ASSERT_EQ(editing.dispatch().toolState().paletteState(), ToolState::edit);
    drag({150, 120}, {200, 100});
    // The drag goes 50 right and 20 down, which takes the lower left corner from (100, 100) to
    // (150, 80).
    EXPECT_TRUE(near(picture->geometry().drawnBounds(), {150, 80, 100, 50})) << picture->geometry().drawnBounds().x() << " "
                                                                 << picture->geometry().drawnBounds().y();
    EXPECT_EQ(document->undoManager().undoActionName(), u"FolvexMenuMove"_s);
    EXPECT_EQ(editing.dispatch().selection().items().size(), 1);

    QTest::keyClick(&display, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(near(picture->geometry().drawnBounds(), {100, 100, 100, 50}));
    // Shift with the undo key is redo and must give the same place as the drag did.
    QTest::keyClick(&display, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(near(picture->geometry().drawnBounds(), {150, 80, 100, 50}));
}

// Copy with objects selected keeps copies in the application's buffer and offers them to other
// programs as PDF and as an image, drawn where they stand; one text box also as its text.
TEST_F(PageViewEditingTest, CopyOffersTheSelectedObjectsAsPDFAndImage)
{
    QTest::keyClick(&display, Qt::Key_1, Qt::ControlModifier);
    click({150, 125});
    // Cleared first, so that nothing left by an earlier test can satisfy the checks. The copy
    // buffer is shared by the whole program too, and the copy replaces what it holds.
    QGuiApplication::clipboard()->clear();
    editing.commands().actions().copy->trigger();
    const QMimeData *copied = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(copied);
    EXPECT_TRUE(copied->hasFormat(PageViewClipboard::imprintsType));
    EXPECT_FALSE(copied->hasText()) << "a picture has no text";
    ASSERT_EQ(CopyBuffer::shared().items().size(), 1);
    EXPECT_NE(CopyBuffer::shared().items().first(), picture) << "the buffer holds a copy";

    const auto pdf = QBPDFDocument::initWithData(copied->data(PageViewClipboard::pdfType));
    ASSERT_TRUE(pdf && pdf->pageCount() == 1);
    // The page of the copied PDF is cut to the object's bounds, not to the page it came from.
    EXPECT_EQ(pdf->pageAtIndex(0)->mediaBox().size().toSize(), QSize(100, 50));
    const QImage image = qvariant_cast<QImage>(copied->imageData());
    ASSERT_FALSE(image.isNull());
    // The image is larger than the object by a fixed scale; two pixels are left for rounding at
    // the edges.
    EXPECT_NEAR(image.width(), 100 * CopiedObjectsDrawing::kImageScale, 2);
    EXPECT_EQ(QColor(image.pixel(image.width() / 2, image.height() / 2)), QColor(Qt::red));

    // One text box offers its text too.
    const auto box = insertTextBox();
    // Replaces the picture as the selection, so the copy that follows is of the box alone.
    editing.dispatch().selection().select({box});
    editing.commands().actions().copy->trigger();
    copied = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(copied);
    EXPECT_EQ(copied->text(), u"Box"_s);
    EXPECT_TRUE(copied->data(PageViewClipboard::rtfType).startsWith("{\\rtf"));
}

// Cut copies the selected objects as Copy does and takes them off the page in one step named
// after it; with nothing selected it is off.
TEST_F(PageViewEditingTest, CutCopiesTheSelectedObjectsAndTakesThemOffInOneStep)
{
    const auto page = document->pageAtIndex(0);
    QAction *cut = editing.commands().actions().cut;
    QTest::keyClick(&display, Qt::Key_1, Qt::ControlModifier);
    // Brings the actions in line with the present selection. The tests call it before reading
    // whether an action is enabled or what its title says.
    editing.commands().updateActions();
    EXPECT_FALSE(cut->isEnabled()) << "nothing selected";
    click({150, 125});
    editing.commands().updateActions();
    ASSERT_TRUE(cut->isEnabled());
    QGuiApplication::clipboard()->clear();
    // The key is used here and not the action, so the shortcut's way to the command is tested as
    // well.
    QTest::keyClick(&display, Qt::Key_X, Qt::ControlModifier);
    EXPECT_FALSE(page->imprints()->contains(picture));
    EXPECT_FALSE(editing.dispatch().selection().hasSelection());
    ASSERT_EQ(CopyBuffer::shared().items().size(), 1);
    EXPECT_NE(CopyBuffer::shared().items().first(), picture) << "the buffer holds a copy";
    const QMimeData *copied = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(copied);
    EXPECT_TRUE(copied->hasFormat(PageViewClipboard::imprintsType));
    EXPECT_TRUE(document->isDocumentEdited());
    editing.commands().updateActions();
    EXPECT_EQ(editing.commands().actions().undo->text(), u"Undo Cut"_s);
    document->undoManager().undo();
    EXPECT_TRUE(page->imprints()->contains(picture));
    // Undoing once leaves no further step. A second one would mean that copying had registered a
    // step of its own.
    EXPECT_FALSE(document->undoManager().canUndo()) << "copy and delete were one step";
}

// After Select All, Delete and Cut take off a highlighter stroke too, though it is never copied.
TEST_F(PageViewEditingTest, SelectAllThenDeleteOrCutTakesOffAHighlighterStroke)
{
    PdfBuilder pdf = ModelFixtures::onePage("/MediaBox [0 0 612 792] /Annots [5 0 R]", "");
    // The stroke is stored as a stamp annotation whose subject is "Highlight".
    pdf.set(5, "<< /Type /Annot /Subtype /Stamp /Subj (Highlight) /Rect [300 600 400 650] >>");
    // Each pass opens the document afresh because the pass before has emptied the page. The undo
    // title tells the two commands apart, although neither has anything to copy here.
    for (const auto &[key, step] : {std::pair{Qt::Key_Delete, u"Undo Delete"_s}, {Qt::Key_X, u"Undo Cut"_s}}) {
        document = ModelFixtures::opened(pdf.build());
        display.setDocument(document);
        const auto page = document->pageAtIndex(0);
        QTest::keyClick(&display, Qt::Key_1, Qt::ControlModifier);
        editing.commands().updateActions();
        editing.commands().actions().selectAll->trigger();
        editing.commands().updateActions();
        QTest::keyClick(&display, key, key == Qt::Key_X ? Qt::ControlModifier : Qt::NoModifier);
        EXPECT_TRUE(page->imprints()->isEmpty()) << step.toStdString();
        editing.commands().updateActions();
        EXPECT_EQ(editing.commands().actions().undo->text(), step);
    }
}

// Copy of a Select Rectangle marquee gives the one-page PDF of the rectangle, page objects
// included, and its picture; a click that draws no rectangle copies nothing.
TEST_F(PageViewEditingTest, CopyOfARectangleGivesItsPDFAndPicture)
{
    editing.dispatch().setPaletteItem(ToolRegistry::selectRect);
    // A marker: if the copy without a rectangle wrote anything to the clipboard, this text would
    // be gone.
    QGuiApplication::clipboard()->setText(u"before"_s);
    click({400, 400});
    editing.commands().updateActions();
    editing.commands().actions().copy->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"before"_s);

    // The rectangle measures 200 x 150 and holds the whole picture with a margin of 50 on each
    // side but the upper right ones, so both picture and bare page are in the copy.
    drag({50, 50}, {250, 200});
    ASSERT_TRUE(editing.dispatch().band().hasSelectionRect());
    editing.commands().updateActions();
    ASSERT_TRUE(editing.commands().actions().copy->isEnabled());
    editing.commands().actions().copy->trigger();
    const QMimeData *copied = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(copied && copied->hasFormat(PageViewClipboard::pdfType));
    QTemporaryDir folder;
    QFile file(folder.filePath(u"rect.pdf"_s));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(copied->data(PageViewClipboard::pdfType));
    file.close();
    // pdfinfo reads the copied PDF independently; it writes to its error output when the file is
    // malformed, so that must be empty.
    const auto info = runProgram(u"pdfinfo"_s, {file.fileName()});
    EXPECT_TRUE(info.err.isEmpty()) << qPrintable(info.err);
    EXPECT_TRUE(info.out.contains(u"Pages:           1"_s)) << qPrintable(info.out);
    EXPECT_TRUE(info.out.contains(u"200 x 150 pts"_s)) << qPrintable(info.out);
    const QImage shown = qvariant_cast<QImage>(copied->imageData());
    // One pixel for each unit, so pixel (100, 75) is page point (150, 125), the middle of the
    // picture.
    ASSERT_EQ(shown.size(), QSize(200, 150));
    const QColor middle = shown.pixelColor(100, 75);
    EXPECT_TRUE(middle.red() > 240 && middle.green() < 16) << "the picture inside the rectangle is drawn";
    int white = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            white += shown.pixel(x, y) == qRgb(255, 255, 255);
    // 30000 pixels less 5000 of the picture and 400 to spare leaves 24600. The picture's outline
    // is about 300 pixels long, so blended edge pixels fit in what is spared.
    EXPECT_GT(white, 200 * 150 - 100 * 50 - 400) << "the page around the picture is drawn white";
}

// Paste after Copy adds a copy of the objects beside them, one step named after it; the
// buffer's own objects never reach the page.
TEST_F(PageViewEditingTest, PasteAddsCopiesOfTheCopiedObjectsInOneStep)
{
    const auto page = document->pageAtIndex(0);
    QTest::keyClick(&display, Qt::Key_1, Qt::ControlModifier);
    click({150, 125});
    QTest::keyClick(&display, Qt::Key_C, Qt::ControlModifier);
    // Counted before the paste, so the test does not depend on how many objects the page starts
    // with.
    const qsizetype before = page->imprints()->size();
    editing.commands().updateActions();
    EXPECT_TRUE(editing.commands().actions().paste->isEnabled());
    QTest::keyClick(&display, Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(page->imprints()->size(), before + 1);
    const auto pasted = page->imprints()->last();
    EXPECT_NE(pasted, picture);
    // Were the buffer's own object put on the page, editing it there would change what the next
    // paste gives.
    EXPECT_FALSE(page->imprints()->contains(CopyBuffer::shared().items().first()));
    // The copy lies 8 to the right and 8 down from the original: x 100 + 8, y 100 - 8.
    EXPECT_TRUE(near(pasted->geometry().drawnBounds(), {108, 92, 100, 50}));
    editing.commands().updateActions();
    EXPECT_EQ(editing.commands().actions().undo->text(), u"Undo Paste"_s);
    document->undoManager().undo();
    EXPECT_EQ(page->imprints()->size(), before);
}

// A secondary click, or a Control-click (Meta under X11), opens the view's context menu; its
// items act on the selection and on the page clicked, each one undo step, and an item that
// cannot act is off as the menu opens.
TEST_F(PageViewEditingTest, ARightClickOpensTheContextMenuWhoseItemsAct)
{
    const auto page = document->pageAtIndex(0);
    QMenu *menu = editing.contextMenu().menu();
    // Searches the menu and one level of submenus, in order. A submenu's own title is compared
    // before its items, so "Image" finds the submenu and "Crop Image…" an item in it.
    const auto item = [menu](const QString &title) -> QAction * {
        for (QAction *action : menu->actions()) {
            if (action->text() == title)
                return action;
            if (QMenu *sub = action->menu()) {
                for (QAction *inner : sub->actions())
                    if (inner->text() == title)
                        return inner;
            }
        }
        return nullptr;
    };
    const auto shown = [menu] { return QTest::qWaitFor([menu] { return menu->isVisible(); }); };
    const auto rightClick = [&](QPointF inPage) {
        const QPointF at = onViewport(inPage);
        // Only a press is sent: the menu has to open on it without waiting for the release.
        QMouseEvent press(QEvent::MouseButtonPress, at, display.viewport()->mapToGlobal(at), Qt::RightButton,
                          Qt::RightButton, {});
        QApplication::sendEvent(display.viewport(), &press);
        return shown();
    };
    // Triggering an action from code does not close the menu, so it is hidden by hand; otherwise
    // the wait after the next right click would be met by the menu still open.
    const auto choose = [&](const QString &title) {
        QAction *action = item(title);
        ASSERT_TRUE(action) << title.toStdString();
        ASSERT_TRUE(action->isEnabled()) << title.toStdString();
        action->trigger();
        menu->hide();
    };
    // Pictures are selected with the edit tool.
    QTest::keyClick(&display, Qt::Key_1, Qt::ControlModifier);
    click({150, 125});
    ASSERT_EQ(editing.dispatch().selection().items(), ObjectSelection::Items{picture});
    ASSERT_TRUE(rightClick({150, 125}));
    QStringList titles;
    for (QAction *action : menu->actions())
        titles << (action->isSeparator() ? u"-"_s : action->text());
    // actions() also gives the hidden rows, so this is the whole menu in order; which rows show
    // for this selection is asked separately below.
    EXPECT_EQ(titles, (QStringList{u"Cut"_s, u"Copy"_s, u"Paste"_s, u"Delete"_s, u"-"_s, u"Edit Note"_s,
                                   u"Delete Note"_s, u"-"_s, u"New from Selection"_s, u"New Link from Selection"_s,
                                   u"-"_s, u"Insert Image…"_s, u"Insert Blank Page"_s, u"-"_s, u"Arrange"_s,
                                   u"Highlight"_s, u"Image"_s, u"-"_s, u"Rotate Left"_s, u"Rotate Right"_s, u"-"_s,
                                   u"Go to Page…"_s}));
    const auto shownTitle = [&](const QString &title) { return item(title) && item(title)->isVisible(); };
    EXPECT_FALSE(shownTitle(u"Highlight"_s)) << "no text is selected";
    EXPECT_TRUE(shownTitle(u"Image"_s)) << "a picture is selected";
    EXPECT_TRUE(shownTitle(u"Crop Image…"_s));
    EXPECT_FALSE(item(u"Unlock All"_s)->isEnabled()) << "nothing on the page is locked";
    choose(u"Delete"_s);
    EXPECT_FALSE(page->imprints()->contains(picture));
    EXPECT_FALSE(editing.dispatch().selection().hasSelection());
    document->undoManager().undo();
    EXPECT_TRUE(page->imprints()->contains(picture));

    // Delete emptied the selection. The test selects the picture itself and does not depend on
    // what undo selects.
    editing.dispatch().selection().select({picture});
    ASSERT_TRUE(rightClick({150, 125}));
    choose(u"Lock"_s);
    EXPECT_TRUE(picture->storedForm().locked());
    EXPECT_FALSE(editing.dispatch().selection().hasSelection());
    // An empty spot of the page, so the click selects nothing and the items that need a selection
    // must be off.
    ASSERT_TRUE(rightClick({500, 700}));
    EXPECT_FALSE(item(u"Delete"_s)->isEnabled()) << "nothing selected";
    choose(u"Unlock All"_s);
    EXPECT_FALSE(picture->storedForm().locked());
    // Unlock All leaves what it unlocked selected, ready for the next command.
    EXPECT_EQ(editing.dispatch().selection().items(), ObjectSelection::Items{picture});
    document->undoManager().undo();
    EXPECT_TRUE(picture->storedForm().locked());

    send(QEvent::MouseButtonPress, {500, 700}, Qt::LeftButton, Qt::MetaModifier);
    ASSERT_TRUE(shown()) << "Control-click opens it too";
    choose(u"Rotate Left"_s);
    // The model turns at once, while the view lays the page out again later and is waited for.
    // View space is measured in page units, so the layout's rectangle has exactly the turned
    // page's size.
    EXPECT_EQ(page->bounds().size(), QSizeF(792, 612));
    EXPECT_TRUE(QTest::qWaitFor([&] { return display.layout().viewRectForPageNo(0).size() == QSizeF(792, 612); }))
        << "the view lays the turned page out";
    EXPECT_TRUE(document->isDocumentEdited());
    document->undoManager().undo();
    EXPECT_EQ(page->bounds().size(), QSizeF(612, 792));
    EXPECT_TRUE(QTest::qWaitFor([&] { return display.layout().viewRectForPageNo(0).size() == QSizeF(612, 792); }));
}

// The context menu's Arrange items restack the selection as the Object menu does, one undo
// step each.
TEST_F(PageViewEditingTest, TheContextMenuRestacksTheSelection)
{
    const auto page = document->pageAtIndex(0);
    const auto box = insertTextBox();
    QMenu *arrange = nullptr;
    for (QAction *action : editing.contextMenu().menu()->actions())
        if (action->text() == u"Arrange"_s)
            arrange = action->menu();
    ASSERT_TRUE(arrange);
    QStringList titles;
    for (QAction *action : arrange->actions())
        titles << (action->isSeparator() ? u"-"_s : action->text());
    EXPECT_EQ(titles, (QStringList{u"Bring Forward"_s, u"Bring to Front"_s, u"Send Backward"_s, u"Send to Back"_s,
                                   u"-"_s, u"Lock"_s, u"Unlock All"_s}));
    QTest::keyClick(&display, Qt::Key_1, Qt::ControlModifier);
    const ObjectSelection::Items before = *page->imprints();
    // The list runs from the back to the front: the picture was inserted first, the box after it.
    ASSERT_EQ(before, (ObjectSelection::Items{picture, box}));
    editing.dispatch().selection().select({picture});
    // The menu is not opened; sending the signal by hand makes its items look at the selection
    // again.
    emit editing.contextMenu().menu()->aboutToShow();
    // Index 1 is "Bring to Front", as the list of titles above has established.
    ASSERT_TRUE(arrange->actions().at(1)->isEnabled());
    arrange->actions().at(1)->trigger();
    EXPECT_EQ(*page->imprints(), (ObjectSelection::Items{box, picture}));
    EXPECT_EQ(document->undoManager().undoActionName(), u"MenuMoveToFront"_s);
    document->undoManager().undo();
    EXPECT_EQ(*page->imprints(), before);
    editing.dispatch().selection().select({});
    emit editing.contextMenu().menu()->aboutToShow();
    EXPECT_FALSE(arrange->actions().at(1)->isEnabled()) << "nothing selected";
}

// The Menu key and Shift+F10 open the context menu at the selection, or in the middle of the
// sight when nothing is selected.
TEST_F(PageViewEditingTest, TheMenuKeyOpensTheContextMenuAtTheSelection)
{
    // Wraps a key press in a function, because contextMenuOpensAt() has to send it itself after
    // taking hold of the menu.
    const auto key = [this](QKeyCombination combination) {
        return [this, combination] { QTest::keyClick(&display, combination.key(), combination.keyboardModifiers()); };
    };
    // The expected place while nothing is selected. It is taken in screen coordinates, as a menu's
    // position is.
    const QPoint middle = display.viewport()->mapToGlobal(display.viewport()->rect().center());
    EXPECT_TRUE(contextMenuOpensAt(key(Qt::Key_Menu), middle));
    QTest::keyClick(&display, Qt::Key_1, Qt::ControlModifier);
    click({150, 125});
    // The centre of the selected picture on the screen. Within this test the name hides the
    // fixture's picture object.
    const QPoint picture = display.viewport()->mapToGlobal(onViewport({150, 125}).toPoint());
    EXPECT_TRUE(contextMenuOpensAt(key(Qt::SHIFT | Qt::Key_F10), picture));
    EXPECT_TRUE(contextMenuOpensAt(key(Qt::Key_Menu), picture));
}

// In a text box being typed in, the keys open the page view's menu below the caret and a
// secondary click opens it at the pointer; neither moves the caret, so the menu's Copy takes the
// selected text.
TEST_F(PageViewEditingTest, InATextBoxTheMenuKeysOpenTheContextMenuAtTheCaret)
{
    insertTextBox();
    QTest::keyClick(&display, Qt::Key_1, Qt::ControlModifier);
    // The first click selects the box, the second opens its editor.
    click({320, 320});
    click({320, 320});
    auto *editor = display.viewport()->findChild<RZTextView *>();
    ASSERT_TRUE(editor);
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor->hasFocus(); }));
    // From the end of "Box" two steps to the left select "ox". The caret then stands between "B"
    // and "o", away from both ends, so a menu placed at the start or end of the text would be
    // noticed.
    QTest::keyClick(editor, Qt::Key_End);
    QTest::keyClick(editor, Qt::Key_Left, Qt::ShiftModifier);
    QTest::keyClick(editor, Qt::Key_Left, Qt::ShiftModifier);
    // The caret is the selection's moving end, before the "o".
    const QRectF o = editor->imprintToView().map(editing.inPlaceEditor().session()->glyphQuad(1)).boundingRect();
    const QPoint belowCaret = editor->mapToGlobal(QPointF(o.left(), o.bottom()).toPoint());
    // Asked through QWidget, where the query is public. The rectangle is kept to show later that
    // the secondary click did not move the caret.
    const QRect caret = static_cast<QWidget *>(editor)->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    for (const QKeyCombination combination : {Qt::SHIFT | Qt::Key_F10, QKeyCombination(Qt::Key_Menu)})
        EXPECT_TRUE(contextMenuOpensAt([&] { QTest::keyClick(editor, combination.key(), combination.keyboardModifiers()); },
                                       belowCaret));
    // A point near the box's left edge, which is at x 300, and so away from the caret: a click
    // that moved the caret would change its rectangle.
    const QPoint start = editor->mapFromGlobal(display.viewport()->mapToGlobal(onViewport({302, 320}).toPoint()));
    // The window system follows a secondary press with a context-menu event.
    const auto secondaryClick = [&] {
        // A press sent by QTest brings no context-menu event with it, so the one the window system
        // would add is sent here between press and release.
        QTest::mousePress(editor, Qt::RightButton, {}, start);
        QContextMenuEvent asked(QContextMenuEvent::Mouse, start, editor->mapToGlobal(start));
        QApplication::sendEvent(editor, &asked);
        QTest::mouseRelease(editor, Qt::RightButton, {}, start);
    };
    EXPECT_TRUE(contextMenuOpensAt(secondaryClick, editor->mapToGlobal(start)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor->hasFocus(); }));
    EXPECT_EQ(static_cast<QWidget *>(editor)->inputMethodQuery(Qt::ImCursorRectangle).toRect(), caret);

    QGuiApplication::clipboard()->clear();
    QAction *copy = nullptr;
    // The item is found by its command and not by its title, which holds whatever the wording is.
    for (QAction *item : editing.contextMenu().menu()->actions())
        if (item->property(CommandItems::kCommand).toString() == u"copy:"_s)
            copy = item;
    ASSERT_TRUE(copy);
    copy->trigger();
    // "Box" here would mean that the object was copied instead of the selected text.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"ox"_s);
}

TEST_F(PageViewEditingTest, TheSelectionIsDrawnOverThePage)
{
    QTest::keyClick(&display, Qt::Key_1, Qt::ControlModifier);
    send(QEvent::MouseButtonPress, {150, 120}, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, {150, 120}, Qt::NoButton);
    // Lets the repaint asked for by the click happen before the picture is taken.
    QApplication::processEvents();
    const QImage shown = display.viewport()->grab().toImage();
    // A white handle sits on the red picture's corner, framed in the selection's blue.
    const QPoint corner = onViewport({100, 100}).toPoint();
    // The 81 pixels around the corner are counted, since the exact place of a handle depends on
    // rounding. The picture's red has no blue in excess of red, and the white and grey around it
    // have equal channels, so neither counts as blue.
    int white = 0;
    int blue = 0;
    for (int dy = -4; dy <= 4; ++dy)
        for (int dx = -4; dx <= 4; ++dx) {
            const QColor c = shown.pixelColor(corner + QPoint(dx, dy));
            white += c.red() > 240 && c.green() > 240 && c.blue() > 240;
            blue += c.blue() > c.red() + 40;
        }
    EXPECT_GT(white, 0);
    EXPECT_GT(blue, 0);
}

namespace {

// The rectangles the viewport paints while it lives.
class PaintRecorder : public QObject
{
public:
    // Works for as long as the recorder lives; Qt drops the filter when the object is destroyed.
    explicit PaintRecorder(QWidget *widget) { widget->installEventFilter(this); }
    QList<QRect> rects;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            rects.append(static_cast<QPaintEvent *>(event)->rect());
        // The event is only noted and goes on to the widget, which paints as usual.
        return false;
    }
};

} // namespace

// Records the areas painted while the picture is dragged. Each must be small and lie within the
// strip the picture crosses, which a repaint of the whole sight would break.
TEST_F(PageViewEditingTest, DragStepsRedrawOnlyTheOldAndNewPlaces)
{
    // The page image is in: nothing but the drag redraws the view.
    ASSERT_TRUE(QTest::qWaitFor([&] { return display.hasImage(0) && display.pendingRequests() == 0; }, 20000));
    // Gives repaints that follow the arrival of the page image time to finish before recording
    // starts.
    QTest::qWait(50);
    QTest::keyClick(&display, Qt::Key_1, Qt::ControlModifier);
    send(QEvent::MouseButtonPress, {150, 120}, Qt::LeftButton);
    QApplication::processEvents();
    // Installed after the press, whose own repaint, as the picture becomes selected, is not part
    // of the drag.
    PaintRecorder recorder(display.viewport());
    for (int step = 1; step <= 5; ++step) {
        // Five steps of 4 units, from x 154 to 170. Events are run after each one, so the steps
        // are painted singly and not joined into one larger area.
        send(QEvent::MouseMove, QPointF(150 + 4 * step, 120), Qt::LeftButton);
        QApplication::processEvents();
    }
    send(QEvent::MouseButtonRelease, {170, 120}, Qt::NoButton);
    ASSERT_FALSE(recorder.rects.isEmpty());
    const QRect sight = display.viewport()->rect();
    // Covers x 90 to 235 and y 90 to 160. The picture moves from x 100 to 200 up to x 120 to 220,
    // which leaves at least 10 units all round for handles and frame.
    const QRect around = display.viewToViewport()
                             .mapRect(QRectF(display.layout().viewRectForPageNo(0).topLeft() + QPointF(90, 90),
                                             QSizeF(145, 70)))
                             .toAlignedRect();
    for (const QRect &painted : recorder.rects) {
        EXPECT_LT(painted.width() * painted.height(), sight.width() * sight.height() / 4);
        EXPECT_TRUE(around.contains(painted)) << painted.x() << " " << painted.y() << " " << painted.width() << "x" << painted.height();
    }
}

// Copy with page text selected gives the text as plain text and as RTF in the text's colours; a
// text copy empties the buffer of copied objects.
TEST(PageViewEditingText, CopyPutsTheSelectedTextAsPlainAndRichText)
{
    // The content sets pure red as the fill colour before the text; the rich copy has to carry
    // that colour.
    const auto document = ModelFixtures::opened(
        PdfBuilder::withPages({{612, 792, "BT /F1 12 Tf 1 0 0 rg 72 700 Td (Alpha Beta) Tj ET"}}).build());
    RZPDFBackgroundPageRenderer renderer;
    RZPDFDocDisplay display(renderer);
    display.setDocument(document);
    PageViewEditing editing(display);
    // The text tool is the one a new view starts with, so Select All takes the page's text and not
    // its objects. The view is never shown: these commands need no window on screen.
    editing.commands().actions().selectAll->trigger();
    editing.commands().actions().copy->trigger();
    const QMimeData *copied = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(copied);
    // Trimmed, because a line end after the text makes no difference here.
    EXPECT_EQ(copied->text().trimmed(), u"Alpha Beta"_s);
    const auto rich = RZRichTextCodec::read(copied->data(PageViewClipboard::rtfType));
    ASSERT_TRUE(rich);
    EXPECT_EQ(rich->toPlainText().trimmed(), u"Alpha Beta"_s);
    EXPECT_EQ(QTextCursor(rich.get()).charFormat().foreground().color(), QColor(Qt::red));
    // Left filled, the buffer would still hold objects copied earlier, beside a clipboard that now
    // has text.
    EXPECT_TRUE(CopyBuffer::shared().items().isEmpty());
}


// The text stands on a baseline at y 700, so the drag at y 703 runs through its letters. From the
// first letter to the end of "Beta", it must give the two words with the space between them and
// nothing of "Gamma".
TEST(PageViewEditingText, ATextDragOnScreenSelectsTheWordsUnderIt)
{
    const auto document = ModelFixtures::opened(
        PdfBuilder::withPages({{612, 792, "BT /F1 12 Tf 72 700 Td (Alpha Beta Gamma) Tj ET"}}).build());
    EditingView view(document);
    RZPDFDocDisplay &display = view.display;
    PageViewEditing &editing = view.editing;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&display));
    // Maps a page point for this view, which is not the fixture's.
    const auto at = [&](QPointF inPage) {
        return display.viewToViewport().map(display.layout().viewRectForPageNo(0).topLeft() + inPage);
    };
    const auto send = [&](QEvent::Type type, QPointF inPage, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at(inPage), display.viewport()->mapToGlobal(at(inPage)), Qt::LeftButton, buttons, {});
        QApplication::sendEvent(display.viewport(), &event);
    };
    // The text tool is the view's first tool.
    send(QEvent::MouseButtonPress, {73, 703}, Qt::LeftButton);
    send(QEvent::MouseMove, {100, 703}, Qt::LeftButton);
    send(QEvent::MouseMove, {131, 703}, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, {131, 703}, Qt::NoButton);
    EXPECT_EQ(editing.dispatch().textSelection().selectedText(), u"Alpha Beta"_s);
}

// A single move below the viewport has to scroll. Nothing is waited for afterwards, so the scroll
// must come from the move itself and not from a timer.
TEST(PageViewEditingScroll, ADragPastTheBottomScrollsTheSight)
{
    const auto document = ModelFixtures::opened(PdfBuilder::withPages(3).build());
    RZPDFBackgroundPageRenderer renderer;
    RZPDFDocDisplay display(renderer);
    PageViewEditing editing(display);
    // Much smaller than three pages, so there is something below to scroll to.
    display.resize(400, 300);
    display.setDocument(document);
    display.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&display));
    const int before = display.verticalScrollBar()->value();
    const QPointF inside(200, 150);
    // 40 pixels under the lower edge. While a button is held a widget gets moves outside its
    // bounds too, which is what is imitated here.
    const QPointF below(200, display.viewport()->height() + 40);
    QMouseEvent press(QEvent::MouseButtonPress, inside, display.viewport()->mapToGlobal(inside), Qt::LeftButton,
                      Qt::LeftButton, {});
    QApplication::sendEvent(display.viewport(), &press);
    QMouseEvent move(QEvent::MouseMove, below, display.viewport()->mapToGlobal(below), Qt::LeftButton, Qt::LeftButton, {});
    QApplication::sendEvent(display.viewport(), &move);
    EXPECT_GT(display.verticalScrollBar()->value(), before);
}

namespace {

// The page's own content: an image at (100, 100), 100 x 50, a square and a word.
class PageContentTest : public PageViewEditingTest
{
protected:
    void SetUp() override
    {
        // Runs the base set-up for the shown view and then puts the document with content of its
        // own in place of the first one.
        PageViewEditingTest::SetUp();
        document = ModelFixtures::opened(PageViewFixtures::imageSquareAndText());
        display.setDocument(document);
    }
    // The box of what the page content draws at the point; null for nothing.
    QRectF contentAt(QPointF point) const
    {
        // Asks the PDF page itself and not the object list, so it sees what the content stream now
        // draws. A box found at the old place after an edit would show that the content was not
        // rewritten.
        const auto found = document->pageAtIndex(0)->pdfPage()->interactable(point);
        return found ? found->bounds() : QRectF();
    }

    // The pixels of the fine selection's blue in the 9 x 9 square around the point.
    int bluishNear(QPointF inPage)
    {
        // Takes a new picture of the viewport on each call, so the count reflects the marks as
        // they are drawn now. White and greys have equal channels and count as zero.
        const QImage shown = display.viewport()->grab().toImage();
        const QPoint centre = onViewport(inPage).toPoint();
        int count = 0;
        for (int dy = -4; dy <= 4; ++dy)
            for (int dx = -4; dx <= 4; ++dx) {
                const QColor c = shown.pixelColor(centre + QPoint(dx, dy));
                count += c.blue() > c.red() + 15;
            }
        return count;
    }

    // The image's place in the fixture's content; tests compare moved boxes with translations of
    // it.
    const QRectF imageBox{100, 100, 100, 50};
};

} // namespace

// Works on the page's content, not on objects laid over it. Control+0 chooses the tool; the pick
// made by the first press lasts through move, undo and delete, so it is not clicked again in
// between.
TEST_F(PageContentTest, TheFineSelectionToolMovesAndDeletesContentWithUndo)
{
    QTest::keyClick(&display, Qt::Key_0, Qt::ControlModifier);
    ASSERT_EQ(editing.dispatch().toolState().paletteState(), ToolState::selectFine);
    // The first press picks the image, the second grabs it.
    send(QEvent::MouseButtonPress, imageBox.center(), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, imageBox.center(), Qt::NoButton);
    drag(imageBox.center(), imageBox.center() + QPointF(30, 0));
    // The box must match exactly, since the tool moves the content by the drag's 30 units without
    // resizing it.
    EXPECT_EQ(contentAt(imageBox.center() + QPointF(30, 0)), imageBox.translated(30, 0));
    EXPECT_TRUE(document->isDocumentEdited());
    QTest::keyClick(&display, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(contentAt(imageBox.center()), imageBox);

    // The image is still picked after the undo, so the key deletes it at its old place.
    QTest::keyClick(&display, Qt::Key_Delete);
    EXPECT_TRUE(contentAt(imageBox.center()).isNull());
    EXPECT_EQ(document->undoManager().undoActionName(), u"FolvexMenuDelete"_s);
    QTest::keyClick(&display, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(contentAt(imageBox.center()), imageBox);

    // Another tool drops the pick and leaves the Delete key alone.
    QTest::keyClick(&display, Qt::Key_1, Qt::ControlModifier);
    QTest::keyClick(&display, Qt::Key_Delete);
    EXPECT_EQ(contentAt(imageBox.center()), imageBox);
}

// The edit tool takes images of the content as objects, whatever is drawn above them. The drag
// starts where text covers the image and must still move the image alone.
TEST_F(PageContentTest, AContentImageUnderTextIsDraggedWithoutTheText)
{
    // Text drawn over the middle of the image, where a hit finds the text first.
    document = ModelFixtures::opened(
        PageViewFixtures::pageWithImageAndFont("q 100 0 0 50 100 100 cm /Im1 Do Q BT /F1 24 Tf 110 115 Td (Folvex) Tj ET"));
    display.setDocument(document);
    QTest::keyClick(&display, Qt::Key_1, Qt::ControlModifier);
    // Starts at (150, 125) with no click before it; the text, 24 points high from (110, 115), runs
    // across that point.
    drag(imageBox.center(), imageBox.center() + QPointF(30, 0));

    // Read again, the content places the image where it was dragged and still draws the text.
    const auto reread = ModelFixtures::opened(document->pdfDocument()->dataRepresentationForUpdatedDocument());
    const auto page = reread->pageAtIndex(0);
    page->processEmbeddedImages();
    // A second object would mean that the image had been left at its old place as well.
    ASSERT_EQ(page->imprints()->size(), 1);
    EXPECT_EQ(page->imprints()->at(0)->geometry().bounds(), imageBox.translated(30, 0));
    EXPECT_TRUE(page->pdfPage()->pageString().contains(u"Folvex"_s));
}

// An image of the page content is copied as a free-standing picture, drawn where it stands.
TEST_F(PageContentTest, CopyTakesAContentImageAsAPicture)
{
    QTest::keyClick(&display, Qt::Key_1, Qt::ControlModifier);
    click(imageBox.center());
    editing.commands().actions().copy->trigger();
    ASSERT_EQ(CopyBuffer::shared().items().size(), 1);
    // An image of the content exists only within its page's drawing. The copy has to be a picture,
    // which can be pasted on another page.
    EXPECT_EQ(CopyBuffer::shared().items().first()->kind(), ImprintKind::picture);
    const QImage image = qvariant_cast<QImage>(QGuiApplication::clipboard()->mimeData()->imageData());
    ASSERT_FALSE(image.isNull());
    // The image's two pixels, smoothed: dark on the left, light on the right.
    EXPECT_LT(qGray(image.pixel(image.width() / 4, image.height() / 2)), 0x60);
    EXPECT_GT(qGray(image.pixel(image.width() * 3 / 4, image.height() / 2)), 0xa0);
    EXPECT_EQ(qAlpha(image.pixel(image.width() / 2, image.height() / 2)), 0xff);
}


// Looks for the selection's blue at the image's corner, which is marked when the object is picked
// or, with Control held, while the pointer is over it.
TEST_F(PageContentTest, ThePickedObjectIsMarkedAndControlShowsTheBoxesUnderThePointer)
{
    QTest::keyClick(&display, Qt::Key_0, Qt::ControlModifier);
    const QPointF corner = imageBox.topLeft();
    // The count before the pick shows that the page itself has nothing blue there, so later counts
    // come from the marks.
    EXPECT_EQ(bluishNear(corner), 0);
    click(imageBox.center());
    EXPECT_GT(bluishNear(corner), 0);
    // A click on an empty part of the page gives up the pick.
    click({500, 100});
    EXPECT_EQ(bluishNear(corner), 0);

    // Hovering reads nothing: the boxes show on a page the tool has read.
    send(QEvent::MouseMove, imageBox.center(), Qt::NoButton, Qt::ControlModifier);
    EXPECT_GT(bluishNear(corner), 0);
    // The same point without Control: the boxes must go with the key, not with the pointer.
    send(QEvent::MouseMove, imageBox.center(), Qt::NoButton);
    EXPECT_EQ(bluishNear(corner), 0);

    // Another tool takes the marks away.
    click(imageBox.center());
    QTest::keyClick(&display, Qt::Key_1, Qt::ControlModifier);
    EXPECT_EQ(bluishNear(corner), 0);
}

// Hovers with one tool after another and reads the viewport's cursor. The rebuild count shows that
// the cursor areas are reused from one move to the next and made anew after a change of view.
TEST_F(PageContentTest, ThePointerTakesTheToolsCursorsRebuiltOnlyWhenTheViewChanges)
{
    const auto *cursors = display.findChild<PageViewCursors *>();
    ASSERT_TRUE(cursors);
    // Sends a move with no button held and reads the cursor it leaves behind, so it gives the
    // shape for that very point.
    const auto shapeAt = [this](QPointF inPage) {
        send(QEvent::MouseMove, inPage, Qt::NoButton);
        return display.viewport()->cursor().shape();
    };
    QTest::keyClick(&display, Qt::Key_4, Qt::ControlModifier);
    EXPECT_EQ(shapeAt({400, 400}), Qt::OpenHandCursor);
    // Taken after the first hover, which may build the areas for the new tool; the two moves that
    // follow must not add to it.
    const int built = cursors->rebuildCount();
    shapeAt({410, 400});
    shapeAt({420, 400});
    EXPECT_EQ(cursors->rebuildCount(), built);

    // The fine selection: its own cursor over the view, the grab over the picked object and
    // resize cursors on its edges.
    QTest::keyClick(&display, Qt::Key_0, Qt::ControlModifier);
    send(QEvent::MouseButtonPress, imageBox.center(), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, imageBox.center(), Qt::NoButton);
    EXPECT_EQ(shapeAt({400, 400}), Qt::BitmapCursor);
    EXPECT_EQ(shapeAt(imageBox.center()), Qt::OpenHandCursor);
    // The middle of the right edge, (200, 125): a horizontal resize there, while the centre of the
    // same object gives the open hand.
    EXPECT_EQ(shapeAt({imageBox.right(), imageBox.center().y()}), Qt::SizeHorCursor);

    // The text tool: the I-beam over the word once the page's text is read (after the event),
    // the arrow beside it.
    QTest::keyClick(&display, Qt::Key_2, Qt::ControlModifier);
    // The first hover makes the tool ask for the page's text, so its cursor is not read. After the
    // events have run, the same point gives the I-beam.
    shapeAt({90, 608});
    QApplication::processEvents();
    EXPECT_EQ(shapeAt({90, 608}), Qt::IBeamCursor);
    EXPECT_EQ(shapeAt({400, 400}), Qt::ArrowCursor);

    // The zoom moves the handles: the next move builds them again.
    QTest::keyClick(&display, Qt::Key_0, Qt::ControlModifier);
    send(QEvent::MouseButtonPress, imageBox.center(), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, imageBox.center(), Qt::NoButton);
    // One hover brings the areas up to date with the tool and the pick, so that the zoom is the
    // only change counted below.
    shapeAt(imageBox.center());
    const int beforeZoom = cursors->rebuildCount();
    display.zoomIn();
    EXPECT_EQ(shapeAt(imageBox.center()), Qt::OpenHandCursor);
    // Exactly one rebuild: none would leave the handles at their old places, more would be work
    // repeated.
    EXPECT_EQ(cursors->rebuildCount(), beforeZoom + 1);
}

// Alt is the modifier used here. The rectangle is looked for while the button is down and the zoom
// only after the release, because that is when it is applied.
TEST_F(PageViewEditingTest, AnOptionDragOfTheHandShowsItsRectangleAndZoomsToIt)
{
    QTest::keyClick(&display, Qt::Key_4, Qt::ControlModifier);
    // Round the page's lower left corner, from the grey outside to the page.
    const QPointF from(-15, -15), to(25, 20);
    send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::AltModifier);
    send(QEvent::MouseMove, to, Qt::LeftButton, Qt::AltModifier);
    const QImage shown = display.viewport()->grab().toImage();
    // Normalised since y is flipped: the lower page point has the larger viewport y.
    const QRect drawn = QRectF(onViewport(from), onViewport(to)).normalized().toRect();
    int dashes = 0;
    // Counts the line's grey in three rows about the upper edge, which leaves one pixel for
    // rounding. A dashed line has gaps, so a quarter of the width is enough to show that it is
    // there.
    for (int y = drawn.top() - 1; y <= drawn.top() + 1; ++y)
        for (int x = drawn.left(); x <= drawn.right(); ++x)
            dashes += shown.pixelColor(x, y) == QColor(0x55, 0x55, 0x55);
    EXPECT_GT(dashes, drawn.width() / 4) << "the rectangle is drawn while dragging";

    send(QEvent::MouseButtonRelease, to, Qt::NoButton, Qt::AltModifier);
    // The rectangle is 40 x 35 units in a view about 700 wide, so the width allows a zoom of
    // around 17; anything above 10 shows that it was fitted and not just enlarged by a step.
    EXPECT_GT(display.zoom(), 10);
    const QRectF sight = display.visibleRect();
    const QPointF corner = display.layout().viewRectForPageNo(0).topLeft();
    EXPECT_TRUE(sight.contains(corner)) << "the corner is in sight";
    // A pinch of the same view zooms by its magnification.
    display.setZoom(2);
    QNativeGestureEvent pinch(Qt::ZoomNativeGesture, QPointingDevice::primaryPointingDevice(), 2, {100, 100},
                              {100, 100}, {100, 100}, 0.5, {});
    QApplication::sendEvent(display.viewport(), &pinch);
    EXPECT_FLOAT_EQ(display.zoom(), 3);
}

// Sends the help event that Qt sends when the pointer comes to rest, so the test does not have to
// wait for the hover delay.
TEST_F(PageViewEditingTest, AnAnnotationShowsItsToolTipWhereThePointerRests)
{
    // /TU is the text a PDF gives for a field's tool tip; only the first field has one.
    document = ModelFixtures::opened(ModelFixtures::pagesWithFields(
        {{ModelFixtures::textField("name", "/TU (Your full name)"), ModelFixtures::textField("plain")}}));
    display.setDocument(document);
    const auto rest = [this](QPointF inPage) {
        const QPoint at = onViewport(inPage).toPoint();
        QHelpEvent event(QEvent::ToolTip, at, display.viewport()->mapToGlobal(at));
        QApplication::sendEvent(display.viewport(), &event);
        // The tool tip is one for the whole application, so it is asked there and not at the view.
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    // The first field lies at (10, 10), 80 x 20; the second has no tip.
    EXPECT_EQ(rest({50, 20}), u"Your full name"_s);
    // Away from it the tip goes (after Qt's short delay).
    rest({400, 400});
    EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 3000));
    // After the zoom the same page point lies elsewhere in the viewport, so the tip areas have to
    // follow the view.
    display.zoomIn();
    EXPECT_EQ(rest({50, 20}), u"Your full name"_s);
}

// Watches a page view and its viewport as the view's services do, and counts the events it is
// given once the view's own destructor has run.
class LateFilterProbe : public QObject
{
public:
    // As a child of the view the probe is deleted among the view's children, after the view's own
    // destructor has run. That leaves it in place for just the stretch in which late events could
    // arrive.
    LateFilterProbe(RZPDFDocDisplay &view, int &lateCalls) : QObject(&view), m_lateCalls(lateCalls)
    {
        view.installEventFilter(this);
        view.viewport()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *) override
    {
        // Once the destructor of RZPDFDocDisplay is done, the parent is only its base class and
        // the cast gives null. Each event that arrives then is a late one.
        if (!dynamic_cast<RZPDFDocDisplay *>(parent()))
            ++m_lateCalls;
        return false;
    }

private:
    // A reference to the test's counter, since the probe is gone by the time the count is read.
    int &m_lateCalls;
};

// Closes a window with a view full of services and counts events that still reach filters once the
// view's own part is destroyed. A service run then would use a view that is no longer whole.
TEST(PageViewClosing, NoFilterOfTheViewRunsOnceItIsGoing)
{
    RZPDFBackgroundPageRenderer renderer;
    auto *window = new QWidget;
    auto *view = new RZPDFDocDisplay(renderer, window);
    // The services the window gives its view, tool tips among them, with the probe beside them.
    new PageViewEditing(*view);
    int lateCalls = 0;
    new LateFilterProbe(*view, lateCalls);
    view->setDocument(ModelFixtures::opened(ModelFixtures::pagesWithFields({{ModelFixtures::textField("name", "/TU (Tip)")}})));
    window->resize(500, 600);
    view->resize(500, 600);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    // The focused widget gets focus events as it goes, so the deletion has events to deliver.
    view->viewport()->setFocus();
    // Takes the view, the services and the probe with it; the counter is a local of the test and
    // outlives them.
    delete window;
    EXPECT_EQ(lateCalls, 0);
}

// Space opens a preview of the selected attachment and, pressed again, closes it. The key goes to
// the view both times.
TEST_F(PageViewEditingTest, SpaceShowsTheSelectedAttachmentsFileAndHidesItAgain)
{
    // The annotation (object 4) names a file specification (5), whose /EF leads to the stream with
    // the text (6). The preview has to follow that chain.
    PdfBuilder pdf;
    pdf.set(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.set(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    pdf.set(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [4 0 R] >>");
    pdf.set(4, "<< /Type /Annot /Subtype /FileAttachment /Rect [100 600 120 620] /Name /Paperclip /FS 5 0 R >>");
    pdf.set(5, "<< /Type /Filespec /F (notes.txt) /UF (notes.txt) /EF << /F 6 0 R >> >>");
    pdf.setStream(6, "/Type /EmbeddedFile", "first line\nsecond line\n");
    document = ModelFixtures::opened(pdf.build());
    display.setDocument(document);
    display.activateWindow();
    display.setFocus();
    // Keys act on the active window, so the test does not go on before the view is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&display));
    const auto previews = [this] {
        QList<AttachmentPreviewDialog *> shown;
        // Closed previews may still exist as children, so only the visible ones count.
        for (auto *preview : display.findChildren<AttachmentPreviewDialog *>())
            if (preview->isVisible())
                shown.append(preview);
        return shown;
    };
    // Nothing selected: the key does nothing.
    QTest::keyClick(&display, Qt::Key_Space);
    EXPECT_TRUE(previews().isEmpty());
    QTest::keyClick(&display, Qt::Key_1, Qt::ControlModifier);
    // The centre of the annotation's rectangle, x 100 to 120 and y 600 to 620.
    click({110, 610});
    ASSERT_EQ(editing.dispatch().selection().items().size(), 1);
    QTest::keyClick(&display, Qt::Key_Space);
    ASSERT_EQ(previews().size(), 1);
    EXPECT_EQ(previews().first()->kind(), AttachmentPreviewDialog::Kind::Text);
    EXPECT_EQ(previews().first()->shownText(), u"first line\nsecond line\n"_s);
    // The preview may have taken the activation; the view needs it back to receive the second
    // Space.
    display.activateWindow();
    display.setFocus();
    QTest::keyClick(&display, Qt::Key_Space);
    EXPECT_TRUE(previews().isEmpty());
}

// Walks the accessibility tree as a screen reader does: the view, one child for each page, and the
// page's text below that.
TEST_F(PageViewEditingTest, AssistiveToolsFindOneElementPerPageHoldingItsText)
{
    document = ModelFixtures::opened(
        ModelFixtures::pagesWithFields({{ModelFixtures::textField("name")}, {ModelFixtures::textField("city")}}));
    display.setDocument(document);
    QAccessibleInterface *view = QAccessible::queryAccessibleInterface(&display);
    ASSERT_TRUE(view);
    ASSERT_EQ(view->childCount(), 2);
    for (int index = 0; index < 2; ++index) {
        QAccessibleInterface *text = view->child(index)->child(0);
        ASSERT_TRUE(text && text->textInterface());
        const QString pageText = document->pageAtIndex(index)->pdfPage()->pageString();
        // Without this check two empty strings would compare equal below and prove nothing.
        EXPECT_FALSE(pageText.trimmed().isEmpty());
        EXPECT_EQ(text->textInterface()->text(0, text->textInterface()->characterCount()), pageText);
    }
    // The first page is in sight, where the view shows it.
    const QRect shown = view->child(0)->rect();
    EXPECT_TRUE(shown.contains(display.viewport()->mapToGlobal(onViewport({300, 400}).toPoint())));
}

// Follows a text box from selection to editing and back. The editor writes into the box's own
// storage as keys come in, and the page stops drawing the box for that time.
TEST_F(PageViewEditingTest, AClickOnASelectedTextBoxEditsItInPlace)
{
    const auto box = insertTextBox();
    QTest::keyClick(&display, Qt::Key_1, Qt::ControlModifier);
    // The first click only selects; an editor at this point would make a box impossible to select
    // without typing in it.
    click({320, 320});
    EXPECT_FALSE(display.viewport()->findChild<RZTextView *>());
    click({320, 320});
    auto *editor = display.viewport()->findChild<RZTextView *>();
    ASSERT_TRUE(editor);
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor->hasFocus(); }));
    // The editor lies over the box, which the page no longer draws: the text is not seen twice.
    EXPECT_TRUE(editor->geometry().contains(onViewport({320, 320}).toPoint()));
    // Read from the box's drawing and not from pixels: while it is edited, the box has no drawing
    // steps.
    EXPECT_TRUE(box->snapshot()->drawing.steps.empty());
    QTest::keyClick(editor, Qt::Key_End);
    QTest::keyClicks(editor, u" two"_s);
    EXPECT_EQ(box->textStorage().toPlainText(), u"Box two"_s);
    // A press elsewhere closes it; the document's undo takes the typing back.
    click({50, 700});
    // The editor goes through the event loop after the press, so it is waited for before the box
    // is expected to be drawn again.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !display.viewport()->findChild<RZTextView *>(); }));
    EXPECT_FALSE(box->snapshot()->drawing.steps.empty());
    // One undo takes back the whole run of typing, " two", and not its last letter.
    QTest::keyClick(&display, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(box->textStorage().toPlainText(), u"Box"_s);
}

// Return opens the one selected text box for typing; Object ▸ Wrap Text turns its wrapping the
// other way as one undo step.
TEST_F(PageViewEditingTest, ReturnEditsTheSelectedTextBoxAndWrapTextTogglesWithUndo)
{
    const auto box = insertTextBox();
    QTest::keyClick(&display, Qt::Key_1, Qt::ControlModifier);
    click({320, 320});
    // The box starts without wrapping, so the toggle below has to turn it on.
    ASSERT_FALSE(box->wrap());
    QMenu object;
    PageObjectActions::addToMenu(&object, &editing.objectActions());
    // Lets the menu set the item's state for the selected box without being opened.
    Q_EMIT object.aboutToShow();
    QAction *wrap = nullptr;
    for (QAction *action : object.actions())
        if (action->text() == u"Wrap Text"_s)
            wrap = action;
    ASSERT_TRUE(wrap && wrap->isEnabled());
    EXPECT_FALSE(wrap->isChecked());
    wrap->trigger();
    EXPECT_TRUE(box->wrap());
    EXPECT_EQ(document->undoManager().undoActionName(), u"FolvexMenuWrap"_s);
    document->undoManager().undo();
    EXPECT_FALSE(box->wrap());

    // Choosing Wrap Text and undoing it must not have started the editing, or Return would prove
    // nothing.
    EXPECT_FALSE(display.viewport()->findChild<RZTextView *>());
    display.setFocus();
    QTest::keyClick(&display, Qt::Key_Return);
    auto *editor = display.viewport()->findChild<RZTextView *>();
    ASSERT_TRUE(editor);
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor->hasFocus(); }));
}

// Copy, Cut, Paste and Select All work in the box's editor ahead of the window's shortcuts;
// keypad Enter and Control-period end the editing instead of adding a paragraph.
TEST_F(PageViewEditingTest, TheTextBoxEditorCopiesCutsSelectsAllAndEndsOnKeypadEnter)
{
    // The box's text runs through "Box", empty, "Box" again after the paste, "Bo" and "Box". Each
    // key changes it, so a key taken by the view instead would show in the next check.
    const auto box = insertTextBox();
    QTest::keyClick(&display, Qt::Key_1, Qt::ControlModifier);
    // One click selects the box, the next edits it; a box still selected edits on the first.
    const auto openEditor = [&]() -> RZTextView * {
        // Clicks until an editor is there, at most twice, and then waits for its focus; null when
        // either fails. The loop makes it work for a selected and for an unselected box.
        for (int clicks = 0; clicks < 2 && !display.viewport()->findChild<RZTextView *>(); ++clicks)
            click({320, 320});
        auto *editor = display.viewport()->findChild<RZTextView *>();
        return editor && QTest::qWaitFor([&] { return editor->hasFocus(); }) ? editor : nullptr;
    };
    const auto closed = [&] { return QTest::qWaitFor([&] { return !display.viewport()->findChild<RZTextView *>(); }); };
    // A shortcut of the window on the same key must not take it from the editor.
    QAction windowCopy(u"Copy"_s);
    windowCopy.setShortcut(QKeySequence::Copy);
    windowCopy.setShortcutContext(Qt::WindowShortcut);
    // A local action on a view that outlives it: the action takes itself off the view when it is
    // destroyed at the end of the test.
    display.addAction(&windowCopy);
    QGuiApplication::clipboard()->clear();

    RZTextView *editor = openEditor();
    ASSERT_TRUE(editor);
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(editor, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"Box"_s);
    QTest::keyClick(editor, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(box->textStorage().toPlainText(), QString());
    QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
    // Erasing stays in the editor too, though the view's Delete command has the same key.
    QTest::keyClick(editor, Qt::Key_Backspace);
    EXPECT_EQ(box->textStorage().toPlainText(), u"Bo"_s);
    QTest::keyClick(editor, Qt::Key_X);
    // The text after this must still be "Box": a new paragraph would show as an added line end.
    QTest::keyClick(editor, Qt::Key_Enter, Qt::KeypadModifier);
    ASSERT_TRUE(closed());
    EXPECT_EQ(box->textStorage().toPlainText(), u"Box"_s);
    // The focus goes back to the view, whose keys work again without a click.
    EXPECT_TRUE(display.hasFocus());

    editor = openEditor();
    ASSERT_TRUE(editor);
    QTest::keyClick(editor, Qt::Key_Period, Qt::ControlModifier);
    ASSERT_TRUE(closed());
    EXPECT_EQ(box->textStorage().toPlainText(), u"Box"_s);
}


// The Delete key takes an annotation off with its pop-up, and one undo puts both back in place,
// in the saved file too; Cut does the same under its own name. A sticky note's pop-up is no
// object of the page, yet leaves the file with it all the same.
TEST(PageViewEditingDelete, AnAnnotationLeavesWithItsPopupInOneStep)
{
    // The saved file is judged by qpdf, so without the program there is nothing to compare.
    if (!have(u"qpdf"_s))
        GTEST_SKIP() << "qpdf reads the saved annotations";
    for (const QByteArray subtype : {"Circle", "Text"}) {
        PdfBuilder pdf = ModelFixtures::onePage("/MediaBox [0 0 612 792] /Annots [5 0 R 6 0 R]", "");
        // The annotation and its pop-up name each other through /Popup and /Parent; taking off one
        // alone would leave a reference to an object no longer on the page.
        pdf.set(5, "<< /Type /Annot /Subtype /" + subtype + " /Rect [300 600 320 620] /Contents (hello) /Popup 6 0 R >>");
        pdf.set(6, "<< /Type /Annot /Subtype /Popup /Rect [320 600 420 700] /Parent 5 0 R >>");
        const auto document = ModelFixtures::opened(pdf.build());
        const auto page = document->pageAtIndex(0);
        EditingView view(document);
        RZPDFDocDisplay &display = view.display;
        PageViewEditing &editing = view.editing;
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&display));
        const ObjectSelection::Items before = *page->imprints();
        ASSERT_FALSE(before.isEmpty());
        // The tests below select the first object, so it has to be the annotation and not its
        // pop-up.
        ASSERT_NE(before.first()->kind(), ImprintKind::popup);
        // Both names are sorted as the helper sorts its result: "/Circle" comes before "/Popup",
        // but "/Text" after it.
        QStringList saved{u'/' + QString::fromLatin1(subtype), u"/Popup"_s};
        saved.sort();
        // Also checks the file before any edit, so the empty list expected after the deletion
        // cannot come from a reader that finds nothing.
        ASSERT_EQ(savedAnnotationSubtypes(*document), saved);
        QTest::keyClick(&display, Qt::Key_1, Qt::ControlModifier);
        // The undo at the end of a pass restores page and file, so the second key can work on the
        // same document.
        for (const auto &[key, step] : {std::pair{Qt::Key_Delete, u"FolvexMenuDelete"_s}, {Qt::Key_X, u"FolvexMenuCut"_s}}) {
            const std::string what = (subtype + ' ').toStdString() + step.toStdString();
            // Undo may leave something else selected, so the annotation is selected afresh in each
            // pass.
            editing.dispatch().selection().select({before.first()});
            QTest::keyClick(&display, key, key == Qt::Key_X ? Qt::ControlModifier : Qt::NoModifier);
            EXPECT_TRUE(page->imprints()->isEmpty()) << what;
            EXPECT_EQ(savedAnnotationSubtypes(*document), QStringList()) << what;
            EXPECT_EQ(document->undoManager().undoActionName(), step);
            document->undoManager().undo();
            EXPECT_EQ(*page->imprints(), before) << what;
            EXPECT_EQ(savedAnnotationSubtypes(*document), saved) << what;
            EXPECT_FALSE(document->undoManager().canUndo()) << "one step";
        }
    }
}

// The smallest case of filling in a form: with the text tool a click lays a line edit over the
// field, and Return gives what was typed to the field.
TEST(PageViewEditingForms, AClickOnATextFieldTypesItsValue)
{
    PdfBuilder pdf;
    pdf.set(1, "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [5 0 R] >> >>");
    pdf.set(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    pdf.set(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [5 0 R] >>");
    pdf.set(5, "<< /Type /Annot /Subtype /Widget /FT /Tx /T (name) /Rect [100 600 300 620] /F 4 >>");
    const auto document = ModelFixtures::opened(pdf.build());
    EditingView view(document);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view.display));
    QTest::keyClick(&view.display, Qt::Key_2, Qt::ControlModifier);
    QTest::mouseClick(view.display.viewport(), Qt::LeftButton, {}, view.onViewport({150, 610}));
    // The editor is a child of the viewport, laid over the page, and is found there by its type.
    auto *line = view.display.viewport()->findChild<QLineEdit *>();
    ASSERT_TRUE(line);
    ASSERT_TRUE(QTest::qWaitFor([&] { return line->hasFocus(); }));
    QTest::keyClicks(line, u"Ada"_s);
    QTest::keyClick(line, Qt::Key_Return);
    const auto field = document->pageAtIndex(0)->widgets().value(0);
    ASSERT_TRUE(field);
    // The cast to a reference throws if the widget is no form field, which ends the test as a
    // failure.
    const auto value = dynamic_cast<RZPDFFormField &>(*field).valueOrNil();
    ASSERT_TRUE(value);
    EXPECT_EQ(value->toString(), u"Ada"_s);
}

// A click ticks a check box and picks a radio button of its group, the others turning off; a
// key ticks the focused box again; a box stored without an appearance ticks as well. The text
// tool stays and selects nothing; the saved file holds the states as other readers see them.
TEST(PageViewEditingForms, AClickTicksACheckBoxAndPicksARadioButton)
{
    if (!have(u"qpdf"_s))
        GTEST_SKIP() << "qpdf is not installed";
    PdfBuilder pdf;
    pdf.set(1, "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [10 0 R 11 0 R 14 0 R] >> >>");
    pdf.set(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    pdf.set(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [10 0 R 12 0 R 13 0 R 14 0 R] >>");
    // The entries shared by each widget: its kind, its flags and the page it belongs to.
    const QByteArray widget = "/Type /Annot /Subtype /Widget /F 4 /P 3 0 R ";
    pdf.set(10, "<< " + widget + "/FT /Btn /T (agree) /V /Off /AS /Off /Rect [100 600 120 620] "
                                 "/AP << /N << /Yes 20 0 R /Off 21 0 R >> >> >>");
    // One field with two widgets as its kids. The flags make it a radio group, and the names of
    // the on states, /a and /b, are the values the group can take.
    pdf.set(11, "<< /FT /Btn /Ff 49152 /T (pick) /V /Off /Kids [12 0 R 13 0 R] >>");
    pdf.set(12, "<< " + widget + "/Parent 11 0 R /AS /Off /Rect [100 500 120 520] /AP << /N << /a 20 0 R /Off 21 0 R >> >> >>");
    pdf.set(13, "<< " + widget + "/Parent 11 0 R /AS /Off /Rect [200 500 220 520] /AP << /N << /b 20 0 R /Off 21 0 R >> >> >>");
    // A check box stored without an appearance.
    pdf.set(14, "<< " + widget + "/FT /Btn /T (bare) /Rect [300 600 320 620] >>");
    // The on state is a filled square, the off state an outlined one; the boxes that have an
    // appearance share these two drawings.
    pdf.setStream(20, "/Type /XObject /Subtype /Form /BBox [0 0 20 20]", "0 0 20 20 re f");
    pdf.setStream(21, "/Type /XObject /Subtype /Form /BBox [0 0 20 20]", "0 0 20 20 re S");
    const auto document = ModelFixtures::opened(pdf.build());
    EditingView view(document);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view.display));
    QTest::keyClick(&view.display, Qt::Key_2, Qt::ControlModifier);
    QTemporaryDir folder;
    // Field name or widget number, and its value and appearance state in the saved file.
    const auto saved = [&] {
        // Each call saves over the same file, so a result always reflects the document at that
        // moment.
        const QString path = folder.filePath(u"saved.pdf"_s);
        QFile file(path);
        const auto data = document->dataOfType({});
        if (!data || !file.open(QIODevice::WriteOnly) || file.write(*data) != data->size())
            return QStringList{u"not saved"_s};
        file.close();
        QStringList states;
        const QJsonObject form = QJsonDocument::fromJson(
            runProgram(u"qpdf"_s, {u"--json"_s, u"--json-key=acroform"_s, path}).out.toUtf8()).object();
        // There is one entry for each widget, so the radio group appears twice: the same value
        // both times, but each button's own appearance state.
        for (const QJsonValue field : form[u"acroform"_s][u"fields"_s].toArray())
            states.append(field[u"fullname"_s].toString() + u' ' + field[u"value"_s].toString() + u' '
                          + field[u"annotation"_s][u"appearancestate"_s].toString());
        return states;
    };
    const auto click = [&](QPointF at) {
        QTest::mouseClick(view.display.viewport(), Qt::LeftButton, {}, view.onViewport(at));
    };

    click({110, 610});
    click({110, 510});
    // After the click on the first button the group's value is /a, the first widget shows /a and
    // the second is off. The last box is left out, as it is checked at the end.
    EXPECT_EQ(saved().mid(0, 3), (QStringList{u"agree /Yes /Yes"_s, u"pick /a /a"_s, u"pick /a /Off"_s}));
    // Choosing the second button must turn the first one off, though it was not clicked.
    click({210, 510});
    EXPECT_EQ(saved().mid(0, 3), (QStringList{u"agree /Yes /Yes"_s, u"pick /b /Off"_s, u"pick /b /b"_s}));
    EXPECT_TRUE(document->isDocumentEdited());
    EXPECT_EQ(view.editing.dispatch().toolState().paletteState(), ToolState::selectText);
    EXPECT_FALSE(view.editing.dispatch().selection().hasSelection());

    click({110, 610});
    EXPECT_EQ(saved().value(0), u"agree /Off /Off"_s);
    // The click just before left the focus on this box, so Space goes to it and ticks it again.
    QTest::keyClick(&view.display, Qt::Key_Space);
    EXPECT_EQ(saved().value(0), u"agree /Yes /Yes"_s);

    // The check box without an appearance takes "Yes" as its on state and ticks, and unticks.
    click({310, 610});
    EXPECT_EQ(saved().value(3), u"bare /Yes /Yes"_s);
    click({310, 610});
    EXPECT_EQ(saved().value(3), u"bare /Off /Off"_s);
}


// A choice field takes its value from the list or drop-down its click opens, as the option's
// export value; Tab moves on from it to the next field.
TEST(PageViewEditingForms, AChoiceFieldTakesTheOptionChosenInItsControl)
{
    // An option is either a text that is also its value, or a pair of export value and shown text:
    // "Green" is shown and "g" is stored.
    const QByteArray options = "/Opt [(Red) [(g) (Green)] (Blue)] ";
    // The three fields have the same options. Without flags the first is a list box; the flags of
    // the second make it a drop-down, and those of the third a drop-down that takes typed text.
    const QByteArray pdf = ModelFixtures::pagesWithFields(
        {{"/FT /Ch /T (list) " + options, "/FT /Ch /Ff 131072 /T (combo) " + options,
          "/FT /Ch /Ff 393216 /T (typed) " + options}});
    const auto document = ModelFixtures::opened(pdf);
    EditingView view(document);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view.display));
    QTest::keyClick(&view.display, Qt::Key_2, Qt::ControlModifier);
    const auto valueOf = [&](const char *name) {
        const auto field = document->widgetsNamed(QString::fromLatin1(name)).value(0);
        // Gives an empty text for a field without a value, so a comparison fails plainly instead
        // of reading a value that is not there.
        return dynamic_cast<RZPDFFormField &>(*field).valueOrNil().value_or(QVariant()).toString();
    };
    // Page space, y up: the fields lie side by side from (10, 10), 80 x 20, 90 apart.
    QTest::mouseClick(view.display.viewport(), Qt::LeftButton, {}, view.onViewport({50, 20}));
    auto *list = view.display.viewport()->findChild<QListWidget *>();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->count(), 3);
    EXPECT_EQ(list->item(1)->text(), u"Green"_s);
    // The value is taken as soon as the row changes, with no key to confirm it.
    list->setCurrentRow(1);
    EXPECT_EQ(valueOf("list"), u"g"_s);
    EXPECT_TRUE(document->isDocumentEdited());

    // Tab opens the next field's control, which comes through the event loop.
    QTest::keyClick(list, Qt::Key_Tab);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.display.viewport()->findChild<QComboBox *>() != nullptr; }));
    auto *combo = view.display.viewport()->findChild<QComboBox *>();
    EXPECT_FALSE(combo->isEditable());
    // The drop-down keeps its natural height, centred on the 20-point field.
    EXPECT_EQ(combo->height(), combo->sizeHint().height());
    EXPECT_NEAR(combo->geometry().center().y(), view.onViewport({140, 20}).y(), 2);
    // Setting the index from code does not send activated(), which Qt keeps for a choice made by
    // the user, so the signal is sent by hand.
    combo->setCurrentIndex(2);
    Q_EMIT combo->activated(2);
    EXPECT_EQ(valueOf("combo"), u"Blue"_s);

    // An editable one takes typed text that names no option.
    QTest::mouseClick(view.display.viewport(), Qt::LeftButton, {}, view.onViewport({230, 20}));
    QComboBox *typed = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        // The drop-down of the field before may still be found at first, so the wait also asks for
        // one that can be edited.
        typed = view.display.viewport()->findChild<QComboBox *>();
        return typed && typed->isEditable();
    }));
    typed->lineEdit()->setText(u"Teal"_s);
    QTest::keyClick(typed->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(valueOf("typed"), u"Teal"_s);
}

// A list box of several chosen items shows them chosen and takes each change of its selection,
// the export values joined in row order.
TEST(PageViewEditingForms, AMultipleSelectionListTakesEveryChosenItem)
{
    // The stored value names "Blue" before "g", while the rows run Red, Green, Blue. The results
    // below follow the rows and not the stored order.
    const auto document = ModelFixtures::opened(ModelFixtures::pagesWithFields(
        {{"/FT /Ch /T (list) /Ff 2097152 /Opt [(Red) [(g) (Green)] (Blue)] /V [(Blue) (g)]"}}));
    EditingView view(document);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view.display));
    QTest::keyClick(&view.display, Qt::Key_2, Qt::ControlModifier);
    QTest::mouseClick(view.display.viewport(), Qt::LeftButton, {}, view.onViewport({50, 20}));
    auto *list = view.display.viewport()->findChild<QListWidget *>();
    ASSERT_TRUE(list);
    // In this mode a click turns one row on or off and leaves the others alone.
    EXPECT_EQ(list->selectionMode(), QAbstractItemView::MultiSelection);
    EXPECT_FALSE(list->item(0)->isSelected());
    EXPECT_TRUE(list->item(1)->isSelected());
    EXPECT_TRUE(list->item(2)->isSelected());
    // Adds the first row to the two chosen already; the field must hold all three, by their export
    // values.
    list->item(0)->setSelected(true);
    const auto field = document->widgetsNamed(u"list"_s).value(0);
    EXPECT_EQ(dynamic_cast<RZPDFFormField &>(*field).valueOrNil(), QVariant(QStringList({u"Red"_s, u"g"_s, u"Blue"_s})));
    list->item(2)->setSelected(false);
    EXPECT_EQ(dynamic_cast<RZPDFFormField &>(*field).valueOrNil(), QVariant(QStringList({u"Red"_s, u"g"_s})));
}


// The field editor the window lays over a field and the one folvexdoc types into are the same:
// keys typed in two runs after a click leave the same value either way.
TEST(PageViewEditingForms, TheWindowAndFolvexdocTypeTheSameValueIntoAField)
{
    const QByteArray pdf = ModelFixtures::pagesWithFields({{ModelFixtures::textField("name", "/V (Ann)")}});
    // Page space, y up: the field lies at (10, 10), 80 x 20; (300, 400) is empty page.
    const QPointF field(50, 20);
    const QPointF elsewhere(300, 400);

    const auto document = ModelFixtures::opened(pdf);
    EditingView view(document);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view.display));
    QTest::keyClick(&view.display, Qt::Key_2, Qt::ControlModifier);
    QTest::mouseClick(view.display.viewport(), Qt::LeftButton, {}, view.onViewport(field));
    auto *line = view.display.viewport()->findChild<QLineEdit *>();
    ASSERT_TRUE(line);
    ASSERT_TRUE(QTest::qWaitFor([&] { return line->hasFocus(); }));
    // The field starts with "Ann" and has to end with "Ada": the first run replaces the old text,
    // and the second continues it.
    QTest::keyClicks(line, u"Ad"_s);
    QTest::keyClicks(line, u"a"_s);
    // A click on empty page leaves the editor and gives its text to the field, without Return.
    QTest::mouseClick(view.display.viewport(), Qt::LeftButton, {}, view.onViewport(elsewhere));
    const auto value = dynamic_cast<RZPDFFormField &>(*document->pageAtIndex(0)->widgets().value(0)).valueOrNil();
    ASSERT_TRUE(value);
    EXPECT_EQ(value->toString(), u"Ada"_s);

    QTemporaryDir folder;
    const QString in = ModelFixtures::writeFile(folder, u"form.pdf"_s, pdf);
    const QString out = folder.filePath(u"out.pdf"_s);
    const auto number = [](double value) { return QString::number(value); };
    // The same steps as above, given as arguments: a click into the field, the two runs of typing,
    // and a click elsewhere to leave it.
    const ToolRun typed = folvexdoc({u"track"_s, in, u"-o"_s, out, u"--tool"_s, u"3"_s, u"click"_s, u"1"_s,
                                     number(field.x()), number(field.y()), u"type"_s, u"Ad"_s, u"type"_s,
                                     u"a"_s, u"click"_s, u"1"_s, number(elsewhere.x()), number(elsewhere.y())});
    ASSERT_EQ(typed.status, 0) << qPrintable(typed.err);
    // The program's result is compared with the value read from the window's document, not with a
    // fixed text, so a difference between the two ways shows up here.
    EXPECT_EQ(folvexdoc({u"fields"_s, out}).out, u"1 RZPDFAnnotationWidgetText name = "_s + value->toString() + u"\n"_s);
}

namespace {

QByteArray script(const char *trigger, const QByteArray &code)
{
    // The code becomes a PDF literal string, in which a parenthesis needs a backslash. Callers
    // therefore write "\\(" in C++, which reaches the file as "\(".
    return "/" + QByteArray(trigger) + " << /S /JavaScript /JS (" + code + ") >> ";
}

// Field B of the calculation form takes digits only (its validate script), refuses an "x" as it
// is typed (its keystroke script) and shows its value in dollars (its format script).
QByteArray digitsOnlyForm()
{
    // The keystroke script is run for each key and once more when the value is committed; the test
    // of willCommit limits the refusal to typing. The validate script wants at least one digit and
    // nothing else, and the format script changes only what is shown.
    return PageViewFixtures::formWithCalculation(
        {}, {},
        script("V", "event.rc = /^[0-9]+$/.test\\(event.value\\);")
            + script("K", "if \\(!event.willCommit && event.change == \"x\"\\) event.rc = false;")
            + script("F", "event.value = \"$\" + event.value;"));
}

// Page points shared by the tests below: one inside field B, one where the form has no field, used
// to leave an editor.
const QPointF fieldB(150, 710);
const QPointF emptyPlace(300, 400);

QString shownText(const RZPDFImprint &field)
{
    // Reads the text in the field's drawn appearance, which can differ from its value: "$12" is
    // drawn for a stored "12". Empty when the field has no drawing.
    const auto drawing = std::dynamic_pointer_cast<QBPDFAnnotation>(field.pdfImprint())->document();
    return drawing ? drawing->pageAtIndex(0)->pageString().trimmed() : QString();
}

} // namespace

// Typing into a field in the window goes through its scripts: a refused key leaves the line as it
// was, a refused value leaves the field's value (also in the saved file) and the line shows it
// again, and the field shows an accepted value as its format script writes it.
TEST(PageViewEditingForms, AFieldsScriptsDecideWhatTypingLeavesAndHowItIsShown)
{
    const auto document = ModelFixtures::opened(digitsOnlyForm());
    const auto field = document->widgetsNamed(u"B"_s).value(0);
    EditingView view(document);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view.display));
    QTest::keyClick(&view.display, Qt::Key_2, Qt::ControlModifier);
    QTest::mouseClick(view.display.viewport(), Qt::LeftButton, {}, view.onViewport(fieldB));
    auto *line = view.display.viewport()->findChild<QLineEdit *>();
    ASSERT_TRUE(line);
    ASSERT_TRUE(QTest::qWaitFor([&] { return line->hasFocus(); }));

    // The "x" is refused on its own and the keys around it are kept.
    QTest::keyClicks(line, u"1x2"_s);
    EXPECT_EQ(line->text(), u"12"_s);
    QTest::keyClick(line, Qt::Key_Return);
    EXPECT_EQ(ScriptField::valueText(field.get()), u"12"_s);
    EXPECT_EQ(shownText(*field), u"$12"_s);

    // Return left the line open, and typing goes on in it. The letters pass the keystroke script
    // and are refused only when the value is committed.
    QTest::keyClicks(line, u"abc"_s);
    QTest::keyClick(line, Qt::Key_Return);
    EXPECT_EQ(ScriptField::valueText(field.get()), u"12"_s);
    EXPECT_EQ(line->text(), u"12"_s);
    // The same refused value again, but committed by leaving the field with a click instead of
    // Return.
    QTest::keyClicks(line, u"abc"_s);
    QTest::mouseClick(view.display.viewport(), Qt::LeftButton, {}, view.onViewport(emptyPlace));
    EXPECT_EQ(ScriptField::valueText(field.get()), u"12"_s);
    EXPECT_EQ(shownText(*field), u"$12"_s);

    QTemporaryDir folder;
    const QString path = folder.filePath(u"saved.pdf"_s);
    // Saved and read anew, to show that the refused text did not reach the file either.
    ASSERT_TRUE(document->writeSafelyToURL(path, SaveOperation::saveAs, {}));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const auto saved = ModelFixtures::opened(file.readAll());
    EXPECT_EQ(ScriptField::valueText(saved->widgetsNamed(u"B"_s).value(0).get()), u"12"_s);
}

// folvexdoc's typing runs the same scripts: the refused value is not saved.
TEST(PageViewEditingForms, FolvexdocTypingRunsTheFieldsScripts)
{
    QTemporaryDir folder;
    const QString in = ModelFixtures::writeFile(folder, u"form.pdf"_s, digitsOnlyForm());
    const QString out = folder.filePath(u"out.pdf"_s);
    const auto number = [](double value) { return QString::number(value); };
    // Runs the program on the untouched input each time and writes over the same output, so no
    // case sees what another typed.
    const auto track = [&](const QString &typed) {
        return folvexdoc({u"track"_s, in, u"-o"_s, out, u"--tool"_s, u"3"_s, u"click"_s, u"1"_s, number(fieldB.x()),
                          number(fieldB.y()), u"type"_s, typed, u"click"_s, u"1"_s, number(emptyPlace.x()),
                          number(emptyPlace.y())});
    };
    struct Case
    {
        QString typed;
        QString saved;
    };
    // "7" passes each script, "abc" is refused by the validate script at the end, and "x" by the
    // keystroke script as it is typed. The last two leave the field without a value.
    for (const Case &c : {Case{u"7"_s, u"7"_s}, Case{u"abc"_s, QString()}, Case{u"x"_s, QString()}}) {
        const ToolRun run = track(c.typed);
        ASSERT_EQ(run.status, 0) << qPrintable(run.err);
        QFile file(out);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const auto saved = ModelFixtures::opened(file.readAll());
        EXPECT_EQ(ScriptField::valueText(saved->widgetsNamed(u"B"_s).value(0).get()), c.saved) << qPrintable(c.typed);
    }
}

// A press on a field runs its mouse-down action, then its focus script; leaving its editor runs
// its blur script.
TEST(PageViewEditingForms, AClickOnAFieldRunsItsMouseDownFocusAndBlurActions)
{
    // The scripts write into other fields, which makes their order visible: SUM can only read
    // "down focus" if the mouse-down script had set A before the focus script read it.
    const auto document = ModelFixtures::opened(PageViewFixtures::formWithCalculation(
        {}, {},
        script("D", "getField\\(\"A\"\\).value = \"down\";")
            + script("Fo", "getField\\(\"SUM\"\\).value = getField\\(\"A\"\\).value + \" focus\";")
            + script("Bl", "getField\\(\"A\"\\).value = \"blur\";")));
    const auto value = [&](const QString &name) { return ScriptField::valueText(document->widgetsNamed(name).value(0).get()); };
    EditingView view(document);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view.display));
    QTest::keyClick(&view.display, Qt::Key_2, Qt::ControlModifier);
    QTest::mouseClick(view.display.viewport(), Qt::LeftButton, {}, view.onViewport(fieldB));
    EXPECT_EQ(value(u"A"_s), u"down"_s);
    EXPECT_EQ(value(u"SUM"_s), u"down focus"_s);
    // Leaving the editor runs the blur script, which overwrites A.
    QTest::mouseClick(view.display.viewport(), Qt::LeftButton, {}, view.onViewport(emptyPlace));
    EXPECT_EQ(value(u"A"_s), u"blur"_s);
}

// The Tools menu's form tools draw fields on the page view: a drag sizes a text field, which
// then takes what is typed, and a new signature field opens the signature pad at once.
TEST(PageViewEditingForms, TheToolsMenusFormToolsDrawFieldsWhereDragged)
{
    const auto document = ModelFixtures::opened(ModelFixtures::pages(1));
    EditingView view(document);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view.display));
    QMenu tools;
    // Fills a menu with the view's tool items, so the tools are chosen by title as in the window's
    // menu.
    PageViewCommands::addToolItems(&tools, &view.editing.commands());
    const auto choose = [&tools](const QString &title) {
        for (QAction *action : tools.actions())
            if (action->text() == title)
                return action->trigger(), true;
        // False when no item has the title, which the callers assert on.
        return false;
    };
    const auto drag = [&](QPointF from, QPointF to) {
        QWidget *viewport = view.display.viewport();
        QTest::mousePress(viewport, Qt::LeftButton, {}, view.onViewport(from));
        // Built by hand so that the move says the left button is held; without it the step would
        // be hovering and not dragging.
        QMouseEvent move(QEvent::MouseMove, QPointF(view.onViewport(to)), viewport->mapToGlobal(QPointF(view.onViewport(to))),
                         Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(viewport, &move);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, view.onViewport(to));
    };
    ASSERT_TRUE(choose(u"Text Field"_s));
    // Drawn from the upper left to the lower right corner, as y runs up: 200 wide and 50 high.
    // Whole pixels make the result differ a little, hence the tolerance of 2.
    drag({100, 700}, {300, 650});
    const auto fields = document->pageAtIndex(0)->widgets();
    ASSERT_EQ(fields.size(), 1);
    EXPECT_EQ(fields.first()->fieldName(), u"TextField1"_s);
    const QRectF drawn = fields.first()->geometry().drawnBounds();
    EXPECT_NEAR(drawn.width(), 200, 2);
    EXPECT_NEAR(drawn.height(), 50, 2);
    // Typing goes into the new field.
    QLineEdit *line = nullptr;
    // Drawing the field opens its editor without a further click; the wait asks for the focus too,
    // since the keys go there.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        line = view.display.viewport()->findChild<QLineEdit *>();
        return line && line->hasFocus();
    }));
    QTest::keyClicks(line, u"Ada"_s);
    QTest::keyClick(line, Qt::Key_Return);
    EXPECT_EQ(dynamic_cast<RZPDFFormField &>(*fields.first()).valueOrNil().value_or(QVariant()).toString(), u"Ada"_s);

    ASSERT_TRUE(choose(u"Signature Field"_s));
    drag({100, 400}, {300, 350});
    ASSERT_EQ(document->pageAtIndex(0)->widgets().size(), 2);
    // The new signature field opens its pad without another click, and the pad comes up through
    // the event loop.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        const auto pads = view.display.findChildren<SignaturePadSheet *>();
        return !pads.isEmpty() && pads.first()->isVisible();
    })) << "the pad opens on the new field";
}

// The context menu's note and link rows act on a selected circle with a note: Delete Note takes
// its pop-up as one step; New Link from Selection asks for the target and lays a link over the
// circle.
TEST_F(PageViewEditingTest, TheContextMenuDeletesANoteAndLinksTheSelection)
{
    // The two annotations become objects 20 and 21, which is how they refer to each other.
    const auto noted = ModelFixtures::opened(ModelFixtures::pageWithAnnotations(
        {"<< /Type /Annot /Subtype /Circle /Rect [300 600 320 620] /Contents (hello) /Popup 21 0 R >>",
         "<< /Type /Annot /Subtype /Popup /Rect [320 600 420 700] /Parent 20 0 R >>"}));
    // Only the display gets this document; the fixture's own stays as it was, so the checks and
    // undos below go through `noted`.
    display.setDocument(noted);
    const auto page = noted->pageAtIndex(0);
    const ObjectSelection::Items before = *page->imprints();
    ASSERT_EQ(before.size(), 2);
    QMenu *menu = editing.contextMenu().menu();
    const auto item = [menu](const QString &title) -> QAction * {
        for (QAction *action : menu->actions())
            if (action->text() == title)
                return action;
        return nullptr;
    };
    QTest::keyClick(&display, Qt::Key_1, Qt::ControlModifier);
    editing.dispatch().selection().select({before.first()});
    emit menu->aboutToShow();
    ASSERT_TRUE(item(u"Delete Note"_s)->isEnabled());
    item(u"Delete Note"_s)->trigger();
    // The circle stays and only the pop-up goes, in one step that a single undo reverses.
    EXPECT_EQ(*page->imprints(), ObjectSelection::Items{before.first()});
    EXPECT_EQ(noted->undoManager().undoActionName(), u"Delete Note"_s);
    emit menu->aboutToShow();
    EXPECT_FALSE(item(u"Delete Note"_s)->isEnabled()) << "the note is gone";
    noted->undoManager().undo();
    EXPECT_EQ(*page->imprints(), before);

    // Undo selected the pop-up it put back.
    editing.dispatch().selection().select({before.first()});
    emit menu->aboutToShow();
    ASSERT_TRUE(item(u"New Link from Selection"_s)->isEnabled());
    bool asked = false;
    // Has to be set before the item is triggered: the sheet runs an event loop of its own and
    // trigger() returns only once it is closed. The timer fires inside that loop and answers from
    // there.
    QTimer::singleShot(0, &display, [&asked] {
        QWidget *sheet = QApplication::activeModalWidget();
        // The address field is known by its placeholder, as the sheet may have other line edits.
        // With no sheet open the list is empty and `asked` stays false.
        for (QLineEdit *field : sheet ? sheet->findChildren<QLineEdit *>() : QList<QLineEdit *>())
            if (field->placeholderText() == u"https://"_s)
                field->setText(u"https://example.com/"_s);
        asked = sheet && QMetaObject::invokeMethod(sheet, "accept");
    });
    item(u"New Link from Selection"_s)->trigger();
    menu->hide();
    EXPECT_TRUE(asked);
    // The circle, its pop-up and the new link, which is added last and so lies on top.
    ASSERT_EQ(page->imprints()->size(), 3);
    const auto link = page->imprints()->last();
    EXPECT_EQ(link->kind(), ImprintKind::link);
    EXPECT_EQ(link->displayStringRep(), u"Link to https://example.com/"_s);
    EXPECT_EQ(link->geometry().bounds(), before.first()->geometry().bounds());
    EXPECT_EQ(editing.dispatch().selection().items(), ObjectSelection::Items{link});
    noted->undoManager().undo();
    EXPECT_EQ(*page->imprints(), before);
}

// While the button is down the stroke is drawn by a separate widget over the page, so the page
// need not be drawn again at each step. On release the stroke becomes an object of the page and
// the widget goes.
TEST_F(PageViewEditingTest, AScribbleIsDrawnInALayerOfItsOwnUntilTheMouseGoesUp)
{
    QTest::keyClick(&display, Qt::Key_6, Qt::ControlModifier);
    ASSERT_TRUE(editing.dispatch().toolState().paletteItemIsScribbleTool());
    send(QEvent::MouseButtonPress, {300, 400}, Qt::LeftButton);
    send(QEvent::MouseMove, {340, 420}, Qt::LeftButton);
    send(QEvent::MouseMove, {380, 400}, Qt::LeftButton);
    auto *layer = display.viewport()->findChild<ScribblePreview *>();
    ASSERT_TRUE(layer && layer->isVisible());
    // The layer lies over the page.
    const QRectF page = QRectF(onViewport({0, 0}), onViewport({612, 792})).normalized();
    EXPECT_NEAR(layer->x(), page.x(), 1);
    EXPECT_NEAR(layer->width(), page.width(), 1);
    EXPECT_NEAR(layer->height(), page.height(), 1);
    const QImage drawn = layer->grab().toImage();
    // (320, 410) is half-way between the first two points, (300, 400) and (340, 420). The layer's
    // position is taken off to get a pixel of its own image.
    const QPoint onPath = (onViewport({320, 410}) - QPointF(layer->pos())).toPoint();
    EXPECT_LT(qGray(drawn.pixel(onPath)), 128);
    // Drawing a square of the layer again gives there the pixels of drawing the whole stroke.
    const auto rendered = [layer](const QRegion &region) {
        // The region's corner is passed as the target offset, so a part lands in the image at the
        // same pixels it has in the whole, and the two can be compared one to one.
        QImage image(layer->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        layer->render(&image, region.boundingRect().topLeft(), region, {});
        return image;
    };
    const QImage whole = rendered(QRegion(layer->rect()));
    for (const QRect square : {QRect(onPath - QPoint(8, 8), QSize(16, 16)), QRect(onPath + QPoint(20, -12), QSize(10, 10))}) {
        const QImage part = rendered(QRegion(square));
        int largest = 0;
        int inked = 0;
        for (int y = square.top(); y <= square.bottom(); ++y) {
            for (int x = square.left(); x <= square.right(); ++x) {
                largest = std::max(largest, std::abs(qAlpha(part.pixel(x, y)) - qAlpha(whole.pixel(x, y))));
                inked += qAlpha(whole.pixel(x, y)) > 128 ? 1 : 0;
            }
        }
        // A square without ink would compare equal for nothing, so each has to hold some of the
        // stroke.
        EXPECT_GT(inked, 0);
        // A difference of 2 in 255 is allowed for the smoothing of edges; a seam or a missing
        // piece would differ far more.
        EXPECT_LE(largest, 2);
    }

    send(QEvent::MouseButtonRelease, {380, 400}, Qt::NoButton);
    // The layer is removed by a deferred deletion, which is carried out here at once so that its
    // absence can be checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(display.viewport()->findChild<ScribblePreview *>());
    // The fixture's picture and the new scribble.
    EXPECT_EQ(document->pageAtIndex(0)->imprints()->size(), 2);
}

// Draws the same five points by mouse and by pen, with and without Control at the release, and
// looks for curves in the finished stroke.
TEST_F(PageViewEditingTest, ScribblesOfATabletPenAreSmoothedOnlyWithCommandAndMouseOnesOnlyWithout)
{
    struct Case
    {
        bool tablet;
        Qt::KeyboardModifiers atRelease;
        bool smoothed;
    };
    // The modifier reverses each device's habit: a mouse stroke is smoothed unless Control is
    // held, a pen stroke only if it is.
    const Case cases[] = {
        {false, {}, true}, {false, Qt::ControlModifier, false}, {true, {}, false}, {true, Qt::ControlModifier, true}};
    const QPointF points[] = {{300, 400}, {320, 430}, {345, 410}, {370, 440}, {400, 400}};
    for (const Case &c : cases) {
        QTest::keyClick(&display, Qt::Key_6, Qt::ControlModifier);
        for (int i = 0; i < 5; ++i) {
            // The pen event goes first and is not taken, then its mouse copy follows, as Qt would
            // send them. The stroke learns of the pen only through this pairing.
            if (c.tablet)
                EXPECT_FALSE(sendPen(i == 0 ? QEvent::TabletPress : QEvent::TabletMove, points[i], 0.4))
                    << "left to come back as the mouse";
            send(i == 0 ? QEvent::MouseButtonPress : QEvent::MouseMove, points[i], Qt::LeftButton);
        }
        if (c.tablet)
            sendPen(QEvent::TabletRelease, points[4], 0);
        // Only the release carries the modifier, so it is the state at the end of the stroke that
        // decides.
        send(QEvent::MouseButtonRelease, points[4], Qt::NoButton, c.atRelease);
        const auto scribble = std::dynamic_pointer_cast<RZPDFScribbleImprint>(document->pageAtIndex(0)->imprints()->last());
        ASSERT_TRUE(scribble);
        EXPECT_EQ(isSmoothed(*scribble), c.smoothed)
            << "tablet " << c.tablet << " command " << (c.atRelease != Qt::NoModifier);
    }
}

// A pen step is remembered for the mouse event that copies it. If that copy goes elsewhere, the
// pressure must not pass to a later mouse move, or the stroke would count as a pen's and stay
// unsmoothed.
TEST_F(PageViewEditingTest, APenStepWhoseMouseCopyNeverCameLeavesNoPressureToTheMouse)
{
    QTest::keyClick(&display, Qt::Key_6, Qt::ControlModifier);
    send(QEvent::MouseButtonPress, {300, 400}, Qt::LeftButton);
    send(QEvent::MouseMove, {320, 430}, Qt::LeftButton);
    send(QEvent::MouseMove, {345, 410}, Qt::LeftButton);
    send(QEvent::MouseMove, {370, 440}, Qt::LeftButton);
    sendPen(QEvent::TabletMove, {500, 500}, 0.4); // its copy went to another widget
    // Running the events ends the time in which a copy could still belong to the pen step, so the
    // next move is a mouse move again.
    QCoreApplication::processEvents();
    send(QEvent::MouseMove, {400, 400}, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, {400, 400}, Qt::NoButton);
    const auto scribble = std::dynamic_pointer_cast<RZPDFScribbleImprint>(document->pageAtIndex(0)->imprints()->last());
    ASSERT_TRUE(scribble);
    EXPECT_TRUE(isSmoothed(*scribble)) << "a mouse scribble is smoothed";
}
