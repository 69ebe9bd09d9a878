/*
 * Checks the pop-ups for line style and line width against a line annotation, its undo stack and
 * the editing bar. A choice in a pop-up goes through the shared stroke controls to the selected
 * objects, and the checked and enabled items must then agree with the new state. The tests on a
 * bare desk need no window; one test opens a real one to see the pop-ups follow the chosen tool.
 * The custom width dialog and the clickable label are tested on their own.
 */
#include "ui/OpenWindowsCleanup.h"
#include "model/ModelFixtures.h"
#include "model/annotations/RZPDFAnnotationLine.h"
#include "model/document/OpenPipeline.h"
#include "model/document/RZPDFDocument.h"
#include "model/page/RZPDFPage.h"
#include "model/style/LinePreview.h"
#include "model/view/editing/MouseDispatch.h"
#include "model/view/style/StrokeControls.h"
#include "model/view/style/StrokeWidthModel.h"
#include "platform/UserDefaults.h"
#include "services/settings/QBPreferencesManager.h"
#include "ui/document/DocumentOpener.h"
#include "ui/document/DocumentWindow.h"
#include "render/RZPDFBackgroundPageRenderer.h"
#include "ui/editing/PageObjectActions.h"
#include "ui/editing/PageViewEditing.h"
#include "ui/pageview/RZPDFDocDisplay.h"
#include "ui/style/RZButtonTextView.h"
#include "ui/style/StrokeStylePopUp.h"
#include "ui/style/StrokeWidthDialog.h"
#include "ui/style/StrokeWidthPopUp.h"
#include "ui/window/EditingBar.h"
#include "ui/window/ToolButton.h"

#include <QBPDFKit/support/UndoManager.h>

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Wires document, display, editing and both pop-ups together without a window. The members are
// declared in the order they depend on each other, since each initialiser uses ones above it; the
// document is loaded only in the constructor's body, when all of them exist.
struct LineDesk
{
    LineDesk()
    {
        document = RZPDFDocument::create();
        const QByteArray pdf = ModelFixtures::pageWithAnnotations(
            {"<< /Type /Annot /Subtype /Line /Rect [90 90 310 210] /L [100 100 300 200] /C [1 0 0] /BS << /W 0.5 >> >>",
             "<< /Type /Annot /Subtype /Text /Rect [50 700 70 720] /Contents (note) >>"});
        // The page holds a red line of width 0.5 first and a text note second, which is the order
        // the two pointers below rely on. A constructor cannot use a fatal ASSERT, so a failed
        // load is only recorded here.
        EXPECT_TRUE(OpenPipeline(document).readFromData(pdf, DocumentType::pdf).opened);
        display.setDocument(document);
        editing.dispatch().setPaletteItem(ToolState::edit);
        // The cast gives null if the first annotation is not a line.
        line = std::dynamic_pointer_cast<RZPDFAnnotationLine>(document->pageAtIndex(0)->imprints()->at(0));
        note = document->pageAtIndex(0)->imprints()->at(1);
    }

    QTemporaryDir folder;
    UserDefaults defaults{folder.filePath(u"prefs.conf"_s)};
    std::shared_ptr<RZPDFDocument> document;
    RZPDFBackgroundPageRenderer renderer;
    RZPDFDocDisplay display{renderer};
    PageViewEditing editing{display};
    StrokeControls controls{editing.objectActions().commands(), editing.dispatch().selection(),
                            editing.dispatch().toolState(), defaults};
    StrokeStylePopUp stylePopUp{controls.style()};
    StrokeWidthPopUp widthPopUp{controls.width()};
    std::shared_ptr<RZPDFAnnotationLine> line;
    std::shared_ptr<RZPDFImprint> note;
};

} // namespace

TEST(StrokePopUps, OneChoiceIsOneUndoStep)
{
    LineDesk desk;
    ASSERT_TRUE(desk.line);
    desk.editing.dispatch().selection().select({desk.line});
    ASSERT_TRUE(desk.stylePopUp.isEnabled());
    EXPECT_TRUE(desk.stylePopUp.actionForTag(25)->isVisible());
    // This one item changes two things, the width from 0.5 to 1 and the dash pattern from none to
    // 1, 1, 0, 0. The width pop-up must follow and check its item for 1.
    desk.stylePopUp.actionForTag(2)->trigger();
    EXPECT_DOUBLE_EQ(desk.line->strokeWidthF(), 1);
    EXPECT_EQ(desk.line->patternArray(), (QList<double>{1, 1, 0, 0}));
    EXPECT_TRUE(desk.stylePopUp.actionForTag(2)->isChecked());
    EXPECT_EQ(desk.widthPopUp.actionForTag(1)->isChecked(), true);

    // A single undo has to put back both the width and the pattern, which works only if they were
    // changed as one group.
    desk.document->undoManager().undo();
    EXPECT_DOUBLE_EQ(desk.line->strokeWidthF(), 0.5);
    EXPECT_TRUE(desk.line->patternArray().isEmpty());

    desk.stylePopUp.actionForTag(27)->trigger();
    // The first end stays plain and the second gets the arrow.
    EXPECT_EQ(desk.line->strokeEndpoints(), (QStringList{u"None"_s, u"ClosedArrow"_s}));
}

TEST(StrokePopUps, NoLineTakesTheStrokeAwayAndAWidthBringsItBack)
{
    LineDesk desk;
    desk.editing.dispatch().selection().select({desk.line});
    // No line is held as a width of 0, so both pop-ups check their item 0, and item 15 of the
    // style cannot be chosen while there is no stroke.
    desk.stylePopUp.actionForTag(0)->trigger();
    EXPECT_DOUBLE_EQ(desk.line->strokeWidthF(), 0);
    EXPECT_TRUE(desk.stylePopUp.actionForTag(0)->isChecked());
    EXPECT_FALSE(desk.stylePopUp.actionForTag(15)->isEnabled());
    EXPECT_TRUE(desk.widthPopUp.actionForTag(0)->isChecked());

    desk.widthPopUp.actionForTag(3)->trigger();
    EXPECT_DOUBLE_EQ(desk.line->strokeWidthF(), 3);
    EXPECT_TRUE(desk.stylePopUp.actionForTag(1)->isChecked());
    EXPECT_TRUE(desk.stylePopUp.actionForTag(15)->isEnabled());
    EXPECT_EQ(desk.document->undoManager().undoActionName(), u"FolvexMenuSetLineWidth"_s);
    // Undo goes back to 0 and not to the first 0.5, because taking the line away was a step of its
    // own.
    desk.document->undoManager().undo();
    EXPECT_DOUBLE_EQ(desk.line->strokeWidthF(), 0);
}

TEST(StrokePopUps, TheCustomWidthComesFromItsDialog)
{
    LineDesk desk;
    desk.editing.dispatch().selection().select({desk.line});
    auto enter = [&](const QString &text, bool confirm) {
        // Triggering the item returns with the dialog still open, so it can be looked up, filled
        // in and closed from here.
        desk.widthPopUp.actionForTag(StrokeWidthModel::customTag)->trigger();
        auto *dialog = desk.widthPopUp.window()->findChild<StrokeWidthDialog *>();
        ASSERT_NE(dialog, nullptr);
        dialog->field()->findChild<QLineEdit *>()->setText(text);
        confirm ? dialog->accept() : dialog->reject();
        // Carries out pending deletions now. A closed dialog waiting to be deleted would still be
        // a child of the window, and the next call could find it in place of the new one.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    // Rejecting the dialog must leave the line at 0.5, even though a valid width was typed.
    enter(u"3.5 pt"_s, false);
    EXPECT_FLOAT_EQ(float(desk.line->strokeWidthF()), 0.5f);
    enter(u"3.5 pt"_s, true);
    EXPECT_DOUBLE_EQ(desk.line->strokeWidthF(), 3.5);
    EXPECT_TRUE(desk.widthPopUp.actionForTag(StrokeWidthModel::customTag)->isChecked());
}

TEST(StrokePopUps, ANoteDisablesTheStyleAndWidth)
{
    LineDesk desk;
    // The line alone would allow both pop-ups; adding one note to the selection is enough to
    // disable them.
    desk.editing.dispatch().selection().select({desk.note, desk.line});
    EXPECT_FALSE(desk.stylePopUp.isEnabled());
    EXPECT_FALSE(desk.widthPopUp.isEnabled());
    EXPECT_FALSE(desk.stylePopUp.actionForTag(10)->isVisible());
}

TEST(StrokePopUps, PicturesComeFromTheCache)
{
    LineDesk desk;
    const QPixmap first = desk.stylePopUp.picture(1, 3, 7, false);
    // Equal cache keys mean both pixmaps share the same contents; a picture drawn again would have
    // a new key.
    EXPECT_EQ(desk.stylePopUp.picture(1, 3, 7, false).cacheKey(), first.cacheKey());
    // A pixmap's size counts device pixels, so the logical size is multiplied by the ratio: at a
    // ratio of 2 it is twice as wide and high.
    EXPECT_EQ(first.size(), (LinePreview::lineSize * first.devicePixelRatio()).toSize());
    // The custom width's picture follows the width: empty for 1 to 5.
    EXPECT_TRUE(desk.widthPopUp.picture(6).toImage().pixel(9, 7) == 0);
}

TEST(StrokePopUps, PicturesFollowThePalettesTextColour)
{
    LineDesk desk;
    QPalette palette = desk.stylePopUp.palette();
    palette.setColor(QPalette::Text, Qt::red);
    // The icon is read only after the palette has changed, so one drawn in the old colour would
    // fail the search below.
    desk.stylePopUp.setPalette(palette);
    const QImage solid = desk.stylePopUp.actionForTag(1)->icon().pixmap(LinePreview::lineSize.toSize()).toImage();
    bool red = false;
    // Looks along the middle row, where the solid line runs. One strongly red and nearly opaque
    // pixel is enough, and the limit of 200 leaves room for smoothing.
    for (int x = 0; x < solid.width(); ++x)
        red = red || (qRed(solid.pixel(x, solid.height() / 2)) > 200 && qAlpha(solid.pixel(x, solid.height() / 2)) > 200);
    EXPECT_TRUE(red);
}

TEST(StrokePopUps, TheCustomWidthDialogRefusesWhatIsNoWidth)
{
    StrokeWidthDialog dialog(3.5);
    QPushButton *ok = dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
    EXPECT_DOUBLE_EQ(dialog.strokeWidthF(), 3.5);
    const struct
    {
        QString text;
        bool accepted;
    } cases[] = {{u"12.5"_s, true}, {u"0"_s, true}, {u"144"_s, true}, {u"145"_s, false}, {u"-1"_s, false}, {u""_s, false}};
    for (const auto &c : cases) {
        dialog.field()->findChild<QLineEdit *>()->setText(c.text + u" pt"_s);
        EXPECT_EQ(ok->isEnabled(), c.accepted) << qPrintable(c.text);
    }
}

TEST(StrokePopUps, TheEditingBarHoldsBothAndTheyFollowTheTool)
{
    QTemporaryDir folder;
    UserDefaults defaults(folder.filePath(u"prefs.conf"_s));
    QBPreferencesManager preferences(defaults);
    DocumentOpener opener(preferences);
    const QString path = ModelFixtures::writeFile(folder, u"page.pdf"_s, ModelFixtures::pages(1));
    DocumentWindow *window = openInWindow(opener, path);
    ASSERT_NE(window, nullptr);
    auto *style = window->editingBar().findChild<StrokeStylePopUp *>(u"strokeStylePopUp"_s);
    auto *width = window->editingBar().findChild<StrokeWidthPopUp *>(u"strokeWidthPopUp"_s);
    ASSERT_NE(style, nullptr);
    ASSERT_NE(width, nullptr);
    // The note tool takes no line; the line tool offers both ends.
    window->show();
    // This test selects no object, so the state of the pop-ups comes from the tool alone.
    QTest::mouseClick(window->editingBar().buttonForTag(ToolRegistry::note), Qt::LeftButton);
    EXPECT_FALSE(style->isEnabled());
    window->editingBar().setToolState(3);
    QTest::mouseClick(window->editingBar().buttonForTag(ToolRegistry::line), Qt::LeftButton);
    EXPECT_TRUE(style->isEnabled());
    EXPECT_TRUE(style->actionForTag(20)->isVisible());
    // There is no fixture to tidy up here, so the window is closed by hand while the opener and
    // preferences it uses are still alive.
    closeWindowsAndDialogs(opener);
}

TEST(RZButtonTextView, ActsOnlyWhileItsTextCannotBeSelected)
{
    RZButtonTextView label(u"Width:"_s);
    label.setTextInteractionFlags(Qt::NoTextInteraction);
    QSignalSpy clicks(&label, &RZButtonTextView::clicked);
    QTest::mouseClick(&label, Qt::LeftButton);
    EXPECT_EQ(clicks.size(), 1);
    label.setTextInteractionFlags(Qt::TextSelectableByMouse);
    QTest::mouseClick(&label, Qt::LeftButton);
    // Selection is switched off again so that being disabled is the only thing left to stop the
    // third click. The count stays at 1 through both refused clicks.
    label.setTextInteractionFlags(Qt::NoTextInteraction);
    label.setEnabled(false);
    QTest::mouseClick(&label, Qt::LeftButton);
    EXPECT_EQ(clicks.size(), 1);
}
