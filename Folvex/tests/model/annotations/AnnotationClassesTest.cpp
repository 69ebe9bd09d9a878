#include "model/ModelFixtures.h"

#include "model/annotations/RZPDFAnnotation.h"
#include "model/annotations/RZPDFAnnotationMarkup.h"
#include "model/annotations/RZPDFAnnotationText.h"
#include "model/document/RZPDFDocument.h"
#include "model/imprints/RZImprintSnapshot.h"
#include "model/page/RZPDFPage.h"

#include <QBPDFKit/annotations/QBPDFAnnotation.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

const QByteArray kRect = "/Rect [100 100 200 120] ";
const QByteArray kQuads = "/QuadPoints [100 120 200 120 100 100 200 100] ";
// A normal appearance whose graphics state R0 blends as `mode`.
QByteArray appearanceBlending(const QByteArray &mode)
{
    return "/AP << /N << /Type /XObject /Subtype /Form /BBox [0 0 100 20] /Resources << /ExtGState << /R0 << /BM /"
           + mode + " >> >> >> /Length 0 >> >> ";
}

std::shared_ptr<RZPDFAnnotation> annotationAt(const RZPDFPage::ImprintList &imprints, qsizetype index)
{
    return std::dynamic_pointer_cast<RZPDFAnnotation>(imprints.at(index));
}

struct Expected
{
    QByteArray dictionary;
    QString className;
    int composition;
    bool cached;
};

// Class by subtype; blend from the appearance's R0 first, then the annotation's own /BM;
// kept as a bitmap only with an appearance (markups never, stamps always).
TEST(AnnotationClassesTest, PageWrapsEachKindWithItsClassBlendAndCaching)
{
    const QList<Expected> cases = {
        // A note without icons keeps the engine's, so it has an appearance.
        {"/Subtype /Text " + kRect, u"RZPDFAnnotationText"_s, ImprintCapabilities::kCover, true},
        {"/Subtype /Highlight " + kRect + kQuads, u"RZPDFAnnotationMarkup"_s, ImprintCapabilities::kDarken, false},
        {"/Subtype /Underline " + kRect + kQuads + appearanceBlending("Multiply"), u"RZPDFAnnotationMarkup"_s,
         ImprintCapabilities::kDarken, false},
        {"/Subtype /Stamp " + kRect, u"RZPDFAnnotationStamp"_s, ImprintCapabilities::kCover, true},
        {"/Subtype /Caret " + kRect + appearanceBlending("Multiply"), u"RZPDFAnnotationCaret"_s,
         ImprintCapabilities::kMultiply, true},
        {"/Subtype /Caret " + kRect + "/BM /Multiply ", u"RZPDFAnnotationCaret"_s, ImprintCapabilities::kMultiply, false},
        {"/Subtype /Caret " + kRect + appearanceBlending("Darken") + "/BM /Multiply ", u"RZPDFAnnotationCaret"_s,
         ImprintCapabilities::kDarken, true},
        {"/Subtype /Caret " + kRect + "/BM /Screen ", u"RZPDFAnnotationCaret"_s, ImprintCapabilities::kCover, false},
        {"/Subtype /Square " + kRect + "/BM /Darken ", u"RZPDFAnnotationShape"_s, ImprintCapabilities::kDarken, false},
        // A type without a class still shows its appearance.
        {"/Subtype /Movie /Contents (clip) " + kRect + appearanceBlending("Normal"), u"RZPDFAnnotation"_s,
         ImprintCapabilities::kCover, true},
    };
    QList<QByteArray> dictionaries;
    for (const Expected &expected : cases)
        dictionaries.append("<< /Type /Annot " + expected.dictionary + ">>");
    const auto document = ModelFixtures::opened(ModelFixtures::pageWithAnnotations(dictionaries));
    const auto imprints = *document->pageAtIndex(0)->imprints();
    ASSERT_EQ(imprints.size(), cases.size());
    for (qsizetype i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].dictionary.toStdString());
        const auto annotation = annotationAt(imprints, i);
        ASSERT_TRUE(annotation);
        EXPECT_EQ(annotation->className(), cases[i].className);
        EXPECT_EQ(annotation->capabilities().compositionOperation, cases[i].composition);
        EXPECT_EQ(annotation->capabilities().canBeCachedForScreen, cases[i].cached);
    }
    // Shown by its appearance only, it lists nothing.
    EXPECT_EQ(imprints.last()->displayStringRep(), QString());
}

TEST(AnnotationClassesTest, LockIsTheLockedFlagOfTheAnnotation)
{
    const auto document = ModelFixtures::opened(ModelFixtures::pageWithAnnotations(
        {"<< /Type /Annot /Subtype /Text " + kRect + ">>", "<< /Type /Annot /Subtype /Stamp /F 132 " + kRect + ">>"}));
    const auto imprints = *document->pageAtIndex(0)->imprints();
    const auto note = annotationAt(imprints, 0);
    EXPECT_FALSE(note->storedForm().locked());
    note->storedForm().setLocked(true);
    EXPECT_EQ(note->pdfAnnotation()->annotDict()->integerFor(u"F"_s), 128);
    EXPECT_TRUE(note->storedForm().locked());
    note->storedForm().setLocked(false);
    EXPECT_EQ(note->pdfAnnotation()->annotDict()->integerFor(u"F"_s), 0);
    // Read back from a file that sets it, the other flags kept when it goes.
    const auto stamp = annotationAt(imprints, 1);
    EXPECT_TRUE(stamp->storedForm().locked());
    stamp->storedForm().setLocked(false);
    EXPECT_EQ(stamp->pdfAnnotation()->annotDict()->integerFor(u"F"_s), 4);
}

TEST(AnnotationClassesTest, NoteIsClampedIntoItsPageLowerBoundFirst)
{
    const QRectF page(0, 0, 612, 792);
    const struct
    {
        QRectF note;
        QRectF expected;
    } cases[] = {
        {{-10, 800, 24, 20}, {0, 772, 24, 20}},
        {{300, 300, 24, 20}, {300, 300, 24, 20}},
        {{700, -50, 24, 20}, {588, 0, 24, 20}},
        // Wider and higher than the page: the right and top edges win.
        {{-5, -5, 700, 900}, {-88, -108, 700, 900}},
    };
    for (const auto &[note, expected] : cases)
        EXPECT_EQ(RZPDFAnnotationText::clampedIntoPage(note, page), expected);

    const auto document = ModelFixtures::opened(
        ModelFixtures::pageWithAnnotations({"<< /Type /Annot /Subtype /Text /Rect [-10 800 14 820] >>"}));
    const auto note = document->pageAtIndex(0)->imprints()->at(0);
    EXPECT_EQ(note->geometry().drawnBounds(), QRectF(0, 772, 24, 20));
}

TEST(AnnotationClassesTest, MarkupGeometryFollowsTheQuadrilaterals)
{
    // One quadrilateral, 100 wide and 10 high at y 20: upper-left, upper-right, lower-left, lower-right.
    const QList<QPointF> quad = {{0, 30}, {100, 30}, {0, 20}, {100, 20}};
    const struct
    {
        QString subtype;
        QRectF bounds;
    } cases[] = {
        {u"Highlight"_s, {0, 20, 100, 10}},
        {u"Underline"_s, {0, 22, 100, 0}},
        {u"StrikeOut"_s, {0, 25, 100, 0}},
    };
    for (const auto &[subtype, bounds] : cases) {
        SCOPED_TRACE(subtype.toStdString());
        const QRectF box = RZPDFAnnotationMarkup::markupPath(subtype, quad).boundingRect();
        EXPECT_NEAR(box.top(), bounds.top(), 1e-9);
        EXPECT_NEAR(box.height(), bounds.height(), 1e-9);
        EXPECT_NEAR(box.width(), bounds.width(), 1e-9);
    }
    // The squiggle runs along the foot of the text in teeth a sixth of its height deep, a wave
    // every 4 units across the whole width, as other readers draw it.
    const QPainterPath squiggle = RZPDFAnnotationMarkup::markupPath(u"Squiggly"_s, quad);
    EXPECT_EQ(squiggle.boundingRect(), QRectF(0, 20, 100, 10.0 / 6));
    EXPECT_EQ(squiggle.elementCount(), 1 + 100 / 2);
    EXPECT_EQ(QPointF(squiggle.elementAt(1)), QPointF(2, 20));
    EXPECT_EQ(QPointF(squiggle.elementAt(2)), QPointF(4, 20 + 10.0 / 6));
    EXPECT_TRUE(RZPDFAnnotationMarkup::markupPath(u"Other"_s, quad).isEmpty());
}

TEST(AnnotationClassesTest, MarkupListsCommentAndCoveredText)
{
    const struct
    {
        QString comment, covered, expected;
    } cases[] = {
        {{}, u"covered words"_s, u"covered words"_s},
        {u"why"_s, u"covered words"_s, u"why\n\ncovered words"_s},
        {u"why"_s, {}, {}},
    };
    for (const auto &[comment, covered, expected] : cases)
        EXPECT_EQ(RZPDFAnnotationMarkup::listText(comment, covered), expected);
}

// Quadrilaterals that are not whole: no bounds, nothing drawn, no text; search still finds the
// comment. (Missing ones the engine makes from the rectangle.)
TEST(AnnotationClassesTest, MarkupWithoutWholeQuadrilateralsDrawsAndListsNothing)
{
    const auto document = ModelFixtures::opened(ModelFixtures::pageWithAnnotations({
        "<< /Type /Annot /Subtype /Highlight " + kRect + "/QuadPoints [1 2 3 4 5 6] /Contents (note) >>",
        "<< /Type /Annot /Subtype /Highlight " + kRect + kQuads + "/C [1 1 0] >>",
    }));
    const auto imprints = *document->pageAtIndex(0)->imprints();
    const auto broken = annotationAt(imprints, 0);
    EXPECT_EQ(broken->geometry().bounds(), QRectF());
    EXPECT_TRUE(broken->snapshot()->drawing.isEmpty());
    EXPECT_EQ(broken->displayStringRep(), QString());
    EXPECT_EQ(broken->searchStringRep(), u"note"_s);
    // A highlight without appearance fills opaquely and darkens on screen, translucent off it.
    const auto &drawing = annotationAt(imprints, 1)->snapshot()->drawing;
    ASSERT_EQ(drawing.steps.size(), 1);
    EXPECT_EQ(drawing.steps[0].composition, QPainter::CompositionMode_Darken);
    EXPECT_EQ(drawing.steps[0].alpha, 1.0);
    EXPECT_EQ(drawing.steps[0].brush.color(), QColor(255, 255, 0));
    ASSERT_EQ(drawing.printSteps.size(), 1);
    EXPECT_EQ(drawing.printSteps[0].composition, QPainter::CompositionMode_Multiply);
    EXPECT_EQ(drawing.printSteps[0].alpha, RZPDFAnnotationMarkup::kHighlightAlphaOffScreen);
}

} // namespace
