/*
 * Checks the conversion of image files into PDF data, one page per image. The helpers build images
 * in memory and encode them, the importer turns the bytes into a PDF, and the result is examined
 * by reading page sizes, rendering the first page or searching the raw bytes. Checks that rely on
 * command-line tools run only when their helper returns a value. Bad or oversized input must give
 * an error message and no data.
 */
#include "PdfChecks.h"
#include "TiffFixture.h"

#include "model/import/DocumentImport.h"
#include "model/import/ImageImport.h"
#include "model/import/ImagePDFWriter.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <gtest/gtest.h>

#include <cmath>

namespace {

// QImage keeps its resolution as whole dots per metre, so 72 per inch becomes 2835, which reads
// back as 72.009. Taken literally, 300 pixels would then be 299.96 points; the PNG size cases
// allow only 0.01, so the importer has to even out this rounding.
QImage filledImage(QSize pixels, QImage::Format format, int pixelsPerInch, QColor colour = Qt::darkCyan)
{
    QImage image(pixels, format);
    image.fill(colour);
    image.setDotsPerMeterX(int(std::lround(pixelsPerInch / 0.0254)));
    image.setDotsPerMeterY(int(std::lround(pixelsPerInch / 0.0254)));
    return image;
}

QByteArray encoded(const QImage &image, const char *format,
                   QImageIOHandler::Transformations transformation = QImageIOHandler::TransformationNone)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setTransformation(transformation);
    // An ASSERT needs a function that returns void, so a failed write is only recorded here and
    // the data is still returned.
    EXPECT_TRUE(writer.write(image)) << qPrintable(writer.errorString());
    return data;
}

void expectSizes(const QList<QSizeF> &actual, const QList<QSizeF> &expected, const char *reader)
{
    // Equal counts keep the indexing below in range. A mismatch ends this helper only; the calling
    // test goes on.
    ASSERT_EQ(actual.size(), expected.size()) << reader;
    for (qsizetype index = 0; index < expected.size(); ++index) {
        EXPECT_NEAR(actual[index].width(), expected[index].width(), 0.01) << reader << " page " << index;
        EXPECT_NEAR(actual[index].height(), expected[index].height(), 0.01) << reader << " page " << index;
    }
}

TEST(ImageImportTest, OnePagePerImageOfTheImageSizeInPoints)
{
    struct Case { const char *name; QByteArray data; QList<QSizeF> pageSizes; };
    // The expected size is pixels * 72 / pixels per inch: 600 x 300 at 300 gives 144 x 72, and the
    // TIFF's 40 x 50 at 150 gives 19.2 x 24. An orientation tag of a quarter turn swaps the sides,
    // so 300 x 200 becomes 200 x 300.
    const Case cases[] = {
        {"PNG at 72 ppi", encoded(filledImage({300, 200}, QImage::Format_RGB32, 72), "png"), {{300, 200}}},
        {"PNG with alpha at 144 ppi",
         encoded(filledImage({300, 200}, QImage::Format_ARGB32, 144, QColor(200, 0, 0, 128)), "png"), {{150, 100}}},
        {"grey PNG at 96 ppi", encoded(filledImage({96, 48}, QImage::Format_Grayscale8, 96), "png"), {{96, 48}}},
        {"JPEG at 300 ppi", encoded(filledImage({600, 300}, QImage::Format_RGB32, 300), "jpeg"), {{144, 72}}},
        {"grey JPEG", encoded(filledImage({50, 70}, QImage::Format_Grayscale8, 72), "jpeg"), {{50, 70}}},
        {"JPEG turned by its orientation tag",
         encoded(filledImage({300, 200}, QImage::Format_RGB32, 72), "jpeg", QImageIOHandler::TransformationRotate90),
         {{200, 300}}},
        {"BMP at 36 ppi", encoded(filledImage({40, 30}, QImage::Format_RGB32, 36), "bmp"), {{80, 60}}},
        {"three-page TIFF", multiPageTiff({{{30, 20}, 72}, {{40, 50}, 150}, {{600, 10}, 300}}),
         {{30, 20}, {19.2, 24}, {144, 2.4}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ImportResult result = ImageImport::makePDFDataFromImage(c.data);
        ASSERT_TRUE(result.ok()) << qPrintable(result.errorMessage);
        expectSizes(enginePageSizes(result.pdfData), c.pageSizes, "engine");
        if (const auto popplerSizes = pdfinfoPageSizes(result.pdfData))
            expectSizes(*popplerSizes, c.pageSizes, "pdfinfo");
        // The outer condition asks whether there is a verdict at all, the inner check what it is.
        if (const auto checked = qpdfCheckPasses(result.pdfData)) {
            EXPECT_TRUE(*checked);
        }
    }
}

TEST(ImageImportTest, PagesShowTheImagesColours)
{
    struct Case { const char *name; QImage image; const char *format; QColor shown; };
    // Over white, alpha 128 leaves 127 / 255 of the paper showing: blue gives 0 + 127 for red and
    // green and 255 for blue. Grey 100 gives about 50 + 127 = 177, within the tolerance of 2
    // around 178.
    const Case cases[] = {
        {"RGB", filledImage({40, 30}, QImage::Format_RGB32, 72, QColor(220, 40, 10)), "png", QColor(220, 40, 10)},
        {"grey", filledImage({40, 30}, QImage::Format_Grayscale8, 72, QColor(90, 90, 90)), "png", QColor(90, 90, 90)},
        {"half-transparent over white", filledImage({40, 30}, QImage::Format_ARGB32, 72, QColor(0, 0, 255, 128)), "png",
         QColor(127, 127, 255)},
        {"half-transparent grey over white", filledImage({40, 30}, QImage::Format_ARGB32, 72, QColor(100, 100, 100, 128)),
         "png", QColor(178, 178, 178)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ImportResult result = ImageImport::makePDFDataFromImage(encoded(c.image, c.format));
        ASSERT_TRUE(result.ok());
        const auto rendered = pdftoppmFirstPage(result.pdfData);
        if (!rendered)
            GTEST_SKIP() << "pdftoppm is not installed";
        // The middle of the page lies away from edges, where a renderer may blend colours.
        const QColor centre = rendered->pixelColor(rendered->width() / 2, rendered->height() / 2);
        EXPECT_NEAR(centre.red(), c.shown.red(), 2);
        EXPECT_NEAR(centre.green(), c.shown.green(), 2);
        EXPECT_NEAR(centre.blue(), c.shown.blue(), 2);
    }
}

TEST(ImageImportTest, OnAGivenPageSizeImagesAreCentredAndOnlyScaledDown)
{
    struct Case { QSizeF image; QSizeF page; QRectF placed; };
    // The scale is the smallest of 1, page width / image width and page height / image height. For
    // 400 x 100 it is 0.25, so the image becomes 100 x 25 with (100 - 25) / 2 = 37.5 above and
    // below.
    const Case cases[] = {
        {{40, 20}, {100, 100}, {30, 40, 40, 20}},     // fits: kept at its size
        {{400, 100}, {100, 100}, {0, 37.5, 100, 25}}, // too wide
        {{50, 200}, {100, 100}, {37.5, 0, 25, 100}},  // too tall
        {{100, 100}, {100, 100}, {0, 0, 100, 100}},
        {{3000, 7}, {1000, 1000}, {0, (1000 - 7.0 / 3) / 2, 1000, 7.0 / 3}}, // a third: exact to the page's edge
    };
    for (const Case &c : cases)
        EXPECT_EQ(ImagePDFWriter::placement(c.image, c.page), c.placed) << c.image.width() << 'x' << c.image.height();

    const ImportResult result = ImageImport::makePDFDataFromImage(
        multiPageTiff({{{40, 20}, 72}, {{400, 100}, 72}}), QSizeF(100, 100));
    ASSERT_TRUE(result.ok());
    // Both pages take the given size, although one image is smaller than it and the other wider.
    expectSizes(enginePageSizes(result.pdfData), {{100, 100}, {100, 100}}, "engine");
    if (const auto rendered = pdftoppmFirstPage(result.pdfData)) {
        const QPointF scale(rendered->width() / 100.0, rendered->height() / 100.0);
        // Converts page units to pixels, so the probes don't depend on the rendering resolution.
        // The first image covers x 30 to 70 and y 40 to 60, which puts (50, 50) inside it and the
        // other two points outside.
        const auto at = [&](double x, double y) { return rendered->pixelColor(int(x * scale.x()), int(y * scale.y())); };
        EXPECT_NE(at(50, 50), QColor(Qt::white)) << "the image in the middle";
        EXPECT_EQ(at(10, 50), QColor(Qt::white)) << "blank beside it";
        EXPECT_EQ(at(50, 20), QColor(Qt::white)) << "blank above it";
    }
}

TEST(ImageImportTest, KeepsPixelsWithoutRecompressing)
{
    const QImage photo = filledImage({64, 48}, QImage::Format_RGB32, 72);
    const QByteArray jpeg = encoded(photo, "jpeg");
    const ImportResult fromJPEG = ImageImport::makePDFDataFromImage(jpeg);
    ASSERT_TRUE(fromJPEG.ok());
    // The whole encoded file must appear byte for byte, which rules out decoding and compressing
    // it again. DCTDecode is the PDF filter for JPEG data.
    EXPECT_TRUE(fromJPEG.pdfData.contains(jpeg));
    EXPECT_TRUE(fromJPEG.pdfData.contains("/DCTDecode"));

    const QByteArray translucent = encoded(filledImage({8, 8}, QImage::Format_ARGB32, 72, QColor(0, 0, 255, 100)), "png");
    const ImportResult fromPNG = ImageImport::makePDFDataFromImage(translucent);
    ASSERT_TRUE(fromPNG.ok());
    // Transparency is carried by a separate soft mask image. The search reads raw bytes, so it
    // needs the image dictionary to be written uncompressed.
    EXPECT_TRUE(fromPNG.pdfData.contains("/SMask"));
    EXPECT_FALSE(fromPNG.pdfData.contains("/DCTDecode"));
}

TEST(ImageImportTest, ImagesWithinTheLimitDecodeBeyondQtsOwnAllocationLimit)
{
    // The limit is shared by the whole process, so it is remembered here and restored below for
    // the other tests.
    const int qtLimit = QImageReader::allocationLimit();
    QImageReader::setAllocationLimit(1); // megabytes; the image below needs about 4
    const ImportResult result =
        ImageImport::makePDFDataFromImage(encoded(filledImage({1000, 1000}, QImage::Format_RGB32, 72), "png"));
    // Has to come before the restoring call, or it could not tell whether the import left the
    // limit as it found it. The checks don't stop the test, so the restoring call is always
    // reached.
    EXPECT_EQ(QImageReader::allocationLimit(), 1) << "Qt's limit is put back";
    QImageReader::setAllocationLimit(qtLimit);
    EXPECT_TRUE(result.ok());
}

TEST(ImageImportTest, RefusesWhatDoesNotDecodeOrIsTooLarge)
{
    const QByteArray png = encoded(filledImage({200, 200}, QImage::Format_RGB32, 72), "png");
    // One bit per pixel keeps this very wide row small in memory.
    const QByteArray oneRowTooWide = encoded(QImage(ImageImport::maximumPixelsPerSide + 1, 1, QImage::Format_Mono), "png");
    struct Case { const char *name; QByteArray data; };
    // The last case has a good first page: one page over the limit must refuse the whole file, not
    // yield a shorter PDF.
    const Case cases[] = {
        {"no data", {}},
        {"text", "This is not an image."},
        {"PDF", "%PDF-1.4\n1 0 obj << >> endobj\n"},
        {"PNG signature only", png.left(8)},
        {"PNG cut short", png.left(png.size() / 2)},
        {"wider than the limit", oneRowTooWide},
        {"a TIFF page taller than the limit",
         multiPageTiff({{{10, 10}, 72}, {{1, ImageImport::maximumPixelsPerSide + 1}, 72}})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ImportResult result = ImageImport::makePDFDataFromImage(c.data);
        EXPECT_FALSE(DocumentImport::pdfDocumentFromImage(c.data).document);
        EXPECT_FALSE(result.ok());
        EXPECT_TRUE(result.pdfData.isEmpty());
        EXPECT_EQ(result.errorMessage, ImageImport::unreadableImageMessage);
    }
}

} // namespace
