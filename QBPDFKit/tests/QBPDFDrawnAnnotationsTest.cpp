/*
 * Checks how drawn annotations react when their properties change: which entries of the annotation
 * dictionary are rewritten, and when the stored appearance stream has to go. Most tests build a
 * one-page PDF in memory around a single annotation body, load it and fetch that annotation cast
 * to the class under test. They then call setters and compare typed getters as well as raw
 * dictionary entries, since the two must stay in step. Moving and resizing are followed through to
 * strokes, vertices and quad points.
 */
#include <QBPDFKit/annotations/QBPDFAnnotationInk.h>
#include <QBPDFKit/annotations/QBPDFAnnotationLine.h>
#include <QBPDFKit/annotations/QBPDFAnnotationMarkup.h>
#include <QBPDFKit/annotations/QBPDFAnnotationPolygon.h>
#include <QBPDFKit/annotations/QBPDFAnnotationShape.h>
#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectReference.h>
#include <QBPDFKit/page/QBPDFPage.h>
#include "support/AnnotatedPdf.h"
#include "support/LogCapture.h"
#include "support/ParseSupport.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Gives null both when the page has no annotations and when the first one was loaded as another
// class, so the ASSERT_TRUE after a call also checks which class was chosen for the subtype. The
// document must be non-null and have a page.
template<typename T>
std::shared_ptr<T> firstOf(const std::shared_ptr<QBPDFDocument> &document)
{
    const auto annotations = document->pages().first()->annotationImprints();
    return annotations.isEmpty() ? nullptr : std::dynamic_pointer_cast<T>(annotations.first());
}

// A page holding annotation 20 (and the appearance stream 21 it may name).
std::shared_ptr<QBPDFDocument> withAnnotation(const QByteArray &body, const QByteArray &trailer = {})
{
    // The object numbers set here must agree with the references written in the test bodies, such
    // as /AP << /N 21 0 R >>. Object 4 is the page, given an Annots array that names object 20.
    PdfBuilder pdf = PdfBuilder::withPages(1);
    pdf.set(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 5 0 R /Annots [20 0 R] >>");
    pdf.set(20, body);
    pdf.setStream(21, "/Type /XObject /Subtype /Form /BBox [0 0 10 10]", "0 0 10 10 re f");
    if (!trailer.isEmpty())
        pdf.setTrailer("/Root 1 0 R " + trailer);
    return QBPDFDocument::initWithData(pdf.build());
}

}

TEST(QBPDFAnnotationShape, BorderStyleDictionariesAreBuiltAndRead)
{
    // A dash list is written as D, while an empty list leaves the entry out instead of writing an
    // empty array.
    EXPECT_EQ(written(QBPDFAnnotationShape::makeBorderStyleDict(u"D"_s, 2, {3, 1})), u"<< /D [ 3 1 ] /S /D /Type /Border /W 2>>"_s);
    EXPECT_EQ(written(QBPDFAnnotationShape::makeBorderStyleDict(u"S"_s, 1, {})), u"<< /S /S /Type /Border /W 1>>"_s);
    // Without a W entry the width falls back to 1. A single dash length also serves as the gap, so
    // [4] is read as {4, 4}.
    const auto single = QBPDFAnnotationShape::extractStrokeFromBorderStyleDict(parseText(sharedBytes("<< /D [4] >>"), QBPDFParseOptionInline));
    EXPECT_EQ(single.width, 1);
    EXPECT_EQ(single.dash, (QList<double>{4, 4}));
    // An array in place of the dictionary yields the defaults, width 1 and no dashes, plus a log
    // message. The capture must exist before the call to see that message.
    LogCapture log;
    const auto bad = QBPDFAnnotationShape::extractStrokeFromBorderStyleDict(parseText(sharedBytes("[1 2]"), QBPDFParseOptionInline));
    EXPECT_EQ(bad.width, 1);
    EXPECT_TRUE(bad.dash.isEmpty());
    EXPECT_TRUE(log.contains(u"BAD BORDER STYLE DICT IN THIS FILE - PLEASE INVESTIGATE"_s));
}

TEST(QBPDFAnnotationShape, OnlyShapesWithoutBorderEffectLoseTheirAppearance)
{
    for (const bool cloudy : {false, true}) {
        SCOPED_TRACE(cloudy);
        const QByteArray effect = cloudy ? " /BE << /S /C /I 1 >>" : "";
        const auto document = withAnnotation("<< /Type /Annot /Subtype /Circle /Rect [0 0 10 10] /AP << /N 21 0 R >>" + effect + " >>");
        const auto shape = firstOf<QBPDFAnnotationShape>(document);
        ASSERT_TRUE(shape);
        EXPECT_EQ(shape->annotationType(), QBPDFAnnotationTypeCircle);
        // A new colour makes the stored appearance outdated, so the plain circle loses AP; with a
        // BE entry AP stays. The alpha of 0.3 goes to CA in both passes.
        shape->setColor(QBPDFColor::colorWithRed(1, 0, 0, 0.3));
        EXPECT_EQ(bool(shape->annotDict()->object(u"AP"_s)), cloudy);
        EXPECT_EQ(shape->annotDict()->numberFor(u"CA"_s), std::optional<double>(0.3));
        shape->setSubtype(u"Square"_s);
        EXPECT_EQ(shape->annotationType(), QBPDFAnnotationTypeSquare);
    }
}

TEST(QBPDFAnnotationInk, ResizingAndMovingCarryTheStrokes)
{
    const auto document = withAnnotation("<< /Type /Annot /Subtype /Ink /Rect [10 10 110 60] /InkList [[60 35 10 10]] /AP << /N 21 0 R >> >>");
    const auto ink = firstOf<QBPDFAnnotationInk>(document);
    ASSERT_TRUE(ink);
    // Strokes scale about the rectangle's lower left corner. The width grows from 100 to 200, a
    // factor of 2, so x = 60 becomes 10 + (60 - 10) * 2 = 110, while the unchanged height leaves y
    // at 35.
    ink->setSize(QSizeF(200, 50));
    EXPECT_EQ(ink->inkList().first().first(), QPointF(110, 35));
    EXPECT_EQ(written(ink->annotDict()->object(u"Rect"_s)), u"[ 10 10 210 60 ]"_s);
    EXPECT_FALSE(ink->annotDict()->object(u"AP"_s));
    EXPECT_TRUE(ink->pdfDataForAppearance(u"N"_s).isEmpty());
    // The corner moves from (10, 10) to (20, 30), so the points shift by (10, 20): (110, 35)
    // becomes (120, 55).
    ink->setLocation(QPointF(20, 30));
    EXPECT_EQ(ink->inkList().first().first(), QPointF(120, 55));
    // A pattern is cut to 64 entries, so six of these 70 are dropped.
    ink->setStrokePattern(QList<double>(70, 2));
    EXPECT_EQ(ink->strokePattern().size(), 64);
    // Alpha 0.5 writes CA, and the opaque blue that follows must remove it again, or the old
    // opacity would stay in the dictionary.
    ink->setColor(QBPDFColor::colorWithRed(0, 0, 1, 0.5));
    EXPECT_TRUE(ink->annotDict()->object(u"CA"_s));
    ink->setColor(QBPDFColor::blueColor());
    EXPECT_FALSE(ink->annotDict()->object(u"CA"_s));
}

TEST(QBPDFAnnotationInk, ANewInkAnnotationHasNoStrokesAndAZeroSizeStaysFinite)
{
    const auto document = withAnnotation("<< /Type /Annot /Subtype /Text /Rect [0 0 1 1] >>");
    // The Text annotation of the fixture plays no part here; the new ink annotation just needs a
    // page. With no strokes, InkList is absent rather than an empty array.
    const auto ink = QBPDFAnnotationInk::annotationWithContents(u"x"_s, u"me"_s, document->pages().first(), std::nullopt);
    EXPECT_TRUE(ink->inkList().isEmpty());
    EXPECT_FALSE(ink->annotDict()->object(u"InkList"_s));
    // Scaling divides by the old size, and a zero width or height would turn the point into
    // infinity or NaN. It has to come back unchanged.
    ink->setInkList({{QPointF(5, 5)}});
    ink->setSize(QSizeF(10, 10));
    EXPECT_EQ(ink->inkList().first().first(), QPointF(5, 5));
}

TEST(QBPDFAnnotationPolygon, CloudyPolygonsKeepTheirAppearanceAndCopiesOwnIt)
{
    const auto document = withAnnotation("<< /Type /Annot /Subtype /Polygon /Rect [0 0 10 10] /Vertices [0 0 10 10 10 0] /BE << /S /C >> /AP << /N 21 0 R >> >>");
    const auto polygon = firstOf<QBPDFAnnotationPolygon>(document);
    ASSERT_TRUE(polygon);
    // Colour, stroke width and vertices are changed in turn before AP is looked up, so none of
    // these setters may drop it while the BE entry is present.
    polygon->setColor(QBPDFColor::redColor());
    polygon->setStrokeWidth(3);
    polygon->setPolygon({QPointF(1, 1), QPointF(2, 2)});
    const auto appearance = polygon->annotDict()->dictionaryFor(u"AP"_s);
    ASSERT_TRUE(appearance);
    const auto copied = std::static_pointer_cast<QBPDFAnnotationPolygon>(polygon->copy());
    EXPECT_TRUE(copied->closePath());
    // Resolving the reference behind N compares the appearance objects themselves. Different
    // pointers show that the copy does not share the original's appearance.
    const QBPDFObjectPtr original = appearance->dictionaryValue().value(u"N"_s)->resolvedObject();
    const QBPDFObjectPtr copy = copied->annotDict()->dictionaryFor(u"AP"_s)->dictionaryValue().value(u"N"_s)->resolvedObject();
    ASSERT_TRUE(copy);
    EXPECT_NE(copy.get(), original.get());
    // The rectangle's corner is still (0, 0) after setPolygon, so moving to (5, 5) shifts the
    // first vertex from (1, 1) to (6, 6).
    copied->setLocation(QPointF(5, 5));
    EXPECT_EQ(copied->polygon().first(), QPointF(6, 6));
}

TEST(QBPDFAnnotationPolygon, PolylinesStayPolylinesAndResizeAboutTheirCorner)
{
    const auto document = withAnnotation("<< /Type /Annot /Subtype /PolyLine /Rect [0 0 10 10] /Vertices [10 10] /AP << /N 21 0 R >> >>");
    const auto polyline = firstOf<QBPDFAnnotationPolygon>(document);
    ASSERT_TRUE(polyline);
    // Polygons and polylines share one class and one type value; closePath and the type name tell
    // them apart.
    EXPECT_EQ(polyline->annotationType(), QBPDFAnnotationTypePolygon);
    EXPECT_FALSE(polyline->closePath());
    // The factors are 20 / 10 = 2 and 5 / 10 = 0.5 about the corner (0, 0), so (10, 10) becomes
    // (20, 5). Without a border effect AP is dropped.
    polyline->setSize(QSizeF(20, 5));
    EXPECT_EQ(polyline->polygon().first(), QPointF(20, 5));
    EXPECT_FALSE(polyline->annotDict()->object(u"AP"_s));
    EXPECT_EQ(polyline->annotationTypeName(), u"PolyLine"_s);
}

TEST(QBPDFAnnotationLine, EndPointsEndingsAndColours)
{
    const auto document = withAnnotation("<< /Type /Annot /Subtype /Line /Rect [0 0 50 50] /L [1 2 3 4 5 6] /LE [/OpenArrow] /AP << /N 21 0 R >> >>");
    const auto line = firstOf<QBPDFAnnotationLine>(document);
    ASSERT_TRUE(line);
    // The one-element LE array is filled up with None for the second end, and an index beyond the
    // two ends gives None as well.
    EXPECT_EQ(line->lineEndings(), (QStringList{u"OpenArrow"_s, u"None"_s}));
    EXPECT_EQ(line->lineEndingAtIndex(5), u"None"_s);
    // Just the first four of the six numbers in L are used.
    EXPECT_EQ(line->points(), std::pair(QPointF(1, 2), QPointF(3, 4)));
    // An alpha of 0 is still written to CA, not taken for a missing value. The opaque colour set
    // next removes the entry.
    line->setFillColor(QBPDFColor::colorWithRed(1, 0, 0, 0));
    EXPECT_EQ(line->annotDict()->numberFor(u"CA"_s), std::optional<double>(0));
    line->setColor(QBPDFColor::blueColor());
    EXPECT_FALSE(line->annotDict()->object(u"CA"_s));
    line->setPoints(QPointF(10, 20), QPointF(30, 40));
    EXPECT_EQ(written(line->annotDict()->object(u"L"_s)), u"[ 10 20 30 40 ]"_s);
    EXPECT_FALSE(line->annotDict()->object(u"AP"_s));
}

TEST(QBPDFAnnotationMarkup, OldQuadPointOrderIsMendedOncePerAnnotation)
{
    for (const QByteArray version : {"4.0", "4.1"}) {
        SCOPED_TRACE(version.constData());
        const auto document = withAnnotation("<< /Type /Annot /Subtype /Highlight /Rect [0 0 9 9] /QuadPoints [1 2 3 4 5 6 7 8] >>",
                                             "/FolvexVersion (" + version + ")");
        const auto markup = firstOf<QBPDFAnnotationMarkup>(document);
        ASSERT_TRUE(markup);
        // For version 4.0 the two halves of the point list change places: 5 6 7 8 comes before 1 2
        // 3 4. For 4.1 the order is kept. Subj is present just in the mended case.
        const QList<QPointF> expected = version == "4.0" ? QList<QPointF>{{5, 6}, {7, 8}, {1, 2}, {3, 4}}
                                                         : QList<QPointF>{{1, 2}, {3, 4}, {5, 6}, {7, 8}};
        EXPECT_EQ(markup->quadPoints(), expected);
        EXPECT_EQ(bool(markup->annotDict()->object(u"Subj"_s)), version == "4.0");
        // The writer installs the written dictionary again: the order must not flip back.
        markup->setAnnotDict(markup->annotDict());
        EXPECT_EQ(markup->quadPoints(), expected);
    }
}

TEST(QBPDFAnnotationMarkup, MissingQuadPointsComeFromTheRectangle)
{
    const auto document = withAnnotation("<< /Type /Annot /Subtype /Squiggly /Rect [10 20 30 40] >>");
    const auto markup = firstOf<QBPDFAnnotationMarkup>(document);
    ASSERT_TRUE(markup);
    EXPECT_EQ(markup->annotationType(), QBPDFAnnotationTypeSquiggly);
    // The quad is derived from the rectangle in the order top left, top right, bottom left, bottom
    // right, so [10 20 30 40] starts with 10 40.
    EXPECT_EQ(written(markup->annotDict()->object(u"QuadPoints"_s)), u"[ 10 40 30 40 10 20 30 20 ]"_s);
    // Moving the rectangle leaves the quad points where they were, unlike the strokes and vertices
    // above.
    markup->setLocation(QPointF(0, 0));
    EXPECT_EQ(markup->quadPoints().first(), QPointF(10, 40));
    // The rectangle's annotation has no colour entry and reads as black; recolouring the copy must
    // not change that.
    const auto copied = std::static_pointer_cast<QBPDFAnnotationMarkup>(markup->copy());
    copied->setColor(QBPDFColor::redColor());
    EXPECT_EQ(markup->color(), QBPDFColor::blackColor());
}
