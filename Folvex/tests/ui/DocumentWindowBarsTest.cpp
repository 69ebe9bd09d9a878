/*
 * Exercises the bars of a real document window: the editing bar with its tools, context buttons
 * and highlight button, the toolbar with its fields and customizing sheet, the colour picker and
 * the font bar. Each test opens a four page file through the opener, acts by clicks, keys or
 * triggered actions, and then compares the widgets with the page view, the mouse dispatch and the
 * stored preferences. Much of the updating happens in the event loop, so tests process events or
 * wait for a condition before they read a result.
 */
#include "OpenWindowsCleanup.h"
#include "model/ModelFixtures.h"
#include "platform/UserDefaults.h"
#include "services/settings/QBPreferencesManager.h"
#include "support/PdfBuilder.h"
#include "ui/document/DocumentOpener.h"
#include "ui/document/DocumentWindow.h"
#include "ui/pageview/RZPDFDocDisplay.h"
#include "model/view/ToolbarItems.h"
#include "ui/window/CommandIcons.h"
#include "ui/window/CommandItems.h"
#include "ui/window/ToolbarCustomizeSheet.h"
#include "ui/window/DocumentToolbar.h"
#include "ui/window/ViewCommands.h"
#include "ui/window/EditingBar.h"
#include "ui/window/HighlightPopUpButton.h"
#include "ui/window/ToolButton.h"
#include "model/view/editing/MouseDispatch.h"
#include "ui/editing/PageViewEditing.h"
#include "model/view/tools/ToolRegistry.h"
#include "model/style/FontMenuData.h"
#include "ui/controls/RZColorPickerTabViewController.h"
#include "ui/controls/RZOpacityPickerViewController.h"
#include "ui/style/ColorInspectorButton.h"
#include "ui/style/ColorPopover.h"
#include "ui/style/FontBar.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QSet>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QToolButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A double click, ended by its release: the mouse is up again for the tests after this one.
void doubleClick(QWidget *widget)
{
    QTest::mouseDClick(widget, Qt::LeftButton);
    QTest::mouseRelease(widget, Qt::LeftButton);
}

// The members form a chain in which each is built from the one before: folder, preferences file,
// preferences manager, opener. Their order must stay.
class DocumentWindowBarsTest : public ::testing::Test
{
protected:
    // The windows are closed here, while the opener and the preferences still exist.
    void TearDown() override { closeWindowsAndDialogs(m_opener); }

    // Gives null when the file could not be opened, which each test checks first. The file has the
    // same name every time, so a second call writes it anew and opens the same path.
    DocumentWindow *open()
    {
        const QString path = ModelFixtures::writeFile(
            m_dir, u"four.pdf"_s, PdfBuilder::withPages(std::vector<PdfBuilder::Page>(4, {300, 400})).build());
        DocumentWindow *window = openInWindow(m_opener, path);
        if (window) {
            window->show();
            // Lets the first layout happen, so that sizes measured afterwards are those of the
            // shown window.
            QApplication::processEvents();
        }
        return window;
    }

    QTemporaryDir m_dir;
    UserDefaults m_defaults{m_dir.filePath(u"prefs.conf"_s)};
    QBPreferencesManager m_preferences{m_defaults};
    DocumentOpener m_opener{m_preferences};
};

TEST_F(DocumentWindowBarsTest, TheEditingBarToggleIsTitledForWhatItDoesAndKeptForNewWindows)
{
    DocumentWindow *window = open();
    ASSERT_NE(window, nullptr);
    QAction *toggle = window->actions().toggleEditingBar;
    EXPECT_EQ(toggle->shortcut(), QKeySequence(u"Ctrl+Alt+E"_s));
    EXPECT_EQ(window->actions().toggleSidebar->shortcut(), QKeySequence(u"Ctrl+Alt+S"_s));
    EXPECT_FALSE(window->editingBar().isHidden());
    const int canvasHeight = window->centralWidget()->height();
    const int windowHeight = window->height();
    // The title is brought up to date by this call, so it is made before each look at the text.
    window->updateActions();
    EXPECT_EQ(toggle->text(), u"Hide Editing Bar"_s);

    toggle->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(window->editingBar().isHidden());
    EXPECT_FALSE(m_defaults.boolForKey(DocumentWindow::editorBarVisibleKey));
    // The window shrank instead of the pages growing, and the canvas may be resized again.
    EXPECT_EQ(window->centralWidget()->height(), canvasHeight);
    const int hiddenHeight = window->height();
    EXPECT_LT(hiddenHeight, windowHeight);
    EXPECT_LT(window->centralWidget()->minimumHeight(), canvasHeight);
    window->updateActions();
    EXPECT_EQ(toggle->text(), u"Show Editing Bar"_s);
    EXPECT_EQ(window->actions().toggleFontBar->text(), u"Show Font Bar"_s);

    // The first window has to be gone before the next is opened, so that the hidden bar and the
    // height can only come from what was stored.
    window->closeWithoutAsking();
    QApplication::processEvents();
    DocumentWindow *next = open();
    ASSERT_NE(next, nullptr);
    EXPECT_TRUE(next->editingBar().isHidden());
    // Opened with the bar hidden: the window that hid it.
    EXPECT_EQ(next->height(), hiddenHeight);
    next->actions().toggleEditingBar->trigger();
    EXPECT_FALSE(next->editingBar().isHidden());
    EXPECT_TRUE(m_defaults.boolForKey(DocumentWindow::editorBarVisibleKey));
}

TEST_F(DocumentWindowBarsTest, ToolButtonsChooseToolsAndTheSegmentsBringBackTheLastOne)
{
    DocumentWindow *window = open();
    ASSERT_NE(window, nullptr);
    // With this preference off, a tool stays only when it is locked, which the double click below
    // is to show.
    m_preferences.setKeepToolsSelected(false);
    EditingBar &bar = window->editingBar();
    ToolButton *comment = bar.buttonForTag(24);
    ASSERT_NE(comment, nullptr);
    QTest::mouseClick(comment, Qt::LeftButton);
    EXPECT_EQ(bar.model().paletteState(), 24);
    EXPECT_TRUE(comment->isChecked());
    EXPECT_FALSE(bar.isLocked());

    // Each segment remembers its own last tool: 3 brings tag 98, and going back to 2 brings 24,
    // the comment tool clicked above.
    bar.setToolState(3);
    EXPECT_EQ(bar.model().paletteState(), 98);
    EXPECT_TRUE(bar.buttonForTag(98)->isChecked());
    EXPECT_FALSE(comment->isChecked());
    bar.setToolState(2);
    EXPECT_EQ(bar.model().paletteState(), 24);

    // A double click locks the tool; another tool's click unlocks it.
    doubleClick(comment);
    EXPECT_TRUE(bar.isLocked());
    QTest::mouseClick(bar.buttonForTag(1), Qt::LeftButton);
    EXPECT_EQ(bar.model().paletteState(), 1);
    // The lock belongs to the button, so the one left behind has to be released as well.
    EXPECT_FALSE(comment->lock().isLocked());
    // The edit tool's double click is its second state: fine selection.
    doubleClick(bar.buttonForTag(1));
    // The state becomes 1001 although the button is still the one with tag 1.
    EXPECT_EQ(bar.model().paletteState(), 1001);
}

TEST_F(DocumentWindowBarsTest, OnePictureSelectedWithTheEditToolShowsTheImageCommands)
{
    DocumentWindow *window = open();
    ASSERT_NE(window, nullptr);
    const auto picture = ModelFixtures::addPicture(*window->document());
    // The dispatch holds the tool and the selection, so the test sets both here without aiming at
    // the picture with the mouse.
    MouseDispatch &dispatch = window->pageView()->findChild<PageViewEditing *>()->dispatch();
    dispatch.setPaletteItem(1);
    dispatch.selection().select({picture});
    EditingBar &bar = window->editingBar();
    // Reads the commands from the buttons' actions in the order of the bar, left to right.
    const auto commands = [&bar] {
        QStringList names;
        for (const QToolButton *button : bar.contextButtons())
            names.append(CommandItems::commandOf(button->defaultAction()));
        return names;
    };
    // Wide enough for all six buttons, so that nothing overflows yet.
    window->resize(2400, window->height());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !bar.contextButtons().isEmpty(); }));
    // The first command sits at the right end.
    EXPECT_EQ(commands(), (QStringList{u"expandImage:"_s, u"deskewAndAdjustImage:"_s, u"resampleImage:"_s,
                                       u"adjustImage:"_s, u"cropImage:"_s, u"makeTransparent:"_s}));
    EXPECT_TRUE(bar.overflowCommands().isEmpty());

    // Too narrow for all: the later commands go into the overflow menu, which runs them.
    // The area of the context buttons is left 100 wide.
    const QWidget *area = bar.contextButtons().first()->parentWidget();
    // Everything beside the area keeps its width: with a window of 2400 and an area of 900, the
    // new width is 1600 and 100 are left for the buttons.
    window->resize(window->width() - area->width() + 100, window->height());
    QApplication::processEvents();
    EXPECT_FALSE(bar.overflowCommands().isEmpty());
    // No command may be lost or shown twice; the two lists together still make six.
    EXPECT_EQ(bar.overflowCommands().size() + bar.contextButtons().size(), 6);
    // Buttons give way from the left, so the first command keeps its place at the right end.
    EXPECT_EQ(CommandItems::commandOf(bar.contextButtons().constLast()->defaultAction()), u"makeTransparent:"_s);

    dispatch.selection().select({});
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar.contextButtons().isEmpty(); }));
}

// The context buttons follow the command rules as the tool and the rectangle change, without a
// menu being opened: cropping waits for a rectangle, and the window's own items stay on for
// their shortcuts.
TEST_F(DocumentWindowBarsTest, ContextButtonsAreValidatedAsTheSelectionChanges)
{
    DocumentWindow *window = open();
    ASSERT_NE(window, nullptr);
    window->resize(2400, window->height());
    MouseDispatch &dispatch = window->pageView()->findChild<PageViewEditing *>()->dispatch();
    EditingBar &bar = window->editingBar();
    dispatch.setPaletteItem(ToolRegistry::selectRect);
    // The tool alone brings both buttons, before there is a rectangle; they are only disabled.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar.contextButtons().size() == 2; }));
    for (const QToolButton *button : bar.contextButtons())
        EXPECT_FALSE(button->isEnabled()) << qPrintable(CommandItems::commandOf(button->defaultAction()));
    // The window's item for this command is another action than the button's, so one can be on
    // while the other is off.
    EXPECT_TRUE(window->findChild<QAction *>(u"cropPageToSelection:"_s)->isEnabled());

    QWidget *viewport = window->pageView()->viewport();
    // A drag across the middle of the view, 80 pixels each way.
    const QPoint from = viewport->rect().center() - QPoint(40, 40);
    const QPoint to = viewport->rect().center() + QPoint(40, 40);
    QTest::mousePress(viewport, Qt::LeftButton, {}, from);
    // Sent by hand so that it carries the left button as held down, which is what makes the move a
    // drag.
    QMouseEvent move(QEvent::MouseMove, QPointF(to), viewport->mapToGlobal(QPointF(to)), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(viewport, &move);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, to);
    ASSERT_TRUE(dispatch.band().hasSelectionRect());
    // The buttons are validated after the release, so their state is waited for.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return bar.contextButtons().size() == 2 && bar.contextButtons().first()->isEnabled() &&
               bar.contextButtons().last()->isEnabled();
    }));
}

TEST_F(DocumentWindowBarsTest, TheHighlightButtonsLeftEndChoosesTheLastColourAgain)
{
    // Stored before the window is opened, so that the button starts with this colour.
    m_defaults.setObject(u"DefaultHighlightColor"_s, 2);
    DocumentWindow *window = open();
    ASSERT_NE(window, nullptr);
    HighlightPopUpButton *button = window->editingBar().highlightButton();
    // The size is fixed because the clicks below depend on where the left end stops: x 28 still
    // chooses the colour, x 29 opens the menu.
    button->resize(60, 24);
    EXPECT_EQ(button->selectedItem(), button->colorMenu()->actions().at(2));
    QSignalSpy chosen(button, &HighlightPopUpButton::highlightChosen);

    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(28, 10));
    EXPECT_EQ(chosen.count(), 1);
    EXPECT_FALSE(button->colorMenu()->isVisible());
    // Released outside the left end: nothing.
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(45, 10));
    EXPECT_EQ(chosen.count(), 1);

    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(29, 10));
    EXPECT_TRUE(button->colorMenu()->isVisible());
    EXPECT_EQ(chosen.count(), 1);
    // Choosing from the menu does three things at once: it reports the choice, makes it the
    // selected item and stores its index as the default.
    button->colorMenu()->actions().at(4)->trigger();
    EXPECT_EQ(chosen.count(), 2);
    EXPECT_EQ(button->selectedItem(), button->colorMenu()->actions().at(4));
    EXPECT_EQ(m_defaults.integerForKey(u"DefaultHighlightColor"_s), 4);
    // An open popup takes the mouse, so it must not stay for the tests after this one.
    button->colorMenu()->close();
}

TEST_F(DocumentWindowBarsTest, TheHighlightMenusOfferTheOtherMarkupsAndRemoval)
{
    m_defaults.setObject(u"DefaultHighlightColor"_s, 1);
    DocumentWindow *window = open();
    ASSERT_NE(window, nullptr);
    HighlightPopUpButton *button = window->editingBar().highlightButton();
    QStringList titles;
    for (const QAction *item : button->colorMenu()->actions())
        titles.append(item->isSeparator() ? u"-"_s : item->text());
    // The entries from index 7 on: a separator at 7, the three markups at 8 to 10, another
    // separator and the removal at 12. That is why squiggly is fetched as number 10 below.
    EXPECT_EQ(titles.mid(7), (QStringList{u"-"_s, u"Underline"_s, u"Strike Out"_s, u"Squiggly"_s, u"-"_s,
                                          u"Remove Markup"_s}));
    EXPECT_EQ(button->colorMenu()->actions().constLast()->objectName(), u"removeHighlightColor:"_s);

    // A markup is chosen like a colour; the default highlight colour stays.
    MouseDispatch &dispatch = window->pageView()->findChild<PageViewEditing *>()->dispatch();
    QAction *squiggly = button->colorMenu()->actions().at(10);
    squiggly->trigger();
    EXPECT_EQ(button->selectedItem(), squiggly);
    EXPECT_EQ(dispatch.markupKind(), TextMarkup::Kind::squiggly);
    EXPECT_EQ(m_defaults.integerForKey(u"DefaultHighlightColor"_s), 1);
    // A colour brings the kind back to highlight and, unlike a markup, does change the stored
    // default.
    button->colorMenu()->actions().at(3)->trigger();
    EXPECT_EQ(dispatch.markupKind(), TextMarkup::Kind::highlight);
    EXPECT_EQ(m_defaults.integerForKey(u"DefaultHighlightColor"_s), 3);
}

TEST_F(DocumentWindowBarsTest, ToolbarFieldsPageWithTheKeysAndRefuseBadNumbers)
{
    DocumentWindow *window = open();
    ASSERT_NE(window, nullptr);
    // A field can only have the focus in the active window.
    QApplication::setActiveWindow(window);
    QLineEdit *page = window->toolbar().pageNumberField();
    page->setFocus();
    const qint64 before = window->pageView()->pageClosestToCenter();
    QTest::keyClick(page, Qt::Key_PageDown);
    QApplication::processEvents();
    EXPECT_GT(window->pageView()->pageClosestToCenter(), before);
    // The key moves the pages but leaves the cursor in the field, so it can be pressed again.
    EXPECT_TRUE(page->hasFocus());

    QLineEdit *zoom = window->toolbar().scaleFactorField();
    const float zoomBefore = window->pageView()->zoom();
    // No number, zero, negative, far too large and empty: each is entered with Return and must
    // leave the zoom as it was.
    for (const QString &bad : {u"abc"_s, u"0"_s, u"-50"_s, u"99999"_s, u""_s}) {
        zoom->setText(bad);
        QTest::keyClick(zoom, Qt::Key_Return);
        EXPECT_FLOAT_EQ(window->pageView()->zoom(), zoomBefore) << qPrintable(bad);
    }
    zoom->clear();
    // The field takes percent, so 200 is a zoom of 2.
    QTest::keyClicks(zoom, u"200"_s);
    QTest::keyClick(zoom, Qt::Key_Return);
    EXPECT_FLOAT_EQ(window->pageView()->zoom(), 2.0f);

    page->setText(u"9"_s);
    QTest::keyClick(page, Qt::Key_Return);
    EXPECT_NE(window->pageView()->pageClosestToCenter(), 8);
}


TEST_F(DocumentWindowBarsTest, ToolbarButtonsFollowTheViewAndValidateOnlyOnChange)
{
    DocumentWindow *window = open();
    ASSERT_NE(window, nullptr);
    using Item = ToolbarValidation::Item;
    DocumentToolbar &toolbar = window->toolbar();
    RZPDFDocDisplay *view = window->pageView();
    // Enlarged so that the pages are much higher than the view and there is room to scroll.
    view->setZoom(2.0f);
    view->goToFirstPage();
    QApplication::processEvents();
    EXPECT_FALSE(toolbar.button(Item::pageUp)->isEnabled());
    EXPECT_TRUE(toolbar.button(Item::pageDown)->isEnabled());
    EXPECT_TRUE(toolbar.button(Item::zoomIn)->isEnabled());

    // Scrolling between the ends validates nothing, however many steps.
    QScrollBar *scroller = view->verticalScrollBar();
    // The steps below go up to 139, so the range must be longer for them to stay away from the
    // end.
    ASSERT_GT(scroller->maximum(), 200);
    // Leaving the top changes what is allowed and so costs a validation. It is done before the
    // count is taken.
    scroller->setValue(40);
    QApplication::processEvents();
    EXPECT_TRUE(toolbar.button(Item::pageUp)->isEnabled());
    const int before = toolbar.validations();
    // Events are processed after every one of the 99 steps; a validation asked for by scrolling
    // would run and be counted.
    for (int value = 41; value < 140; ++value) {
        scroller->setValue(value);
        QApplication::processEvents();
    }
    EXPECT_EQ(toolbar.validations(), before);
    // Changes in one burst are validated once.
    view->zoomIn();
    view->zoomOut();
    view->goToLastPage();
    scroller->setValue(scroller->maximum());
    QApplication::processEvents();
    EXPECT_EQ(toolbar.validations(), before + 1);
    EXPECT_FALSE(toolbar.button(Item::pageDown)->isEnabled());

    // An opened menu re-enables its own actions as it closes; the buttons stay as the view says.
    window->viewCommands().updateActions();
    window->viewCommands().enableActions();
    QApplication::processEvents();
    EXPECT_FALSE(toolbar.button(Item::pageDown)->isEnabled());
    // Triggered from the last page: going up makes the way down possible again, and the button has
    // to follow.
    toolbar.button(Item::pageUp)->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(toolbar.button(Item::pageDown)->isEnabled());
}

} // namespace

TEST_F(DocumentWindowBarsTest, ThePopoversColourBecomesTheDrawingToolsColour)
{
    DocumentWindow *window = open();
    ASSERT_NE(window, nullptr);
    auto *button = window->editingBar().findChild<ColorInspectorButton *>(u"colorButton"_s);
    ASSERT_NE(button, nullptr);
    // The segment comes first, then the tool in it; the colour button follows the tool, as the
    // next check shows.
    window->editingBar().setToolState(3);
    QTest::mouseClick(window->editingBar().buttonForTag(ToolRegistry::rectangleShape), Qt::LeftButton);
    EXPECT_EQ(button->model().paletteState(), ToolRegistry::rectangleShape);

    RZColorPickerTabViewController *picker = button->showPicker();
    QApplication::processEvents();
    ASSERT_NE(picker->findChild<ColorPopover *>(u"strokeColor"_s), nullptr);
    auto *opacity = picker->findChild<RZOpacityPickerViewController *>(u"opacity"_s);
    ASSERT_NE(opacity, nullptr);
    // Only the opacity is chosen here. It must change the alpha of the tool's stroke and leave the
    // colour itself black.
    QTest::mouseClick(opacity->opacityButtons().value(40), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_NEAR(button->strokeColor()->alphaF(), 0.4, 0.001);
    // Kept as text, the four components with four decimals each: black with an alpha of 0.4.
    EXPECT_EQ(m_defaults.stringForKey(u"100-strokeColor"_s), u"0.0000, 0.0000, 0.0000, 0.4000"_s);
}

TEST_F(DocumentWindowBarsTest, TheFontBarToggleIsRememberedAndItsMenuFillsInTheBackground)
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
    window->updateActions();
    EXPECT_EQ(toggle->text(), u"Hide Font Bar"_s);
    // Nothing selected in a page view: the controls wait for a text object.
    EXPECT_FALSE(bar->boldButton()->isEnabled());
    EXPECT_FALSE(bar->sizeBox()->isEnabled());

    // The menu may be finished already, and then its signal will not come again. Waiting only when
    // it is missing avoids that, and no events run between the check and the spy.
    if (!bar->fontMenu()) {
        QSignalSpy ready(bar, &FontBar::fontMenuReady);
        ASSERT_TRUE(ready.wait(20000));
    }
    ASSERT_NE(bar->fontMenu(), nullptr);
    // One action for each entry of the data, separately built here for comparison.
    EXPECT_EQ(bar->fontMenu()->actions().size(), FontMenuData::build().size());
}

// Pictures, not letters: every button of both bars has an icon, its name as tool tip and
// accessible name.
TEST_F(DocumentWindowBarsTest, EveryToolbarAndEditingBarButtonShowsAPictureNamedByItsTitle)
{
    DocumentWindow *window = open();
    ASSERT_NE(window, nullptr);
    DocumentToolbar &toolbar = window->toolbar();
    // Puts every item on the toolbar, so that those left out by default are checked too.
    toolbar.setItems(ToolbarItems::all());
    int buttons = 0;
    for (QAction *action : toolbar.actions()) {
        // The fields are not tool buttons, so the cast gives null for them and they are passed
        // over.
        auto *button = qobject_cast<QToolButton *>(toolbar.widgetForAction(action));
        if (!button)
            continue;
        ++buttons;
        EXPECT_FALSE(action->icon().isNull()) << action->text().toStdString();
        // An icon can be there and still draw nothing, so a picture of 24 pixels is asked for as
        // well.
        EXPECT_FALSE(action->icon().pixmap(24).isNull()) << action->text().toStdString();
        EXPECT_EQ(button->accessibleName(), action->text());
        EXPECT_FALSE(button->toolTip().isEmpty());
    }
    // 19 items, the three pairs two buttons each, the two fields none.
    EXPECT_EQ(buttons, 20);
    const auto tools = window->editingBar().findChildren<QToolButton *>();
    ASSERT_FALSE(tools.isEmpty());
    for (const QToolButton *tool : tools) {
        // Passed over are buttons that are hidden or have an icon, and the highlight button, which
        // is not held to this rule.
        if (!tool->isVisibleTo(window) || !tool->icon().isNull() || qobject_cast<const HighlightPopUpButton *>(tool))
            continue;
        ADD_FAILURE() << "no picture: " << tool->toolTip().toStdString();
    }
    for (const int tag : {ToolRegistry::edit, ToolRegistry::note, ToolRegistry::callout}) {
        const ToolButton *tool = window->editingBar().buttonForTag(tag);
        ASSERT_NE(tool, nullptr);
        EXPECT_EQ(tool->toolButtonStyle(), Qt::ToolButtonIconOnly);
        EXPECT_FALSE(tool->toolTip().isEmpty());
        EXPECT_EQ(tool->accessibleName(), tool->toolTip());
    }
    // Each picture is made once.
    EXPECT_EQ(CommandIcons::icon(u"toolbarCropTemplate"_s).cacheKey(), CommandIcons::icon(u"toolbarCropTemplate"_s).cacheKey());
    // An unknown name gives an empty icon and no failure.
    EXPECT_TRUE(CommandIcons::icon(u"noSuchPicture"_s).isNull());
}

TEST_F(DocumentWindowBarsTest, TheToolbarsItemsAreCustomizedKeptAndUnknownOnesIgnored)
{
    EXPECT_EQ(ToolbarItems::all().size(), 19);
    // As a set they are still 19, so no identifier occurs twice.
    EXPECT_EQ(QSet<QString>(ToolbarItems::all().cbegin(), ToolbarItems::all().cend()).size(), 19);
    // Nothing stored, no known name in the list, or a value of the wrong type all give the default
    // items. Otherwise the known names are kept in their order, each once, and a single string
    // counts as a list of one.
    const std::pair<QVariant, QStringList> settings[] = {
        {QVariant(), ToolbarItems::defaultItems()},
        {QStringList{u"bogus"_s}, ToolbarItems::defaultItems()},
        {42, ToolbarItems::defaultItems()},
        {QStringList{u"toolbarPrint"_s, u"bogus"_s, u"toolbarNavigation"_s, u"toolbarPrint"_s},
         {u"toolbarPrint"_s, u"toolbarNavigation"_s}},
        {u"toolbarInfo"_s, {u"toolbarInfo"_s}},
    };
    for (const auto &[stored, items] : settings)
        EXPECT_EQ(ToolbarItems::fromSetting(stored), items) << stored.toString().toStdString();

    DocumentWindow *window = open();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->toolbar().items(), ToolbarItems::defaultItems());
    window->toolbar().customize();
    auto *sheet = window->findChild<ToolbarCustomizeSheet *>();
    ASSERT_NE(sheet, nullptr);
    // An item is in one list or the other, so together they hold all 19.
    EXPECT_EQ(sheet->availableList()->count() + sheet->shownList()->count(), 19);
    // Nothing shown but the print button, then the library added after it and moved first.
    sheet->shownList()->selectAll();
    sheet->removeSelected();
    EXPECT_EQ(sheet->availableList()->count(), 19);
    for (const QString &identifier : {u"toolbarPrint"_s, u"toolbarLibrary"_s}) {
        // Cleared each time, so that addSelected() moves just the one item looked for.
        sheet->availableList()->clearSelection();
        for (int row = 0; row < sheet->availableList()->count(); ++row)
            if (sheet->availableList()->item(row)->data(Qt::UserRole) == identifier)
                sheet->availableList()->item(row)->setSelected(true);
        sheet->addSelected();
    }
    // The library was added second and so stands in row 1; moving it by -1 puts it in front of the
    // print button.
    sheet->shownList()->setCurrentRow(1);
    sheet->moveSelected(-1);
    EXPECT_EQ(sheet->shownItems(), (QStringList{u"toolbarLibrary"_s, u"toolbarPrint"_s}));
    sheet->accept();
    EXPECT_EQ(window->toolbar().items(), (QStringList{u"toolbarLibrary"_s, u"toolbarPrint"_s}));
    EXPECT_EQ(window->toolbar().actions().size(), 2);
    // Accepting stores the new order as well as showing it.
    EXPECT_EQ(m_defaults.objectForKey(ToolbarItems::settingKey).toStringList(), window->toolbar().items());
    // The fields taken off and put back are the same fields.
    QLineEdit *page = window->toolbar().pageNumberField();
    window->toolbar().setItems({u"toolbarPageNumber"_s});
    QApplication::processEvents();
    EXPECT_EQ(window->toolbar().pageNumberField(), page);
    EXPECT_TRUE(page->isVisibleTo(window));
}
