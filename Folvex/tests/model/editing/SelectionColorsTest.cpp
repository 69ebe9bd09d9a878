/*
 * Checks where a colour choice ends up: on the selected annotation as undo steps, or in the stored
 * defaults of the current tool when nothing is selected. Each test builds a ColorDesk, sets a tool
 * through the dispatch, selects the square if it needs one, and then drives SelectionColors.
 * Results are read back from the annotation's stored form, the button model, the undo manager and
 * the user defaults. Changes from the colour panel belong to a session that is begun and ended
 * explicitly, and that session decides how much one undo takes back.
 */
#include "model/ModelFixtures.h"
#include "model/editing/FakePageView.h"
#include "support/PdfBuilder.h"

#include "model/commands/ObjectEditCommands.h"
#include "model/commands/SelectionColors.h"
#include "model/document/RZPDFDocument.h"
#include "model/imprints/RZPDFImprint.h"
#include "model/page/RZPDFPage.h"
#include "model/view/editing/MouseDispatch.h"
#include "platform/UserDefaults.h"

#include <QBPDFKit/support/UndoManager.h>

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using Kind = ColorPalette::Entry::Kind;

namespace {

// A page with a square annotation, the colour button's model following a page view on it.
struct ColorDesk
{
    static std::shared_ptr<RZPDFDocument> squarePage()
    {
        PdfBuilder pdf = ModelFixtures::onePage("/MediaBox [0 0 612 792] /Annots [5 0 R]", "");
        pdf.set(5, "<< /Type /Annot /Subtype /Square /Rect [300 300 400 350] /C [0 0 0] >>");
        return ModelFixtures::opened(pdf.build());
    }

    std::optional<QColor> squareColor() const
    {
        // Read from the annotation's stored form and not from the button model, so a test can tell
        // a real edit from a button that merely shows the colour.
        const auto color = square->storedForm().color();
        return color ? std::optional(color->toQColor()) : std::nullopt;
    }
    qbpdf::UndoManager &undo() { return document->undoManager(); }

    // Members are built in this order and later initialisers use earlier members: the folder gives
    // the defaults their path, and the document must exist before the square, the view and all
    // that hangs on the view.
    QTemporaryDir folder;
    UserDefaults userDefaults{folder.filePath(u"defaults.ini"_s)};
    ToolColorDefaults defaults{userDefaults};
    std::shared_ptr<RZPDFDocument> document = squarePage();
    std::shared_ptr<RZPDFImprint> square = document->pageAtIndex(0)->imprints()->first();
    FakePageView view{document};
    MouseDispatch dispatch{view};
    ObjectEditCommands commands{view, dispatch.selection(), dispatch.toolState()};
    ColorButtonModel model{defaults, [] { return 0; }};
    SelectionColors colors{model, dispatch, commands};
};

} // namespace

TEST(SelectionColorsTest, EachChoiceIsOneUndoStepAndTheButtonFollows)
{
    ColorDesk desk;
    desk.dispatch.setPaletteItem(ToolState::edit);
    desk.dispatch.selection().select({desk.square});
    EXPECT_EQ(desk.model.strokeColor(), QColor(Qt::black));

    desk.colors.choose(u"strokeColor"_s, {Kind::color, Qt::red}, 1);
    EXPECT_EQ(desk.squareColor(), QColor(Qt::red));
    EXPECT_EQ(desk.model.strokeColor(), QColor(Qt::red));
    // Opacity travels in the last argument, so the palette entry stays empty.
    desk.colors.choose(u"opacity"_s, {}, 0.4);
    EXPECT_NEAR(desk.squareColor()->alphaF(), 0.4, 0.01);

    // Only the opacity goes back here. QColor comparison includes alpha, so matching plain red
    // also proves that the square is opaque again.
    desk.undo().undo();
    EXPECT_EQ(desk.squareColor(), QColor(Qt::red));
    desk.undo().undo();
    EXPECT_EQ(desk.squareColor(), QColor(Qt::black));
    EXPECT_FALSE(desk.undo().canUndo());
}

TEST(SelectionColorsTest, TheColourDialogDraggedMakesOneStepPerOpening)
{
    ColorDesk desk;
    desk.dispatch.setPaletteItem(ToolState::edit);
    desk.dispatch.selection().select({desk.square});
    // The custom entry only asks for the panel. It adds no undo step of its own, or canUndo()
    // would still hold after the single undo below.
    const auto outcome = desk.colors.choose(u"strokeColor"_s, {Kind::custom, {}}, 1);
    ASSERT_TRUE(outcome.openColorPanel);
    desk.colors.beginPanelSession();
    for (const QColor &color : {QColor(Qt::red), QColor(Qt::green), QColor(Qt::blue)})
        desk.colors.colorPanelChanged(color);
    EXPECT_EQ(desk.squareColor(), QColor(Qt::blue));
    desk.undo().undo();
    EXPECT_EQ(desk.squareColor(), QColor(Qt::black));
    EXPECT_FALSE(desk.undo().canUndo());
    desk.undo().redo();
    EXPECT_EQ(desk.squareColor(), QColor(Qt::blue));

    // Opened again: a step of its own.
    desk.colors.endPanelSession();
    desk.colors.beginPanelSession();
    desk.colors.colorPanelChanged(Qt::yellow);
    // Must land on blue, where the first session ended. Black would mean that both sessions had
    // merged into one step.
    desk.undo().undo();
    EXPECT_EQ(desk.squareColor(), QColor(Qt::blue));
}

TEST(SelectionColorsTest, WithNothingSelectedTheToolRemembersTheColour)
{
    ColorDesk desk;
    desk.dispatch.setPaletteItem(100);
    desk.colors.choose(u"strokeColor"_s, {Kind::color, Qt::green}, 1);
    // The key joins the tool's number and the colour's name; the value is red, green, blue and
    // alpha from 0 to 1 with four decimals.
    EXPECT_EQ(desk.userDefaults.stringForKey(u"100-strokeColor"_s), u"0.0000, 1.0000, 0.0000, 1.0000"_s);
    EXPECT_EQ(desk.model.strokeColor(), QColor(Qt::green));
    EXPECT_EQ(desk.squareColor(), QColor(Qt::black));
    EXPECT_FALSE(desk.undo().canUndo());
}
