/*
 * Drives a note's pop-up window with synthetic mouse and key events and checks the result in the
 * annotation behind it. The fixture shows a one-note document in a page display with editing
 * attached; a double click on the icon makes the window appear as a child of the display's
 * viewport. Text and position then travel from the window to the annotation and its popup, where
 * the tests read them. Points are given in page units and mapped through the display's transform,
 * so the display must have its document and be exposed before events are sent.
 */
#include "model/ModelFixtures.h"

#include "model/annotations/RZPDFAnnotation.h"
#include "model/document/RZPDFDocument.h"
#include "model/page/RZPDFPage.h"
#include "render/RZPDFBackgroundPageRenderer.h"
#include "ui/annotations/NoteWindow.h"
#include "ui/editing/PageViewEditing.h"
#include "ui/pageview/RZPDFDocDisplay.h"

#include <QBPDFKit/annotations/QBPDFAnnotation.h>
#include <QBPDFKit/annotations/QBPDFAnnotationPopup.h>

#include <QApplication>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class NoteWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // One text note without a popup of its own, holding the text "old".
        document = ModelFixtures::opened(ModelFixtures::pageWithAnnotations(
            {"<< /Type /Annot /Subtype /Text /Rect [300 600 324 620] /Contents (old) >>"}));
        note = std::dynamic_pointer_cast<RZPDFAnnotation>(document->pageAtIndex(0)->imprints()->at(0));
        display.resize(700, 900);
        display.setDocument(document);
        display.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&display));
        QTest::keyClick(&display, Qt::Key_1, Qt::ControlModifier);
    }

    // Delivers the event at once, without the event queue. The last argument is the buttons still
    // held after the event, so a release passes none.
    void send(QWidget *target, QEvent::Type type, QPointF at, Qt::MouseButtons buttons)
    {
        QMouseEvent event(type, at, target->mapToGlobal(at), Qt::LeftButton, buttons, {});
        QApplication::sendEvent(target, &event);
    }
    // Sends the four events of a real double click; the second press arrives as the double-click
    // event.
    void doubleClickOnIcon()
    {
        // The middle of the icon: (300 + 324) / 2 = 312 and (600 + 620) / 2 = 610, counted from
        // the page's corner in the view.
        const QPointF at = display.viewToViewport().map(display.layout().viewRectForPageNo(0).topLeft() + QPointF(312, 610));
        send(display.viewport(), QEvent::MouseButtonPress, at, Qt::LeftButton);
        send(display.viewport(), QEvent::MouseButtonRelease, at, Qt::NoButton);
        send(display.viewport(), QEvent::MouseButtonDblClick, at, Qt::LeftButton);
        send(display.viewport(), QEvent::MouseButtonRelease, at, Qt::NoButton);
    }
    // Null until a note window has been opened in the viewport.
    NoteWindow *window() const
    {
        const auto windows = display.viewport()->findChildren<NoteWindow *>(Qt::FindDirectChildrenOnly);
        return windows.isEmpty() ? nullptr : windows.first();
    }

    // The display uses the renderer and the editing uses the display, so they are declared in this
    // order and destroyed in the reverse one.
    RZPDFBackgroundPageRenderer renderer;
    RZPDFDocDisplay display{renderer};
    PageViewEditing editing{display};
    std::shared_ptr<RZPDFDocument> document;
    std::shared_ptr<RZPDFAnnotation> note;
};

} // namespace

TEST_F(NoteWindowTest, DoubleClickOpensTheWindowWhereTypingAndEscapeStoreTheText)
{
    doubleClickOnIcon();
    NoteWindow *shown = window();
    ASSERT_TRUE(shown);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown->isVisible(); }, 2000));
    EXPECT_EQ(shown->textEdit()->toPlainText(), u"old"_s);
    // It stands where the model puts it, through the page-to-view transform.
    const QRectF frame = shown->model()->frame();
    // Page y grows upwards, so the frame's bottom(), its larger y, is the upper edge on the
    // screen.
    const QPointF topLeft = display.viewToViewport().map(display.layout().viewRectForPageNo(0).topLeft()
                                                         + QPointF(frame.left(), frame.bottom()));
    // Two pixels are left for rounding to whole widget positions.
    EXPECT_LE((QPointF(shown->geometry().topLeft()) - topLeft).manhattanLength(), 2);

    // It opens with its text selected: typing replaces it.
    EXPECT_EQ(shown->textEdit()->textCursor().selectedText(), u"old"_s);
    QTest::keyClicks(shown->textEdit(), u"hello note"_s);
    // Escape both closes the window and stores the text; the note is read straight after, with no
    // turn of the event loop between.
    QTest::keyClick(shown->textEdit(), Qt::Key_Escape);
    EXPECT_FALSE(shown->isVisible());
    EXPECT_EQ(note->pdfAnnotation()->contents(), u"hello note"_s);
    EXPECT_FALSE(note->pdfAnnotation()->popup()->isOpen());
    EXPECT_TRUE(document->isDocumentEdited());
}

TEST_F(NoteWindowTest, DraggingTheTitleMovesThePopupAndTheCloseControlCloses)
{
    doubleClickOnIcon();
    NoteWindow *shown = window();
    ASSERT_TRUE(shown);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown->isVisible(); }, 2000));
    const auto popup = note->pdfAnnotation()->popup();
    const QPointF before = popup->location();
    // Pixels for one page unit, so that the distances below can be given in page units at whatever
    // zoom the display has.
    const double scale = display.viewToViewport().m11();
    // Halfway across and 5 units down, on the title and away from the close control at the left.
    const QPointF title(shown->width() / 2.0, 5 * scale);
    send(shown, QEvent::MouseButtonPress, title, Qt::LeftButton);
    send(shown, QEvent::MouseMove, title + QPointF(20 * scale, 10 * scale), Qt::LeftButton);
    send(shown, QEvent::MouseButtonRelease, title + QPointF(20 * scale, 10 * scale), Qt::NoButton);
    EXPECT_NEAR(popup->location().x() - before.x(), 20, 1);
    // Dragging 10 units down the screen lowers the page y by 10, hence the minus sign.
    EXPECT_NEAR(popup->location().y() - before.y(), -10, 1);

    const QPointF close(12 * scale, 8 * scale);
    send(shown, QEvent::MouseButtonPress, close, Qt::LeftButton);
    send(shown, QEvent::MouseButtonRelease, close, Qt::NoButton);
    EXPECT_FALSE(shown->isVisible());
    EXPECT_FALSE(popup->isOpen());
}

TEST_F(NoteWindowTest, ANoteStoredOpenShowsItsWindowWithItsPage)
{
    // A display of its own with no editing attached and no click sent: the window has to come from
    // showing the page.
    RZPDFBackgroundPageRenderer otherRenderer;
    RZPDFDocDisplay other{otherRenderer};
    // The note and its popup name each other as objects 20 and 21, so these numbers must match the
    // ones the fixture gives to its first and second annotation.
    const auto stored = ModelFixtures::opened(ModelFixtures::pageWithAnnotations(
        {"<< /Type /Annot /Subtype /Text /Rect [300 600 324 620] /Contents (kept open) /Popup 21 0 R >>",
         "<< /Type /Annot /Subtype /Popup /Rect [100 300 312 463] /Open true /Parent 20 0 R >>"}));
    other.resize(700, 900);
    other.setDocument(stored);
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    NoteWindow *shown = nullptr;
    // Looks again on each turn, since the window may not exist yet; the assignment keeps the one
    // found for the checks below.
    ASSERT_TRUE(QTest::qWaitFor([&] { return (shown = other.viewport()->findChild<NoteWindow *>()) && shown->isVisible(); }, 2000));
    // The popup's /Rect as origin and size: 312 - 100 = 212 wide and 463 - 300 = 163 high.
    EXPECT_EQ(shown->model()->frame(), QRectF(100, 300, 212, 163));
    EXPECT_EQ(shown->textEdit()->toPlainText(), u"kept open"_s);
}
