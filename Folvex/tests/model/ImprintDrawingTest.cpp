#include "ModelFixtures.h"

#include "model/document/RZPDFDocument.h"
#include "model/imprints/RZPDFImprint.h"
#include "model/page/PaintedSteps.h"
#include "model/page/RZPDFPage.h"
#include "render/PageDrawing.h"

#include <QBPDFKit/annotations/QBPDFAnnotation.h>
#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectStream.h>
#include <QBPDFKit/page/QBPDFPage.h>

#include <QBPDFKit/document/QBPDFRenderingCopy.h>

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// An annotation of `subtype` over `rect` whose appearance fills its box in `colour`.
struct Annotation
{
    QByteArray subtype;
    QByteArray rect;
    QByteArray colour;
    int flags = 4;
    QByteArray formEntries = "/BBox [0 0 20 20]";
    QByteArray drawing = {};
    QByteArray entries = {};
};

// A 200 × 100 page of blue content at (10, 10, 50, 50) under the annotations.
QByteArray pageWith(const QList<Annotation> &annotations)
{
    PdfBuilder pdf = ModelFixtures::onePage("/MediaBox [0 0 200 100]", "0 0 1 rg 10 10 50 50 re f");
    QByteArray references;
    quint32 number = 5;
    for (const Annotation &a : annotations) {
        references += QByteArray::number(number) + " 0 R ";
        pdf.set(number, "<< /Type /Annot /Subtype /" + a.subtype + " /Rect " + a.rect + " /F "
                            + QByteArray::number(a.flags) + " " + a.entries + " /Contents (note) /AP << /N "
                            + QByteArray::number(number + 1) + " 0 R >> >>");
        pdf.setStream(number + 1, "/Type /XObject /Subtype /Form " + a.formEntries,
                      a.drawing.isEmpty() ? a.colour + " rg 0 0 20 20 re f" : a.drawing);
        number += 2;
    }
    pdf.set(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Annots [" + references
                   + "] /Contents 4 0 R >>");
    return pdf.build();
}

// The page's content and objects at two pixels a point, drawn for `target`.
QImage drawn(RZPDFPage &page, RZPDFImagerTarget target, PageImageCache *cache)
{
    const QRectF bounds = page.bounds();
    QImage image(QSizeF(bounds.size() * 2).toSize(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setWorldTransform(PageDrawing::pageToView(bounds, 2));
    PageDrawing::drawPageOnly(painter, page, {RZPDFImagerTarget::Screen, 2, {}, 1, true, nullptr});
    PageDrawing::drawImprints(painter, page, {target, 2, {}, 1, true, nullptr}, cache);
    return image;
}

QColor at(const QImage &image, QPointF point)
{
    return image.pixelColor(QPointF(point.x() * 2, (100 - point.y()) * 2).toPoint());
}

} // namespace

// Annotations read from a file draw their stored appearance: on screen unless hidden there, in
// print when they print; highlights multiply with what lies beneath.
TEST(ImprintDrawing, AnnotationsShowTheirAppearanceOnScreenAndInPrintAsTheirFlagsSay)
{
    const auto document = ModelFixtures::opened(pageWith({
        {"Square", "[80 10 100 30]", "1 0 0"},
        {"Square", "[110 10 130 30]", "0 1 0", 2 | 4}, // hidden
        {"Square", "[140 10 160 30]", "0 1 0", 32 | 4}, // not on screen, printed
        {"Square", "[170 10 190 30]", "0 1 0", 0},      // not printed
        {"Highlight", "[20 20 40 40]", "1 1 0"},
        // Half transparent by its appearance, which the annotation's /CA does not dim again.
        {"Square", "[80 60 100 80]", "0 0 0", 4, "/BBox [0 0 20 20] /Resources << /ExtGState << /H << /ca 0.5 >> >> >>",
         "/H gs 0 0 0 rg 0 0 20 20 re f", "/CA 0.5"},
    }));
    const auto page = document->pageAtIndex(0);
    PageImageCache cache;
    for (const bool cached : {true, false}) {
        const QImage screen = drawn(*page, RZPDFImagerTarget::Screen, cached ? &cache : nullptr);
        EXPECT_EQ(at(screen, {90, 20}), QColor(Qt::red)) << cached;
        EXPECT_EQ(at(screen, {120, 20}), QColor(Qt::white)) << cached;
        EXPECT_EQ(at(screen, {150, 20}), QColor(Qt::white)) << cached;
        EXPECT_EQ(at(screen, {180, 20}), QColor(Qt::green)) << cached;
        EXPECT_EQ(at(screen, {30, 30}), QColor(Qt::black)) << "yellow times blue, " << cached;
        EXPECT_EQ(at(screen, {50, 50}), QColor(Qt::blue)) << cached;
        EXPECT_NEAR(at(screen, {90, 70}).red(), 128, 2) << cached;
    }
    const QImage print = drawn(*page, RZPDFImagerTarget::Print, nullptr);
    EXPECT_EQ(at(print, {90, 20}), QColor(Qt::red));
    EXPECT_EQ(at(print, {120, 20}), QColor(Qt::white));
    EXPECT_EQ(at(print, {150, 20}), QColor(Qt::green));
    EXPECT_EQ(at(print, {180, 20}), QColor(Qt::white));
    EXPECT_EQ(at(print, {30, 30}), QColor(Qt::black));
}

// An appearance turned by its matrix fills the annotation's box turned: a quarter turn maps the
// box's width onto the height; other turns fit the turned box whole, keeping its proportions.
TEST(ImprintDrawing, AppearancesFollowTheTurnOfTheirMatrix)
{
    const QByteArray halves = "1 0 0 rg 0 0 20 20 re f 0 0 1 rg 20 0 20 20 re f";
    const auto document = ModelFixtures::opened(pageWith({
        {"Square", "[100 20 120 60]", {}, 4, "/BBox [0 0 40 20] /Matrix [0 1 -1 0 0 0]", halves},
        {"Square", "[10 10 50 50]", {}, 4, "/BBox [0 0 40 20] /Matrix [0.7071 0.7071 -0.7071 0.7071 0 0]", halves},
    }));
    const auto imprints = document->pageAtIndex(0)->imprints();
    ASSERT_EQ(imprints->size(), 2);
    // The two halves are simple paths, placed as the form would be.
    const auto covering = [](const QList<RZImprintDrawing::Step> &steps) {
        QRectF united;
        for (const auto &step : steps)
            united |= step.path.boundingRect();
        return united;
    };
    const auto quarter = imprints->at(0)->snapshot()->drawing.steps;
    ASSERT_EQ(quarter.size(), 2);
    const QRectF turned = covering(quarter);
    EXPECT_NEAR(turned.x(), 100, 1e-6);
    EXPECT_NEAR(turned.y(), 20, 1e-6);
    EXPECT_NEAR(turned.width(), 20, 1e-6);
    EXPECT_NEAR(turned.height(), 40, 1e-6);
    // The red half (left in the box) turns to the bottom.
    EXPECT_EQ(quarter[0].brush.color(), QColor(Qt::red));
    EXPECT_LT(quarter[0].path.boundingRect().center().y(), 40);

    const auto slanted = imprints->at(1)->snapshot()->drawing.steps;
    ASSERT_EQ(slanted.size(), 2);
    const QRectF covered = covering(slanted);
    EXPECT_TRUE(QRectF(10, 10, 40, 40).adjusted(-1e-6, -1e-6, 1e-6, 1e-6).contains(covered)) << covered.x() << " "
                                                                                             << covered.width();
    EXPECT_NEAR(covered.width(), 40, 1e-3);
}

// Free-text comments and notes print as the document's print choices say, whatever their own
// print flag.
TEST(ImprintDrawing, CommentsAndNotesPrintAsTheDocumentSays)
{
    const auto document = ModelFixtures::opened(pageWith({
        {"FreeText", "[10 10 30 30]", "1 0 0", 0},
        {"Text", "[40 10 60 30]", "1 0 0", 4},
        {"Square", "[70 10 90 30]", "1 0 0", 4},
    }));
    const auto imprints = document->pageAtIndex(0)->imprints();
    ASSERT_EQ(imprints->size(), 3);
    const auto &comment = imprints->at(0);
    const auto &note = imprints->at(1);
    EXPECT_FALSE(comment->storedForm().shouldPrint());
    EXPECT_FALSE(note->storedForm().shouldPrint());
    document->setPrintComments(true);
    EXPECT_TRUE(comment->storedForm().shouldPrint());
    EXPECT_FALSE(note->storedForm().shouldPrint());
    document->setPrintNotes(true);
    EXPECT_TRUE(note->storedForm().shouldPrint());
    EXPECT_TRUE(imprints->at(2)->storedForm().shouldPrint());
}

// The object's drawing becomes its annotation's normal appearance, a form of the object's size,
// translucent only at a partial alpha.
TEST(ImprintDrawing, SetupAppearanceMakesTheDrawingTheNormalAppearance)
{
    for (const double alpha : {0.5, 1.0}) {
        const auto document = ModelFixtures::opened(pageWith({{"Square", "[80 10 100 40]", "1 0 0"}}));
        const auto square = document->pageAtIndex(0)->imprints()->first();
        square->setBeingInitialized(true);
        square->storedForm().setColor(QBPDFColor::colorWithRed(0, 0, 1, alpha));
        square->setBeingInitialized(false);
        square->content().setupAppearance();
        const auto annotation = std::dynamic_pointer_cast<QBPDFAnnotation>(square->pdfImprint());
        const auto appearance = annotation->annotDict()->dictionaryFor(u"AP"_s);
        ASSERT_TRUE(appearance) << alpha;
        const auto form = appearance->streamFor(u"N"_s);
        ASSERT_TRUE(form) << alpha;
        EXPECT_EQ(form->object(u"Subtype"_s)->stringValue(), u"Form"_s);
        EXPECT_EQ(form->object(u"CA"_s) != nullptr, alpha == 0.5) << alpha;
        // The new appearance draws what the old one did, over the object's box.
        const auto page = QBPDFDocument::initWithData(annotation->pdfDataForAppearance(u"N"_s))->pageAtIndex(0);
        EXPECT_EQ(page->mediaBox(), QRectF(0, 0, 20, 30)) << alpha;
    }
}

// A field given a value shows it at once: its drawing is published anew, and the page's
// bitmap of it is made again.
TEST(ImprintDrawing, AFieldShowsItsNewValueAtOnce)
{
    const auto document = ModelFixtures::opened(ModelFixtures::pagesWithFields({{ModelFixtures::textField("name")}}));
    const auto page = document->pageAtIndex(0);
    const auto field = page->widgets().first();
    const auto before = field->snapshot();
    PageImageCache cache;
    const auto darkPixels = [&] {
        const QImage image = PageDrawing::objectBitmap(*page, *field, 2, cache);
        int dark = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                dark += qAlpha(image.pixel(x, y)) > 128 && qGray(image.pixel(x, y)) < 128;
        return dark;
    };
    EXPECT_EQ(darkPixels(), 0);
    document->setFieldName(u"name"_s, u"Hello"_s);
    EXPECT_NE(field->snapshot()->serial, before->serial);
    EXPECT_GT(darkPixels(), 20);
}

// Printed or written as PDF, the page's objects are drawn as vectors where they stand.
TEST(ImprintDrawing, PDFOutputDrawsTheObjectsAsVectorsInPlace)
{
    const auto document = ModelFixtures::opened(pageWith({{"Square", "[80 10 100 30]", "1 0 0"}}));
    const auto page = document->pageAtIndex(0);
    QByteArray pdf;
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(72);
        writer.setPageLayout(QPageLayout(QPageSize(QSizeF(200, 100), QPageSize::Point), QPageLayout::Portrait, {},
                                         QPageLayout::Point));
        QPainter painter(&writer);
        painter.setWorldTransform(PageDrawing::pageToView(page->bounds(), 1));
        PageImageCache cache;
        PageDrawing::drawPage(painter, *page, {RZPDFImagerTarget::Pdf, 1, {}, 1, true, nullptr}, cache);
    }
    const auto written = QBPDFDocument::initWithData(pdf);
    ASSERT_TRUE(written);
    const QImage image = written->renderingCopy()->pageImage(1, 144);
    ASSERT_EQ(image.size(), QSize(400, 200));
    EXPECT_EQ(at(image, {90, 20}), QColor(Qt::red));
    EXPECT_EQ(at(image, {50, 50}), QColor(Qt::blue));
    EXPECT_EQ(at(image, {150, 50}), QColor(Qt::white));
}

// Painting on the recording device keeps fills and strokes as paths where they were painted,
// strokes as wide as the transform makes them, and nothing for pictures.
TEST(PaintedSteps, KeepsFillsAndStrokesWhereTheyWerePainted)
{
    PaintedSteps painted(QSizeF(40, 20));
    {
        QPainter painter(&painted);
        painter.translate(10, 5);
        painter.fillRect(QRectF(0, 0, 4, 2), Qt::red);
        painter.scale(2, 2);
        painter.setPen(QPen(Qt::blue, 1));
        painter.drawRect(QRectF(1, 1, 3, 3));
        QImage picture(4, 4, QImage::Format_ARGB32);
        picture.fill(Qt::green);
        painter.drawImage(QPointF(), picture);
    }
    const QList<RZImprintDrawing::Step> steps = painted.steps();
    ASSERT_EQ(steps.size(), 2);
    EXPECT_EQ(steps[0].path.boundingRect(), QRectF(10, 5, 4, 2));
    EXPECT_EQ(steps[0].brush.color(), QColor(Qt::red));
    EXPECT_EQ(steps[0].pen.style(), Qt::NoPen);
    EXPECT_EQ(steps[1].path.boundingRect(), QRectF(12, 7, 6, 6));
    EXPECT_EQ(steps[1].pen.color(), QColor(Qt::blue));
    EXPECT_DOUBLE_EQ(steps[1].pen.widthF(), 2);
    EXPECT_EQ(steps[1].brush.style(), Qt::NoBrush);
}

// A page of thousands of fields drawn from their values: drawn for the view, the bitmaps it
// could not make within the budget are left, and once made elsewhere (fields' bitmaps are kept)
// every one is drawn.
TEST(ImprintDrawing, ObjectBitmapsBeyondThePaintsBudgetAreLeftToARenderThread)
{
    QList<QByteArray> fields;
    for (int i = 0; i < 3000; ++i)
        fields.append(ModelFixtures::textField("f" + QByteArray::number(i), "/V (value " + QByteArray::number(i) + ")"));
    const auto document = ModelFixtures::opened(ModelFixtures::pagesWithFields({fields}));
    const auto page = document->pageAtIndex(0);
    PageImageCache cache;
    QImage image(100, 100, QImage::Format_RGB32);
    const auto paint = [&](bool defer) {
        QPainter painter(&image);
        PageDrawContext context{RZPDFImagerTarget::Screen, 1, {}, 1, true, nullptr};
        context.deferObjectBitmaps = defer;
        return PageDrawing::drawImprints(painter, *page, context, &cache);
    };
    EXPECT_TRUE(paint(true));
    PageDrawing::drawObjectBitmaps(*page, 1, cache);
    EXPECT_FALSE(paint(true));
    EXPECT_FALSE(paint(false));
}
