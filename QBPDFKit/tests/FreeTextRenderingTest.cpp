/*
 * Draws a half transparent gradient with Greek text, uses the drawing as the look of a free text
 * annotation, and checks that the saved page shows the same pixels as the drawing rendered alone.
 * Both sides go through pdftoppm at the same scale, so differences come from the way the drawing
 * was stored and placed, not from two renderers. The saved bytes are also read back to see that
 * the annotation keeps its text.
 */
#include <QBPDFKit/annotations/AnnotationPlacement.h>
#include <QBPDFKit/annotations/QBPDFAnnotationFreeText.h>
#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/page/QBPDFPage.h>
#include "platform/PlatformPDFContext.h"
#include "support/AnnotatedPdf.h"
#include "support/ToolRun.h"

#include <QImage>
#include <QLinearGradient>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Points in the PDF and, since pages are rendered at 72 dots per inch, pixels in the images as
// well.
constexpr int kWidth = 200;
constexpr int kHeight = 60;

// The PDF's page 1 at one pixel per point, cut to the rectangle (pixels from the top left);
// pdftoppm writes the PNG to standard output.
QImage rendered(const QByteArray &pdf, const QRect &area)
{
    const auto run = runTool(u"pdftoppm"_s,
                             {u"-r"_s, u"72"_s, u"-f"_s, u"1"_s, u"-l"_s, u"1"_s, u"-x"_s, QString::number(area.x()), u"-y"_s,
                              QString::number(area.y()), u"-W"_s, QString::number(area.width()), u"-H"_s,
                              QString::number(area.height()), u"-png"_s, u"-singlefile"_s, u"{in}"_s},
                             pdf);
    // A tool that is missing, a run that fails and output that is no image all end as a null
    // image, so callers need to test only isNull().
    return run && run->exitCode == 0 ? QImage::fromData(run->output).convertToFormat(QImage::Format_RGB32) : QImage();
}

// Walks the size of a and reads b at the same places, so both must have the same size; the caller
// asserts that first.
int differingPixels(const QImage &a, const QImage &b)
{
    int count = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            // A pixel counts once however many channels are off, and a difference of up to 8 is
            // let through: red 100 against 108 is equal, 100 against 109 is not.
            count += qAbs(qRed(p) - qRed(q)) > 8 || qAbs(qGreen(p) - qGreen(q)) > 8 || qAbs(qBlue(p) - qBlue(q)) > 8;
        }
    }
    return count;
}

QByteArray drawing()
{
    qbpdf::PlatformPDFContext context;
    QPainter &painter = context.beginPage(QRectF(0, 0, kWidth, kHeight));
    // The opacity stays set for the gradient and the text, so the stored look has to carry
    // transparency to match.
    painter.setOpacity(0.5);
    QLinearGradient gradient(0, 0, kWidth, 0);
    gradient.setColorAt(0, Qt::red);
    gradient.setColorAt(1, Qt::blue);
    painter.fillRect(QRectF(0, 0, kWidth, kHeight), gradient);
    QFont font(u"DejaVu Sans"_s);
    font.setPixelSize(32);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QRectF(0, 0, kWidth, kHeight), Qt::AlignCenter, u"Ωμέγα"_s);
    context.endPage();
    return context.close();
}

}

TEST(FreeTextRendering, ASavedTextBoxLooksLikeItsDrawing)
{
    const QByteArray drawn = drawing();
    const QImage expected = rendered(drawn, QRect(0, 0, kWidth, kHeight));
    if (expected.isNull())
        GTEST_SKIP() << "pdftoppm missing";
    int inked = 0;
    for (int y = 0; y < expected.height(); ++y)
        for (int x = 0; x < expected.width(); ++x)
            inked += qGray(expected.pixel(x, y)) < 250;
    // More than 6000 of the 12000 pixels must be darker than near white, otherwise two blank
    // images would pass the comparison below.
    ASSERT_GT(inked, kWidth * kHeight / 2);

    const auto document = annotatedDocument({});
    const auto page = document->pages().first();
    const QRectF rect(100, 500, kWidth, kHeight);
    const auto box = QBPDFAnnotationFreeText::annotationWithContents(u""_s, rect, u"me"_s, page, std::nullopt);
    box->setDocument(QBPDFDocument::initWithData(drawn));
    ASSERT_TRUE(box->updateText(u"Ωμέγα"_s, u"DejaVuSans"_s, 32));
    qbpdf::addAnnotationToPage(box, page);
    const QByteArray saved = document->dataRepresentationForUpdatedDocument();

    if (const auto check = runTool(u"qpdf"_s, {u"--check"_s, u"{in}"_s}, saved)) {
        EXPECT_EQ(check->exitCode, 0) << check->output.constData();
        EXPECT_FALSE(check->output.contains("WARNING")) << check->output.constData();
    }
    const auto reread = QBPDFDocument::initWithData(saved);
    ASSERT_TRUE(reread);
    const auto annotations = reread->pages().first()->annotationImprints();
    ASSERT_EQ(annotations.size(), 1);
    const auto stored = std::dynamic_pointer_cast<QBPDFAnnotationFreeText>(annotations.first());
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->contents(), u"Ωμέγα"_s);

    // The rectangle spans page y 500 to 560 on a page 792 high, so its top row in the image is 792
    // - 560 = 232.
    const QImage actual = rendered(saved, QRect(100, 792 - 560, kWidth, kHeight));
    ASSERT_EQ(actual.size(), expected.size());
    // Fewer than 240 pixels, 2 percent of 12000, may differ, which leaves room for edges smoothed
    // differently.
    EXPECT_LT(differingPixels(expected, actual), kWidth * kHeight * 2 / 100);
}
