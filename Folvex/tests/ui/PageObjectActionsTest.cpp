/*
 * Sends clicks, drags and keys to a page view and checks how they restack or move objects, or move
 * the rectangle tool's band when no object is selected. The events reach the editing layer through
 * the view and its viewport, and the results are read from the page's object list, the objects'
 * geometry and the undo history. Positions are written in page units with y running up and mapped
 * to the viewport through the view's layout. A tool has to be chosen by its key before the mouse
 * events meant for it.
 */
#include "model/ModelFixtures.h"
#include "model/document/OpenPipeline.h"
#include "model/document/RZPDFDocument.h"
#include "model/imprints/RZPDFImprint.h"
#include "model/page/RZPDFPage.h"
#include "render/RZPDFBackgroundPageRenderer.h"
#include "support/PdfBuilder.h"
#include "model/view/editing/MouseDispatch.h"
#include "ui/editing/PageViewEditing.h"
#include "ui/pageview/RZPDFDocDisplay.h"

#include <QBPDFKit/support/UndoManager.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A click at a point of the first page.
void clickOnPage(RZPDFDocDisplay &display, QPointF inPage)
{
    // topLeft() is the corner with the smallest x and y, which is the page's lower left since y
    // runs up. Adding the page point gives a point of the view, and viewToViewport() turns that
    // into a widget position for the present scroll and zoom.
    const QPointF at = display.viewToViewport().map(display.layout().viewRectForPageNo(0).topLeft() + inPage);
    for (const auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, at, display.viewport()->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, {});
        // sendEvent() delivers at once, so the click has taken effect when the function returns.
        QApplication::sendEvent(display.viewport(), &event);
    }
}

// Three overlapping squares on a page shown in a view, the bottom one clicked and selected.
struct SquaresInView
{
    SquaresInView()
    {
        PdfBuilder pdf = ModelFixtures::onePage("/MediaBox [0 0 612 792] /Annots [5 0 R 6 0 R 7 0 R]", "");
        // The squares span x 100 to 220, 130 to 250 and 160 to 280, all between y 300 and 400.
        // Later entries of /Annots lie on top, so only x 100 to 130 shows the bottom one alone.
        for (int i = 0; i < 3; ++i) {
            const int x = 100 + 30 * i;
            pdf.set(5 + i, "<< /Type /Annot /Subtype /Square /Rect [" + QByteArray::number(x) + " 300 "
                               + QByteArray::number(x + 120) + " 400] >>");
        }
        EXPECT_TRUE(OpenPipeline(document).readFromData(pdf.build(), DocumentType::pdf).opened);
        display.resize(700, 900);
        display.setDocument(document);
        display.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&display));
        // Chooses the edit tool; it has to come before the click, which selects objects only with
        // that tool.
        QTest::keyClick(&display, Qt::Key_1, Qt::ControlModifier);
        // A copy of the list in stacking order, bottom first, so that tests can compare the order
        // after a change with the one before it.
        before = *page()->imprints();
        // The part of the bottom square no other covers.
        clickOnPage(display, QPointF(110, 350));
    }
    std::shared_ptr<RZPDFPage> page() const { return document->pageAtIndex(0); }

    // The display takes the renderer and the editing takes the display, so this order of the
    // members matters when they are built and destroyed.
    std::shared_ptr<RZPDFDocument> document = RZPDFDocument::create();
    RZPDFBackgroundPageRenderer renderer;
    RZPDFDocDisplay display{renderer};
    PageViewEditing editing{display};
    QList<std::shared_ptr<RZPDFImprint>> before;
};

} // namespace

// The window's keys restack the object under a click, and undo restacks it back.
TEST(PageObjectActions, BringToFrontFromItsKeyAndUndo)
{
    SquaresInView view;
    auto &display = view.display;
    const auto &before = view.before;
    const auto page = view.page();
    ASSERT_EQ(before.size(), 3);
    ASSERT_EQ(view.editing.dispatch().selection().items(), (QList{before.first()}));
    QTest::keyClick(&display, Qt::Key_BracketRight, Qt::ControlModifier | Qt::ShiftModifier);
    // The end of the list is the front of the stack.
    EXPECT_EQ(page->imprints()->last(), before.first());
    EXPECT_EQ(view.document->undoManager().undoActionName(), u"MenuMoveToFront"_s);
    QTest::keyClick(&display, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(*page->imprints(), before);
}

// The arrow keys nudge the selected object, Shift ten times as far, each press one step.
TEST(PageObjectActions, ArrowKeysNudgeAndUndoPutsBack)
{
    SquaresInView view;
    auto &display = view.display;
    ASSERT_EQ(view.editing.dispatch().selection().items(), (QList{view.before.first()}));
    const auto square = view.before.first();
    const QRectF start = square->geometry().drawnBounds();
    display.setFocus();
    QTest::keyClick(&display, Qt::Key_Right);
    QTest::keyClick(&display, Qt::Key_Up, Qt::ShiftModifier);
    // Right adds 1 to x and Shift+Up adds 10 to y, upward being positive in page space.
    EXPECT_EQ(square->geometry().drawnBounds(), start.translated(1, 10));
    EXPECT_EQ(view.document->undoManager().undoActionName(), u"KeyNudgeUp"_s);
    // Two presses made two undo steps, so two undos are needed to reach the start.
    QTest::keyClick(&display, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(&display, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(square->geometry().drawnBounds(), start);
}

// A nudged image of the page content becomes a picture object: the page is drawn again without
// the image where it stood, and again with it when the nudge is undone.
TEST(PageObjectActions, ANudgedContentImageIsDrawnAgain)
{
    const auto document = RZPDFDocument::create();
    ASSERT_TRUE(OpenPipeline(document).readFromData(ModelFixtures::pageDrawingOneImage(), DocumentType::pdf).opened);
    RZPDFBackgroundPageRenderer renderer;
    RZPDFDocDisplay display{renderer};
    PageViewEditing editing{display};
    display.resize(700, 900);
    display.setDocument(document);
    display.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&display));
    const auto page = document->pageAtIndex(0);
    // Lists the images drawn by the page content as objects of the page; the click below can then
    // select one.
    page->processEmbeddedImages();
    // hasImage() alone would also hold for the old picture, so the requests must be done and the
    // page must ask for no refresh.
    const auto drawnAfresh = [&] {
        return QTest::qWaitFor(
            [&] { return display.hasImage(0) && display.pendingRequests() == 0 && !page->needsCacheRefresh(); });
    };
    QTest::keyClick(&display, Qt::Key_1, Qt::ControlModifier);
    ASSERT_TRUE(drawnAfresh());
    ASSERT_EQ(page->imprints()->first()->kind(), ImprintKind::contentImage);
    clickOnPage(display, QPointF(150, 125));
    ASSERT_EQ(editing.dispatch().selection().items(), (QList{page->imprints()->first()}));
    display.setFocus();
    for (const bool undoing : {false, true}) {
        // Read before the key, to be compared after it.
        const quint64 generation = page->zoomedGeneration();
        if (undoing)
            QTest::keyClick(&display, Qt::Key_Z, Qt::ControlModifier);
        else
            QTest::keyClick(&display, Qt::Key_Right, Qt::ShiftModifier);
        EXPECT_EQ(page->imprints()->first()->kind(), undoing ? ImprintKind::contentImage : ImprintKind::picture);
        // The grown generation shows that a new drawing was called for; without this check the
        // wait below could pass on the image already there.
        EXPECT_GT(page->zoomedGeneration(), generation) << "undoing " << undoing;
        EXPECT_TRUE(drawnAfresh()) << "undoing " << undoing;
    }
}

// With nothing selected the arrows move the rectangle tool's band, by a unit or ten with Shift,
// and register no undo step.
TEST(PageObjectActions, ArrowKeysMoveTheRubberBandWithNothingSelected)
{
    SquaresInView view;
    auto &display = view.display;
    // Chooses the rectangle tool. The fixture left a square selected, and the arrows would nudge
    // that instead of the band, hence the check below that nothing is selected.
    QTest::keyClick(&display, Qt::Key_3, Qt::ControlModifier);
    const auto drag = [&](QEvent::Type type, QPointF inPage, Qt::MouseButtons buttons) {
        const QPointF at = display.viewToViewport().map(display.layout().viewRectForPageNo(0).topLeft() + inPage);
        QMouseEvent event(type, at, display.viewport()->mapToGlobal(at), Qt::LeftButton, buttons, {});
        QApplication::sendEvent(display.viewport(), &event);
    };
    drag(QEvent::MouseButtonPress, {300, 500}, Qt::LeftButton);
    drag(QEvent::MouseMove, {350, 550}, Qt::LeftButton);
    drag(QEvent::MouseMove, {400, 600}, Qt::LeftButton);
    drag(QEvent::MouseButtonRelease, {400, 600}, Qt::NoButton);
    const BandTracker &band = view.editing.dispatch().band();
    ASSERT_TRUE(band.hasSelectionRect());
    ASSERT_FALSE(view.editing.dispatch().selection().hasSelection());
    const QRectF start = band.selectionRect();
    display.setFocus();
    QTest::keyClick(&display, Qt::Key_Right);
    QTest::keyClick(&display, Qt::Key_Down, Qt::ShiftModifier);
    // Down lowers y, so Shift+Down moves the band by -10.
    EXPECT_EQ(band.selectionRect(), start.translated(1, -10));
    // The band is no part of the document, so moving it leaves nothing to undo.
    EXPECT_FALSE(view.document->undoManager().canUndo());
}
