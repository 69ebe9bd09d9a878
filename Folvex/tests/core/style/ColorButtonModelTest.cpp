/*
 * Tests the model behind a colour button, which shows either the current tool's stored colours or
 * those of the selected object. toolChanged and selectionChanged feed it, choose and
 * colorPanelChanged turn a user's pick into a list of colours to apply. Those are only handed
 * back: the model takes on a tool colour once the page view announces it through a selection
 * report.
 */
#include "model/style/ColorButtonModel.h"
#include "platform/UserDefaults.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using Role = ColorButtonModel::Role;
using Kind = ColorPalette::Entry::Kind;

namespace {

// The members depend on one another from top to bottom: the settings file lies in folder, the
// defaults use the settings, and the model uses the defaults. Reordering them would break
// construction. The model asks for highlightTag through the lambda, so a test can change the tag
// and then call toolChanged to have it read.
class ColorButtonModelTest : public ::testing::Test
{
protected:
    QTemporaryDir folder;
    UserDefaults userDefaults{folder.filePath(u"defaults.ini"_s)};
    ToolColorDefaults defaults{userDefaults};
    int highlightTag = 0;
    ColorButtonModel model{defaults, [this] { return highlightTag; }};

    // The page view announcing colours it has just set, with nothing selected.
    void announce(const QString &key, const std::optional<QColor> &color)
    {
        ColorButtonModel::SelectionReport report;
        report.action = ColorButtonModel::ColorValues{{key, color}};
        model.selectionChanged(report);
    }
};

} // namespace

TEST_F(ColorButtonModelTest, RegisteredAndStoredToolColours)
{
    struct Case
    {
        int state;
        int tag;
        QString key;
        std::optional<QColor> color;
    };
    // Colours are looked up by palette state and key; for state 5 the highlight tag takes part
    // too. So 5 with tag 5000 or 5002 is blue and with tag 3 has no colour, while 100 stays black
    // whatever the tag.
    const Case cases[] = {
        {100, 0, u"strokeColor"_s, QColor(Qt::black)},
        {20, 0, u"textColor"_s, QColor(Qt::black)},
        {20, 0, u"strokeColor"_s, std::nullopt},
        {5, 5000, u"strokeColor"_s, QColor(Qt::blue)},
        {5, 5002, u"strokeColor"_s, QColor(Qt::blue)},
        {5, 3, u"strokeColor"_s, std::nullopt},
        {100, 5000, u"strokeColor"_s, QColor(Qt::black)}, // the suffix is the highlighter's only
    };
    for (const Case &c : cases)
        EXPECT_EQ(defaults.defaultsForPaletteState(c.state, c.tag).value(c.key), c.color) << c.state << " " << c.tag;
    EXPECT_EQ(ToolColorDefaults::keyForPaletteState(5, u"strokeColor"_s, ToolColorDefaults::keyForCurrentHighlight(5, 5001)),
              u"5-strokeColor-5001"_s);

    // No colour is stored as the text nil, so it can override the black registered for this state.
    // The width is not a colour key and must leave nothing behind.
    defaults.setDefaults({{u"strokeColor"_s, std::nullopt}, {u"strokeWidth"_s, QColor(Qt::red)}}, 100, 0);
    EXPECT_EQ(userDefaults.stringForKey(u"100-strokeColor"_s), u"nil"_s);
    EXPECT_FALSE(userDefaults.hasStoredValue(u"100-strokeWidth"_s));
    // State 101 is registered as black, yet a damaged stored value reads as no colour and does not
    // fall back to that default.
    for (const QString &damaged : {u"nan, 0, 0, 1"_s, u"2, 0, 0, 1"_s, u"archive"_s}) {
        userDefaults.setObject(u"101-strokeColor"_s, damaged);
        EXPECT_EQ(defaults.defaultsForPaletteState(101, 0).value(u"strokeColor"_s), std::nullopt) << qPrintable(damaged);
    }
}

TEST_F(ColorButtonModelTest, AColourSetWithNothingSelectedBecomesTheToolsColour)
{
    model.toolChanged(3, 100, true);
    EXPECT_EQ(model.strokeColor(), QColor(Qt::black));
    // Returns what to apply to the page. The colour becomes the tool's own only with the
    // announcement that follows.
    const auto outcome = model.choose(u"strokeColor"_s, {Kind::color, QColor(Qt::green)}, 1);
    ASSERT_EQ(outcome.applications.size(), 1);
    EXPECT_EQ(outcome.applications.first(), (ColorButtonModel::ColorApplication{Role::stroke, QColor(Qt::green)}));
    announce(u"strokeColor"_s, QColor(Qt::green));
    EXPECT_EQ(model.strokeColor(), QColor(Qt::green));
    // State 101 still has its registered black, since the green was stored for state 100 alone.
    model.toolChanged(3, 101, true);
    EXPECT_EQ(model.strokeColor(), QColor(Qt::black));
    model.toolChanged(3, 100, true);
    EXPECT_EQ(model.strokeColor(), QColor(Qt::green));
    // A selection tool keeps the drawing tool's colours.
    model.toolChanged(0, 1, true);
    EXPECT_EQ(model.paletteState(), 100);
    EXPECT_EQ(model.strokeColor(), QColor(Qt::green));

    announce(u"strokeColor"_s, std::nullopt);
    EXPECT_EQ(userDefaults.stringForKey(u"100-strokeColor"_s), u"nil"_s);
    // The first of the pair is the fill, the second the stroke or text colour.
    EXPECT_EQ(model.swatchColors(), std::pair(std::optional<QColor>(), std::optional<QColor>()));
}

TEST_F(ColorButtonModelTest, TheHighlighterReadsItsMarkupsColour)
{
    highlightTag = 5000;
    model.toolChanged(2, 5, true);
    EXPECT_EQ(model.strokeColor(), QColor(Qt::blue));
    EXPECT_TRUE(model.isFillColorHidden());
    highlightTag = 2;
    // A changed tag has to be followed by toolChanged for the model to show the other markup's
    // colour.
    model.toolChanged(2, 5, true);
    EXPECT_EQ(model.strokeColor(), std::nullopt);
}

TEST_F(ColorButtonModelTest, ToolsThatTakeNoColourDisableTheButton)
{
    model.toolChanged(4, 13, true);
    EXPECT_FALSE(model.isEnabled());
    model.toolChanged(3, 100, true);
    EXPECT_TRUE(model.isEnabled());
    // No single object is set here, as with a mixed selection: one choice field in it is enough to
    // disable the button.
    ColorButtonModel::SelectionReport several;
    several.anyChoiceField = true;
    model.selectionChanged(several);
    EXPECT_FALSE(model.isEnabled());
}

TEST_F(ColorButtonModelTest, OneSelectedObjectShowsItsOwnColours)
{
    ColorButtonModel::SelectedObject textBox;
    textBox.isTextBox = true;
    textBox.acceptsTextColor = true;
    textBox.acceptsTextBackground = true;
    textBox.textColor = QColor(Qt::red);
    textBox.textBackgroundColor = QColor(Qt::yellow);
    model.selectionChanged({textBox, false, std::nullopt});
    EXPECT_TRUE(model.isStrokeColorHidden());
    EXPECT_FALSE(model.isTextColorHidden());
    EXPECT_EQ(model.swatchColors(), std::pair(std::optional<QColor>(Qt::yellow), std::optional<QColor>(Qt::red)));
    // The fill tab of an object showing its text colour edits the text background.
    EXPECT_EQ(model.choose(u"fillColor"_s, {Kind::none, {}}, 1).applications.first().role, Role::textBackground);

    ColorButtonModel::SelectedObject callout;
    callout.isCallout = true;
    callout.isFreeText = true;
    callout.acceptsTextColor = true;
    callout.color = QColor(Qt::blue);
    model.selectionChanged({callout, false, std::nullopt});
    EXPECT_FALSE(model.isStrokeColorHidden());
    EXPECT_TRUE(model.isTextColorBordered());
    EXPECT_EQ(model.strokeColor(), QColor(Qt::blue));

    ColorButtonModel::SelectedObject choice;
    choice.isChoiceField = true;
    model.selectionChanged({choice, true, std::nullopt});
    EXPECT_FALSE(model.isEnabled());
}

TEST_F(ColorButtonModelTest, OpacityAndCustomChoices)
{
    model.toolChanged(3, 100, true);
    // Opacity names no colour of its own, so it is laid over the current stroke: black with alpha
    // 0.4. rgb() leaves alpha out, which lets the check below compare the colour alone.
    const auto opacity = model.choose(u"opacity"_s, {}, 0.4);
    ASSERT_EQ(opacity.applications.size(), 1);
    EXPECT_EQ(opacity.applications.first().role, Role::stroke);
    EXPECT_NEAR(opacity.applications.first().color->alphaF(), 0.4, 0.001);
    EXPECT_EQ(opacity.applications.first().color->rgb(), QColor(Qt::black).rgb());
    // The colour panel has no target until a custom choice was made, so its changes are dropped.
    EXPECT_TRUE(model.colorPanelChanged(Qt::red).isEmpty());

    // A custom choice applies nothing yet. It opens the panel at the current colour and makes
    // stroke the target of later panel changes. The panel still starts at opaque black, as the
    // opacity chosen above was never announced.
    const auto custom = model.choose(u"strokeColor"_s, {Kind::custom, {}}, 1);
    EXPECT_TRUE(custom.applications.isEmpty());
    EXPECT_TRUE(custom.openColorPanel);
    EXPECT_EQ(custom.panelColor, QColor(Qt::black));
    EXPECT_EQ(model.colorPanelChanged(Qt::red),
              (QList<ColorButtonModel::ColorApplication>{{Role::stroke, QColor(Qt::red)}}));
    EXPECT_TRUE(model.choose(u"other"_s, {Kind::color, Qt::red}, 1).applications.isEmpty());
}
