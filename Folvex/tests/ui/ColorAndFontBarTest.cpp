/*
 * Tests the colour popover on its own, and the colour button and font bar inside a real document
 * window. The popover tests set colours on a fake control, build a popover for a named role and
 * check which palette entry it marks, or click its buttons and count what reaches the control. The
 * window tests open a one-page document, work the editing bar or an action, and then check both
 * the widgets and the stored defaults. They share a fixture that holds the preferences and the
 * opener and closes the windows after a test.
 */
#include "FakeColorControl.h"
#include "OpenWindowsCleanup.h"
#include "model/ModelFixtures.h"
#include "platform/UserDefaults.h"
#include "services/settings/QBPreferencesManager.h"
#include "support/PdfBuilder.h"
#include "ui/controls/RZColorPickerTabViewController.h"
#include "ui/controls/RZOpacityPickerViewController.h"
#include "ui/document/DocumentOpener.h"
#include "ui/document/DocumentWindow.h"
#include "ui/style/ColorInspectorButton.h"
#include "ui/style/ColorPopover.h"
#include "ui/style/FontBar.h"
#include "ui/window/EditingBar.h"
#include "ui/window/ToolButton.h"
#include "model/view/tools/ToolRegistry.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using Kind = ColorPalette::Entry::Kind;

namespace {

// Loaded once, on first use, and kept until the process ends, so references to it stay valid for
// popovers in different tests.
const ColorPalette &bundledPalette()
{
    static const ColorPalette palette(QStringLiteral(FOLVEX_DATA_DIR) + u'/' + ColorPalette::paletteFileName);
    return palette;
}

// The image is read from the button's dynamic property. A button without it gives a null image.
QImage swatchOf(const QToolButton *button)
{
    return button->property("swatch").value<QImage>();
}

// The members build on one another from the folder to the opener and are destroyed in reverse. The
// windows are closed in TearDown, while the opener and the preferences still exist.
class ColorAndFontBarTest : public ::testing::Test
{
protected:
    void TearDown() override { closeWindowsAndDialogs(m_opener); }

    // Gives null when the document could not be opened, so callers check the result before use.
    // Events are handled after show() so that the window is really up.
    DocumentWindow *open()
    {
        const QString path = ModelFixtures::writeFile(m_dir, u"one.pdf"_s, PdfBuilder::withPages(1).build());
        DocumentWindow *window = openInWindow(m_opener, path);
        if (window) {
            window->show();
            QApplication::processEvents();
        }
        return window;
    }

    QTemporaryDir m_dir;
    UserDefaults m_defaults{m_dir.filePath(u"prefs.conf"_s)};
    QBPreferencesManager m_preferences{m_defaults};
    DocumentOpener m_opener{m_preferences};
};

} // namespace

TEST(ColorPopoverTest, MarksTheControlsColourForItsRole)
{
    const ColorPalette &palette = bundledPalette();
    ASSERT_GT(palette.countOfColors(), 2);
    const qsizetype red = palette.indexOfColor(QColor(Qt::red));
    ASSERT_NE(red, ColorPalette::notFound);
    const qsizetype none = palette.indexOfColor(std::nullopt);

    FakeColorControl control;
    // The colour matches the palette's red although it is half transparent: the entry is found
    // without regard to alpha, and the alpha of 0.5 is reported separately.
    control.stroke = QColor::fromRgbF(1, 0, 0, 0.5f);
    ColorPopover rings(u"strokeColor"_s, control, palette);
    EXPECT_TRUE(rings.isStrokedOval());
    EXPECT_EQ(rings.selectedColorIndex(), red);
    EXPECT_NEAR(rings.selectedAlpha(), 0.5, 0.001);
    EXPECT_EQ(swatchOf(rings.colorButtons().at(red)), palette.strokedOvalAtIndex(red, true));

    // With no colour set, the entry for no colour is marked and the alpha falls back to 1.
    control.stroke.reset();
    ColorPopover noColour(u"strokeColor"_s, control, palette);
    EXPECT_EQ(noColour.selectedColorIndex(), none);
    EXPECT_DOUBLE_EQ(noColour.selectedAlpha(), 1.0);

    // The fill is not in the palette and the background is, so the result shows which of the two
    // was used: the fill while the text is hidden, the background otherwise.
    control.fill = QColor::fromRgbF(0.123f, 0.456f, 0.789f);
    control.background = QColor(Qt::red);
    control.textHidden = true;
    EXPECT_EQ(ColorPopover(u"fillColor"_s, control, palette).selectedColorIndex(), ColorPalette::notFound);
    control.textHidden = false;
    EXPECT_EQ(ColorPopover(u"fillColor"_s, control, palette).selectedColorIndex(), red);
    // The opacity role marks no colour and starts at full alpha, whatever fill and background the
    // control has.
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
    // The last button stands for a custom colour, which is chosen like the others and handed over
    // at once.
    QToolButton *custom = popover.colorButtons().last();
    const QIcon customIcon = custom->icon();
    QTest::mouseClick(custom, Qt::LeftButton);
    EXPECT_EQ(popover.selectedColor().kind, Kind::custom);
    EXPECT_EQ(control.completions, 1);
    // wait() succeeds only if the signal comes while it is waiting, so the popover has to ask for
    // dismissal after the click has returned.
    EXPECT_TRUE(dismissed.wait(1000));
    QTest::mouseClick(popover.colorButtons().at(palette.indexOfColor(std::nullopt)), Qt::LeftButton);
    EXPECT_EQ(popover.selectedColor().kind, Kind::none);
    EXPECT_EQ(control.completions, 2);
}

TEST_F(ColorAndFontBarTest, ThePopoversColourBecomesTheDrawingToolsColour)
{
    DocumentWindow *window = open();
    ASSERT_NE(window, nullptr);
    auto *button = window->editingBar().findChild<ColorInspectorButton *>(u"colorButton"_s);
    ASSERT_NE(button, nullptr);
    window->editingBar().setToolState(3);
    // Choosing a tool makes the colour button follow it: its palette state becomes the tag of the
    // clicked tool.
    QTest::mouseClick(window->editingBar().buttonForTag(ToolRegistry::rectangleShape), Qt::LeftButton);
    EXPECT_EQ(button->model().paletteState(), ToolRegistry::rectangleShape);

    RZColorPickerTabViewController *picker = button->showPicker();
    QApplication::processEvents();
    ASSERT_NE(picker->findChild<ColorPopover *>(u"strokeColor"_s), nullptr);
    auto *opacity = picker->findChild<RZOpacityPickerViewController *>(u"opacity"_s);
    ASSERT_NE(opacity, nullptr);
    // The button at index 40 sets an alpha of 0.4. value() gives null instead of failing when the
    // list is shorter.
    QTest::mouseClick(opacity->opacityButtons().value(40), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_NEAR(button->strokeColor()->alphaF(), 0.4, 0.001);
    // The colour is stored as text under a key for the tool, red, green and blue first and alpha
    // last, with four decimals: black at 0.4 here.
    EXPECT_EQ(m_defaults.stringForKey(u"100-strokeColor"_s), u"0.0000, 0.0000, 0.0000, 0.4000"_s);
}

TEST_F(ColorAndFontBarTest, TheFontBarToggleIsRememberedAndItsMenuFillsInTheBackground)
{
    DocumentWindow *window = open();
    ASSERT_NE(window, nullptr);
    auto *bar = window->findChild<FontBar *>();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isHidden());
    QAction *toggle = window->actions().toggleFontBar;
    EXPECT_EQ(toggle->shortcut(), QKeySequence(u"Ctrl+Alt+F"_s));
    toggle->trigger();
    EXPECT_FALSE(bar->isHidden());
    EXPECT_TRUE(m_defaults.boolForKey(DocumentWindow::fontBarVisibleKey));
    // Brings the action's text up to date with the visible bar before it is checked.
    window->updateActions();
    EXPECT_EQ(toggle->text(), u"Hide Font Bar"_s);
    // Nothing selected in a page view: the controls wait for a text object.
    EXPECT_FALSE(bar->boldButton()->isEnabled());
    EXPECT_FALSE(bar->sizeBox()->isEnabled());

    // The menu may already have been filled while the window opened. The signal would then not
    // come again, and waiting for it would run into the time limit.
    if (!bar->fontMenu()) {
        QSignalSpy ready(bar, &FontBar::fontMenuReady);
        ASSERT_TRUE(ready.wait(20000));
    }
    ASSERT_NE(bar->fontMenu(), nullptr);
    EXPECT_EQ(bar->fontMenu()->actions().size(), FontMenuData::build().size());
}
