/*
 * Builds small PDF documents in memory whose images are drawn at known sizes, recompresses them at
 * 72 ppi and checks what became of the images. Some tests call qbpdf::recompressImages on a loaded
 * document and read the objects back through dictionaryOf and entryText. Others run the command
 * line tool through recompressedAt72 and inspect the written file with qpdf, pdfimages and
 * pdftoppm. At 72 ppi one pixel is left per point, so an expected width is the number of points an
 * image is drawn across; the content streams and the expected numbers have to change together.
 */
#include "codecs/CCITT.h"
#include <QBPDFKit/codecs/QBPDFLazyData.h>
#include <QBPDFKit/document/ImageRecompression.h>
#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectStream.h>

#include "codecs/CCITTDecoder.h"
#include "support/Group3Writer.h"
#include "support/PdfBuilder.h"
#include "support/ToolRun.h"

#include <QBuffer>
#include <QImage>
#include <QSet>
#include <cstdlib>
#include <optional>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Zlib data as a FlateDecode stream holds it.
QByteArray deflated(const QByteArray &plain)
{
    // qCompress puts a four-byte length in front of the zlib stream. A Flate decoder looks for the
    // zlib header first, so those bytes have to go.
    return qCompress(plain).mid(4);
}

// The same without compressing, as some scanners write it: Group 4 is smaller.
QByteArray stored(const QByteArray &plain)
{
    // Level 0 wraps the bytes in zlib blocks without packing them. The 25 * 100 = 2500 bytes of
    // stripes(200, 100) come out slightly larger than they went in, which leaves room for an image
    // that keeps its size to be stored smaller.
    return qCompress(plain, 0).mid(4);
}

// A gray picture of 30-pixel squares, so that thirds average to the same values.
QByteArray squares(int side)
{
    QByteArray samples(side * side, '\0');
    // The parity of square column plus square row picks the value: x = 29, y = 0 gives 0 and so
    // 0x20, x = 30 gives 1 and so 0xE0.
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x)
            samples[y * side + x] = char(((x / 30 + y / 30) % 2) ? 0xE0 : 0x20);
    }
    return samples;
}

// One-bit rows: stripes eight pixels wide.
QByteArray stripes(int width, int height)
{
    // PDF image rows start on a byte boundary, so the width is rounded up to whole bytes: 200
    // pixels take 25 bytes, 300 pixels take 38 with four bits unused.
    const int stride = (width + 7) / 8;
    QByteArray rows(stride * height, '\0');
    // Each row is the same: pixels 0 to 7 are 0, pixels 8 to 15 are 1, and so on. Shrinking by
    // four therefore gives stripes two pixels wide with no pixel that mixes both values.
    for (int y = 0; y < height; ++y) {
        for (int byte = 0; byte < stride; ++byte)
            rows[y * stride + byte] = char(byte % 2 ? 0xFF : 0x00);
    }
    return rows;
}

// Fills the picture with smooth ramps, red rising with x, green with y and blue with their mean,
// the kind of content JPEG suits. With 240 pixels a side the largest component is 239, within the
// range QColor accepts. The quality is on Qt's scale of 0 to 100; callers lower it to get data
// that is hard to make smaller.
QByteArray jpegPhoto(int quality = 90)
{
    QImage image(240, 240, QImage::Format_RGB888);
    for (int y = 0; y < 240; ++y) {
        for (int x = 0; x < 240; ++x)
            image.setPixelColor(x, y, QColor(x, y, (x + y) / 2));
    }
    QByteArray bytes;
    // The buffer writes into the array without owning it, so the array is declared first and
    // outlives the buffer.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", quality);
    return bytes;
}

// Images drawn at 216, 72, 288 and 216 ppi: gray squares with a soft mask, one-bit stripes
// with an inverting Decode, an image mask and a JPEG photograph.
QByteArray scannedPage()
{
    PdfBuilder pdf;
    pdf.set(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.set(2, "<< /Type /Pages /Kids [4 0 R] /Count 1 >>");
    pdf.set(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 5 0 R /Resources << /XObject "
               "<< /Gray 6 0 R /Bits 7 0 R /Mask 8 0 R /Photo 9 0 R >> >> >>");
    // An image fills the unit square, so the first number of cm is its width in points. /Gray puts
    // 300 pixels on 100 points, 300 * 72 / 100 = 216 ppi. The rg before /Mask gives the stencil
    // its paint, since an image mask has no colours of its own.
    pdf.setStream(5, "", "q 100 0 0 100 50 600 cm /Gray Do Q q 200 0 0 100 50 450 cm /Bits Do Q "
                         "0 0 1 rg q 100 0 0 100 300 600 cm /Mask Do Q q 80 0 0 80 300 400 cm /Photo Do Q");
    pdf.setStream(6, "/Type /XObject /Subtype /Image /Width 300 /Height 300 /ColorSpace /DeviceGray /BitsPerComponent 8 "
                     "/SMask 10 0 R", squares(300));
    // No content stream draws this object. It is reached only through the /SMask entry of object
    // 6, so its drawn size is that of the image it masks.
    pdf.setStream(10, "/Type /XObject /Subtype /Image /Width 300 /Height 300 /ColorSpace /DeviceGray /BitsPerComponent 8",
                  squares(300));
    // Predictor 1 means no prediction, so the parameters change nothing for Flate. They are
    // present so that a test can see them disappear once the filter is a different one.
    pdf.setStream(7, "/Type /XObject /Subtype /Image /Width 200 /Height 100 /ColorSpace /DeviceGray /BitsPerComponent 1 "
                     "/Decode [1 0] /Filter /FlateDecode /DecodeParms << /Predictor 1 >>", stored(stripes(200, 100)));
    pdf.setStream(8, "/Type /XObject /Subtype /Image /Width 400 /Height 400 /ImageMask true /BitsPerComponent 1",
                  stripes(400, 400));
    pdf.setStream(9, "/Type /XObject /Subtype /Image /Width 240 /Height 240 /ColorSpace /DeviceRGB /BitsPerComponent 8 "
                     "/Filter /DCTDecode", jpegPhoto());
    return pdf.build();
}

// Looks the object up afresh on each call, so a result fetched after recompressing shows the new
// entries. The lookup is dereferenced unchecked: the number must belong to an object of the
// document.
std::shared_ptr<QBPDFObjectDictionary> dictionaryOf(QBPDFDocument &document, quint32 number)
{
    return document.objectWithNumber(number, 0, true)->resolvedDictionary();
}

// Gives the entry as PDF source text, so a reference reads "10 0 R" and a name keeps its slash. A
// missing key gives an empty string, which makes a comparison fail instead of crashing.
QString entryText(const std::shared_ptr<QBPDFObjectDictionary> &dictionary, const QString &key)
{
    const QBPDFObjectPtr value = dictionary->dictionaryValue().value(key);
    return value ? QString::fromLatin1(value->directObject()) : QString();
}

} // namespace

TEST(ImageRecompression, ImagesAboveTheResolutionAreResampledKeepingWhatTheirSamplesMean)
{
    const auto document = QBPDFDocument::initWithData(scannedPage());
    ASSERT_TRUE(document);
    // Four drawn images and the soft mask. Object 7 counts although its dimensions stay, because
    // its stored form is replaced.
    EXPECT_EQ(qbpdf::recompressImages(*document, 72).changed, 5);

    const auto gray = dictionaryOf(*document, 6);
    EXPECT_EQ(entryText(gray, u"Width"_s), u"100"_s);
    // The reference is unchanged, so the mask has to be rewritten under its own number; its new
    // height is checked below.
    EXPECT_EQ(entryText(gray, u"SMask"_s), u"10 0 R"_s);
    // Squares of 30 source pixels become squares of 10, with their values.
    const QByteArray samples = document->objectWithNumber(6, 0, true)->asStream()->decodedData()->data();
    ASSERT_EQ(samples.size(), 100 * 100);
    EXPECT_EQ(quint8(samples.at(0)), 0x20);
    // Pixel 10 of the first row stands for source pixels 30 to 32, which lie in the second square
    // and are all 0xE0.
    EXPECT_EQ(quint8(samples.at(10)), 0xE0);
    EXPECT_EQ(entryText(dictionaryOf(*document, 10), u"Height"_s), u"100"_s);

    // Drawn at 72 ppi already: same size, now Group 4, still inverted.
    const auto bits = dictionaryOf(*document, 7);
    EXPECT_EQ(entryText(bits, u"Width"_s), u"200"_s);
    EXPECT_EQ(entryText(bits, u"Filter"_s), u"/CCITTFaxDecode"_s);
    // Spaces are removed so that the check does not depend on how the array is written out: "[1
    // 0]" and "[ 1 0 ]" both become "[10]".
    EXPECT_EQ(entryText(bits, u"Decode"_s).remove(u' '), u"[10]"_s);
    // Decode parameters belong to one filter. Those written for Flate must not be left beside the
    // CCITT filter.
    EXPECT_FALSE(entryText(bits, u"DecodeParms"_s).contains(u"Predictor"_s));

    const auto mask = dictionaryOf(*document, 8);
    // 400 pixels at 288 ppi: 400 * 72 / 288 = 100. The image must also remain a stencil, or it
    // would paint its samples instead of the current colour.
    EXPECT_EQ(entryText(mask, u"Width"_s), u"100"_s);
    EXPECT_EQ(entryText(mask, u"ImageMask"_s), u"true"_s);
    EXPECT_EQ(entryText(mask, u"Filter"_s), u"/CCITTFaxDecode"_s);

    const auto photo = dictionaryOf(*document, 9);
    // 240 * 72 / 216 = 80 pixels, and a photograph stays a JPEG.
    EXPECT_EQ(entryText(photo, u"Width"_s), u"80"_s);
    EXPECT_EQ(entryText(photo, u"Filter"_s), u"/DCTDecode"_s);

    // After the first run the images are at 72 ppi and in their final form, so a second run finds
    // nothing to gain. A resolution of 0 changes nothing either.
    EXPECT_EQ(qbpdf::recompressImages(*document, 72).changed, 0);
    EXPECT_EQ(qbpdf::recompressImages(*document, 0).changed, 0);
}

TEST(ImageRecompression, AnInvertedOneBitImageDrawsAsBeforeInGroup4)
{
    PdfBuilder pdf;
    pdf.set(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.set(2, "<< /Type /Pages /Kids [4 0 R] /Count 1 >>");
    pdf.set(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Contents 5 0 R /Resources << /XObject "
               "<< /Bits 7 0 R >> >> >>");
    // 200 x 100 pixels on as many points is exactly 72 ppi, so only the coding may change. The
    // image also fills the page, and a rendering at 72 dpi has one output pixel for each image
    // pixel.
    pdf.setStream(5, "", "q 200 0 0 100 0 0 cm /Bits Do Q");
    pdf.setStream(7, "/Type /XObject /Subtype /Image /Width 200 /Height 100 /ColorSpace /DeviceGray /BitsPerComponent 1 "
                     "/Decode [1 0]", stripes(200, 100));
    const QByteArray original = pdf.build();
    const auto document = QBPDFDocument::initWithData(original);
    ASSERT_TRUE(document);
    EXPECT_EQ(qbpdf::recompressImages(*document, 72).changed, 1);
    const QByteArray saved = document->dataRepresentationForUpdatedDocument();
    EXPECT_TRUE(saved.contains("CCITTFaxDecode"));
    // The tool's name, options and input are the same for both files, so the outputs can be
    // compared byte for byte. Where pdftoppm is not available only the checks above count.
    const auto before = runTool(u"pdftoppm"_s, {u"-r"_s, u"72"_s, u"-mono"_s, u"{in}"_s}, original);
    if (before) {
        EXPECT_EQ(runTool(u"pdftoppm"_s, {u"-r"_s, u"72"_s, u"-mono"_s, u"{in}"_s}, saved)->output, before->output);
    }
}

TEST(ImageRecompression, FaxScansAreResampledAndThinStrokesStayInk)
{
    // Black rows one pixel high every fourth row, in pairs for the two-dimensional Group 3 rows.
    const int side = 400;
    // One bit per pixel, with set bits for black: 400 / 8 = 50 bytes a row, 20000 bytes in all.
    // The side has to be a multiple of 8 for rows to be whole bytes.
    QByteArray blackSet(side / 8 * side, '\0');
    // Fills rows y and y + 1 of each group of four and leaves y + 2 and y + 3 white. For y = 4
    // that is bytes 200 to 299. The second row of a pair equals the first, which gives
    // two-dimensional coding a row to refer back to.
    for (int y = 0; y < side; y += 4)
        std::fill(blackSet.begin() + y * side / 8, blackSet.begin() + (y + 2) * side / 8, char(0xFF));
    // The same picture with clear bits for black, the polarity the first encoding is made from.
    QByteArray whiteSet = blackSet;
    for (char &byte : whiteSet)
        byte = char(~byte);
    // One picture in the forms a fax stream can take. A negative K is Group 4, K 0 is Group 3 with
    // rows coded one by one, and a positive K mixes in rows coded against the row above. The
    // parameters have to describe how the data beside them was written: the entry with EndOfLine
    // and EncodedByteAlign is the one whose writer gets true for its last two arguments.
    const struct
    {
        // Goes inside the DecodeParms dictionary, and also labels a failure.
        const char *parameters;
        QByteArray data;
    } encodings[] = {
        {"/K -1 /Columns 400", ccitt(whiteSet, side, side, 1, side / 8, true)},
        {"/K 0 /Columns 400 /BlackIs1 true", Group3Writer(0, false, false).write(blackSet, side, side)},
        {"/K 0 /Columns 400 /EndOfLine true /EncodedByteAlign true",
         Group3Writer(0, true, true).write(blackSet, side, side)},
        {"/K 4 /Columns 400 /BlackIs1 true", Group3Writer(4, false, false).write(blackSet, side, side)},
    };
    for (const auto &encoding : encodings) {
        PdfBuilder pdf;
        pdf.set(1, "<< /Type /Catalog /Pages 2 0 R >>");
        pdf.set(2, "<< /Type /Pages /Kids [4 0 R] /Count 1 >>");
        pdf.set(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 5 0 R /Resources << /XObject "
                   "<< /Scan 6 0 R >> >> >>");
        pdf.setStream(5, "", "q 100 0 0 100 50 600 cm /Scan Do Q");
        pdf.setStream(6, QByteArray("/Type /XObject /Subtype /Image /Width 400 /Height 400 /ColorSpace /DeviceGray "
                                    "/BitsPerComponent 1 /Filter /CCITTFaxDecode /DecodeParms << ")
                             + encoding.parameters + " >>",
                      encoding.data);
        const auto document = QBPDFDocument::initWithData(pdf.build());
        ASSERT_TRUE(document);
        const auto report = qbpdf::recompressImages(*document, 72);
        EXPECT_EQ(report.changed, 1) << encoding.parameters;
        // An empty list shows that the decoder read this form; an image that could not be decoded
        // would be listed here with a reason.
        EXPECT_TRUE(report.kept.isEmpty()) << encoding.parameters;
        const auto stream = document->objectWithNumber(6, 0, true)->asStream();
        EXPECT_EQ(entryText(stream->dictionary(), u"Width"_s), u"100"_s);
        // Decodes the stored bytes directly at the new size, without going through the stream's
        // dictionary.
        const QByteArray scaled = qbpdf::CCITTDecoder::decode(stream->storedBytes(), 100, 100, false);
        // 100 pixels need 13 bytes a row, twelve full ones and one for the last four pixels: 12 *
        // 100 + 100 = 1300.
        ASSERT_EQ(scaled.size(), 100 / 8 * 100 + 100) << encoding.parameters;
        // Every new row covers black rows: all of it is ink.
        EXPECT_EQ(scaled.count('\0'), scaled.size() - 100) << encoding.parameters;
    }
}

// Images drawn by forms are resampled at the size they are drawn there: a form on an
// annotation's rectangle, or the group of a soft mask that "gs" sets in a form the page draws.
// Each image is object 6, 300 pixels across.
TEST(ImageRecompression, ImagesOfFormsAreResampledAtTheirDrawnSize)
{
    const struct
    {
        const char *drawnBy;
        // Object number, then dictionary text and stream content. Text starting with "<<" is a
        // complete object; text for a stream comes without the brackets. Object 5 of the first
        // case, with two empty strings, thus becomes an empty stream. In that case form 13 also
        // draws itself, so the walk through nested forms has to end on a cycle.
        QList<std::pair<quint32, std::pair<QByteArray, QByteArray>>> objects;
        QString width;
    } cases[] = {
        // The appearance's box is drawn twice as large on the rectangle; a nested form draws
        // the image at 25 units, so 50 points across: 50 pixels at 72 ppi.
        {"an annotation appearance",
         {{4, {"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 5 0 R /Annots [11 0 R] >>", {}}},
          {5, {"", ""}},
          {11, {"<< /Type /Annot /Subtype /Stamp /Rect [100 100 200 200] /AP << /N 12 0 R >> >>", {}}},
          {12, {"/Type /XObject /Subtype /Form /BBox [0 0 50 50] /Resources << /XObject << /Fm 13 0 R >> >>", "q /Fm Do Q"}},
          {13, {"/Type /XObject /Subtype /Form /BBox [0 0 50 50] /Matrix [1 0 0 1 0 0] "
                "/Resources << /XObject << /Im 6 0 R /Self 13 0 R >> >>",
                "/Self Do q 25 0 0 25 0 0 cm /Im Do Q"}}},
         u"50"_s},
        // The page doubles, the group's matrix halves the form's 100 units: 100 points.
        {"a soft mask group",
         {{2, {"<< /Type /Pages /Kids [4 0 R] /Count 1 /Resources << /XObject << /Fm 10 0 R >> >> >>", {}}},
          {4, {"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents [5 0 R] >>", {}}},
          {5, {"", "q 2 0 0 2 0 0 cm /Fm Do Q"}},
          {10, {"/Type /XObject /Subtype /Form /BBox [0 0 300 300] "
                "/Resources << /ExtGState << /GS1 << /SMask << /S /Luminosity /G 11 0 R >> >> >> >>",
                "q /GS1 gs 0 0 100 100 re f Q"}},
          {11, {"/Type /XObject /Subtype /Form /BBox [0 0 300 300] /Matrix [0.5 0 0 0.5 0 0] /Group << /S "
                "/Transparency /CS /DeviceGray >> /Resources << /XObject << /Im 6 0 R >> >>",
                "100 0 0 100 0 0 cm /Im Do"}}},
         u"100"_s},
    };
    // The soft mask case sizes its image through two matrices: 100 units * 0.5 * 2 = 100 points.
    // Its page has no Resources, so the form is found only by inheriting them from the page tree
    // node, and its Contents is an array.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.drawnBy);
        PdfBuilder pdf;
        pdf.set(1, "<< /Type /Catalog /Pages 2 0 R >>");
        // Set before the case's own objects, because the soft mask case brings another object 2
        // that carries the inherited Resources.
        pdf.set(2, "<< /Type /Pages /Kids [4 0 R] /Count 1 >>");
        pdf.setStream(6, "/Type /XObject /Subtype /Image /Width 300 /Height 300 /ColorSpace /DeviceGray /BitsPerComponent 8",
                      squares(300));
        // A dictionary when there is no content, else a stream.
        for (const auto &[number, object] : c.objects) {
            if (object.first.startsWith("<<"))
                pdf.set(number, object.first);
            else
                pdf.setStream(number, object.first, object.second);
        }
        const auto document = QBPDFDocument::initWithData(pdf.build());
        ASSERT_TRUE(document);
        // Exactly one: the image is counted once, however many forms lead to it.
        EXPECT_EQ(qbpdf::recompressImages(*document, 72).changed, 1);
        EXPECT_EQ(entryText(dictionaryOf(*document, 6), u"Width"_s), c.width);
    }
}

TEST(ImageRecompression, TruncatedImagesAreLeftAlone)
{
    PdfBuilder pdf;
    pdf.set(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.set(2, "<< /Type /Pages /Kids [4 0 R] /Count 1 >>");
    pdf.set(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 5 0 R /Resources << /XObject "
               "<< /Short 6 0 R >> >> >>");
    pdf.setStream(5, "", "q 10 0 0 10 50 600 cm /Short Do Q");
    // 300 rows of 38 bytes would be 11400 bytes, but the data inflates to 20 * 38 = 760. At 300
    // pixels on 10 points, 2160 ppi, the image is far above the limit, so only the lack of samples
    // can keep it from being changed.
    pdf.setStream(6, "/Type /XObject /Subtype /Image /Width 300 /Height 300 /ColorSpace /DeviceGray /BitsPerComponent 1 "
                     "/Filter /FlateDecode", deflated(stripes(300, 20)));
    const auto document = QBPDFDocument::initWithData(pdf.build());
    ASSERT_TRUE(document);
    EXPECT_EQ(qbpdf::recompressImages(*document, 72).changed, 0);
    EXPECT_EQ(entryText(dictionaryOf(*document, 6), u"Filter"_s), u"/FlateDecode"_s);
}

// Rows of x * y mod 256, stored with the PNG Sub predictor: each row is one repeated
// difference, which Flate shrinks to almost nothing.
QByteArray predictedRamps()
{
    QByteArray rows;
    // A row is the predictor tag 1, a first sample of 0 and 299 differences of y mod 256, 301
    // bytes in all. Adding up the differences gives x * y mod 256: in row 3 the samples run 0, 3,
    // 6, 9.
    for (int y = 0; y < 300; ++y)
        rows += QByteArray(1, '\x01') + QByteArray(1, '\0') + QByteArray(299, char(y % 256));
    return deflated(rows);
}

// A JPEG saved at the lowest quality, which no re-encoding at a usable quality undercuts even
// with a tenth fewer pixels, drawn at 80 ppi. And a JBIG2 stencil, which the engine cannot
// decode, drawn at 216 ppi.
QByteArray imagesThatKeepTheirOriginal()
{
    PdfBuilder pdf;
    pdf.set(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.set(2, "<< /Type /Pages /Kids [4 0 R] /Count 1 >>");
    pdf.set(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 5 0 R /Resources << /XObject "
               "<< /Photo 6 0 R /Stencil 7 0 R >> >> >>");
    // 240 pixels on 216 points are 80 ppi, so the photograph would shrink to 216 pixels a side,
    // and 300 pixels on 100 points make the stencil 216 ppi. Both are above 72, so both are
    // candidates.
    pdf.setStream(5, "", "q 216 0 0 216 50 500 cm /Photo Do Q 0 0 1 rg q 100 0 0 100 300 600 cm /Stencil Do Q");
    pdf.setStream(6, "/Type /XObject /Subtype /Image /Width 240 /Height 240 /ColorSpace /DeviceRGB /BitsPerComponent 8 "
                     "/Filter /DCTDecode", jpegPhoto(0));
    // The length is given because the data contains zero bytes, at which a plain C string would
    // end.
    pdf.setStream(7, "/Type /XObject /Subtype /Image /Width 300 /Height 300 /ImageMask true /BitsPerComponent 1 "
                     "/Filter /JBIG2Decode", QByteArray("\x00\x00\x00\x30\x00\x01\x00\x00\x00\x13", 10));
    return pdf.build();
}

TEST(ImageRecompression, ImagesThatWouldGrowOrCannotBeDecodedKeepTheirOriginal)
{
    const QByteArray original = imagesThatKeepTheirOriginal();
    const auto document = QBPDFDocument::initWithData(original);
    ASSERT_TRUE(document);
    // Taken before the call, so that the comparison below is against the bytes as loaded.
    const QByteArray photo = document->objectWithNumber(6, 0, true)->asStream()->storedBytes();
    const qbpdf::ImageRecompressionReport report = qbpdf::recompressImages(*document, 72);
    EXPECT_EQ(report.changed, 0);
    // An image above the resolution that stays as it was is reported with its object number and a
    // reason. The checks rely on the order, object 6 before object 7.
    ASSERT_EQ(report.kept.size(), 2);
    EXPECT_EQ(report.kept[0].objectNumber, 6u);
    EXPECT_EQ(report.kept[0].reason, u"recompressed it would not be smaller"_s);
    EXPECT_EQ(report.kept[1].objectNumber, 7u);
    EXPECT_EQ(report.kept[1].reason, u"its samples (Filter /JBIG2Decode) cannot be decoded"_s);
    const auto kept = document->objectWithNumber(6, 0, true)->asStream();
    EXPECT_EQ(kept->storedBytes(), photo);
    EXPECT_EQ(entryText(kept->dictionary(), u"Width"_s), u"240"_s);
    EXPECT_EQ(entryText(dictionaryOf(*document, 7), u"Filter"_s), u"/JBIG2Decode"_s);

    const auto run = runQbpdftool({u"recompress"_s, u"{in}"_s, u"{out}"_s, u"--dpi"_s, u"72"_s}, original);
    ASSERT_TRUE(run && run->exitCode == 0) << (run ? run->output.constData() : "no run");
    // The tool prints the same two reasons, one line for each kept image, in the same order as the
    // report.
    EXPECT_TRUE(run->output.contains("kept 6 recompressed it would not be smaller\n"
                                     "kept 7 its samples (Filter /JBIG2Decode) cannot be decoded\n"))
        << run->output.constData();
    // With both images kept the file may come out equal in size but not larger.
    EXPECT_LE(run->outputFile.size(), original.size());
}

// The distinct samples of `components` bytes each.
QSet<QByteArray> colours(const QByteArray &samples, int components)
{
    QSet<QByteArray> result;
    // Steps by whole pixels: with 3 components, six bytes give the samples at 0 and 3. Bytes left
    // over at the end that do not fill a pixel are ignored.
    for (qsizetype at = 0; at + components <= samples.size(); at += components)
        result.insert(samples.mid(at, components));
    return result;
}

// Artwork drawn a little above the resolution that averaging would blur into new colours and
// a JPEG already saved small: each would grow stored the usual way and is stored another way.
TEST(ImageRecompression, ImagesThatWouldGrowStoredTheUsualWayAreStoredSmallerAnotherWay)
{
    // A ring of one colour on black with a white last row, 32 pixels across, as icons are.
    QByteArray ring(32 * 32, '\0');
    // Index 1 lies within 15 pixels of the centre but outside a square hole: |dx| < 8 holds for x
    // = 8 to 23, 16 pixels. The centre is 15.5 because it falls between pixels 15 and 16. Row 31
    // is index 2 throughout.
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const double dx = x - 15.5, dy = y - 15.5;
            const bool inRing = dx * dx + dy * dy < 15 * 15 && !(std::abs(dx) < 8 && std::abs(dy) < 8);
            ring[y * 32 + x] = char(y == 31 ? 2 : inRing ? 1 : 0);
        }
    }
    const QByteArray palette("\x00\x00\x00\x17\x15\x16\xFF\xFF\xFF", 9);
    // The same picture with each index replaced by its three palette bytes: index 1 reads bytes 3
    // to 5, 17 15 16. The Indexed case below spells out the same table in its ColorSpace.
    QByteArray rgbRing;
    for (const char index : std::as_const(ring))
        rgbRing += palette.mid(quint8(index) * 3, 3);
    const struct
    {
        const char *name;
        QByteArray entries;
        QByteArray data;
        // Also the expected width at 72 ppi: 32 pixels on 30 points are 76.8 ppi and become 30
        // pixels.
        int drawn; // points across and up
        QString width;
        int components; // 0: a JPEG, whose colours change
    } cases[] = {
        {"a three-colour icon", "/Width 32 /Height 32 /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /FlateDecode",
         qCompress(rgbRing, 9).mid(4), 30, u"30"_s, 3},
        {"an indexed icon",
         "/Width 32 /Height 32 /ColorSpace [/Indexed /DeviceRGB 2 <000000171516FFFFFF>] /BitsPerComponent 8 "
         "/Filter /FlateDecode",
         deflated(ring), 30, u"30"_s, 1},
        {"ramps stored with a predictor",
         "/Width 300 /Height 300 /ColorSpace /DeviceGray /BitsPerComponent 8 /Filter /FlateDecode "
         "/DecodeParms << /Predictor 11 /Columns 300 >>",
         predictedRamps(), 100, u"100"_s, 1},
        {"a JPEG saved at low quality", "/Width 240 /Height 240 /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /DCTDecode",
         jpegPhoto(40), 216, u"216"_s, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        PdfBuilder pdf;
        pdf.set(1, "<< /Type /Catalog /Pages 2 0 R >>");
        pdf.set(2, "<< /Type /Pages /Kids [4 0 R] /Count 1 >>");
        pdf.set(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 5 0 R /Resources << /XObject "
                   "<< /Im 6 0 R >> >> >>");
        pdf.setStream(5, "", QByteArray::number(c.drawn) + " 0 0 " + QByteArray::number(c.drawn) + " 50 400 cm /Im Do");
        pdf.setStream(6, "/Type /XObject /Subtype /Image " + c.entries, c.data);
        const auto document = QBPDFDocument::initWithData(pdf.build());
        ASSERT_TRUE(document);
        const auto before = document->objectWithNumber(6, 0, true)->asStream();
        // The decoded samples are fetched before recompressing, because they supply the set of
        // colours allowed afterwards.
        const QByteArray original = before->decodedData()->data();
        const qbpdf::ImageRecompressionReport report = qbpdf::recompressImages(*document, 72);
        EXPECT_EQ(report.changed, 1);
        EXPECT_TRUE(report.kept.isEmpty());
        const auto after = document->objectWithNumber(6, 0, true)->asStream();
        EXPECT_EQ(entryText(after->dictionary(), u"Width"_s), c.width);
        // Fewer pixels are not enough: the stored data has to be smaller than what the case
        // started with.
        EXPECT_LT(after->storedBytes().size(), c.data.size());
        // Encoding a JPEG again shifts its colours slightly, so only the filter, width and size
        // are checked for it.
        if (c.components == 0) {
            EXPECT_EQ(entryText(after->dictionary(), u"Filter"_s), u"/DCTDecode"_s);
            continue;
        }
        // Picked, not averaged: no colour the original lacks.
        const QByteArray samples = after->decodedData()->data();
        // For the indexed icon a sample is a one-byte palette index, so 30 * 30 * 1 = 900 bytes;
        // the RGB icon has 2700.
        ASSERT_EQ(samples.size(), c.width.toInt() * c.width.toInt() * c.components);
        EXPECT_TRUE(colours(original, c.components).contains(colours(samples, c.components)));
    }
}

namespace {

// The file recompress writes at 72 dpi, checked to be smaller than the original and clean for
// qpdf, with the rows of its image list (none without pdfimages); none when the run failed.
struct Recompressed
{
    QByteArray file;
    // Not set when pdfimages is unavailable. An empty list is something else: the tool ran and
    // named no image.
    std::optional<QList<QByteArray>> imageRows;
};

// Runs the tool and makes the checks common to its callers. It uses EXPECT because the fatal
// ASSERT macros only work in functions returning void; hence the explicit return when the run
// failed, before the output is used.
std::optional<Recompressed> recompressedAt72(const QByteArray &original)
{
    const auto run = runQbpdftool({u"recompress"_s, u"{in}"_s, u"{out}"_s, u"--dpi"_s, u"72"_s}, original);
    EXPECT_TRUE(run && run->exitCode == 0) << (run ? run->output.constData() : "no run");
    if (!run || run->exitCode != 0)
        return std::nullopt;
    EXPECT_LT(run->outputFile.size(), original.size());
    if (const auto check = runTool(u"qpdf"_s, {u"--check"_s, u"{in}"_s}, run->outputFile)) {
        EXPECT_EQ(check->exitCode, 0) << check->output.constData();
    }
    const auto listed = runTool(u"pdfimages"_s, {u"-list"_s, u"{in}"_s}, run->outputFile);
    if (!listed)
        return Recompressed{run->outputFile, std::nullopt};
    // pdfimages prints a line of column titles and a line of dashes before the images. The output
    // is trimmed first so that the last newline does not add an empty row.
    return Recompressed{run->outputFile, listed->output.trimmed().split('\n').mid(2)};
}

// Gray samples of a page rendered at 288 dpi, without the PGM header.
std::optional<QByteArray> grayRender(const QByteArray &pdf)
{
    // 288 dpi is four output pixels per point, the resolution of a 400 pixel image drawn 100
    // points wide.
    const auto run = runTool(u"pdftoppm"_s, {u"-r"_s, u"288"_s, u"-gray"_s, u"{in}"_s}, pdf);
    if (!run || run->exitCode != 0)
        return std::nullopt;
    const QList<QByteArray> parts = run->output.split('\n');
    // The header is three lines: the format, the size and the largest value. Their lengths plus 3
    // newlines are where the samples begin. The samples may contain newline bytes as well, so the
    // pieces after the third are used only to see that data follows.
    return parts.size() < 4 ? QByteArray() : run->output.mid(parts.at(0).size() + parts.at(1).size() + parts.at(2).size() + 3);
}

} // namespace

TEST(QbpdftoolRecompress, EveryImageEndsAtOrBelowTheResolutionAndASecondRunChangesNothing)
{
    const QByteArray original = scannedPage();
    const std::optional<Recompressed> run = recompressedAt72(original);
    ASSERT_TRUE(run);
    // Without pdfimages there are no resolutions to read, and the test ends with the checks made
    // inside recompressedAt72.
    if (!run->imageRows)
        return;
    const QList<QByteArray> &lines = *run->imageRows;
    // The four drawn images and the soft mask, which pdfimages lists as a row of its own.
    ASSERT_EQ(lines.size(), 5) << lines.join('\n').constData();
    for (const QByteArray &line : lines) {
        // Columns are padded with runs of spaces, so these are collapsed before splitting.
        // Counting from 0, field 7 is the bits per component, 8 the encoding, and 12 and 13 the
        // horizontal and vertical ppi.
        const QList<QByteArray> fields = line.simplified().split(' ');
        EXPECT_LE(fields.value(12).toDouble(), 72) << line.constData();
        EXPECT_LE(fields.value(13).toDouble(), 72) << line.constData();
        if (fields.value(7) == "1") {
            EXPECT_EQ(fields.value(8), "ccitt") << line.constData();
        }
    }
    // Feeds the tool its own output. The listings cover dimensions, encodings and sizes of the
    // images, so equal listings mean none was shrunk or encoded again.
    const auto again = runQbpdftool({u"recompress"_s, u"{in}"_s, u"{out}"_s, u"--dpi"_s, u"72"_s}, run->file);
    ASSERT_TRUE(again && again->exitCode == 0);
    EXPECT_EQ(runTool(u"pdfimages"_s, {u"-list"_s, u"{in}"_s}, again->outputFile)->output,
              runTool(u"pdfimages"_s, {u"-list"_s, u"{in}"_s}, run->file)->output);

    // A resolution that is not a number is a usage error with an exit code of its own, 2.
    const auto usage = runQbpdftool({u"recompress"_s, u"{in}"_s, u"{out}"_s, u"--dpi"_s, u"zero"_s},
                                    original);
    ASSERT_TRUE(usage);
    EXPECT_EQ(usage->exitCode, 2);
}

TEST(QbpdftoolRecompress, InlineImagesAreResampledInPlaceAndThePageDrawsAsBefore)
{
    // 400 x 400 pixels drawn 100 points wide: 288 ppi.
    const QByteArray gray = "BI /W 300 /H 300 /CS /G /BPC 8 ID\n" + squares(300) + "\nEI";
    const QByteArray mask = "BI /W 400 /H 400 /IM true /BPC 1 ID\n" + stripes(400, 400) + "\nEI";
    const QByteArray small = "BI /W 20 /H 20 /CS /G /BPC 8 ID\n" + squares(20) + "\nEI";
    const struct
    {
        const char *name;
        QByteArray image;
        QByteArray kind; // pdfimages' type and encoding after
    } cases[] = {
        {"gray, short names", gray, "image image"},
        {"stencil mask, stored as Group 4", mask, "stencil ccitt"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        PdfBuilder pdf;
        pdf.set(1, "<< /Type /Catalog /Pages 2 0 R >>");
        pdf.set(2, "<< /Type /Pages /Kids [4 0 R] /Count 1 >>");
        pdf.set(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Contents 5 0 R >>");
        // A small image at 72 ppi stays; the path after the images keeps its place.
        pdf.setStream(5, "", "q 100 0 0 100 20 50 cm " + c.image + " Q q 20 0 0 20 150 50 cm " + small
                                 + " Q 0 0 1 rg 200 50 50 50 re f");
        const QByteArray original = pdf.build();
        const std::optional<Recompressed> run = recompressedAt72(original);
        ASSERT_TRUE(run);
        if (!run->imageRows)
            continue;
        const QList<QByteArray> &lines = *run->imageRows;
        // Both images must still be listed in page order: the resampled one first, then the small
        // one.
        ASSERT_EQ(lines.size(), 2) << lines.join('\n').constData();
        const QList<QByteArray> fields = lines.at(0).simplified().split(' ');
        EXPECT_EQ(fields.value(2) + ' ' + fields.value(8), c.kind) << lines.at(0).constData();
        EXPECT_EQ(fields.value(3), "100");
        // pdfimages prints this in place of an object number, so the image was not moved out into
        // an XObject.
        EXPECT_EQ(fields.value(10), "[inline]");
        EXPECT_EQ(lines.at(1).simplified().split(' ').value(3), "20");

        // At the images' old resolution the page looks as it did: squares and stripes fall on
        // whole new pixels, and only the edges the renderer smooths when it enlarges differ.
        const std::optional<QByteArray> before = grayRender(original);
        const std::optional<QByteArray> after = grayRender(run->file);
        // The tool has already run for pdfimages, so a missing rendering here is a failure and not
        // a reason to skip. Equal sizes are needed for the sample by sample comparison.
        ASSERT_TRUE(before && after);
        ASSERT_EQ(before->size(), after->size());
        qsizetype differing = 0;
        // The gray squares are 0x20 and 0xE0, 192 apart. A sample counts as different when it is
        // off by more than half of that, 96, so light smoothing at edges is not counted.
        for (qsizetype i = 0; i < before->size(); ++i)
            differing += std::abs(int(quint8(before->at(i))) - int(quint8(after->at(i)))) > 96;
        // The page is 300 x 200 points, so 1200 x 800 = 960000 samples at 288 dpi, and at most
        // 9600 of them may differ.
        EXPECT_LE(differing, before->size() / 100);
    }
}
