#include "model/ModelFixtures.h"
#include "support/PdfBuilder.h"

#include "model/document/RZPDFDocument.h"
#include "model/imprints/RZImageRep.h"
#include "model/imprints/RZPDFImprint.h"
#include "model/page/RZPDFPage.h"
#include "model/view/EditingBarModel.h"
#include "model/view/editing/ObjectSelection.h"

#include <QImage>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using Palette = EditingBarModel::Palette;

TEST(EditingBarModelTest, SwitchingGroupsRemembersTheirTools)
{
    EditingBarModel bar;
    EXPECT_EQ(bar.shownPalette(), Palette::annotation);
    EXPECT_EQ(bar.paletteState(), 3);

    // The comment tool is on; the drawing segment brings the polygon tool, then the comment back.
    bar.toolChanged(2, 24);
    EXPECT_EQ(bar.setToolState(3), 98);
    EXPECT_EQ(bar.shownPalette(), Palette::drawing);
    bar.toolChanged(3, 98);
    EXPECT_EQ(bar.setToolState(2), 24);
    EXPECT_EQ(bar.shownPalette(), Palette::annotation);
    // The same group again selects nothing.
    bar.toolChanged(2, 24);
    EXPECT_EQ(bar.setToolState(2), std::nullopt);
}

TEST(EditingBarModelTest, ToolChangesMoveTheButtonAndThePalette)
{
    EditingBarModel bar;
    bar.toolChanged(3, 100);
    // A selection tool keeps the palette and only moves the selected button.
    bar.toolChanged(0, 1);
    EXPECT_EQ(bar.shownPalette(), Palette::drawing);
    EXPECT_EQ(bar.selectedButtonTag(), 1);
    // A form tool hides both palettes.
    bar.toolChanged(4, 12);
    EXPECT_EQ(bar.shownPalette(), Palette::none);
    // The edit tool's second state is its button with the second state on.
    bar.toolChanged(0, 1001);
    EXPECT_EQ(bar.selectedButtonTag(), 1);
    EXPECT_TRUE(bar.selectedButtonInSecondState());
}

TEST(EditingBarModelTest, ToolSelectors)
{
    EXPECT_EQ(EditingBarModel::toolSelectorForPaletteState(1), u"toolEdit:"_s);
    EXPECT_EQ(EditingBarModel::toolSelectorForPaletteState(1001), u"toolEditFine:"_s);
    EXPECT_EQ(EditingBarModel::toolSelectorForPaletteState(102), u"toolShapeItem:"_s);
    EXPECT_EQ(EditingBarModel::toolSelectorForPaletteState(16), u"toolFormItem:"_s);
    for (const int none : {0, 2, 23, 105, 1002})
        EXPECT_EQ(EditingBarModel::toolSelectorForPaletteState(none), std::nullopt) << none;
}

TEST(EditingBarModelTest, ContextCommandsFollowToolAndSelection)
{
    const auto document = ModelFixtures::opened(PdfBuilder::withPages({{612, 792, ""}}).build());
    const auto page = document->pageAtIndex(0);
    QImage image(20, 10, QImage::Format_RGB32);
    image.fill(Qt::red);
    const auto picture = RZPDFImprint::imprintWithImageRep(RZImageRep::fromImage(image), page);
    ObjectSelection selection;
    selection.selectNoChange({picture});

    const QStringList image6{u"makeTransparent:"_s,       u"cropImage:"_s,   u"adjustImage:"_s,
                             u"resampleImage:"_s, u"deskewAndAdjustImage:"_s, u"expandImage:"_s};
    EXPECT_EQ(EditingBarModel::contextCommands(1, selection), image6);
    EXPECT_EQ(EditingBarModel::contextCommands(3, selection), QStringList());
    selection.selectNoChange({picture, picture});
    EXPECT_EQ(EditingBarModel::contextCommands(1, selection), QStringList());
    selection.selectNoChange({});
    EXPECT_EQ(EditingBarModel::contextCommands(4, selection),
              QStringList({u"cropPageToSelection:"_s, u"cropDocumentToSelection:"_s}));
}

TEST(EditingBarModelTest, ButtonsThatDoNotFitGoIntoTheMenu)
{
    struct Case
    {
        QList<double> widths;
        double available;
        bool menu;
        QList<qsizetype> placed, overflow;
    };
    const Case cases[] = {
        {{50, 50}, 116, false, {0, 1}, {}},
        // One point short: the menu takes 44, then the first fits and the rest follow into the menu.
        {{50, 50}, 115, true, {0}, {1}},
        // Once one does not fit, later narrower ones go into the menu too.
        {{40, 100, 10}, 150, true, {0}, {1, 2}},
        // No room even for the menu: everything is in it.
        {{50}, 30, true, {}, {0}},
        {{}, 100, false, {}, {}},
    };
    for (const Case &c : cases) {
        const auto layout = EditingBarModel::layoutContextButtons(c.widths, c.available);
        EXPECT_EQ(layout.overflowMenu, c.menu) << c.available;
        EXPECT_EQ(layout.placed, c.placed) << c.available;
        EXPECT_EQ(layout.overflow, c.overflow) << c.available;
    }
}

} // namespace
