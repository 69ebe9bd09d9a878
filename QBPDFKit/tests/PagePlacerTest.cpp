#include "support/PdfBuilder.h"
#include "support/ToolRun.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/document/QBPDFPagePlacer.h>
#include <QBPDFKit/page/QBPDFPage.h>

#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Two pages sharing the font: page 1 turned a quarter with a crop box and its content in two
// streams, page 2 plain.
QByteArray sources()
{
    PdfBuilder pdf;
    pdf.set(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.set(2, "<< /Type /Pages /Kids [4 0 R 5 0 R] /Count 2 /Resources << /Font << /F1 3 0 R >> >> >>");
    pdf.set(3, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    pdf.set(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 300] /CropBox [20 10 380 290] /Rotate 90 "
               "/Contents [6 0 R 7 0 R] >>");
    pdf.set(5, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Contents 8 0 R >>");
    pdf.setStream(6, "", "0 0 1 rg 20 10 100 50 re f BT /F1 20");
    pdf.setStream(7, "", " Tf 150 200 Td (Placed) Tj ET 1 0 0 rg 300 240 80 50 re f");
    pdf.setStream(8, "", "0 g 10 10 50 50 re f BT /F1 12 Tf 70 40 Td (Second) Tj ET");
    return pdf.build();
}

QImage rendered(const QByteArray &pdf, int page)
{
    const auto run = runTool(u"pdftoppm"_s, {u"-r"_s, u"36"_s, u"-f"_s, QString::number(page), u"-l"_s,
                                             QString::number(page), u"-png"_s, u"-singlefile"_s, u"{in}"_s, u"{out}"_s}, pdf);
    return run ? QImage::fromData(run->outputFile) : QImage();
}

} // namespace

TEST(PagePlacer, PlacesPagesAsFormsThroughTheirMatrices)
{
    const auto source = QBPDFDocument::initWithData(sources());
    ASSERT_TRUE(source && source->pageCount() == 2);
    const auto turned = source->pageAtIndex(0);
    const auto plain = source->pageAtIndex(1);

    QBPDFPagePlacer placer;
    QBuffer none;
    none.open(QIODevice::WriteOnly);
    EXPECT_FALSE(placer.write(none));
    EXPECT_FALSE(placer.placePage(*plain, {}));
    // Sheet 1: the turned page as it shows (280 x 360), upright at the origin.
    placer.beginPage({280, 360});
    EXPECT_TRUE(placer.placePage(*turned, {}));
    // Sheet 2: the plain page twice, half size side by side, clipped to the left half.
    placer.beginPage({200, 100});
    placer.beginGroup(QTransform::fromScale(0.5, 0.5), QRectF(0, 0, 200, 200));
    EXPECT_TRUE(placer.placePage(*plain, {}));
    EXPECT_TRUE(placer.placePage(*plain, QTransform::fromTranslate(200, 0)));
    placer.endGroup();
    EXPECT_EQ(placer.pageCount(), 2);

    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(placer.write(buffer));
    const auto sheets = QBPDFDocument::initWithData(bytes);
    ASSERT_TRUE(sheets);
    ASSERT_EQ(sheets->pageCount(), 2u);
    EXPECT_EQ(sheets->pageAtIndex(0)->mediaBox(), QRectF(0, 0, 280, 360));
    EXPECT_EQ(sheets->pageAtIndex(1)->mediaBox(), QRectF(0, 0, 200, 100));
    // The shared font and the second page's form are stored once.
    EXPECT_EQ(bytes.count("/BaseFont /Helvetica"), 1);
    EXPECT_EQ(bytes.count("/Subtype /Form"), 2);

    if (const auto check = runTool(u"qpdf"_s, {u"--check"_s, u"{in}"_s}, bytes))
        EXPECT_EQ(check->exitCode, 0) << check->output.constData();
    if (const auto text = runTool(u"pdftotext"_s, {u"{in}"_s, u"-"_s}, bytes)) {
        EXPECT_TRUE(text->output.contains("Placed"));
        EXPECT_EQ(text->output.count("Second"), 2);
    }
    // The turned page's sheet shows what the page shows.
    const QImage expected = rendered(sources(), 1);
    const QImage actual = rendered(bytes, 1);
    if (!expected.isNull()) {
        ASSERT_EQ(actual.size(), expected.size());
        qsizetype different = 0;
        for (int y = 0; y < expected.height(); ++y) {
            for (int x = 0; x < expected.width(); ++x)
                different += std::abs(qGray(expected.pixel(x, y)) - qGray(actual.pixel(x, y))) > 32;
        }
        EXPECT_LT(different, expected.width() * expected.height() / 100);
        // The half-size copies: the first drawn, the second clipped away.
        const QImage halves = rendered(bytes, 2).convertToFormat(QImage::Format_Grayscale8);
        EXPECT_LT(qGray(halves.pixel(5, 44)), 64);
        EXPECT_EQ(qGray(halves.pixel(55, 44)), 255);
    }
}
