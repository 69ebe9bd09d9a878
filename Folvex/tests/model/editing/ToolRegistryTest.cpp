/*
 * Shows that a tool works from its registry row alone. The fixture adds a row with a cursor, a
 * factory and a matcher, and removes it after each test. One test drags on a page so that
 * MouseDispatch calls the factory, places the box and selects it, then presses on the box to reach
 * it through the matcher. The other asks CursorPolicy which cursor the row yields.
 */
#include "FakePageView.h"
#include "model/ModelFixtures.h"
#include "support/PdfBuilder.h"

#include "model/imprints/RZPDFStrokeImprint.h"
#include "model/view/editing/MouseDispatch.h"
#include "model/view/tools/ToolRegistry.h"
#include "services/pageview/CursorPolicy.h"

#include <QBPDFKit/support/UndoManager.h>

#include <gtest/gtest.h>

#include <set>

namespace {

// A tool known to nothing but its row: it draws boxes, and its own kind is the boxes it drew.
class FakeBoxTool : public ::testing::Test
{
protected:
    static constexpr int kNumber = 4242;

    void SetUp() override
    {
        // The registry outlives a single test, so the number must be free before the row is added.
        ASSERT_EQ(ToolRegistry::find(kNumber), nullptr);
        ToolRegistry::add({
            .number = kNumber,
            .cursor = {ToolDescriptor::CursorRule::objects, Qt::PointingHandCursor},
            .factory = [this](const std::shared_ptr<RZPDFPage> &page, QPointF start) {
                const auto box = RZPDFStrokeImprint::imprintWith(nullptr, page);
                box->setBeingCreated(true);
                // The box starts empty at the press point, with both corners equal; the drag then
                // gives it its size.
                box->geometry().setRectControlPointsOrigin(start, start, 0);
                // The address serves only as an identity for the matcher and is not dereferenced.
                made.insert(box.get());
                return box;
            },
            .matcher = [this](const RZPDFImprint &imprint) { return made.contains(&imprint); },
        });
    }
    // The row's lambdas capture this fixture, so the row has to go before the fixture does.
    void TearDown() override { ToolRegistry::remove(kNumber); }

    void drag(QPointF from, QPointF to)
    {
        dispatch.mouseDown(view.at(0, from));
        // One move at the midpoint comes between press and release. With equal points the whole
        // gesture is a click in place.
        dispatch.mouseDragged(view.at(0, (from + to) / 2));
        dispatch.mouseUp(view.at(0, to));
    }

    std::set<const RZPDFImprint *> made;
    std::shared_ptr<RZPDFDocument> document = ModelFixtures::opened(PdfBuilder::withPages({{612, 792, ""}}).build());
    std::shared_ptr<RZPDFPage> page = document->pageAtIndex(0);
    FakePageView view{document};
    MouseDispatch dispatch{view};
};

} // namespace

TEST_F(FakeBoxTool, ARegisteredToolMakesAndPlacesItsObjectAndThenActsOnItsOwnKind)
{
    dispatch.setPaletteItem(kNumber);
    EXPECT_TRUE(dispatch.toolState().paletteItemIsTool(false));
    drag({350, 300}, {400, 400});
    ASSERT_EQ(made.size(), 1u);
    const auto drawn = page->imprints()->last();
    EXPECT_TRUE(made.contains(drawn.get()));
    // From (350, 300) to (400, 400) is 50 wide and 100 high.
    EXPECT_EQ(drawn->geometry().drawnBounds(), QRectF(350, 300, 50, 100));
    EXPECT_FALSE(drawn->isBeingCreated());
    EXPECT_EQ(dispatch.selection().items(), ObjectSelection::Items{drawn});
    EXPECT_TRUE(view.undoManager().canUndo());
    // As with the built-in creation tools, the edit tool follows.
    EXPECT_EQ(dispatch.toolState().paletteState(), ToolState::edit);

    // Back on the tool, a press on its own kind selects the object instead of making another.
    dispatch.setPaletteItem(kNumber);
    // Choosing the tool is not enough to match the existing box; the press below has to select it
    // first.
    EXPECT_EQ(dispatch.imprintsMatchingPaletteState(), ObjectSelection::Items{});
    // The centre of the box, pressed without moving. The factory records each box it makes, so a
    // count still at 1 shows it was not called.
    drag({375, 350}, {375, 350});
    EXPECT_EQ(made.size(), 1u);
    EXPECT_EQ(dispatch.selection().items(), ObjectSelection::Items{drawn});
    EXPECT_EQ(dispatch.imprintsMatchingPaletteState(), ObjectSelection::Items{drawn});
}

TEST_F(FakeBoxTool, TheCursorRulesShowTheRegisteredToolsCursorExceptInASecondPane)
{
    CursorState state;
    state.paletteState = kNumber;
    // All three rectangles are equal, so the page fills the view and a single cursor rectangle
    // covers everything.
    state.bounds = state.visibleRect = state.pageRect = QRectF(0, 0, 612, 792);
    const CursorRects rects = CursorPolicy::resetCursorRects(state).rects;
    ASSERT_EQ(rects.rects().size(), 1);
    EXPECT_EQ(rects.rects().at(0).cursor, CursorChoice(Qt::PointingHandCursor));
    EXPECT_EQ(rects.rects().at(0).rect, state.bounds);

    state.secondPane = true;
    const CursorRects refused = CursorPolicy::resetCursorRects(state).rects;
    ASSERT_EQ(refused.rects().size(), 1);
    EXPECT_EQ(refused.rects().at(0).cursor, CursorChoice(Qt::ForbiddenCursor));
}
