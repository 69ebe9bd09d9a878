/*
 * Checks that a note's indicator follows the annotation it belongs to. The first test covers the
 * placement alone, as a function of the parent's control points; the second takes one popup
 * through attaching, drawing, moving, clicking and a change of parent. Its steps build on each
 * other, since the expected rectangles depend on where the parent was left before.
 */
#include "model/imprints/RZCollector.h"
#include "model/imprints/RZPDFAnnotationPopup.h"

#include <QBPDFKit/annotations/QBPDFAnnotationMarkup.h>
#include <QBPDFKit/annotations/QBPDFAnnotationPopup.h>

#include <QPainter>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Builds a square annotation with the given note text and sets its control points to the corners
// of the rectangle, the geometry that the indicator is placed by.
std::shared_ptr<RZPDFImprint> noteParent(const QString &text, const QRectF &rect)
{
    const auto markup = QBPDFAnnotationMarkup::annotationWithContents(text, rect, u"Square"_s, u"t"_s, nullptr, std::nullopt);
    auto parent = RZPDFImprint::imprintWith(markup, nullptr);
    parent->geometry().setRectControlPointsOrigin(rect.topLeft(), rect.bottomRight(), 0);
    return parent;
}

} // namespace

TEST(AnnotationPopup, TheIndicatorSitsAtTheParentsTopRightCorner)
{
    struct Case
    {
        std::optional<RZControlPoints> parent;
        QRectF noteRect;
    };
    // The indicator is 18 x 16 and overlaps the parent by 4: a corner at (150, 230) gives an
    // origin of (146, 226). A line falling to (100, 0) has it hanging down from its end, from y =
    // -12 to 4. Without a parent it takes a fixed place near the origin.
    const Case cases[] = {
        {RZControlPoints::rectangle({100, 200}, {150, 230}), QRectF(146, 226, 18, 16)},
        {RZControlPoints(QList<QPointF>{{0, 100}, {100, 0}}), QRectF(96, -12, 18, 16)},
        {RZControlPoints(QList<QPointF>{{0, 0}, {100, 100}}), QRectF(96, 96, 18, 16)},
        {std::nullopt, QRectF(-5, -4, 18, 16)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(RZPDFAnnotationPopup::noteRectFor(c.parent), c.noteRect);
}

TEST(AnnotationPopup, FollowsItsParentCarriesTheNoteAndSelectsTheParent)
{
    const auto a = noteParent(u"the note"_s, QRectF(100, 200, 50, 30));
    const auto b = noteParent(QString(), QRectF(300, 300, 20, 20));
    const auto engine = QBPDFAnnotationPopup::annotationWithRect(QRectF(0, 0, 10, 10), 0, false, nullptr, nullptr);
    const auto popup = RZPDFAnnotationPopup::imprintWith(engine, nullptr);
    popup->setParent(a);
    EXPECT_EQ(popup->noteRect(), QRectF(146, 226, 18, 16));
    // It shows the note picture there.
    const auto steps = popup->snapshot()->drawing.steps;
    ASSERT_EQ(steps.size(), 1);
    EXPECT_EQ(steps[0].imageRect, QRectF(146, 226, 18, 16));
    EXPECT_EQ(steps[0].image, RZPDFAnnotationPopup::noteIndicator());
    EXPECT_FALSE(popup->capabilities().canBeCachedForScreen);
    // Selected, its handles sit on the indicator.
    QImage selection(200, 300, QImage::Format_RGB32);
    // On black, the white handles can be told from untouched pixels.
    selection.fill(Qt::black);
    QPainter painter(&selection);
    popup->drawSelection(painter, 1);
    painter.end();
    // Opposite corners of the indicator: 146 + 18 = 164 and 226 + 16 = 242.
    EXPECT_EQ(selection.pixelColor(146, 226), QColor(Qt::white));
    EXPECT_EQ(selection.pixelColor(164, 242), QColor(Qt::white));

    a->geometry().transform(QTransform::fromTranslate(10, 0));
    // The popup is brought up to date after its parent moved by 10, so its left edge goes from 146
    // to 156.
    popup->updateNoteRect();
    EXPECT_EQ(popup->noteRect(), QRectF(156, 226, 18, 16));

    // The point lies in the indicator, now 156 to 174 by 226 to 242, but outside the parent, which
    // ends at x = 160 and y = 230. The parent can therefore only be collected through its popup,
    // and must appear once.
    RZCollector click = RZCollector::collectorWithArg(QPointF(170, 234));
    popup->geometry().addIfSelected(click);
    a->geometry().addIfSelected(click);
    EXPECT_EQ(click.array(), RZCollector::Objects{a});

    // The new parent had no text, so the note must have moved along; the links between the
    // engine's annotations are switched over as well.
    popup->setParent(b);
    EXPECT_EQ(std::dynamic_pointer_cast<QBPDFAnnotation>(b->pdfImprint())->contents(), u"the note"_s);
    EXPECT_EQ(engine->parent(), b->pdfImprint());
    EXPECT_FALSE(std::dynamic_pointer_cast<QBPDFAnnotation>(a->pdfImprint())->popup());
}
