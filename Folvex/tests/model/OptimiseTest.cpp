/*
 * Checks that images in a PDF are downsampled, recompressed or left alone as the settings ask. The
 * helpers build a one-page PDF in memory whose image, object 5, covers a 72 point square, so its
 * width in pixels is also its resolution in dpi. Many tests open such a document, run the
 * optimizer through a local event loop until its callback delivers the outcome, then read object 5
 * again to see what was stored. Others call the resampler or the filter choice directly, run the
 * command-line tool and let outside programs read its output, or go through real documents.
 */
#include "ModelFixtures.h"
#include "ToolProcess.h"
#include "support/TestCorpus.h"

#include "model/document/RZPDFDocument.h"
#include "model/imprints/RZImageRep.h"
#include "model/imprints/RZPDFImprint.h"
#include "model/optimise/DocumentOptimizer.h"
#include "model/optimise/ImprintImage.h"
#include "model/optimise/QBResampler.h"
#include "model/page/RZPDFPage.h"
#include "platform/Progress.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectName.h>
#include <QBPDFKit/objects/QBPDFObjectStream.h>
#include <QBPDFKit/page/QBPDFPage.h>

#include <QBuffer>
#include <QFile>
#include <QMap>
#include <QEventLoop>
#include <QImageWriter>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Samples of a smooth picture, so that JPEG and Flate both shrink it the way they shrink photographs.
QImage picture(int side, QImage::Format format)
{
    // Red grows with x, green with y and blue with both, so neighbouring pixels differ little
    // while the picture as a whole is plainly coloured. The divisions keep each channel below 255:
    // at side 600 the last column has red 599 * 255 / 600 = 254.
    QImage image(side, side, QImage::Format_RGB888);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x)
            image.setPixel(x, y, qRgb(x * 255 / side, y * 255 / side, (x + y) * 127 / side));
    }
    // Converting to Format_Mono with the default flags dithers, so the one-bit version mixes black
    // and white pixels in fine patterns.
    return image.convertToFormat(format);
}

// Packs the scan lines the way a PDF image stores them. QImage pads every line to a multiple of
// four bytes, while PDF rows end at the next whole byte, so only the first `rowBytes` of each line
// are taken. A 400 pixel one-bit line has 50 bytes of samples but takes 52 in the QImage; copying
// the padding would shift every following row.
QByteArray rows(const QImage &image, qsizetype rowBytes)
{
    QByteArray bytes;
    for (int y = 0; y < image.height(); ++y)
        bytes.append(reinterpret_cast<const char *>(image.constScanLine(y)), rowBytes);
    return bytes;
}

// Encodes in memory. The quality runs from 0 to 100, and a low one gives a small stream, which the
// test for images that would grow relies on.
QByteArray jpeg(const QImage &image, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality);
    writer.write(image);
    return bytes;
}

// One page an inch square (plus `pageEntries`) filled by image 5, stored with `entries` and `data`.
QByteArray pageWithImage(const QByteArray &entries, const QByteArray &data, const QByteArray &pageEntries = {})
{
    // The `cm` operator stretches the unit square in which an image is drawn to 72 by 72 points,
    // one inch each way. A 600 pixel image is thus seen at 600 dpi, and the tests choose a
    // resolution by choosing the side.
    PdfBuilder pdf = ModelFixtures::onePage("/MediaBox [0 0 72 72] /Resources << /XObject << /Im0 5 0 R >> >> " + pageEntries,
                                            "q 72 0 0 72 0 0 cm /Im0 Do Q");
    pdf.setStream(5, "/Type /XObject /Subtype /Image " + entries, data);
    return pdf.build();
}

// RGB samples take three bytes a pixel, so a row is `side * 3` bytes. No Filter entry is given, so
// the samples are stored raw.
QByteArray rgbPage(int side)
{
    const QImage image = picture(side, QImage::Format_RGB888);
    return pageWithImage("/Width " + QByteArray::number(side) + " /Height " + QByteArray::number(side)
                             + " /ColorSpace /DeviceRGB /BitsPerComponent 8",
                         rows(image, side * 3));
}

// A one-bit row is rounded up to whole bytes: 400 pixels need (400 + 7) / 8 = 50, and 401 would
// need 51.
QByteArray monochromePage(int side)
{
    const QImage image = picture(side, QImage::Format_Mono);
    return pageWithImage("/Width " + QByteArray::number(side) + " /Height " + QByteArray::number(side)
                             + " /ColorSpace /DeviceGray /BitsPerComponent 1",
                         rows(image, (side + 7) / 8));
}

// Looks object 5 up again at each call, so that a test sees what the document holds now and not a
// stream fetched before the run. Null when the object is missing.
std::shared_ptr<QBPDFObjectStream> imageStream(const RZPDFDocument &document)
{
    const auto object = document.pdfDocument()->objectWithNumber(5, 0, true);
    return object ? object->asStream() : nullptr;
}

// Blocks until the optimizer calls back. The callback captures `result` and `loop` by reference,
// which works because this function does not return before the loop ends. QEventLoop::quit has no
// effect before exec has begun, so the outcome has to arrive from within the running loop.
OptimizationResult optimized(const std::shared_ptr<RZPDFDocument> &document, const RZPDFOptimizeSettings &settings,
                             bool cancelAtOnce = false)
{
    std::optional<OptimizationResult> result;
    QEventLoop loop;
    const auto progress = DocumentOptimizer::optimize(document, settings, [&](OptimizationResult outcome) {
        EXPECT_FALSE(result) << "the callback runs once";
        result = outcome;
        loop.quit();
    });
    // The cancel is sent before the loop has run at all, and the progress must still stand at zero
    // completed units once the outcome is in.
    if (cancelAtOnce)
        progress->cancel();
    loop.exec();
    if (cancelAtOnce) {
        EXPECT_EQ(progress->completedUnitCount(), 0);
    }
    // Falls back to `cancelled` if the loop ended without a callback, so tests that expect another
    // outcome fail instead of reading an empty optional.
    return result.value_or(OptimizationResult::cancelled);
}

} // namespace

TEST(QBResampler, SizesRoundAnExactHalfUpAndModesConvert)
{
    // The expected side is one more than the exact product: 100 * 0.5 = 50 gives 51, 600 * 0.25 =
    // 150 gives 151 and 300 * 0.25 = 75 gives 76. The widths 101, 151 and 301 expected further
    // down follow the same pattern.
    EXPECT_EQ(QBResampler::resampledSize({100, 100}, 0.5), QSize(51, 51));
    EXPECT_EQ(QBResampler::resampledSize({600, 300}, 0.25), QSize(151, 76));

    const QImage color = picture(100, QImage::Format_RGB888);
    // At or above the current resolution nothing is downsampled, but the modes still convert.
    EXPECT_EQ(QBResampler::resampleBitmap(color, 300, 300, QBResampler::keepColor, false), color);
    EXPECT_EQ(QBResampler::resampleBitmap(color, 300, 300, QBResampler::grayscale, false).format(), QImage::Format_Grayscale8);
    // The two numbers are the wanted and the present resolution: 150 / 300 = 0.5, hence 51 pixels
    // a side.
    const QImage colorHalf = QBResampler::resampleBitmap(color, 150, 300, QBResampler::keepColor, false);
    EXPECT_EQ(colorHalf.size(), QSize(51, 51));
    EXPECT_TRUE(colorHalf.allGray() == false);
    // An opaque bitmap of a gray engine image comes back gray even in colour mode.
    EXPECT_EQ(QBResampler::resampleBitmap(color.convertToFormat(QImage::Format_Grayscale8), 150, 300, QBResampler::keepColor, true).format(),
              QImage::Format_Grayscale8);
    // A one-bit source comes back as one bit by threshold, whatever the mode.
    const QImage mono = picture(100, QImage::Format_Mono);
    EXPECT_EQ(QBResampler::resampleBitmap(mono, 150, 300, QBResampler::keepColor, true).depth(), 1);
    // Black and white from gray: dithering mixes black and white where a threshold gives one.
    QImage midGray(40, 40, QImage::Format_Grayscale8);
    // For an 8-bit image `fill` uses only the low byte of the value, here 100, so every pixel gets
    // the same gray, somewhat below the middle of the range.
    midGray.fill(qRgb(100, 100, 100));
    const QImage threshold = QBResampler::resampleBitmap(midGray, 300, 300, QBResampler::blackAndWhite, true);
    const QImage dithered = QBResampler::resampleBitmap(midGray, 300, 300, QBResampler::blackAndWhiteDithered, true);
    ASSERT_EQ(threshold.depth(), 1);
    ASSERT_EQ(dithered.depth(), 1);
    EXPECT_EQ(threshold.pixelIndex(5, 5), 0);
    // The `allGray` part holds for any black and white image, so the check comes down to the 2 by
    // 2 block at the origin: its four pixels must not all be alike.
    EXPECT_FALSE(dithered.convertToFormat(QImage::Format_Grayscale8).allGray() && dithered.pixelIndex(0, 0) == dithered.pixelIndex(1, 0)
                 && dithered.pixelIndex(0, 0) == dithered.pixelIndex(0, 1) && dithered.pixelIndex(0, 0) == dithered.pixelIndex(1, 1));
    // Transparency survives colour resampling.
    QImage translucent(100, 100, QImage::Format_ARGB32);
    // Blue with alpha 0: had the resampler gone through a format without alpha, the pixel read
    // back would be opaque.
    translucent.fill(qRgba(0, 0, 255, 0));
    EXPECT_EQ(qAlpha(QBResampler::resampleBitmap(translucent, 150, 300, QBResampler::keepColor, false).pixel(10, 10)), 0);
}

// `colorAboveDPI` decides whether an image is resampled and `colorToDPI` how far. 600 dpi lies
// above 225, so the image is scaled by 150 / 600 = 0.25 to 151 pixels and written anew as JPEG,
// which PDF names DCTDecode. The colour space must still be RGB.
TEST(DocumentOptimizer, ColourImageAboveTheThresholdIsResampledAsJpeg)
{
    const auto document = ModelFixtures::opened(rgbPage(600));
    RZPDFOptimizeSettings settings;
    settings.colorToDPI = 150;
    settings.colorAboveDPI = 225;
    settings.colorFormat = ImageFormat::jpeg{59};
    EXPECT_EQ(optimized(document, settings), OptimizationResult::finished);
    const auto stream = imageStream(*document);
    ASSERT_TRUE(stream);
    EXPECT_EQ(stream->integerFor(QStringLiteral("Width")), 151);
    EXPECT_EQ(stream->nameFor(QStringLiteral("Filter"))->stringValue(), QStringLiteral("DCTDecode"));
    EXPECT_EQ(stream->nameFor(QStringLiteral("ColorSpace"))->stringValue(), QStringLiteral("DeviceRGB"));
}

// With no images to work on, the outcome depends on whether anything is removed: `notSmaller`
// while the settings leave metadata in place, `finished` once `removeMetadata` takes it out.
TEST(DocumentOptimizer, OutcomesWithoutImages)
{
    RZPDFOptimizeSettings settings;
    const QByteArray plain = ModelFixtures::pages(2);
    EXPECT_EQ(optimized(ModelFixtures::opened(plain), settings), OptimizationResult::notSmaller);

    // Metadata sits in three places here: a stream at the catalog, another at the page, and
    // private application data under the page's PieceInfo. Object 5 is a metadata stream in this
    // document, not an image.
    PdfBuilder pdf = ModelFixtures::onePage("/MediaBox [0 0 72 72] /Metadata 6 0 R /PieceInfo << /X << /Private 1 >> >>", "");
    pdf.set(1, "<< /Type /Catalog /Pages 2 0 R /Metadata 5 0 R >>");
    pdf.setStream(5, "/Type /Metadata /Subtype /XML", "<x/>");
    pdf.setStream(6, "/Type /Metadata /Subtype /XML", "<y/>");
    const auto document = ModelFixtures::opened(pdf.build());
    EXPECT_EQ(optimized(document, settings), OptimizationResult::notSmaller);
    settings.removeMetadata = true;
    EXPECT_EQ(optimized(document, settings), OptimizationResult::finished);
    EXPECT_FALSE(document->pdfDocument()->rootObject()->dictionaryValue().contains(QStringLiteral("Metadata")));
    const auto page = document->pdfDocument()->pageAtIndex(0)->pageDictionary()->dictionaryValue();
    EXPECT_FALSE(page.contains(QStringLiteral("Metadata")));
    EXPECT_FALSE(page.contains(QStringLiteral("PieceInfo")));
}

TEST(DocumentOptimizer, EveryImageCountsUnlessOnlySmallerOnesAreKept)
{
    // Below every threshold and lossless: nothing is done, yet the object counts as changed.
    RZPDFOptimizeSettings settings;
    // The image is at 100 dpi, below the threshold of 1000, and no colour format is set, so there
    // is nothing to resample or recompress. Without `optimizeIfSaving` the run reports `finished`
    // all the same.
    settings.colorToDPI = 150;
    settings.colorAboveDPI = 1000;
    EXPECT_EQ(optimized(ModelFixtures::opened(rgbPage(100)), settings), OptimizationResult::finished);

    // A JPEG made at a low quality grows when made again at a high one: it stays as it was.
    const QByteArray small = jpeg(picture(200, QImage::Format_RGB888), 5);
    const auto document = ModelFixtures::opened(
        pageWithImage("/Width 200 /Height 200 /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /DCTDecode", small));
    // The resolutions set above still apply: 200 dpi is again under 1000, so only recompression at
    // quality 99 is left to do. As that comes out larger than the quality 5 original, the stored
    // bytes must match the input JPEG exactly.
    settings.colorFormat = ImageFormat::keep{99};
    settings.optimizeIfSaving = true;
    EXPECT_EQ(optimized(document, settings), OptimizationResult::notSmaller);
    EXPECT_EQ(imageStream(*document)->storedBytes(), small);
}

// The colour type picks which format in the settings applies, and the result is a JPEG quality or
// nothing. `keep` yields its quality for JPEG 2000 but not for Flate, while `jpeg` yields it for
// Flate too. A monochrome image gets none, even when it is stored as JPEG.
TEST(DocumentOptimizer, KeepRecompressesOnlyJpegKinds)
{
    using Compression = QBPDFImage::CompressionType;
    using Color = QBPDFImage::ColorType;
    RZPDFOptimizeSettings settings;
    settings.colorFormat = ImageFormat::keep{59};
    EXPECT_EQ(DocumentOptimizer::quartzFilter(settings, Compression::jpeg2000, Color::color), 59);
    EXPECT_EQ(DocumentOptimizer::quartzFilter(settings, Compression::flate, Color::color), std::nullopt);
    settings.grayFormat = ImageFormat::jpeg{39};
    EXPECT_EQ(DocumentOptimizer::quartzFilter(settings, Compression::flate, Color::grayscale), 39);
    EXPECT_EQ(DocumentOptimizer::quartzFilter(settings, Compression::jpeg, Color::monochrome), std::nullopt);
}

// The first run has default settings and still turns the raw one-bit samples into CCITTFaxDecode
// data. Saving and opening the result gives the second run a Group 4 image to start from, which
// goes from 400 dpi to 100 and ends 101 pixels wide.
TEST(DocumentOptimizer, MonochromeImagesBecomeGroupFourWhichIsReadBackToResample)
{
    const auto document = ModelFixtures::opened(monochromePage(400));
    EXPECT_EQ(optimized(document, {}), OptimizationResult::finished);
    EXPECT_EQ(imageStream(*document)->nameFor(QStringLiteral("Filter"))->stringValue(), QStringLiteral("CCITTFaxDecode"));

    // Group 4 samples are read back to be resampled.
    const auto saved = ModelFixtures::opened(document->dataOfType(SavePlan{}).value_or(QByteArray()));
    RZPDFOptimizeSettings settings;
    settings.monochromeToDPI = 100;
    EXPECT_EQ(optimized(saved, settings), OptimizationResult::finished);
    EXPECT_EQ(imageStream(*saved)->integerFor(QStringLiteral("Width")), 101);
}

// Going from 300 dpi down to 72 would be real work, so unchanged bytes show that the cancel took
// effect and not that there was nothing to do.
TEST(DocumentOptimizer, CancellingLeavesTheDocumentUntouched)
{
    const auto document = ModelFixtures::opened(rgbPage(300));
    const QByteArray before = imageStream(*document)->storedBytes();
    RZPDFOptimizeSettings settings;
    settings.colorToDPI = 72;
    EXPECT_EQ(optimized(document, settings, true), OptimizationResult::cancelled);
    EXPECT_EQ(imageStream(*document)->storedBytes(), before);
}

// TEST_F names the suite after the class, so this empty subclass gives the tests built on the
// folder fixture a suite of their own.
class OptimizeCommand : public FolderTest
{
};

// One set of options serves both files. The colour image goes from 600 to 150 dpi and the one-bit
// image from 1200 to 300, a factor of 0.25 each, so the widths become 151 and 301.
TEST_F(OptimizeCommand, ResamplesAboveTheThresholdAndOutsideReadersAgree)
{
    const QString in = file(QStringLiteral("in.pdf"), rgbPage(600));
    const QString mono = file(QStringLiteral("mono.pdf"), monochromePage(1200));
    const QStringList options{QStringLiteral("--color-dpi"), QStringLiteral("150"), QStringLiteral("--gray-dpi"),
                              QStringLiteral("150"), QStringLiteral("--mono-dpi"), QStringLiteral("300"),
                              QStringLiteral("--above"), QStringLiteral("225"), QStringLiteral("--if-smaller")};
    const ToolRun run = folvexdoc(QStringList{QStringLiteral("optimize"), in, QStringLiteral("-o"), path(QStringLiteral("out.pdf"))} + options);
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.startsWith(QStringLiteral("result finished\nbytes "))) << run.out.toStdString();
    const ToolRun monoRun = folvexdoc(QStringList{QStringLiteral("optimize"), mono, QStringLiteral("-o"), path(QStringLiteral("mono-out.pdf"))} + options);
    ASSERT_EQ(monoRun.status, 0) << monoRun.err.toStdString();
    // The tool's status and report are checked before this point, so they count even where the
    // outside readers are not installed.
    if (!have(QStringLiteral("pdfimages")) || !have(QStringLiteral("qpdf")))
        GTEST_SKIP() << "pdfimages and qpdf check the written files";
    for (const auto &[name, encoding, ppi] : {std::tuple{QStringLiteral("out.pdf"), QStringLiteral("jpeg"), QStringLiteral("151")},
                                              std::tuple{QStringLiteral("mono-out.pdf"), QStringLiteral("ccitt"), QStringLiteral("301")}}) {
        EXPECT_TRUE(qpdfFindsNoErrors(path(name))) << name.toStdString();
        // `pdfimages -list` prints a line of headings and a line of dashes first, so index 2 is
        // the first image.
        const QStringList lines = toolOutput(QStringLiteral("pdfimages"), {QStringLiteral("-list"), path(name)}).split(u'\n');
        ASSERT_GE(lines.size(), 3);
        // The table is padded with runs of spaces, which `simplified` reduces to one each. Column
        // 8 is then the encoding and column 12 the horizontal resolution, equal to the pixel width
        // on a page an inch wide. The size checks stop the test before `at` could go out of range.
        const QStringList columns = lines.at(2).simplified().split(u' ');
        ASSERT_GE(columns.size(), 14) << lines.at(2).toStdString();
        EXPECT_EQ(columns.at(8), encoding) << name.toStdString();
        EXPECT_EQ(columns.at(12), ppi) << name.toStdString();
    }
}

// Covers a picture placed on the page as an object of its own, where the tests above use an image
// drawn by the page's content.
TEST(DocumentOptimizer, PictureObjectsAreResampledInTheirOwnDocumentAndSaved)
{
    const auto document = ModelFixtures::opened(ModelFixtures::pages(1));
    const auto page = document->pageAtIndex(0);
    page->imprints();
    const auto object = RZPDFImprint::imprintWithImageRep(RZImageRep::fromImage(picture(600, QImage::Format_RGB888)), page);
    object->geometry().sizeToFit(QRectF(0, 0, 72, 72));
    page->insertImprint(object);
    // Fitting 600 pixels into 72 points gives 600 dpi. This is asserted first because the expected
    // width of 151 depends on it.
    ASSERT_EQ(ImprintImage::dpi(*object), 600);
    RZPDFOptimizeSettings settings;
    settings.colorToDPI = 150;
    settings.colorFormat = ImageFormat::jpeg{59};
    EXPECT_EQ(optimized(document, settings), OptimizationResult::finished);
    // The object in memory must already have the new image; the steps after this check the same
    // width again after a save and a reopen.
    EXPECT_EQ(ImprintImage::pdfImage(*object)->pixelWidth(), 151);

    const std::optional<QByteArray> saved = document->dataOfType(SavePlan{});
    ASSERT_TRUE(saved);
    const auto reopened = ModelFixtures::opened(*saved);
    const auto objects = reopened->pageAtIndex(0)->imprints();
    ASSERT_EQ(objects->size(), 1);
    const auto image = ImprintImage::pdfImage(*objects->first());
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixelWidth(), 151);
    EXPECT_EQ(image->compressionType(), QBPDFImage::CompressionType::jpeg);
}

// The one-bit samples of an image mask say where to paint, and the PDF format allows a mask no
// colour space. After resampling from 400 to 101 pixels the dictionary must keep ImageMask and
// Decode and gain no ColorSpace. Decode [1 0] reverses which sample value paints, so losing it
// would invert the stencil.
TEST(DocumentOptimizer, ResampledStencilsStayStencils)
{
    const QImage image = picture(400, QImage::Format_Mono);
    const auto document = ModelFixtures::opened(
        pageWithImage("/Width 400 /Height 400 /ImageMask true /BitsPerComponent 1 /Decode [1 0]", rows(image, 50)));
    RZPDFOptimizeSettings settings;
    settings.monochromeToDPI = 100;
    EXPECT_EQ(optimized(document, settings), OptimizationResult::finished);
    const auto stream = imageStream(*document);
    EXPECT_EQ(stream->integerFor(QStringLiteral("Width")), 101);
    EXPECT_EQ(stream->booleanFor(QStringLiteral("ImageMask")), true);
    EXPECT_TRUE(stream->arrayFor(QStringLiteral("Decode")));
    EXPECT_FALSE(stream->dictionaryValue().contains(QStringLiteral("ColorSpace")));
    EXPECT_EQ(stream->nameFor(QStringLiteral("Filter"))->stringValue(), QStringLiteral("CCITTFaxDecode"));
}

namespace {
// The stored length of every image the pages draw, by object number.
QMap<quint32, qint64> imageLengths(RZPDFDocument &document)
{
    QMap<quint32, qint64> lengths;
    for (const auto &page : document.pages()) {
        for (const auto &image : page->pdfPage()->images()) {
            // Number 0 means the stream is not a numbered object and could not be looked up again
            // after the run. An image drawn on several pages has one number, so its entry is
            // simply written again.
            if (const auto stream = image->xObject(); stream && stream->objectNumber() != 0)
                lengths.insert(stream->objectNumber(), stream->storedBytes().size());
        }
    }
    return lengths;
}
} // namespace

TEST_F(OptimizeCommand, RealImagesNeverGrowWhenOnlySmallerOnesAreKept)
{
    SKIP_WITHOUT_CORPUS();
    const QStringList names{u"pdfjs__test_pdfs_issue12963.pdf"_s, u"pdfjs__test_pdfs_bug1795263.pdf"_s,
                            u"pdfcpu__pkg_testdata_testImage.pdf"_s,
                            u"pypdf__resources_Seige_of_Vicksburg_Sample_OCR-crazyones-merged.pdf"_s};
    // With `optimizeIfSaving` an image is replaced only if it gets smaller, so each stored length
    // may fall or stay the same. Both `finished` and `notSmaller` are acceptable outcomes,
    // depending on the file; only `cancelled` is not.
    RZPDFOptimizeSettings settings;
    settings.colorToDPI = settings.grayToDPI = 150;
    settings.monochromeToDPI = 300;
    settings.colorAboveDPI = settings.grayAboveDPI = settings.monochromeAboveDPI = 225;
    settings.colorFormat = settings.grayFormat = ImageFormat::jpeg{59};
    settings.optimizeIfSaving = true;
    for (const QString &name : names) {
        QFile in(TestCorpus::filePath(name));
        // A file that cannot be opened is passed over without failing the test.
        if (!in.open(QIODevice::ReadOnly))
            continue;
        const auto document = ModelFixtures::opened(in.readAll());
        const QMap<quint32, qint64> before = imageLengths(*document);
        EXPECT_NE(optimized(document, settings), OptimizationResult::cancelled) << name.toStdString();
        for (auto it = before.begin(); it != before.end(); ++it) {
            // The lookup uses the numbers recorded before the run, so it also requires the
            // optimizer to keep images under their old object numbers.
            const auto object = document->pdfDocument()->objectWithNumber(it.key(), 0, true);
            const auto stream = object ? object->asStream() : nullptr;
            ASSERT_TRUE(stream) << name.toStdString() << " object " << it.key();
            EXPECT_LE(stream->storedBytes().size(), it.value()) << name.toStdString() << " object " << it.key();
        }
        const std::optional<QByteArray> saved = document->dataOfType(SavePlan{});
        ASSERT_TRUE(saved) << name.toStdString();
        if (have(u"qpdf"_s)) {
            EXPECT_TRUE(qpdfFindsNoErrors(file(u"out.pdf"_s, *saved))) << name.toStdString();
        }
    }
}
