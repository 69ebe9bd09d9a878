/*
 * Feeds made-up mouse events and direct calls to the editing tools and checks the resulting
 * geometry, selection, tool and undo names. Events go from a FakePageView into a MouseDispatch,
 * which holds the tool, the object and text selections, the rubber band and the snapping, and
 * changes reach the page's objects and the view's undo manager. The fixture's two pictures stand
 * side by side, so the inner edge of one can act as a guide for the other. Points are in page
 * space with y pointing up, and a gesture needs its press, moves and release in that order.
 */
#include "FakePageView.h"
#include "model/ModelFixtures.h"
#include "support/PdfBuilder.h"

#include "model/imprints/RZImageRep.h"
#include "model/imprints/RZPDFImprint.h"
#include "model/imprints/RZPDFStrokeImprint.h"
#include "model/view/editing/BandTracker.h"
#include "model/view/editing/MouseDispatch.h"
#include "model/view/editing/MoveResizeTracker.h"
#include "model/view/editing/RZPDFGuides.h"
#include "model/view/editing/SelectionPainter.h"
#include "model/view/editing/SnapEngine.h"
#include "model/view/editing/ToolState.h"

#include <QBPDFKit/support/UndoManager.h>

#include <QImage>
#include <QPainter>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A picture of 100 x 50 with its lower-left corner at `at`, added to the page.
std::shared_ptr<RZPDFImprint> addPicture(const std::shared_ptr<RZPDFPage> &page, QPointF at)
{
    // The image's pixel size equals the size given in page units below, so the picture starts at
    // scale 1.
    QImage image(100, 50, QImage::Format_RGB32);
    image.fill(Qt::red);
    const auto picture = RZPDFImprint::imprintWithImageRep(RZImageRep::fromImage(image), page);
    picture->geometry().setRectControlPointsOrigin(at, at + QPointF(100, 50), 0);
    page->imprints();
    page->insertImprint(picture);
    return picture;
}

// Two pictures side by side on page 1 of two blank pages, in a fake view.
class EditingToolsOnPage : public ::testing::Test
{
protected:
    // Makes a whole gesture with a single move event, halfway between the ends. The end point
    // arrives only with the release, so a tool has to apply the release position too. The same
    // modifiers go with all three events.
    void drag(MouseDispatch &dispatch, QPointF from, QPointF to, Qt::KeyboardModifiers modifiers = {})
    {
        dispatch.mouseDown(view.at(0, from, modifiers));
        dispatch.mouseDragged(view.at(0, (from + to) / 2, modifiers));
        dispatch.mouseUp(view.at(0, to, modifiers));
    }

    // The members are initialised in this order and each needs earlier ones: the page comes from
    // the document, the pictures go onto the page and the view takes the document. Adding first
    // before second also fixes their order in the page's list.
    std::shared_ptr<RZPDFDocument> document =
        ModelFixtures::opened(PdfBuilder::withPages({{612, 792, ""}, {612, 792, ""}}).build());
    std::shared_ptr<RZPDFPage> page = document->pageAtIndex(0);
    std::shared_ptr<RZPDFImprint> first = addPicture(page, {100, 100});
    std::shared_ptr<RZPDFImprint> second = addPicture(page, {300, 100});
    FakePageView view{document};
};

} // namespace

TEST(ToolState, GroupsAndReportsOnlyRealChanges)
{
    // Maps tool states to palette groups. 97 and 105 lie just outside the drawing tools 98 to 104,
    // and 99 lies among them but belongs to group 2, so the grouping is not a plain range check.
    const std::vector<std::pair<int, int>> groups{{1, 0},  {10, 4}, {16, 4}, {20, 2}, {23, 0}, {28, 0},
                                                  {97, 0}, {98, 3}, {99, 2}, {104, 3}, {105, 0}, {1001, 0}};
    for (const auto &[state, group] : groups)
        EXPECT_EQ(ToolState::toolStateFromPaletteState(state), group) << state;

    // Two signals are told apart: setting selectText on a fresh ToolState emits changed but not
    // toolChanged.
    ToolState tool;
    QSignalSpy reported(&tool, &ToolState::toolChanged);
    QSignalSpy changed(&tool, &ToolState::changed);
    tool.setPaletteState(ToolState::selectText);
    EXPECT_EQ(reported.count(), 0);
    EXPECT_EQ(changed.count(), 1);
    tool.setPaletteState(ToolState::line);
    ASSERT_EQ(reported.count(), 1);
    // toolChanged carries the group first and the state second; the line tool is state 102 in
    // group 3.
    EXPECT_EQ(reported.at(0), (QVariantList{3, 102}));
    EXPECT_TRUE(tool.paletteItemIsLine() && tool.paletteItemIsShapeTool() && tool.willCreateAnnotation());
    // Nothing has been saved yet, so restoring must leave the line tool in place.
    tool.restorePaletteState();
    EXPECT_EQ(tool.paletteState(), ToolState::line);
    tool.savePaletteState();
    tool.setPaletteState(ToolState::edit);
    tool.restorePaletteState();
    EXPECT_EQ(tool.paletteState(), ToolState::line);
    // The highlighter makes objects only while it draws freely.
    tool.setPaletteState(ToolState::highlighter);
    EXPECT_TRUE(tool.paletteItemIsTool(false));
    EXPECT_FALSE(tool.paletteItemIsTool(true));
}

TEST(SnapEngine, GridAxisSquaresAndLines)
{
    // A spacing of 0 stands for the default step of 18. Half a step is 9, so 8.9 goes back to 0
    // and 9.1 goes on to 18.
    EXPECT_EQ(SnapEngine::gridSnap({8.9, 9.1}, 0), QPointF(0, 18));
    // Plain rounding to the nearest multiple would give -18 for -10; the result is 0, so negative
    // values do not mirror positive ones.
    EXPECT_EQ(SnapEngine::gridSnap({-10, 0}, 0), QPointF(0, 0));
    EXPECT_EQ(SnapEngine::gridSnap({26, 11}, 10), QPointF(30, 10));

    // The longer distance from the start survives and the other coordinate is held: 60 across
    // beats 10 up, so y is locked.
    const auto locked = SnapEngine::constrainToAxis({60, 10}, {0, 0});
    EXPECT_EQ(locked.point, QPointF(60, 0));
    EXPECT_TRUE(locked.yLocked && !locked.xLocked);
    EXPECT_EQ(SnapEngine::constrainToAxis({5, 10}, {0, 0}).point, QPointF(0, 10));

    // The longer side, 10, is used for both, and each keeps its own sign.
    EXPECT_EQ(SnapEngine::constrainToSquare({10, -3}, {0, 0}), QPointF(10, -10));
    // With 100 across, a rise of 10 is flattened to the axis while a rise of 20 is raised to 100,
    // a 45 degree line. The longer distance is kept in both cases.
    const std::vector<std::pair<QPointF, QPointF>> lines{
        {{100, 10}, {100, 0}}, {{100, 20}, {100, 100}}, {{100, -20}, {100, -100}}, {{10, 100}, {0, 100}}};
    for (const auto &[to, expected] : lines)
        EXPECT_EQ(SnapEngine::constrainLine(to, {0, 0}), expected) << to.x() << " " << to.y();
    // Equal distances measure vertically.
    EXPECT_EQ(SnapEngine::constrainTo90Degrees({30, 30}, {0, 0}), QPointF(0, 30));
}

namespace {

// One vertical guide at x = 100, reached within 5 units by the rectangle's left edge.
class OneGuide : public SnapGuides
{
public:
    void setRect(const QRectF &rect, Edge, Edge) override { m_rect = rect; }
    std::optional<Guide> closestVerticalGuide() const override
    {
        // The offset is signed and is what must be added to reach the guide: 3 for a left edge at
        // 97. A distance of exactly 5 no longer counts.
        const double offset = 100 - m_rect.x();
        return std::abs(offset) < 5 ? std::optional<Guide>(Guide{1, 100, offset}) : std::nullopt;
    }
    std::optional<Guide> closestHorizontalGuide() const override { return std::nullopt; }

private:
    QRectF m_rect;
};

} // namespace

TEST(SnapEngine, AMoveJumpsOntoAGuideStaysThereAndCatchesUpOnLeaving)
{
    SnapEngine snap;
    snap.setGuides(std::make_shared<OneGuide>());
    QRectF box(90, 0, 10, 10);
    double pointer = 0;
    // Each call moves the same box and pointer, so the expectations below form one sequence and
    // cannot be reordered. The engine receives both the pointer's total travel and the latest
    // piece, and returns how far to move the box.
    const auto step = [&](double dx) {
        pointer += dx;
        const QPointF d = snap.guideTranslation(box, {pointer, 0}, {dx, 0}, false, false);
        box.translate(d);
        return box.x();
    };
    // The left edge would be at 92, 8 away from the guide, so the box just follows. The next step
    // of 5 would bring it to 97, and the guide adds the missing 3.
    EXPECT_EQ(step(2), 92);
    // Within reach: the box jumps onto the guide, then stays while the pointer moves on.
    EXPECT_EQ(step(5), 100);
    // The 2 points moved while the box is held are not lost. Together with the next 6 they make 8,
    // which takes the box from 100 to 108, beyond the guide's reach.
    EXPECT_EQ(step(2), 100);
    // Out of reach the box follows the pointer again at once, from where it snapped.
    EXPECT_EQ(step(6), 108);
}

// Covers how a pair of scale factors is evened out. The third argument asks for equal proportions
// but gives way when the factors are far apart; the fourth makes them equal regardless.
TEST(MoveResizeTracker, ScaleConstraints)
{
    const auto factors = [](const QTransform &t) { return QPointF(t.m11(), t.m22()); };
    EXPECT_EQ(factors(MoveResizeTracker::scaleWithFactors(2, 0.5, false, false)), QPointF(2, 0.5));
    // A ratio of 2 to 1 is left alone, while 1.5 to 1 in the next line is evened out to the larger
    // factor.
    EXPECT_EQ(factors(MoveResizeTracker::scaleWithFactors(2, 1, true, false)), QPointF(2, 1));
    EXPECT_EQ(factors(MoveResizeTracker::scaleWithFactors(1.5, 1, true, false)), QPointF(1.5, 1.5));
    // The larger size, 1.5, goes to both axes but each keeps its sign, so a mirrored axis stays
    // mirrored.
    EXPECT_EQ(factors(MoveResizeTracker::scaleWithFactors(-1.5, 1.2, true, false)), QPointF(-1.5, 1.5));
    // The ratio here is 2 again, yet the factors come out equal because of the fourth argument.
    EXPECT_EQ(factors(MoveResizeTracker::scaleWithFactors(0.1, 0.05, false, true)), QPointF(0.15, 0.15));
}

TEST_F(EditingToolsOnPage, BandHandlesNeverTurnTheRectangleInsideOut)
{
    BandTracker band;
    band.drag(view, {10, 10}, {0, 0}, view.at(0, {}), true, false);
    ASSERT_EQ(band.selectionRect(), QRectF(0, 0, 10, 10));
    // Handle 0 (the lower-left corner) dragged past the opposite corner on x only.
    ASSERT_TRUE(band.grab(view, {0, 0}, band.selectionRect(), false));
    // Moving the left edge to 15 would pass the right edge at 10, so x keeps its old value of 0
    // and is not cut off at 10. The y move to 4 is valid and still applies, leaving a height of 6.
    band.drag(view, {15, 4}, {0, 0}, view.at(0, {}), true, false);
    EXPECT_EQ(band.selectionRect(), QRectF(0, 4, 10, 6));
    // A press outside with nothing selected drops the rectangle.
    EXPECT_FALSE(band.grab(view, {300, 300}, band.selectionRect(), false));
    EXPECT_FALSE(band.hasSelectionRect());
}

TEST_F(EditingToolsOnPage, TheHandScrollsWithTheContentAndOptionZooms)
{
    // Covers the hand tool's three gestures: a plain drag scrolls, a click with Alt zooms in, or
    // out with Control as well, and a drag with Alt zooms to a rectangle.
    MouseDispatch dispatch(view);
    dispatch.setPaletteItem(ToolState::hand);
    drag(dispatch, {200, 200}, {220, 190});
    ASSERT_FALSE(view.scrolled.isEmpty());
    QPointF total;
    // The scrolling may arrive in several pieces, so only the sum is compared. Its y points down,
    // unlike page space: the pointer went from 200 down to 190 and the area moves up, which is
    // -10.
    for (const QPointF &d : view.scrolled)
        total += d;
    // The pointer went right and down on screen: the visible area goes left and up.
    EXPECT_EQ(total, QPointF(-20, -10));

    // Press and release are (3, 2) apart, which still counts as a click and not as a rectangle.
    dispatch.mouseDown(view.at(0, {200, 200}, Qt::AltModifier));
    dispatch.mouseUp(view.at(0, {203, 202}, Qt::AltModifier));
    dispatch.mouseDown(view.at(0, {200, 200}, Qt::AltModifier | Qt::ControlModifier));
    dispatch.mouseUp(view.at(0, {200, 200}, Qt::AltModifier | Qt::ControlModifier));
    drag(dispatch, {100, 100}, {300, 300}, Qt::AltModifier);
    EXPECT_EQ(view.zooms, (QStringList{u"in"_s, u"out"_s, u"rect"_s}));
}

TEST_F(EditingToolsOnPage, ClicksSelectToggleAndGrabHandles)
{
    // Clicks with the edit tool go through the dispatcher first; after that the selection is
    // called directly, to see what a hit reports.
    MouseDispatch dispatch(view);
    dispatch.setPaletteItem(ToolState::edit);
    QSignalSpy changes(&dispatch.selection(), &ObjectSelection::selectionChanged);
    dispatch.mouseDown(view.at(0, {150, 120}));
    dispatch.mouseUp(view.at(0, {150, 120}));
    EXPECT_EQ(dispatch.selection().items(), ObjectSelection::Items{first});
    // The number of signals for one click is left open; at least one must come.
    EXPECT_GE(changes.count(), 1);

    // A handle of the selected picture grabs it and keeps the selection.
    const ObjectSelection::Hit handle = dispatch.selection().selectItemAt(view, 0, {100, 100}, false);
    // The hit names the object whose handle was caught, and selected is false because the
    // selection was not altered.
    EXPECT_FALSE(handle.selected);
    EXPECT_EQ(handle.controlPointItem, first);
    EXPECT_EQ(dispatch.selection().items(), ObjectSelection::Items{first});

    // Toggling on empty page area changes nothing; without toggling it empties the selection.
    EXPECT_FALSE(dispatch.selection().selectItemAt(view, 0, {500, 500}, true).selected);
    EXPECT_EQ(dispatch.selection().items().size(), 1);
    EXPECT_TRUE(dispatch.selection().selectItemAt(view, 0, {350, 120}, true).selected);
    EXPECT_EQ(dispatch.selection().items(), (ObjectSelection::Items{first, second}));
    // A band with toggling drops the selected objects inside it and keeps those outside.
    EXPECT_EQ(dispatch.selection().itemsSelectedBySelectionRect(view, 0, {90, 90, 50, 50}, true),
              ObjectSelection::Items{second});
    // The band query above only returned a list, so both pictures are still selected until this
    // click on empty page area. That band, from 90 to 140, covered just part of the first picture,
    // which was enough to count as inside.
    dispatch.selection().selectItemAt(view, 0, {500, 500}, false);
    EXPECT_FALSE(dispatch.selection().hasSelection());
}

TEST_F(EditingToolsOnPage, SnapshotsRestoreAsManyObjectsAsAreSelected)
{
    ObjectSelection selection;
    selection.selectNoChange({first, second});
    // The snapshot holds positions by their place in the selection, without tying them to
    // particular objects. Whoever restores it must have the same objects selected in the same
    // order.
    const ObjectSelection::Positions before = selection.positionsOfSelection();
    first->geometry().transform(QTransform::fromTranslate(10, 0));
    second->geometry().transform(QTransform::fromTranslate(10, 0));
    // Only one object is selected when two positions are restored, so the surplus one is ignored:
    // first returns to 100 while second stays at 310.
    selection.selectNoChange({first});
    selection.setPositionsOfSelection(before);
    EXPECT_EQ(first->geometry().drawnBounds(), QRectF(100, 100, 100, 50));
    EXPECT_EQ(second->geometry().drawnBounds(), QRectF(310, 100, 100, 50));
}

TEST_F(EditingToolsOnPage, ACornerHandleResizesAsOneScaleStep)
{
    MouseDispatch dispatch(view);
    dispatch.setPaletteItem(ToolState::edit);
    dispatch.selection().select({first});
    // The upper-right corner (200, 150) dragged to (250, 200): twice as high, 1.5 times as wide.
    drag(dispatch, {200, 150}, {250, 200});
    // The lower-left corner stays fixed at (100, 100). The factors are 150 / 100 = 1.5 and 100 /
    // 50 = 2.
    EXPECT_EQ(first->geometry().drawnBounds(), QRectF(100, 100, 150, 100));
    EXPECT_EQ(view.undoManager().undoActionName(), u"FolvexMenuScale"_s);
    // A single undo must bring back the starting size, although the drag consisted of a move and a
    // release.
    view.undoManager().undo();
    EXPECT_EQ(first->geometry().drawnBounds(), QRectF(100, 100, 100, 50));
    view.undoManager().redo();
    EXPECT_EQ(first->geometry().drawnBounds(), QRectF(100, 100, 150, 100));

    // The right side scales one axis only; Shift with a ratio of 1.5 scales both.
    first->geometry().setRectControlPointsOrigin({100, 100}, {200, 150}, 0);
    // The press is on the middle of the right side. The 15 points of upward movement are ignored
    // and the height stays 50.
    drag(dispatch, {200, 125}, {250, 140});
    EXPECT_EQ(first->geometry().drawnBounds(), QRectF(100, 100, 150, 50));
    first->geometry().setRectControlPointsOrigin({100, 100}, {200, 150}, 0);
    // The factors are 1.5 and 60 / 50 = 1.2, close enough for Shift to use the larger one for
    // both: 150 x 75.
    drag(dispatch, {200, 150}, {250, 160}, Qt::ShiftModifier);
    EXPECT_EQ(first->geometry().drawnBounds(), QRectF(100, 100, 150, 75));
}

TEST_F(EditingToolsOnPage, ALockedObjectHoldsTheWholeSelection)
{
    MouseDispatch dispatch(view);
    dispatch.setPaletteItem(ToolState::edit);
    dispatch.selection().select({first, second});
    // The drag starts on the first picture, which is not locked itself. One locked member of the
    // selection is enough to stop the move, and no undo step is registered.
    second->storedForm().setLocked(true);
    drag(dispatch, {150, 120}, {180, 150});
    EXPECT_EQ(first->geometry().drawnBounds(), QRectF(100, 100, 100, 50));
    EXPECT_FALSE(view.undoManager().canUndo());
}

TEST_F(EditingToolsOnPage, ARectangleDrawnUpAndLeftIsNormalisedAndATinyOneGetsTheDefaultSize)
{
    MouseDispatch dispatch(view);
    dispatch.setPaletteItem(ToolState::rectangleShape);
    drag(dispatch, {400, 400}, {350, 300});
    const auto drawn = page->imprints()->last();
    EXPECT_EQ(drawn->geometry().drawnBounds(), QRectF(350, 300, 50, 100));
    // Making an object ends the drawing tool: the edit tool comes back with the new object
    // selected, ready to be adjusted.
    EXPECT_EQ(dispatch.toolState().paletteState(), ToolState::edit);
    EXPECT_EQ(dispatch.selection().items(), ObjectSelection::Items{drawn});

    dispatch.setPaletteItem(ToolState::rectangleShape);
    // Press and release are one point apart in each direction, too small for a wanted rectangle,
    // so the size becomes 96 x 16.
    dispatch.mouseDown(view.at(0, {400, 600}));
    dispatch.mouseUp(view.at(0, {401, 601}));
    EXPECT_EQ(page->imprints()->last()->geometry().drawnBounds().size(), QSizeF(96, 16));
    // One undo removes the new object completely, which makes the earlier rectangle the last one
    // again.
    view.undoManager().undo();
    EXPECT_EQ(page->imprints()->last(), drawn);
}

TEST_F(EditingToolsOnPage, ALockedToolStaysChosenAfterMakingAnObject)
{
    MouseDispatch dispatch(view);
    bool locked = true;
    // The query captures the flag by reference, so changing the flag below takes effect without
    // setting the query again. The second drag still draws because the rectangle tool was kept.
    dispatch.setToolLockedQuery([&locked] { return locked; });
    dispatch.setPaletteItem(ToolState::rectangleShape);
    drag(dispatch, {400, 400}, {350, 300});
    EXPECT_EQ(dispatch.toolState().paletteState(), ToolState::rectangleShape);
    locked = false;
    drag(dispatch, {100, 400}, {150, 300});
    EXPECT_EQ(dispatch.toolState().paletteState(), ToolState::edit);
}

TEST_F(EditingToolsOnPage, AShiftLineSnapsToTheAxisOrToFortyFiveDegrees)
{
    MouseDispatch dispatch(view);
    dispatch.setPaletteItem(ToolState::line);
    // A rise of 10 over 100 is flattened, and the end goes to (200, 100).
    drag(dispatch, {100, 100}, {200, 110}, Qt::ShiftModifier);
    EXPECT_EQ(page->imprints()->last()->geometry().controlPoints().points(), (QList<QPointF>{{100, 100}, {200, 100}}));
    // The line tool has to be chosen again, because finishing the first line switched back to the
    // edit tool.
    dispatch.setPaletteItem(ToolState::line);
    drag(dispatch, {100, 300}, {200, 280}, Qt::ShiftModifier);
    // A fall of 20 over 100 is too steep for the axis, so it becomes 100 and the end goes to (200,
    // 200).
    EXPECT_EQ(page->imprints()->last()->geometry().controlPoints().points(), (QList<QPointF>{{100, 300}, {200, 200}}));
}

TEST_F(EditingToolsOnPage, SelectionDrawingLeavesThePainterAsItFoundIt)
{
    MouseDispatch dispatch(view);
    dispatch.setPaletteItem(ToolState::edit);
    dispatch.selection().select({first});
    QImage image(612, 792, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    // Page space (y up) onto the image.
    painter.setTransform(QTransform(1, 0, 0, -1, 0, 792));
    // An unusual pen makes a change visible: if the drawing code set its own pen without restoring
    // it, the comparison below would fail.
    const QPen pen(Qt::green, 3);
    painter.setPen(pen);
    SelectionPainter::drawPage(painter, dispatch, 0, 1, {});
    EXPECT_EQ(painter.pen(), pen);
    painter.end();
    // A handle framed in the selection's blue on the picture's corner at (100, 100).
    int framed = 0;
    // Looks at 9 x 9 pixels around the corner, which is at row 792 - 100 = 692. White, black and
    // the picture's red fail the blue test, so the count rises only on the handle's colour.
    for (int y = 792 - 104; y <= 792 - 96; ++y)
        for (int x = 96; x <= 104; ++x)
            framed += qBlue(image.pixel(x, y)) > qRed(image.pixel(x, y)) + 40;
    EXPECT_GT(framed, 0);
    // The point (150, 300) lies well above the selected picture, so the drawing must not have
    // touched it.
    EXPECT_EQ(image.pixel(150, 792 - 300), qRgb(255, 255, 255));
}

TEST_F(EditingToolsOnPage, OnTheGridAMoveGoesFromGridPointToGridPoint)
{
    view.m_settings.snapToGrid = true;
    MouseDispatch dispatch(view);
    dispatch.setPaletteItem(ToolState::edit);
    // From (150, 130), on the grid (144, 126), to (200, 110), on the grid (198, 108).
    drag(dispatch, {150, 130}, {200, 110});
    // The grid points differ by (54, -18), and this is added to the picture's corner at (100,
    // 100). The pointer is snapped, not the picture: 154 and 82 are no multiples of 18.
    EXPECT_EQ(first->geometry().drawnBounds(), QRectF(154, 82, 100, 50));
}

TEST_F(EditingToolsOnPage, APolygonTakesAVertexPerPressAndClosesOnADoubleClick)
{
    MouseDispatch dispatch(view);
    dispatch.setPaletteItem(ToolState::polygon);
    // Repeats a press and release at one point with a given click count; a count of 2 marks the
    // second press of a double click.
    const auto press = [&](QPointF at, int clicks) {
        dispatch.mouseDown(view.at(0, at, {}, clicks));
        dispatch.mouseUp(view.at(0, at, {}, clicks));
    };
    press({100, 300}, 1);
    press({200, 300}, 1);
    ASSERT_TRUE(dispatch.creation().isPolygon());
    // A double click arrives as two presses at the same point. The first one adds the vertex, the
    // second closes the outline.
    press({200, 400}, 1);
    press({200, 400}, 2);
    EXPECT_FALSE(dispatch.creation().isCreating());
    // The cast gives null if the last object is of another class, and the assertion stops the test
    // before the path is read.
    const auto polygon = std::dynamic_pointer_cast<RZPDFStrokeImprint>(page->imprints()->last());
    ASSERT_TRUE(polygon);
    EXPECT_EQ(polygon->bezierPath().elements().last().kind, RZBezierPath::Kind::Close);
    EXPECT_EQ(dispatch.toolState().paletteState(), ToolState::edit);
}

TEST_F(EditingToolsOnPage, ToolChangesKeepTheSelectionTheToolWorksWith)
{
    MouseDispatch dispatch(view);
    dispatch.setPaletteItem(ToolState::edit);
    dispatch.selection().select({first});
    // Sets up an object selection and a text selection at once, so that each tool has something to
    // keep and something to drop.
    dispatch.textSelection().setStream({0, 0, 0, 3});
    // The edit tool is already chosen, so the text selection must go even though the tool does not
    // change.
    dispatch.toolState().setPaletteState(ToolState::edit);
    EXPECT_TRUE(dispatch.selection().hasSelection());
    EXPECT_FALSE(dispatch.textSelection().hasStreamSelection());

    dispatch.textSelection().setStream({0, 0, 0, 3});
    dispatch.toolState().setPaletteState(ToolState::selectText);
    EXPECT_FALSE(dispatch.selection().hasSelection());
    EXPECT_TRUE(dispatch.hasTextSelection());
    // The same tool again still clears what it does not work with.
    dispatch.selection().selectNoChange({first});
    dispatch.toolState().setPaletteState(ToolState::selectText);
    EXPECT_FALSE(dispatch.selection().hasSelection());
}

TEST_F(EditingToolsOnPage, TheRectangleToolDarkensTheRestOfThePageAndLabelsTheDistances)
{
    MouseDispatch dispatch(view);
    dispatch.setPaletteItem(ToolState::selectRect);
    drag(dispatch, {100, 400}, {300, 600});
    ASSERT_EQ(dispatch.band().selectionRect(), QRectF(100, 400, 200, 200));
    QImage image(612, 792, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setTransform(QTransform(1, 0, 0, -1, 0, 792));
    SelectionPainter::drawPage(painter, dispatch, 0, 1, {});
    painter.end();
    // Converts a height in page space to an image row, with the same flip as the painter's
    // transform.
    const auto y = [](double pageY) { return int(792 - pageY); };
    EXPECT_EQ(image.pixel(200, y(500)), qRgb(255, 255, 255));
    // A point far outside the rectangle was white before and must now be clearly darker, while the
    // inside, checked just above, keeps its white.
    EXPECT_LT(qGray(image.pixel(20, y(20))), 200);
    // The top label sits above the rectangle's top edge, centred.
    int dark = 0;
    // The area is centred on the rectangle's middle at x = 200 and covers rows 180 to 190, just
    // above the top edge at row 192.
    for (int x = 170; x < 230; ++x)
        for (int py = y(612); py < y(601); ++py)
            dark += qGray(image.pixel(x, py)) < 60;
    EXPECT_GT(dark, 0);
}

TEST_F(EditingToolsOnPage, PredicatesAndImageLocking)
{
    ObjectSelection selection;
    selection.selectNoChange({first});
    EXPECT_TRUE(selection.hasSingleImageSelected());
    EXPECT_FALSE(selection.hasSingleTextItemSelected() || selection.hasAtLeastOneTextItemSelected());
    // Whether a selection can be copied is asked per page: the picture is on page 1, so the same
    // selection gives false for the second page.
    EXPECT_TRUE(selection.hasCopyableSelection(*page));
    EXPECT_FALSE(selection.hasCopyableSelection(*document->pageAtIndex(1)));
    selection.selectNoChange({first, second});
    EXPECT_FALSE(selection.hasSingleImageSelected());

    // A picture covering most of the page locks in mode 1; the small ones do not.
    const auto large = addPicture(page, {0, 0});
    // The large picture covers 600 x 700 of 612 x 792, about 87 percent, against about 1 percent
    // for each small one.
    large->geometry().setRectControlPointsOrigin({0, 0}, {600, 700}, 0);
    ObjectSelection::lockImagesInPage(*page, 1);
    EXPECT_TRUE(large->storedForm().locked());
    EXPECT_FALSE(first->storedForm().locked());
    // Mode 2 locks the small pictures too, and mode 0 afterwards releases what the earlier calls
    // locked.
    ObjectSelection::lockImagesInPage(*page, 2);
    EXPECT_TRUE(first->storedForm().locked() && second->storedForm().locked());
    ObjectSelection::lockImagesInPage(*page, 0);
    EXPECT_FALSE(first->storedForm().locked() || large->storedForm().locked());
}

TEST_F(EditingToolsOnPage, TheDuplicatingModifierIsASetting)
{
    // Window managers often take Alt+drag: Meta duplicates instead, and Alt only moves.
    view.m_settings.duplicateModifier = Qt::MetaModifier;
    MouseDispatch dispatch(view);
    dispatch.setPaletteItem(ToolState::edit);
    // The move up by 100 puts the picture at heights 200 to 250, which is why the next press is at
    // 220.
    drag(dispatch, {150, 120}, {150, 220}, Qt::AltModifier);
    EXPECT_EQ(view.undoManager().undoActionName(), u"FolvexMenuMove"_s);
    EXPECT_EQ(page->imprints()->size(), 2);
    // The press carries no modifier; Meta comes with the move and the release, so duplicating is
    // decided during the drag and not at the press.
    dispatch.mouseDown(view.at(0, {150, 220}));
    dispatch.mouseDragged(view.at(0, {150, 260}, Qt::MetaModifier | Qt::ControlModifier));
    dispatch.mouseUp(view.at(0, {150, 300}, Qt::MetaModifier | Qt::ControlModifier));
    EXPECT_EQ(view.undoManager().undoActionName(), u"FolvexMenuDuplicate"_s);
    EXPECT_EQ(page->imprints()->size(), 3);
}

TEST(RZPDFGuides, EdgesFindTheNearestGuideStrictlyWithinReach)
{
    RZPDFGuides guides;
    // The baselines are at heights 700 and 680. They give no vertical guide for the 72, although
    // the rectangle's centre at x = 70 is only 2 away from it.
    guides.addGuidesForBaselines({{700, 72}, {680, 72}});
    // All edges and the centre look; the nearest wins; 5 units away is out of reach.
    guides.setRect({60, 690, 20, 8});
    EXPECT_EQ(guides.closestVerticalGuide(), std::nullopt);
    const auto horizontal = guides.closestHorizontalGuide();
    ASSERT_TRUE(horizontal);
    EXPECT_EQ(horizontal->coordinate, 700);
    // The top edge at 698 is 2 below the guide, and the positive offset means moving up.
    EXPECT_EQ(horizontal->offset, 2);
    // Only the lower edge looks, and 685 is exactly 5 from 680, which is already out of reach.
    guides.setRect({60, 685, 20, 10}, SnapGuides::Edge::all, SnapGuides::Edge::low);
    EXPECT_EQ(guides.closestHorizontalGuide(), std::nullopt);
    // Only the upper edge looks: 696 is 4 below 700.
    guides.setRect({60, 685, 20, 11}, SnapGuides::Edge::all, SnapGuides::Edge::high);
    EXPECT_EQ(guides.closestHorizontalGuide()->offset, 4);
    // This search has no limit of its own: it returns the nearest baseline even at a distance of
    // 30, so a caller that wants a limit must test the distance.
    const auto baseline = guides.closestBaselineGuideToPoint({0, 650});
    ASSERT_TRUE(baseline);
    EXPECT_EQ(baseline->guide.coordinate, 680);
    EXPECT_EQ(baseline->distance, 30);
}

TEST_F(EditingToolsOnPage, AMoveSnapsToAnotherObjectsEdgeAndShowsTheGuideUntilRelease)
{
    MouseDispatch dispatch(view);
    dispatch.setPaletteItem(ToolState::edit);
    // The right edge reaches 297, within reach of the other picture's left edge at 300.
    dispatch.mouseDown(view.at(0, {150, 120}));
    // The events are sent one by one instead of through drag(), because the shown guide must be
    // read before the release clears it.
    dispatch.mouseDragged(view.at(0, {198.5, 120}));
    dispatch.mouseDragged(view.at(0, {247, 120}));
    // The pointer moved 97, which puts the right edge at 297. The guide adds 3, so the picture
    // ends at 300, touching its neighbour.
    EXPECT_EQ(first->geometry().drawnBounds(), QRectF(200, 100, 100, 50));
    EXPECT_EQ(dispatch.snap().shownGuides().page, 0);
    EXPECT_EQ(dispatch.snap().shownGuides().vertical, 300);
    dispatch.mouseUp(view.at(0, {247, 120}));
    EXPECT_EQ(first->geometry().drawnBounds(), QRectF(200, 100, 100, 50));
    EXPECT_FALSE(dispatch.snap().shownGuides().vertical);
    EXPECT_FALSE(dispatch.snap().hasGuides());
    // Puts the picture back at x = 100, so that the same drag can be repeated without guides.
    view.undoManager().undo();

    // Command turns the guides off for the drag.
    dispatch.mouseDown(view.at(0, {150, 120}));
    dispatch.mouseDragged(view.at(0, {198.5, 120}, Qt::ControlModifier));
    dispatch.mouseUp(view.at(0, {247, 120}, Qt::ControlModifier));
    // Without guides the picture moves by exactly the pointer's 97.
    EXPECT_EQ(first->geometry().drawnBounds(), QRectF(197, 100, 100, 50));
}

TEST_F(EditingToolsOnPage, ResizesAndNewShapesSnapTheirDraggedEdgeToGuides)
{
    MouseDispatch dispatch(view);
    dispatch.setPaletteItem(ToolState::edit);
    dispatch.selection().select({first});
    // The right side dragged to 297 lands on the other picture's left edge.
    drag(dispatch, {200, 125}, {297, 125});
    EXPECT_EQ(first->geometry().drawnBounds(), QRectF(100, 100, 200, 50));
    EXPECT_EQ(view.undoManager().undoActionName(), u"FolvexMenuScale"_s);
    // Only the dragged edge looks: the fixed left edge near no guide, the right one too far.
    first->geometry().setRectControlPointsOrigin({100, 100}, {200, 150}, 0);
    // The right edge stops at 290, 10 away from the guide, so it stays where the pointer left it.
    drag(dispatch, {200, 125}, {290, 125});
    EXPECT_EQ(first->geometry().drawnBounds(), QRectF(100, 100, 190, 50));

    // A new rectangle's corner lands on the guide as well.
    dispatch.setPaletteItem(ToolState::rectangleShape);
    drag(dispatch, {450, 400}, {302, 260});
    // The corner's x goes from 302 to 300, while its y of 260 is near no guide and stays. With the
    // start at (450, 400) this gives 150 x 140.
    EXPECT_EQ(page->imprints()->last()->geometry().drawnBounds(), QRectF(300, 260, 150, 140));
}

TEST(SnapEngine, TheTextToolShowsTheBaselineWithinReachWhileHovering)
{
    // The text is placed at (72, 700), so its baseline is at height 700.
    const auto document = ModelFixtures::opened(
        PdfBuilder::withPages({{612, 792, "BT /F1 12 Tf 72 700 Td (Alpha) Tj ET"}}).build());
    FakePageView view{document};
    MouseDispatch dispatch(view);
    // Sends one move without a button pressed and returns what the snapping then holds as the
    // closest baseline.
    const auto hover = [&](double y) {
        const PointerEvent event = view.at(0, {100, y});
        dispatch.mouseMoved(&event);
        return dispatch.snap().closestBaseline();
    };
    // Other tools show none.
    EXPECT_FALSE(hover(704));
    dispatch.setPaletteItem(ToolState::textImprint);
    const auto near = hover(704.9);
    ASSERT_TRUE(near);
    EXPECT_EQ(near->guide.coordinate, 700);
    EXPECT_EQ(dispatch.snap().shownGuides().horizontal, 700);
    // At 705 the distance is exactly 5, so the baseline is dropped and the guide shown at 704.9
    // disappears.
    EXPECT_FALSE(hover(705));
    EXPECT_FALSE(dispatch.snap().shownGuides().horizontal);
    // The reach extends to both sides: 697 is 3 below the baseline.
    EXPECT_TRUE(hover(697));
    // Leaving the view or changing the tool takes the guides away.
    dispatch.mouseMoved(nullptr);
    // A null event means that the pointer has left the view, and neither the baseline nor the
    // guides may remain.
    EXPECT_FALSE(dispatch.snap().closestBaseline());
    EXPECT_FALSE(dispatch.snap().hasGuides());
}
