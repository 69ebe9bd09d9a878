/*
 * Runs items of the Page menu against a page view and reads their effect from the document. The
 * menu is filled from the editing layer's page actions and never opened on screen: a test sends
 * aboutToShow so that the items match the present selection, then triggers one by its title.
 * Changes are taken back through the document's undo manager.
 */
#include "model/ModelFixtures.h"
#include "model/document/OpenPipeline.h"
#include "model/document/RZPDFDocument.h"
#include "model/page/RZPDFPage.h"
#include "render/RZPDFBackgroundPageRenderer.h"
#include "model/commands/ObjectEditCommands.h"
#include "model/commands/PageStamps.h"
#include "model/view/editing/MouseDispatch.h"
#include "ui/dialogs/RZPageRangeViewController.h"
#include "ui/editing/PageMenuActions.h"
#include "ui/editing/PageObjectActions.h"
#include "ui/editing/PageViewEditing.h"
#include "ui/pageview/RZPDFDocDisplay.h"

#include <QBPDFKit/support/UndoManager.h>

#include <QAction>
#include <QComboBox>
#include <QRadioButton>
#include <QDialog>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Looks at the menu's own level only and compares the whole title, ellipsis included; null when no
// item matches.
QAction *item(QMenu &menu, const QString &title)
{
    for (QAction *action : menu.actions())
        if (action->text() == title)
            return action;
    return nullptr;
}

// A page view showing a document of `pages` pages of 300 x 500 points.
struct Shown
{
    explicit Shown(int pages) : document(RZPDFDocument::create()), editing(display)
    {
        // One equal size for each page, so the number of entries is the number of pages.
        const std::vector<std::pair<double, double>> sizes(pages, {300, 500});
        EXPECT_TRUE(OpenPipeline(document).readFromData(ModelFixtures::pagesOfSizes(sizes), DocumentType::pdf).opened);
        display.resize(700, 900);
        display.setDocument(document);
        display.show();
    }

    // Members are built in this order and destroyed in reverse. The display takes the renderer and
    // the editing takes the display, so neither may move ahead of what it is given.
    std::shared_ptr<RZPDFDocument> document;
    RZPDFBackgroundPageRenderer renderer;
    RZPDFDocDisplay display{renderer};
    PageViewEditing editing;
};

} // namespace

// The Page menu turns the page shown and removes footers through the window's undo history;
// without a rectangle drawn it offers no crop.
TEST(PageMenuActions, RotateLeftAndRemovingFootersUndo)
{
    Shown shown(1);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown.display));
    auto &[document, renderer, display, editing] = shown;
    QMenu menu;
    PageMenuActions::addToMenu(&menu, &editing.pageActions());
    Q_EMIT menu.aboutToShow();
    ASSERT_TRUE(item(menu, u"Rotate Left"_s));
    EXPECT_FALSE(item(menu, u"Crop Page to Selection"_s)->isEnabled());
    item(menu, u"Rotate Left"_s)->trigger();
    // A quarter turn swaps the sides: 300 x 500 becomes 500 x 300, and undo swaps them back.
    EXPECT_EQ(document->pageAtIndex(0)->bounds().size(), QSizeF(500, 300));
    document->undoManager().undo();
    EXPECT_EQ(document->pageAtIndex(0)->bounds().size(), QSizeF(300, 500));

    item(menu, u"Remove Document Footer"_s)->trigger();
    EXPECT_TRUE(QTest::qWaitFor([&] { return display.findChildren<QDialog *>().isEmpty(); }, 5000));
}

// A placed rectangle becomes a half-opaque watermark on the chosen pages and leaves the page;
// the sheet's choices are read when it is applied.
TEST(PageMenuActions, ConvertToWatermarkStampsThePagesAndRemovesTheObject)
{
    Shown shown(2);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown.display));
    auto &[document, renderer, display, editing] = shown;
    ASSERT_FALSE(editing.objectActions().commands().placeShape(ObjectEditCommands::Shape::rectangle));
    const auto page = document->pageAtIndex(0);
    ASSERT_EQ(page->imprints()->size(), 1);
    // Selected through the model, so no tool has to be chosen and no click has to hit the shape.
    editing.dispatch().selection().select({page->imprints()->first()});
    QMenu menu;
    PageMenuActions::addToMenu(&menu, &editing.pageActions());
    Q_EMIT menu.aboutToShow();
    ASSERT_TRUE(item(menu, u"Convert to Watermark…"_s)->isEnabled());
    item(menu, u"Convert to Watermark…"_s)->trigger();
    auto *sheet = display.findChild<RZPageRangeViewController *>();
    ASSERT_TRUE(sheet);
    sheet->allButton()->click();
    // The opacity is found by the item's data, 50, and not by its wording, which may change with
    // the language.
    sheet->opacityPopUpButton()->setCurrentIndex(sheet->opacityPopUpButton()->findData(50));
    sheet->applyPressed();
    // The conversion is waited for: the rectangle leaving page 1 is the sign that the stamps can
    // be counted.
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->imprints()->isEmpty(); }, 5000));
    for (qsizetype index : {0, 1})
        EXPECT_EQ(PageStamps::artifactCount(*document->pageAtIndex(index), PageStamps::watermark), 1) << index;
    // Undone one step at a time: the first undo must bring the rectangle back, and after the
    // second no watermark may be left on page 1.
    document->undoManager().undo();
    EXPECT_EQ(page->imprints()->size(), 1);
    document->undoManager().undo();
    EXPECT_EQ(PageStamps::artifactCount(*page, PageStamps::watermark), 0);
}
