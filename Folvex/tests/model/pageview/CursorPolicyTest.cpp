/*
 * Checks which cursor rectangles a view registers for a given tool, modifier keys, pressed buttons
 * and selection. Each test fills a CursorState, passes it to CursorPolicy::resetCursorRects and
 * reads back the rectangles in the order they were registered. The text tools depend on the page's
 * text having been read, so their helper calls computeSelectables first; the other tools are
 * tested with plain rectangles and no document. Rectangles come back in view coordinates, which is
 * the page position plus the origin of pageRect.
 */
#include "model/ModelFixtures.h"
#include "model/pageview/PageViewFixtures.h"

#include "model/document/RZPDFDocument.h"
#include "model/imprints/RZPDFImprint.h"
#include "model/page/RZPDFPage.h"
#include "services/pageview/CursorPolicy.h"

#include <QBPDFKit/page/QBPDFPage.h>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using RZCursorTable::Cursor;

namespace {

const QRectF letterPage(0, 0, 612, 792);

// The content stream has to select its font as /F1, the one name in the page's resources.
std::shared_ptr<RZPDFDocument> pageWithText(const QByteArray &content)
{
    PdfBuilder pdf = ModelFixtures::onePage("/MediaBox [0 0 612 792] /Resources << /Font << /F1 5 0 R >> >>", content);
    pdf.set(5, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    return ModelFixtures::opened(pdf.build());
}

// Reads the page's text before building the state; without that step the policy returns no
// rectangles and asks for preparation. View, visible part and page share one rectangle, so the
// page sits at the view's origin.
CursorState textToolOn(const std::shared_ptr<RZPDFPage> &page)
{
    CursorPolicy::computeSelectables(*page->pdfPage());
    CursorState state;
    state.paletteState = 3;
    state.bounds = state.visibleRect = state.pageRect = letterPage;
    state.editingPage = page;
    return state;
}

// Keeps the order of registration, so comparing two lists checks the order of the cursors as well
// as their kinds.
QList<CursorChoice> cursorsOf(const CursorRects &rects)
{
    QList<CursorChoice> cursors;
    for (const CursorRect &each : rects.rects())
        cursors.append(each.cursor);
    return cursors;
}

// A plain page object over a rectangle.
class BoxImprint : public RZPDFImprint
{
public:
    explicit BoxImprint(const QRectF &rect) : RZPDFImprint(nullptr, nullptr)
    {
        // Two opposite corners define the box. QRectF's bottomRight is exactly left + width and
        // top + height, unlike that of the integer QRect.
        geometry().setRectControlPointsOrigin(rect.topLeft(), rect.bottomRight(), 0);
    }
};

std::shared_ptr<RZPDFImprint> box(const QRectF &rect)
{
    return std::make_shared<BoxImprint>(rect);
}

} // namespace

TEST(CursorPolicy, ManyLinesRegisterOnlyVisibleRectanglesUpToTheCap)
{
    QByteArray content = "BT /F1 1 Tf 14 TL 72 780 Td";
    for (int line = 0; line < 500; ++line)
        content += " (line " + QByteArray::number(line) + ") Tj 0 -1.5 Td";
    const auto document = pageWithText(content + " ET");
    CursorState state = textToolOn(document->pageAtIndex(0));
    ASSERT_EQ(state.editingPage->pdfPage()->baselines().size(), 500);
    // About (780 - 200) / 1.5 = 386 lines fall in this part, enough to reach the cap.
    state.visibleRect = QRectF(0, 200, 612, 592);
    const auto result = CursorPolicy::resetCursorRects(state);
    EXPECT_FALSE(result.needsSelectionPreparation);
    EXPECT_EQ(result.rects.rects().size(), CursorRects::kMaximumCount);
    for (const CursorRect &each : result.rects.rects())
        EXPECT_TRUE(each.rect.intersects(state.visibleRect));

    // A band 10 units high holds about 10 / 1.5, or 7 lines; the bound of 20 leaves room for line
    // height and margins.
    state.visibleRect = QRectF(0, 700, 612, 10);
    const qsizetype few = CursorPolicy::resetCursorRects(state).rects.rects().size();
    EXPECT_GT(few, 0);
    EXPECT_LT(few, 20);
}

TEST(CursorPolicy, TextToolShowsLinesLinksAndTheCrosshairWithOption)
{
    const auto document = pageWithText("BT /F1 12 Tf 72 700 Td (see http://example.com/page now) Tj 0 -20 Td (plain) Tj ET");
    CursorState state = textToolOn(document->pageAtIndex(0));
    // The address is ordinary text with no link annotation, so the hand depends on this switch.
    state.useDetectedLinks = true;
    const auto lines = CursorPolicy::resetCursorRects(state);
    // The address line: I-beam before, hand over the address, I-beam after; then the plain line.
    EXPECT_EQ(cursorsOf(lines.rects),
              (QList<CursorChoice>{Cursor::Hand, Qt::IBeamCursor, Qt::IBeamCursor, Qt::IBeamCursor}));
    const QRectF hand = lines.rects.rects().at(0).rect;
    const QRectF before = lines.rects.rects().at(1).rect;
    EXPECT_LT(before.left(), hand.left());
    // The I-beam piece is taller by the margin once above and once below, while the hand keeps to
    // the address itself.
    EXPECT_NEAR(before.height(), hand.height() + 2 * CursorPolicy::kLineMargin, 0.01);

    state.modifiers = Qt::AltModifier;
    const auto option = CursorPolicy::resetCursorRects(state);
    ASSERT_EQ(option.rects.rects().size(), 1);
    EXPECT_EQ(option.rects.rects().at(0).cursor, CursorChoice(Qt::CrossCursor));
    EXPECT_EQ(option.rects.rects().at(0).rect, letterPage);

    // Text not read yet: nothing, and the view prepares the page first.
    const auto fresh = pageWithText("BT /F1 12 Tf 72 700 Td (fresh) Tj ET");
    // The copy still carries the Alt modifier, so even the crosshair, which needs no lines, waits
    // for the text.
    CursorState unprepared = state;
    unprepared.editingPage = fresh->pageAtIndex(0);
    const auto waiting = CursorPolicy::resetCursorRects(unprepared);
    EXPECT_TRUE(waiting.needsSelectionPreparation);
    EXPECT_TRUE(waiting.rects.rects().isEmpty());
}

TEST(CursorPolicy, RectangleToolHandlesSurroundTheRegion)
{
    CursorState state;
    state.paletteState = 4;
    state.bounds = state.visibleRect = QRectF(0, 0, 1000, 1000);
    // The page's origin shifts the selection from (100, 100) to (110, 120) in the view, and the
    // expected rectangles below follow from that.
    state.pageRect = QRectF(10, 20, 612, 792);
    state.selectionRect = QRectF(100, 100, 200, 100);
    const auto alone = CursorPolicy::resetCursorRects(state);
    // Crosshair, grab, four corners, four edges.
    ASSERT_EQ(alone.rects.rects().size(), 10);
    EXPECT_EQ(alone.rects.rects().at(1).cursor, CursorChoice(Cursor::Grab));
    // The grab area is the shifted selection drawn in by 3 on each side: 110 + 3, 120 + 3, 200 - 6
    // and 100 - 6.
    EXPECT_EQ(alone.rects.rects().at(1).rect, QRectF(113, 123, 194, 94));
    // Corner 0 is a square of 10 centred on (110, 120). The edges fill the gap between corners, so
    // edge 4 runs from 115 to 305 and is 190 long.
    EXPECT_EQ(alone.rects.handleRect(0), QRectF(105, 115, 10, 10));
    EXPECT_EQ(alone.rects.handleRect(4), QRectF(115, 118, 190, 5));
    EXPECT_EQ(alone.rects.handleRect(6), QRectF(108, 125, 5, 90));

    state.lastSelectedBounds = QRectF(150, 50, 300, 100);
    const auto withObject = CursorPolicy::resetCursorRects(state);
    ASSERT_EQ(withObject.rects.rects().size(), 9);
    // This handle is centred on (310, 170), or (300, 150) on the page: the far corner of the
    // overlap between the region and the object's bounds.
    EXPECT_EQ(withObject.rects.handleRect(1), QRectF(305, 165, 10, 10));

    // With the button down the handles go and one rectangle remains.
    state.pressedButtons = Qt::LeftButton;
    EXPECT_EQ(CursorPolicy::resetCursorRects(state).rects.rects().size(), 1);
}

TEST(CursorPolicy, TheSecondPaneRefusesEditingButNotTheHandOrMeasuring)
{
    CursorState state;
    state.secondPane = true;
    state.bounds = state.visibleRect = state.pageRect = letterPage;
    // The selected object would give tool 1 its handles, so the single forbidden cursor below
    // shows that the second pane suppresses them.
    state.selectedObjects = {box({100, 100, 200, 100})};
    const struct
    {
        int tool;
        QList<CursorChoice> cursors;
    } cases[] = {
        {1, {Qt::ForbiddenCursor}},
        {6, {}},
        {7, {Qt::OpenHandCursor}},
        {1001, {Qt::ForbiddenCursor}},
    };
    for (const auto &c : cases) {
        state.paletteState = c.tool;
        EXPECT_EQ(cursorsOf(CursorPolicy::resetCursorRects(state).rects), c.cursors) << c.tool;
    }

    state.secondPane = false;
    state.paletteState = 7;
    state.modifiers = Qt::AltModifier | Qt::ControlModifier;
    EXPECT_EQ(cursorsOf(CursorPolicy::resetCursorRects(state).rects), QList<CursorChoice>{Cursor::ZoomOut});
    state.paletteState = 1;
    // The same selection now yields four corners and four sides, although the two modifiers are
    // still set.
    EXPECT_EQ(CursorPolicy::resetCursorRects(state).rects.rects().size(), 8);
}

TEST(CursorPolicy, SelectedObjectsRegisterResizeCursorsOnTheirHandles)
{
    CursorState state;
    state.paletteState = 1;
    state.bounds = state.visibleRect = QRectF(-100, -100, 1000, 1000);
    state.pageRect = QRectF(50, 20, 612, 792);
    // Handle sizes are divided by the scale, so 7 pixels become 3.5 units, reaching 1.75 to either
    // side of a corner.
    state.scale = 2;
    state.selectedObjects = {box({100, 100, 200, 100}), box({400, 400, 3, 100})};
    const CursorRects rects = CursorPolicy::resetCursorRects(state).rects;
    // Corners alternate between the two diagonals; upright sides resize across, flat ones up
    // and down; the box under 5 points wide has no handles.
    EXPECT_EQ(cursorsOf(rects), (QList<CursorChoice>{Cursor::NESW, Cursor::ResizeLeftRight, Cursor::NWSE,
                                                     Cursor::ResizeUpDown, Cursor::NESW, Cursor::ResizeLeftRight,
                                                     Cursor::NWSE, Cursor::ResizeUpDown}));
    // A handle is 7 screen pixels wide, centred on its corner, on the page where it is shown.
    EXPECT_EQ(rects.rects().at(0).rect, QRectF(150 - 1.75, 120 - 1.75, 3.5, 3.5));
    const QRectF leftSide = rects.rects().at(1).rect;
    // The side fills the space between two corner handles: it starts at 120 + 1.75 and is 100 -
    // 3.5 = 96.5 long.
    EXPECT_EQ(leftSide, QRectF(148.25, 121.75, 3.5, 96.5));
    for (const CursorRect &each : rects.rects())
        EXPECT_TRUE(each.setOnMouseEntered);

    // While a handle is dragged the cursor stays what it is.
    state.draggingControlPoint = true;
    EXPECT_EQ(cursorsOf(CursorPolicy::resetCursorRects(state).rects), QList<CursorChoice>{CurrentCursor{}});
}

TEST(CursorPolicy, TheHighlighterCursorGivesWayWhileMarkingText)
{
    const auto document = pageWithText("BT /F1 12 Tf 72 700 Td (plain) Tj ET");
    CursorState state = textToolOn(document->pageAtIndex(0));
    state.paletteState = 5;
    // Only the last entry is compared, so whatever is registered before the highlighter is left
    // open.
    EXPECT_EQ(cursorsOf(CursorPolicy::resetCursorRects(state).rects).last(), CursorChoice(Cursor::Highlighter));
    state.pressedButtons = Qt::LeftButton;
    state.highlightWithinText = true;
    EXPECT_EQ(cursorsOf(CursorPolicy::resetCursorRects(state).rects), QList<CursorChoice>{Qt::IBeamCursor});
}

TEST(CursorPolicy, TextLinesOfAPageWhoseBoxIsOffsetSitOverTheirText)
{
    // The word "Folvex" lies at (72, 600) of the page's visible box, which starts at (100, 200).
    const auto document = ModelFixtures::opened(PageViewFixtures::offsetForm());
    CursorState state = textToolOn(document->pageAtIndex(0));
    state.pageRect = QRectF(30, 40, 612, 792);
    state.bounds = state.visibleRect = QRectF(0, 0, 700, 900);
    const CursorRects rects = CursorPolicy::resetCursorRects(state).rects;
    ASSERT_EQ(cursorsOf(rects), QList<CursorChoice>{Qt::IBeamCursor});
    // The point lies 28 units into the word and 5 above its baseline. Had the box's origin not
    // been subtracted, the line would sit 100 to the right and 200 higher and miss it.
    EXPECT_TRUE(rects.rects().at(0).rect.contains(QPointF(30 + 100, 40 + 605)));
}
