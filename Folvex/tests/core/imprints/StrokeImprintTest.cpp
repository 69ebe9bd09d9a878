/*
 * Tests freehand strokes, highlights and lines: how they are stored and read back, fitted into
 * their box, rendered as PDF content and kept within limits. stroke() builds a finished object the
 * way the page view does, and reread() passes its dictionary to a new engine object, so what
 * survives is what was really stored. The remaining tests check the renderer's operators and dash
 * patterns, the closing of polygons and the independence of copies.
 */
#include "model/imprints/RZPDFHighlightImprint.h"
#include "model/imprints/RZPDFLineImprint.h"
#include "model/imprints/RZPDFScribbleImprint.h"
#include "model/imprints/RZPDFStrokeRenderer.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/page/QBPDFImprint.h>
#include <QBPDFKit/page/QBPDFPage.h>

#include <gtest/gtest.h>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// The first point finds the path empty and starts it, and later ones add lines, so a list of n
// points gives n elements. Tests that look up elements by index rely on this.
RZBezierPath polyline(const QList<QPointF> &points)
{
    RZBezierPath path;
    for (const QPointF &p : points)
        path.isEmpty() ? path.moveTo(p) : path.lineTo(p);
    return path;
}

// A finished stroke of `paths` fitted to its paths, as the page view leaves one.
template <typename T = RZPDFStrokeImprint>
std::shared_ptr<T> stroke(const QList<RZBezierPath> &paths, float width = 2)
{
    // The setters run inside one initialization, so rendering waits for doneInitialization().
    // sizeToFit() has to follow the paths and the width, because the box reaches half a pen width
    // beyond the points.
    auto made = T::imprintWith(nullptr, nullptr);
    made->setBeingInitialized(true);
    made->setBezierPaths(paths);
    made->setStrokeWidthF(width);
    made->sizeToFit();
    made->doneInitialization();
    return made;
}

// The object a page would read back from the engine object's stored dictionary.
std::shared_ptr<RZPDFImprint> reread(const RZPDFImprint &imprint)
{
    // Just the dictionary is handed over, with no rendered content, so the class and the paths
    // must come from the stored keys.
    auto engine = std::make_shared<QBPDFImprint>(nullptr, QPointF());
    engine->setDictionary(*imprint.pdfImprint()->dictionary());
    return RZPDFImprint::imprintWith(engine, nullptr);
}

} // namespace

TEST(StrokeImprint, StoredStrokesEditAgainAfterReading)
{
    // The points span (10, 10) to (70, 80). With a pen of 2 the box grows by 1 on each side, to
    // (9, 9) and (71, 81), and reading back must not add that margin again.
    const auto original = stroke({polyline({{10, 10}, {50, 10}, {50, 40}}), polyline({{60, 60}, {70, 80}})});
    original->setFillColor(QBPDFColor::redColor());
    original->setPatternArray({3, 2});
    const auto back = std::dynamic_pointer_cast<RZPDFStrokeImprint>(reread(*original));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->className(), u"RZPDFStrokeImprint"_s);
    EXPECT_EQ(back->bezierPaths(), original->bezierPaths());
    EXPECT_EQ(back->strokeWidthF(), 2.0f);
    EXPECT_EQ(back->fillColor(), QBPDFColor::redColor());
    EXPECT_EQ(back->patternArray(), (QList<double>{3, 2}));
    EXPECT_EQ(back->geometry().drawnBounds(), QRectF(QPointF(9, 9), QPointF(71, 81)));
}

TEST(StrokeImprint, KindKeysMakeTheStrokeClasses)
{
    // A scribble has no stored kind of its own and comes back as the general stroke class, while a
    // highlight keeps its class and its layer of -1.
    const auto scribble = stroke<RZPDFScribbleImprint>({polyline({{0, 0}, {10, 5}, {20, 0}})});
    EXPECT_EQ(reread(*scribble)->className(), u"RZPDFStrokeImprint"_s);
    const auto highlight = stroke<RZPDFHighlightImprint>({polyline({{0, 0}, {10, 5}})}, 8);
    const auto highlightBack = reread(*highlight);
    EXPECT_EQ(highlightBack->className(), u"RZPDFHighlightImprint"_s);
    EXPECT_EQ(highlightBack->layer(), -1);

    const auto line = RZPDFLineImprint::imprintWith(nullptr, nullptr);
    line->setLineControlPointsOrigin({100, 100}, {300, 200});
    QVariantMap both = *line->pdfImprint()->dictionary();
    EXPECT_FALSE(both.contains(u"path"_s));
    // With both keys present the line wins, and its path comes from its end points; the short path
    // inserted here is ignored.
    both.insert(u"path"_s, u"0 0 m\n5 5 l\n"_s);
    auto engine = std::make_shared<QBPDFImprint>(nullptr, QPointF());
    engine->setDictionary(both);
    const auto lineBack = std::dynamic_pointer_cast<RZPDFLineImprint>(RZPDFImprint::imprintWith(engine, nullptr));
    ASSERT_TRUE(lineBack);
    EXPECT_EQ(lineBack->bezierPaths(), line->bezierPaths());
}

TEST(StrokeImprint, RenderingFitsThePathsIntoTheControlPointBox)
{
    // The box is 50 x 30 and the pen 4 wide, so the points are kept 2 inside it: they run from
    // (102, 102) to (148, 128). The two axes scale on their own, 10 to 46 across and 20 to 26 up,
    // while the pen keeps its width.
    const auto made = stroke({polyline({{0, 0}, {10, 0}, {10, 20}})}, 4);
    made->geometry().setRectControlPointsOrigin({100, 100}, {150, 130}, 0);
    const QList<RZBezierPath> drawn = made->renderedPaths();
    EXPECT_EQ(drawn[0].elements()[0].points[0], QPointF(102, 102));
    EXPECT_EQ(drawn[0].elements()[2].points[0], QPointF(148, 128));
    const auto content = made->pdfImprint()->document();
    ASSERT_TRUE(content);
    EXPECT_EQ(content->pageAtIndex(0)->mediaBox().size(), QSizeF(50, 30));
    EXPECT_EQ(made->pdfImprint()->size(), QSizeF(50, 30));
}

TEST(StrokeImprint, AHalfTurnRendersTheTurnedPaths)
{
    const auto made = stroke({polyline({{0, 0}, {40, 0}, {40, 10}})}, 2);
    const auto before = made->pdfImprint()->document();
    // Exactly half a turn about the box's centre, as a drag: the box keeps its size, so only
    // the rendering during the drag shows the turn.
    made->setDragType(1);
    // Maps (x, y) to (40 - x, 10 - y), so the first point (0, 0) should end up at (40, 10). The
    // box from (-1, -1) to (41, 11) lands on itself.
    made->geometry().transform(QTransform(-1, 0, 0, -1, 40, 10));
    made->setDragType(0);
    made->geometry().fixTransform();
    EXPECT_NE(made->pdfImprint()->document(), before);
    const QList<RZBezierPath> drawn = made->renderedPaths();
    EXPECT_NEAR(drawn[0].elements()[0].points[0].x(), 40, 1e-6);
    EXPECT_NEAR(drawn[0].elements()[0].points[0].y(), 10, 1e-6);
}

TEST(StrokeImprint, ContentIsVectorAndHighlightsMultiply)
{
    // Numbers are written without needless zeros and every operator ends its line, so equal paths
    // give equal bytes.
    EXPECT_EQ(RZPDFStrokeRenderer::pathOperators(polyline({{1.5, 2}, {3, 4.25}})), QByteArray("1.5 2 m\n3 4.25 l\n"));
    RZPDFStrokeRenderer::Style style;
    style.color = QBPDFColor::yellowColor();
    style.width = 8;
    style.multiply = true;
    const QByteArray pdf = RZPDFStrokeRenderer::dataWithPDF({polyline({{0, 0}, {10, 10}})}, QSizeF(20, 20), style);
    EXPECT_TRUE(pdf.contains("/BM /Multiply"));
    EXPECT_TRUE(QBPDFDocument::initWithData(pdf));
    // A default style needs no blend mode, so no graphics state is written to the file.
    EXPECT_FALSE(RZPDFStrokeRenderer::dataWithPDF({}, QSizeF(20, 20), {}).contains("/ExtGState"));
    // The page draws a highlighter stroke multiplying too, a plain stroke covering.
    const auto highlight = stroke<RZPDFHighlightImprint>({polyline({{0, 0}, {10, 5}})}, 8);
    ASSERT_EQ(highlight->snapshot()->drawing.steps.size(), 1);
    EXPECT_EQ(highlight->snapshot()->drawing.composition(), QPainter::CompositionMode_Multiply);
    const auto line = stroke<RZPDFScribbleImprint>({polyline({{0, 0}, {10, 5}})}, 8);
    EXPECT_EQ(line->snapshot()->drawing.composition(), QPainter::CompositionMode_SourceOver);
}

TEST(StrokeImprint, DashPatternsAreCutOrDrawnSolid)
{
    struct Case
    {
        QList<double> pattern;
        qsizetype kept;
    };
    // Far longer than is kept: such a pattern is cut to 64 entries instead of being refused.
    QList<double> long_(10000, 2.0);
    // A count of 0 means the stroke is drawn solid. That happens for a single entry, for negative
    // or NaN entries, and for patterns whose total is zero or tiny, like 0.001 + 0.001. A zero
    // beside a usable length is fine, so {5, 0} stays whole.
    const Case cases[] = {
        {{5}, 0},           {{5, 3}, 2},     {long_, 64},           {{5, 0}, 2},  {{1, 2, 0, 0}, 4},
        {{0, 0, 0, 0}, 0}, {{5, -1}, 0},    {{5, NAN}, 0},         {{0.001, 0.001}, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(RZPDFStrokeRenderer::usableDash(c.pattern).size(), c.kept) << c.pattern.size();
}

TEST(StrokeImprint, PolygonsCloseWithinTwoPoints)
{
    // The last point lies `gap` away from the first one at (0, 0). A distance of exactly 2 still
    // closes the polygon and moves the last point onto the first; at 2.01 the path stays as it
    // was.
    for (const auto &[gap, closes] : {std::pair{2.0, true}, std::pair{2.01, false}}) {
        const auto polygon = stroke({polyline({{0, 0}, {50, 0}, {50, 50}, {gap, 0}})});
        EXPECT_EQ(polygon->canConsolidateLastPoint(), closes) << gap;
        EXPECT_EQ(polygon->consolidateLastPoint(), closes);
        EXPECT_EQ(polygon->bezierPaths()[0].currentPoint(), closes ? QPointF(0, 0) : QPointF(gap, 0));
    }
    // These two points are just 1 apart, but a path of a single line has nothing to close.
    const auto short_ = stroke({polyline({{0, 0}, {1, 0}})});
    EXPECT_FALSE(short_->canConsolidateLastPoint());
    // At zoom 2 the rectangle is 3 x 3 and centred on the first point: 4 - 1.5 = 2.5.
    EXPECT_EQ(stroke({polyline({{4, 4}, {9, 9}})})->firstPointConsolidationRectWithZoom(2), QRectF(2.5, 2.5, 3, 3));
}

TEST(StrokeImprint, BoundsAlphaAndWidthsStayInRange)
{
    EXPECT_EQ(RZPDFStrokeImprint::boundsForPaths({polyline({{0, 0}, {10, 0}})}, 2), QRectF(-1, -1, 12, 2));
    // Without a pen the second path is flat and has no area, so it adds nothing to the bounds. In
    // the call above, the pen of 2 gives an equally flat path a height of 2.
    EXPECT_EQ(RZPDFStrokeImprint::boundsForPaths({polyline({{0, 0}, {10, 10}}), polyline({{0, 20}, {30, 20}})}, 0),
              QRectF(0, 0, 10, 10));
    const auto made = stroke({polyline({{0, 0}, {10, 10}})});
    made->setAlpha(-0.5);
    EXPECT_EQ(made->alpha(), 0);
    made->setAlpha(2);
    EXPECT_EQ(made->alpha(), 1);
    // Widths are capped at 1000. NaN is ignored rather than clamped, so the earlier value stays.
    made->setStrokeWidthF(1e9f);
    EXPECT_EQ(made->strokeWidthF(), 1000.0f);
    made->setStrokeWidthF(NAN);
    EXPECT_EQ(made->strokeWidthF(), 1000.0f);
}

TEST(StrokeImprint, CopiesKeepTheirOwnPaths)
{
    const auto original = stroke<RZPDFScribbleImprint>({polyline({{0, 0}, {10, 3}, {20, 0}, {30, 5}})});
    const auto copied = std::dynamic_pointer_cast<RZPDFScribbleImprint>(original->copy());
    ASSERT_TRUE(copied);
    // Smoothing replaces the copy's path. The original must still have its four elements, which
    // would fail if the two objects shared their paths.
    copied->smoothPath();
    EXPECT_EQ(original->bezierPaths()[0].elementCount(), 4);
    EXPECT_NE(copied->bezierPaths(), original->bezierPaths());
    EXPECT_EQ(copied->strokeWidthF(), original->strokeWidthF());
}
