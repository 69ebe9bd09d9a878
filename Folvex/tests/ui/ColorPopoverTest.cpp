/*
 * Checks which palette entry a colour popover marks for its control, what a click on an entry
 * does, and which choices a simple colour button passes on. A popover is built from a role, a
 * control and the palette, so the tests change the control first and then build a new popover to
 * see the effect. The palette is loaded once and shared by the tests.
 */
#include "FakeColorControl.h"
#include "platform/UserDefaults.h"
#include "ui/style/ColorPopover.h"
#include "ui/style/SimpleColorButton.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using Kind = ColorPalette::Entry::Kind;

namespace {

// A static local: the file is read at the first call, and the reference stays valid for popovers
// in later tests.
const ColorPalette &bundledPalette()
{
    static const ColorPalette palette(QStringLiteral(FOLVEX_DATA_DIR) + u'/' + ColorPalette::paletteFileName);
    return palette;
}

// A button without the property gives a null image, so a comparison fails instead of crashing.
QImage swatchOf(const QToolButton *button)
{
    return button->property("swatch").value<QImage>();
}

} // namespace

TEST(ColorPopoverTest, MarksTheControlsColourForItsRole)
{
    const ColorPalette &palette = bundledPalette();
    ASSERT_GT(palette.countOfColors(), 2);
    const qsizetype red = palette.indexOfColor(QColor(Qt::red));
    ASSERT_NE(red, ColorPalette::notFound);
    const qsizetype none = palette.indexOfColor(std::nullopt);

    FakeColorControl control;
    // Half transparent red still marks the palette's red: colour and alpha are looked up apart.
    // The alpha is compared with a tolerance because QColor keeps its channels as 16 bit integers.
    control.stroke = QColor::fromRgbF(1, 0, 0, 0.5f);
    ColorPopover rings(u"strokeColor"_s, control, palette);
    EXPECT_TRUE(rings.isStrokedOval());
    EXPECT_EQ(rings.selectedColorIndex(), red);
    EXPECT_NEAR(rings.selectedAlpha(), 0.5, 0.001);
    EXPECT_EQ(swatchOf(rings.colorButtons().at(red)), palette.strokedOvalAtIndex(red, true));

    // No stroke colour marks the palette's entry for none, which is an entry of its own, and the
    // alpha falls back to 1.
    control.stroke.reset();
    ColorPopover noColour(u"strokeColor"_s, control, palette);
    EXPECT_EQ(noColour.selectedColorIndex(), none);
    EXPECT_DOUBLE_EQ(noColour.selectedAlpha(), 1.0);

    // This fill is in no palette entry and must not be matched to a near one. With the text shown,
    // the same role reads the background instead, and red is found.
    control.fill = QColor::fromRgbF(0.123f, 0.456f, 0.789f);
    control.background = QColor(Qt::red);
    control.textHidden = true;
    EXPECT_EQ(ColorPopover(u"fillColor"_s, control, palette).selectedColorIndex(), ColorPalette::notFound);
    control.textHidden = false;
    EXPECT_EQ(ColorPopover(u"fillColor"_s, control, palette).selectedColorIndex(), red);
    ColorPopover opacity(u"opacity"_s, control, palette);
    EXPECT_EQ(opacity.selectedColorIndex(), ColorPalette::notFound);
    EXPECT_DOUBLE_EQ(opacity.selectedAlpha(), 1.0);
}

TEST(ColorPopoverTest, AClickChoosesHandsOverAndCloses)
{
    const ColorPalette &palette = bundledPalette();
    FakeColorControl control;
    ColorPopover popover(u"fillColor"_s, control, palette);
    QSignalSpy dismissed(&popover, &ColorPopover::dismissRequested);
    QToolButton *custom = popover.colorButtons().last();
    const QIcon customIcon = custom->icon();
    QTest::mouseClick(custom, Qt::LeftButton);
    EXPECT_EQ(popover.selectedColor().kind, Kind::custom);
    EXPECT_EQ(control.completions, 1);
    // The spy's wait counts only signals that come while it waits, so the dismissal has to arrive
    // from the event loop, after the click has returned.
    EXPECT_TRUE(dismissed.wait(1000));
    QTest::mouseClick(popover.colorButtons().at(palette.indexOfColor(std::nullopt)), Qt::LeftButton);
    EXPECT_EQ(popover.selectedColor().kind, Kind::none);
    EXPECT_EQ(control.completions, 2);
}


TEST(SimpleColorButtonTest, TellsItsDelegateEachColourFromTheFillTabOnly)
{
    QTemporaryDir folder;
    UserDefaults defaults(folder.filePath(u"prefs.conf"_s));
    QList<std::optional<QColor>> told;
    SimpleColorButton button(defaults, [&told](const std::optional<QColor> &color) { told.append(color); });
    // The delegate is already told black during construction, so the counts below start from 1.
    ASSERT_EQ(told.size(), 1);
    EXPECT_EQ(told.first(), QColor(Qt::black));

    const ColorPalette &palette = bundledPalette();
    ColorPopover stroke(u"strokeColor"_s, button, palette);
    QTest::mouseClick(stroke.colorButtons().first(), Qt::LeftButton);
    EXPECT_EQ(told.size(), 1);
    ColorPopover fill(u"fillColor"_s, button, palette);
    QTest::mouseClick(fill.colorButtons().at(palette.indexOfColor(std::nullopt)), Qt::LeftButton);
    ASSERT_EQ(told.size(), 2);
    // No colour is passed on as an empty optional, not left out.
    EXPECT_EQ(told.last(), std::nullopt);
    EXPECT_EQ(button.fillColor(), std::nullopt);
}
