/*
 * Checks how line, shape, ink and polygon annotations read their PDF dictionaries, draw themselves
 * and write edits back. The tests build a small PDF in memory, open it as a document and take an
 * imprint from its first page by index. They then either draw it into an RZImprintDrawing, whose
 * recorded steps hold path, pen, brush and alpha, or edit it and read the result from the
 * underlying PDF annotation. Expected values are worked out by hand from the numbers in the
 * dictionaries, so changing a rectangle or width there means recomputing them.
 */
#include "model/ModelFixtures.h"

#include "model/annotations/RZPDFAnnotationInk.h"
#include "model/annotations/RZPDFAnnotationLine.h"
#include "model/annotations/RZPDFAnnotationPolygon.h"
#include "model/annotations/RZPDFAnnotationShape.h"
#include "model/document/RZPDFDocument.h"
#include "model/imprints/RZImprintDrawing.h"
#include "model/page/RZPDFPage.h"
#include "model/view/editing/PageObjectEdits.h"

#include <QBPDFKit/annotations/QBPDFAnnotation.h>
#include <QBPDFKit/annotations/QBPDFAnnotationInk.h>
#include <QBPDFKit/annotations/QBPDFAnnotationLine.h>
#include <QBPDFKit/annotations/QBPDFAnnotationPolygon.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectStream.h>
#include <QBPDFKit/codecs/QBPDFLazyData.h>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A page whose cropped media box starts at `origin`, holding the annotations.
QByteArray pageCroppedAt(QPointF origin, const QList<QByteArray> &annotations)
{
    // The annotations become objects 20, 21 and so on, and the page object 4 is rewritten to list
    // them. Two annotations give the references "20 0 R 21 0 R ".
    PdfBuilder pdf = PdfBuilder::withPages(1);
    QByteArray references;
    for (qsizetype index = 0; index < annotations.size(); ++index) {
        pdf.set(20 + index, annotations.at(index));
        references += QByteArray::number(20 + index) + " 0 R ";
    }
    // Only the lower left corner follows the origin; the upper right stays at 612 792. An origin
    // of (50, 50) therefore leaves a visible area of 562 by 742.
    const QByteArray crop = QByteArray::number(origin.x()) + ' ' + QByteArray::number(origin.y()) + " 612 792";
    pdf.set(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /CropBox [" + crop
                   + "] /Resources << >> /Contents 5 0 R /Annots [" + references + "] >>");
    return pdf.build();
}

// The page object at `index` of the first page; the page stays while the document does.
template <class Kind>
std::shared_ptr<Kind> first(const std::shared_ptr<RZPDFDocument> &document, qsizetype index = 0)
{
    // The static keeps the page alive after the function returns. There is one for each Kind, and
    // the next call with the same Kind replaces it.
    static std::shared_ptr<RZPDFPage> page;
    page = document->pageAtIndex(0);
    // The cast gives null when the annotation at that index is of another kind, which is why
    // several tests assert the result before using it.
    return std::dynamic_pointer_cast<Kind>(page->imprints()->at(index));
}

QBPDFColor rgba(double r, double g, double b, double a)
{
    return QBPDFColor::colorWithRed(r, g, b, a);
}

// Tests that the /AP key is present and says nothing about what the appearance contains.
bool hasAppearance(const RZPDFAnnotation &annotation)
{
    return annotation.pdfAnnotation()->annotDict()->object(u"AP"_s) != nullptr;
}

// A fragment to splice into an annotation dictionary, hence the trailing space. The tests use it
// to see whether an existing /AP survives or is dropped.
const QByteArray kAppearance = "/AP << /N << /Type /XObject /Subtype /Form /BBox [0 0 100 50] /Length 0 >> >> ";

// One row of the table below: what the file holds, which colour is then set, and the alpha both
// colours must have afterwards.
struct CouplingCase
{
    const char *subtype;
    QByteArray colours;
    // True passes the chosen colour to setFillColor, false to setColor.
    bool setFill;
    QBPDFColor chosen;
    double strokeAlpha;
    double fillAlpha;
};

// Shapes pass a partial alpha across; lines give an opaque colour the other's alpha.
TEST(DrawnAnnotationsTest, ColoursShareOneTransparencyByKind)
{
    // In the first row a stroke alpha of 0.5 also pulls the opaque fill to 0.5. In the third, /CA
    // starts both at 0.5 and an opaque stroke leaves the fill there, giving 1 and 0.5. An alpha of
    // 0 does not count as partial, so the circle's fill stays at 1. For a line the opaque colour
    // gives way instead: 1 set beside 0.5 becomes 0.5.
    const QList<CouplingCase> cases = {
        {"Square", "/C [1 0 0] /IC [0 0 1]", false, rgba(0, 1, 0, 0.5), 0.5, 0.5},
        {"Square", "/C [1 0 0] /IC [0 0 1]", true, rgba(0, 1, 0, 0.25), 0.25, 0.25},
        {"Square", "/C [1 0 0] /IC [0 0 1] /CA 0.5", false, rgba(0, 1, 0, 1), 1, 0.5},
        {"Circle", "/C [1 0 0] /IC [0 0 1]", false, rgba(0, 1, 0, 0), 0, 1},
        {"Line", "/C [1 0 0] /IC [0 0 1] /CA 0.5", false, rgba(0, 1, 0, 1), 0.5, 0.5},
        {"Line", "/C [1 0 0] /IC [0 0 1] /CA 0.5", true, rgba(0, 1, 0, 1), 0.5, 0.5},
        {"Line", "/C [1 0 0] /IC [0 0 1]", false, rgba(0, 1, 0, 0.3), 0.3, 0.3},
    };
    for (const CouplingCase &c : cases) {
        SCOPED_TRACE(std::string(c.subtype) + ' ' + c.colours.toStdString());
        // The same template serves all subtypes, so /L is written for squares and circles too,
        // although it describes the ends of a line.
        const auto document = ModelFixtures::opened(ModelFixtures::pageWithAnnotations(
            {"<< /Type /Annot /Subtype /" + QByteArray(c.subtype) + " /Rect [100 100 200 150] /L [100 100 200 150] "
             + c.colours + " >>"}));
        const auto drawn = first<RZPDFAnnotationDrawn>(document);
        ASSERT_TRUE(drawn);
        if (c.setFill)
            drawn->setFillColor(c.chosen);
        else
            drawn->setColor(c.chosen);
        // Both colours can be absent, so this must hold before they are dereferenced. A failed
        // ASSERT leaves the whole test, not just this row.
        ASSERT_TRUE(drawn->color() && drawn->fillColor());
        EXPECT_NEAR(drawn->color()->alpha(), c.strokeAlpha, 1e-6);
        EXPECT_NEAR(drawn->fillColor()->alpha(), c.fillAlpha, 1e-6);
    }
}

TEST(DrawnAnnotationsTest, LineBoundsHitStretchAndRectWrittenOnlyByAnEdit)
{
    // A width of 1 leaves 10 units around the segment: x runs from 90 to 210 and y from 90 to 110.
    EXPECT_EQ(RZPDFAnnotationLine::drawnBoundsOf({100, 100}, {200, 100}, 1), QRectF(90, 90, 120, 20));
    // The ends are given in descending order and still yield a rectangle of positive size. With
    // width 0 the margin is 1, so 100 to 200 becomes 99 to 201.
    EXPECT_EQ(RZPDFAnnotationLine::drawnBoundsOf({200, 300}, {100, 100}, 0), QRectF(99, 99, 102, 202));
    // A thin line gets more than half its width, 2 instead of 1.5, while at width 10 the result is
    // exactly half.
    EXPECT_FLOAT_EQ(RZPDFAnnotationLine::hitStretch(3), 2);
    EXPECT_FLOAT_EQ(RZPDFAnnotationLine::hitStretch(10), 5);

    // The stored /Rect is far larger than the line on purpose: if loading recomputed it, the check
    // below would see the difference.
    const auto document = ModelFixtures::opened(ModelFixtures::pageWithAnnotations(
        {"<< /Type /Annot /Subtype /Line /Rect [0 0 300 300] /L [100 100 200 100] /BS << /W 3 >> " + kAppearance
         + ">>"}));
    const auto line = first<RZPDFAnnotationLine>(document);
    ASSERT_TRUE(line);
    // This is the annotation that the line writes to, so the same pointer shows the effect of the
    // later edit.
    const auto stored = line->pdfAnnotation();
    EXPECT_EQ(QRectF(stored->location(), stored->size()), QRectF(0, 0, 300, 300)) << "loading keeps /Rect";
    EXPECT_TRUE(hasAppearance(*line));
    // The line lies at y 100 with width 3, so its visible edge is at 101.5. A click at 102.5 still
    // hits it and one at 104 does not.
    EXPECT_TRUE(line->geometry().boundsPath().contains(QPointF(150, 102.5)));
    EXPECT_FALSE(line->geometry().boundsPath().contains(QPointF(150, 104)));

    // Changing the width makes both the old rectangle and the old appearance stale. The rectangle
    // becomes the drawn bounds for width 1 computed above, /AP is removed, and the end points keep
    // their values.
    line->setStrokeWidthF(1);
    EXPECT_EQ(QRectF(stored->location(), stored->size()), QRectF(90, 90, 120, 20));
    EXPECT_FALSE(hasAppearance(*line));
    const auto [start, end] = std::dynamic_pointer_cast<QBPDFAnnotationLine>(stored)->points();
    EXPECT_EQ(start, QPointF(100, 100));
    EXPECT_EQ(end, QPointF(200, 100));
}

// Without appearance a line draws its segment and endings; width 0, or a width that is no
// number or negative, draws nothing, not even the endings.
TEST(DrawnAnnotationsTest, LineWithoutAppearanceDrawsEndingsUnlessWidthIsZero)
{
    const QByteArray line = "<< /Type /Annot /Subtype /Line /Rect [0 0 300 300] /L [100 100 200 100] "
                            "/LE [/ClosedArrow /Bogus] /C [1 0 0] /IC [0 0 1] ";
    // The three lines differ in /W alone: 2, 0 and -3.
    const auto document = ModelFixtures::opened(ModelFixtures::pageWithAnnotations(
        {line + "/BS << /W 2 >> >>", line + "/BS << /W 0 >> >>", line + "/BS << /W -3 >> >>"}));
    RZImprintDrawing drawn;
    first<RZPDFAnnotationLine>(document, 0)->draw(drawn);
    // The arrow is one step and the segment the other. The unknown ending name /Bogus adds none.
    ASSERT_EQ(drawn.steps.size(), 2);
    EXPECT_EQ(drawn.steps[0].brush.color(), QColor(Qt::blue)) << "the closed arrow is filled";
    // The arrow's tip is at the start point (100, 100) and its body reaches back along the line,
    // so (110, 100) falls within its bounds.
    EXPECT_TRUE(drawn.steps[0].path.boundingRect().contains(QPointF(110, 100)));
    // At width 2 the barbs are 18 long. They slant, so their horizontal extent is smaller than
    // that, and the test asks for no more than a lower limit.
    EXPECT_GT(drawn.steps[0].path.boundingRect().width(), 10) << "arrow barbs 9 × width long";
    EXPECT_EQ(drawn.steps[1].pen.widthF(), 2);
    for (const qsizetype index : {1, 2}) {
        RZImprintDrawing nothing;
        first<RZPDFAnnotationLine>(document, index)->draw(nothing);
        EXPECT_TRUE(nothing.isEmpty());
    }
}

// /BS first, else the older /Border [h v width dash]; a negative width counts as 0.
TEST(DrawnAnnotationsTest, WidthComesFromTheBorderStyleOrTheOlderBorder)
{
    const QByteArray square = "<< /Type /Annot /Subtype /Square /Rect [100 100 200 150] ";
    const auto document = ModelFixtures::opened(ModelFixtures::pageWithAnnotations(
        {square + "/BS << /W 3 >> /Border [0 0 7] >>", square + "/Border [0 0 4 [2 1]] >>", square + ">>",
         square + "/BS << /W -2 >> >>"}));
    // The first square has both keys and /BS wins with 3 over 7. The third has neither and falls
    // back to a width of 1.
    const QList<double> widths{3, 4, 1, 0};
    for (qsizetype i = 0; i < widths.size(); ++i)
        EXPECT_EQ(first<RZPDFAnnotationShape>(document, i)->strokeWidthF(), widths[i]) << i;
    // The dash pattern is the fourth element of /Border, here [2 1].
    EXPECT_EQ(first<RZPDFAnnotationShape>(document, 1)->patternArray(), (QList<double>{2, 1}));
}

TEST(DrawnAnnotationsTest, InkAndPolygonPaths)
{
    // The second argument is added to every point, so (3, 3) becomes (13, 3).
    const QPainterPath ink = RZPDFAnnotationInk::strokesPath({{{0, 0}, {1, 1}, {2, 0}}, {}, {{5, 5}}, {{3, 3}, {4, 4}}},
                                                             QPointF(10, 0));
    // A lone point is a move only, which the next stroke's move replaces: it draws nothing.
    ASSERT_EQ(ink.elementCount(), 5);
    EXPECT_TRUE(ink.elementAt(3).isMoveTo()) << "strokes never joined";
    EXPECT_EQ(QPointF(ink.elementAt(3)), QPointF(13, 3));
    // With 2 as the third argument, the four points of these two strokes yield two elements.
    EXPECT_EQ(RZPDFAnnotationInk::strokesPath({{{0, 0}, {1, 1}, {2, 2}}, {{3, 3}}}, {}, 2).elementCount(), 2);

    const QList<QPointF> abc{{0, 0}, {10, 0}, {5, 8}};
    const QPainterPath polygon = RZPDFAnnotationPolygon::verticesPath(abc, {}, true);
    const QPainterPath polyline = RZPDFAnnotationPolygon::verticesPath(abc, {}, false);
    // Closing adds a last element that repeats the first vertex; the open polyline keeps just its
    // three points.
    EXPECT_EQ(QPointF(polygon.elementAt(polygon.elementCount() - 1)), QPointF(0, 0)) << "closed back to A";
    EXPECT_EQ(polyline.elementCount(), 3);
    // No vertices must give an empty path even when closing is asked for.
    EXPECT_TRUE(RZPDFAnnotationPolygon::verticesPath({}, {}, true).isEmpty());
}

// Without appearance a polygon is filled with the file's interior colour under its outline, and
// the file's /CA makes both translucent; a polyline's /IC (for endings) fills nothing.
TEST(DrawnAnnotationsTest, PolygonWithoutAppearanceFillsItsInteriorAtTheFilesOpacity)
{
    const QByteArray vertices = "/Rect [100 100 300 300] /Vertices [110 110 290 120 200 290] /C [0 0 1] /IC [1 0 0] ";
    const auto document = ModelFixtures::opened(ModelFixtures::pageWithAnnotations(
        {"<< /Type /Annot /Subtype /Polygon " + vertices + "/CA 0.5 >>",
         "<< /Type /Annot /Subtype /PolyLine " + vertices + ">>",
         "<< /Type /Annot /Subtype /Polygon " + vertices + "/BS << /W 0 >> >>"}));
    RZImprintDrawing polygon;
    first<RZPDFAnnotationPolygon>(document, 0)->draw(polygon);
    // The order matters: the fill comes first, so the outline painted next is not covered by it.
    ASSERT_EQ(polygon.steps.size(), 2);
    EXPECT_EQ(polygon.steps[0].brush.color(), QColor(Qt::red));
    EXPECT_EQ(polygon.steps[0].pen.style(), Qt::NoPen) << "the outline is drawn over the fill";
    EXPECT_EQ(polygon.steps[1].pen.color(), QColor(Qt::blue));
    // The opacity is carried by the step, not by the colours: the brush and pen above compare
    // equal to opaque red and blue although /CA is 0.5.
    for (const auto &step : polygon.steps)
        EXPECT_NEAR(step.alpha, 0.5, 1e-6);

    RZImprintDrawing polyline;
    first<RZPDFAnnotationPolygon>(document, 1)->draw(polyline);
    ASSERT_EQ(polyline.steps.size(), 1);
    EXPECT_EQ(polyline.steps[0].brush.style(), Qt::NoBrush);
    // Without /CA the step is fully opaque.
    EXPECT_EQ(polyline.steps[0].alpha, 1);

    RZImprintDrawing unstroked;
    first<RZPDFAnnotationPolygon>(document, 2)->draw(unstroked);
    ASSERT_EQ(unstroked.steps.size(), 1) << "width 0: filled, not stroked";
    EXPECT_EQ(unstroked.steps[0].brush.color(), QColor(Qt::red));
}

// A page whose crop box does not start at (0, 0) is moved to the origin when it is read: the
// strokes and vertices move with their rectangle, so drawing and selection agree.
TEST(DrawnAnnotationsTest, StoredPointsFollowTheCropBoxOrigin)
{
    // With the crop box starting at (50, 50), everything read from the file moves by (-50, -50).
    // The line's start at (150, 150) therefore appears at (100, 100).
    const auto document = ModelFixtures::opened(pageCroppedAt(
        {50, 50}, {"<< /Type /Annot /Subtype /Line /Rect [140 140 260 160] /L [150 150 250 150] >>",
                   "<< /Type /Annot /Subtype /Ink /Rect [100 100 200 200] /InkList [[100 100 150 200 200 150]] >>",
                   "<< /Type /Annot /Subtype /PolyLine /Rect [100 100 200 200] /Vertices [100 100 200 200 150] >>"}));
    const auto line = first<RZPDFAnnotationLine>(document, 0);
    ASSERT_TRUE(line);
    EXPECT_EQ(line->geometry().controlPoints().at(0), QPointF(100, 100));
    PageObjectEdits::moveBy(line, QTransform::fromTranslate(10, 5));
    const auto [start, end] = std::dynamic_pointer_cast<QBPDFAnnotationLine>(line->pdfAnnotation())->points();
    // The edited start is compared through the imprint's own conversion, so the test does not
    // depend on which origin the stored points use.
    EXPECT_EQ(line->pdfPointFromImprint(line->geometry().controlPoints().at(0)), start);
    // A move must shift both ends equally, so the vector between them stays (100, 0).
    EXPECT_EQ(end - start, QPointF(100, 0));

    const auto ink = first<RZPDFAnnotationInk>(document, 1);
    ASSERT_TRUE(ink);
    EXPECT_EQ(ink->geometry().bounds(), QRectF(50, 50, 100, 100));
    // The strokes touch all four sides of the rectangle, so if one of the two had been left
    // unshifted their bounds would differ.
    EXPECT_EQ(ink->bezierPath().boundingRect(), ink->geometry().bounds());
    // The rectangle grows from 100 to 200 wide and stays 100 high. Horizontal offsets 0, 50 and
    // 100 become 0, 100 and 200, while the vertical offsets 0, 100 and 50 are kept.
    PageObjectEdits::reshape(ink, RZControlPoints::rectangle({50, 50}, {250, 150}));
    const auto strokes = std::dynamic_pointer_cast<QBPDFAnnotationInk>(ink->pdfAnnotation())->inkList();
    ASSERT_EQ(strokes.size(), 1);
    const QPointF left = ink->pdfPointFromImprint({50, 50});
    EXPECT_EQ(strokes[0], (QList<QPointF>{left, left + QPointF(100, 100), left + QPointF(200, 50)}))
        << "twice the distance from the left";
    EXPECT_EQ(ink->bezierPath().boundingRect(), ink->geometry().bounds());

    const auto polyline = first<RZPDFAnnotationPolygon>(document, 2);
    ASSERT_TRUE(polyline);
    const QPainterPath path = polyline->bezierPath();
    // Five numbers make two points, and the second, (200, 200), is shifted to (150, 150).
    EXPECT_EQ(path.elementCount(), 2) << "an odd count drops the last number";
    EXPECT_EQ(QPointF(path.elementAt(1)), QPointF(150, 150));
}

TEST(DrawnAnnotationsTest, ShapeDrawsItselfAndSavesAFreshAppearanceOnlyWhenEdited)
{
    const auto document = ModelFixtures::opened(ModelFixtures::pageWithAnnotations(
        {"<< /Type /Annot /Subtype /Square /Rect [100 100 200 150] /C [1 0 0] /IC [0 0 1] /BS << /W 4 >> >>",
         "<< /Type /Annot /Subtype /Circle /Rect [100 100 200 150] /C [1 0 0] " + kAppearance + ">>"}));
    const auto square = first<RZPDFAnnotationShape>(document, 0);
    const auto circle = first<RZPDFAnnotationShape>(document, 1);
    ASSERT_TRUE(square && circle);
    RZImprintDrawing drawing;
    square->draw(drawing);
    ASSERT_EQ(drawing.steps.size(), 1);
    // The path is inset by half the width of 4 on every side: 100 + 2 = 102, 100 - 4 = 96 and 50 -
    // 4 = 46.
    EXPECT_EQ(drawing.steps[0].path.boundingRect(), QRectF(102, 102, 96, 46)) << "stroke inside /Rect";
    EXPECT_EQ(drawing.steps[0].brush.color(), QColor(Qt::blue));

    // Saving before any edit comes first, to show that it adds no appearance to the square. Only
    // then is the square changed and both shapes saved again.
    square->prepareToSave();
    circle->prepareToSave();
    EXPECT_FALSE(hasAppearance(*square)) << "an untouched shape is saved as read";
    // Kept so that the later comparison can show the circle still has this very object and not a
    // regenerated one.
    const auto circleAppearance = circle->pdfAnnotation()->annotDict()->object(u"AP"_s);

    square->setColor(rgba(1, 0, 0, 0.5));
    square->prepareToSave();
    circle->prepareToSave();
    ASSERT_TRUE(hasAppearance(*square));
    EXPECT_EQ(circle->pdfAnnotation()->annotDict()->object(u"AP"_s), circleAppearance);
    // N is the normal appearance, the one shown when the annotation is not being pressed or
    // hovered over.
    const QByteArray shown = square->pdfAnnotation()->pdfDataForAppearance(u"N"_s);
    EXPECT_FALSE(shown.isEmpty());

}

// A twin of a filled shape without appearance is saved with an appearance of its own, filled.
TEST(DrawnAnnotationsTest, TwinOfAShapeSavesItsOwnFilledAppearance)
{
    const auto document = ModelFixtures::opened(ModelFixtures::pageWithAnnotations(
        {"<< /Type /Annot /Subtype /Square /Rect [100 100 200 150] /C [1 0 0] /IC [0 0 1] >>"}));
    const auto twin = std::dynamic_pointer_cast<RZPDFAnnotationShape>(first<RZPDFAnnotationShape>(document)->copy());
    ASSERT_TRUE(twin);
    // The twin has not been edited, yet it gets an appearance here, unlike the untouched square of
    // the test above, which stays as read.
    twin->prepareToSave();
    ASSERT_TRUE(hasAppearance(*twin));
    // The /N entry may be a reference, so it has to be resolved before it can be treated as a
    // stream.
    const auto appearance = std::dynamic_pointer_cast<QBPDFObjectStream>(
        twin->pdfAnnotation()->annotDict()->object(u"AP"_s)->asDictionary()->object(u"N"_s)->resolvedObject());
    ASSERT_TRUE(appearance);
    // Decoding removes any stream filter, so that the drawing operators can be searched as plain
    // text.
    const QByteArray content = appearance->decodedData()->data();
    // The rg operator sets the fill colour, and its operands are the /IC values of the source
    // square.
    EXPECT_TRUE(content.contains("0 0 1 rg")) << content.toStdString();
    // B fills and strokes a path in one go. The line breaks around it keep a letter B inside some
    // other token from matching.
    EXPECT_TRUE(content.contains("\nB\n")) << "filled and stroked";
}

} // namespace
