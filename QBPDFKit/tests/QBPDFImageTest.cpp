/*
 * Checks how an image reads its stream dictionary, how it is placed, and how it is exported,
 * blanked, replaced and recompressed. Tests start either from a detached stream, enough for
 * reading entries and for compression, or from a built document where object 6 is the image and
 * higher numbers hold what it refers to. Exported bytes are parsed again as a new document and
 * compared by page entries and content text. Edits are checked by fetching object 6 again, so they
 * must reach the document and not just the image in hand. Colour operators and JPEG settings are
 * compared as plain values.
 */
#include "codecs/CCITT.h"
#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/images/QBPDFImage.h>
#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectStream.h>
#include <QBPDFKit/graphics/QBPDFGraphicsState.h>
#include <QBPDFKit/page/QBPDFPage.h>
#include "graphics/ColorOperations.h"
#include <QBPDFKit/codecs/QBPDFLazyData.h>
#include "support/ParseSupport.h"
#include "support/PdfBuilder.h"
#include "support/ToolRun.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A detached image stream of the dictionary text.
std::shared_ptr<QBPDFObjectStream> imageStream(const char *dictionaryText)
{
    // The inline option lets the text begin at offset 0, which would otherwise count as a missing
    // object. The data is 8 zero bytes whatever the dictionary says, so tests that depend on the
    // row count must pick Width and Height to fit.
    const auto dictionary = parseText(sharedBytes(dictionaryText), QBPDFParseOptionInline);
    return QBPDFMakeStream(dictionary->dictionaryValue(), QByteArray(8, '\0'), {0, 8});
}

// One page drawing image 6 (/Im1), whose entries and data are given; further objects from 7 on.
std::shared_ptr<QBPDFDocument> documentWithImage(const QByteArray &entries, const QByteArray &data,
                                                 const QList<QByteArray> &moreObjects = {})
{
    PdfBuilder pdf = PdfBuilder::withPages(1);
    // The page gets its own /Resources so that /Im1 resolves to object 6. Keep the numbers 5 and
    // 6: the tests fetch object 6 directly, and their entries refer to 7 and up.
    pdf.set(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Resources << /XObject << /Im1 6 0 R >> >> "
               "/Contents 5 0 R >>");
    pdf.setStream(5, "", "q 100 0 0 100 50 50 cm /Im1 Do Q");
    pdf.setStream(6, "/Type /XObject /Subtype /Image " + entries, data);
    quint32 number = 7;
    // Numbers follow list order: the first body becomes object 7 and the second object 8, so an
    // entry such as /SMask 8 0 R means the second body.
    for (const QByteArray &body : moreObjects)
        pdf.set(number++, body);
    QString error;
    const auto document = QBPDFDocument::initWithData(pdf.build(), {}, &error);
    // EXPECT and not ASSERT, because the fatal form returns without a value and cannot be used in
    // a function that returns one.
    EXPECT_TRUE(document) << error.toStdString();
    return document;
}

// Wraps the stored stream in a new image on each call, so a later call shows what the document
// holds by then, not what an earlier image remembers.
std::shared_ptr<QBPDFImage> imageOfObject(const std::shared_ptr<QBPDFDocument> &document, quint32 number)
{
    return QBPDFImage::imageWithXObject(document->objectWithNumber(number, 0, true)->resolvedStream());
}

// The value is taken from the map without being followed, so an indirect entry reads as its
// reference, such as 7 0 R. Tests use this to tell a reference from a direct value.
QString entryText(const QBPDFObjectPtr &object, const QString &key)
{
    const auto value = object->resolvedDictionary()->dictionaryValue().value(key);
    return value ? QString::fromLatin1(value->directObject()) : u"(none)"_s;
}

// The first page of the PDF; its document lives as long as the test (pages hold it weakly).
std::shared_ptr<QBPDFPage> onlyPage(const QByteArray &pdf)
{
    // The list is static and is not emptied, so each document opened here stays alive until the
    // process ends and returned pages keep a valid document.
    static QList<std::shared_ptr<QBPDFDocument>> opened;
    const auto document = QBPDFDocument::initWithData(pdf);
    EXPECT_TRUE(document);
    opened.append(document);
    return document ? document->pages().value(0) : nullptr;
}

// The page is dereferenced without a check, so pass only a page known to exist.
QByteArray contentOf(const std::shared_ptr<QBPDFPage> &page)
{
    return page->pageDictionary()->object(u"Contents"_s)->resolvedStream()->decodedData()->data();
}

} // namespace

TEST(QBPDFImage, ReadsTheStreamDictionary)
{
    const auto image = QBPDFImage::imageWithXObject(
        imageStream("<< /Width 300 /Height 150 /BitsPerComponent 1 /ImageMask true /Length 8 /FolvexURL (http://x) >>"));
    // The pixel size comes from the dictionary. The placed width starts out equal to it but can be
    // changed on its own, as the resolution test does.
    EXPECT_EQ(image->pixelWidth(), 300);
    EXPECT_EQ(image->width(), 300);
    EXPECT_EQ(image->height(), 150);
    EXPECT_EQ(image->bitspercomponent(), 1u);
    EXPECT_EQ(image->length(), 8u);
    EXPECT_TRUE(image->isImageMask());
    ASSERT_TRUE(image->urlString());
    // Only a boolean true makes a mask; the integer 1 does not count.
    EXPECT_FALSE(QBPDFImage::imageWithXObject(imageStream("<< /ImageMask 1 >>"))->isImageMask());
}

TEST(QBPDFImage, GrayRule)
{
    // A plain name counts as gray for DeviceGray and CalGray. The array form of CalGray does not,
    // nor does an indexed space whose base is gray, nor a missing colour space.
    const std::pair<const char *, bool> cases[] = {
        {"<< /ColorSpace /DeviceGray >>", true},
        {"<< /ColorSpace /CalGray >>", true},
        {"<< /ColorSpace /DeviceRGB >>", false},
        {"<< /ColorSpace [/CalGray << /WhitePoint [1 1 1] >>] >>", false},
        {"<< /ColorSpace [/Indexed /DeviceGray 1 <00FF>] >>", false},
        {"<< >>", false},
    };
    for (const auto &[text, gray] : cases)
        EXPECT_EQ(QBPDFImage::imageWithXObject(imageStream(text))->isGrayScale(), gray) << text;

    // A document is needed here because the profile stream has to be an indirect object. The gray
    // answer comes from its /Alternate.
    const auto document = documentWithImage("/Width 1 /Height 1 /BitsPerComponent 8 /ColorSpace [/ICCBased 7 0 R]",
                                             "x", {"<< /N 1 /Alternate /DeviceGray /Length 0 >>\nstream\n\nendstream"});
    EXPECT_TRUE(imageOfObject(document, 6)->isGrayScale());
    const auto withoutAlternate = documentWithImage("/Width 1 /Height 1 /BitsPerComponent 8 /ColorSpace [/ICCBased 7 0 R]",
                                                    "x", {"<< /N 1 /Length 0 >>\nstream\n\nendstream"});
    // One component (/N 1) is not enough: without an /Alternate the profile is not taken as gray.
    EXPECT_FALSE(imageOfObject(withoutAlternate, 6)->isGrayScale());
}

TEST(QBPDFImage, EffectiveResolutionIsTheRootMeanSquare)
{
    const auto image = QBPDFImage::imageWithXObject(imageStream("<< /Width 300 /Height 150 >>"));
    image->setWidth(72);
    image->setHeight(36);
    // 300 pixels over 72 points is 300 dpi, and 150 pixels over 36 points is 300 dpi too, so the
    // mean is also 300.
    EXPECT_EQ(image->dpi(), 300);
    image->setHeight(72);
    // Now the height gives 150 dpi: the square root of (300² + 150²) / 2 = 56250 is about 237.2,
    // reported as 237. A plain average would give 225.
    EXPECT_EQ(image->dpi(), 237);
}

TEST(QBPDFImage, TransformsMoveThePlacementOrTheGraphicsState)
{
    const auto image = QBPDFImage::imageWithXObject(imageStream("<< /Width 30 /Height 10 >>"));
    image->applyTransform(QTransform(0, 1, -1, 0, 100, 0)); // a quarter turn
    // The matrix maps x to 100 - y and y to x. The 30 by 10 box at the origin therefore spans 90
    // to 100 across and 0 to 30 up, which swaps width and height.
    EXPECT_EQ(QRectF(image->x(), image->y(), image->width(), image->height()), QRectF(90, 0, 10, 30));

    image->applyTransformToCTMState(QTransform::fromScale(2, 2)); // no state: nothing
    EXPECT_FALSE(image->gstate());
    const auto state = std::make_shared<QBPDFGraphicsState>();
    state->setCTM(QTransform::fromTranslate(5, 0));
    image->setGstate(state);
    image->applyTransformToCTMState(QTransform::fromScale(2, 2));
    // Moving by 5 and then doubling gives an x offset of 10. In the opposite order the offset
    // would stay 5.
    EXPECT_EQ(image->gstate()->CTM(), QTransform(2, 0, 0, 2, 10, 0)); // the CTM applied first
    EXPECT_EQ(state->CTM(), QTransform::fromTranslate(5, 0));           // the image holds a copy
    // Changing the state's matrix leaves the placement alone: these are the values set by the
    // first transform.
    EXPECT_EQ(QRectF(image->x(), image->y(), image->width(), image->height()), QRectF(90, 0, 10, 30));
}

TEST(QBPDFImage, OnePagePdfOfThePixelSize)
{
    // /DecodeParms points to a separate object, so the export has to carry along more than the
    // image stream itself.
    const auto document = documentWithImage("/Width 300 /Height 150 /BitsPerComponent 8 /ColorSpace /DeviceGray "
                                            "/DecodeParms 7 0 R",
                                            QByteArray(300 * 150, '\x80'), {"<< >>"});
    const auto image = imageOfObject(document, 6);
    const QByteArray pdf = image->pdfData();
    // The outside check runs only when runTool yields a result; otherwise the test goes on with
    // the comparisons below.
    if (const auto check = runTool(u"qpdf"_s, {u"--check"_s, u"{in}"_s}, pdf)) {
        EXPECT_EQ(check->exitCode, 0) << check->output.constData();
    }
    EXPECT_EQ(image->debugQuickLookObject().size(), QSize(300, 150));
    const auto page = onlyPage(pdf);
    ASSERT_TRUE(page);
    EXPECT_EQ(entryText(page->pageDictionary(), u"MediaBox"_s), u"[ 0 0 300 150 ]"_s);
    // The content is compared byte for byte, with its carriage returns, tabs and six decimals, so
    // a change of white space in the writer fails here. The matrix scales the unit square to 300
    // by 150, the same as the page box.
    EXPECT_EQ(contentOf(page), "q\r\t\t\t\t\t\t\t   300.000000 0.000000 0.000000 150.000000 0.000000 0.000000 cm\r  "
                               "\t\t\t\t\t\t\t   /FolvexImage Do\r\t\t\t\t\t\t\t   Q");
    const auto resources = page->pageDictionary()->object(u"Resources"_s);
    const auto copy = resources->resolvedDictionary()->object(u"XObject"_s)->resolvedDictionary()->object(u"FolvexImage"_s);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->resolvedStream()->decodedData()->data(), QByteArray(300 * 150, '\x80'));
    // What the image referred to came along under a number of the new file.
    EXPECT_EQ(entryText(copy, u"DecodeParms"_s).endsWith(u" 0 R"), true);
}

// An image of a layer: on a page of its own it is shown, not hidden under a group the page's
// document does not list.
TEST(QBPDFImage, OnePagePdfOfALayersImageShowsIt)
{
    // The image belongs to the optional content group in object 7 through its /OC entry.
    const auto document = documentWithImage("/Width 2 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray /OC 7 0 R",
                                            QByteArray(2, '\x80'), {"<< /Type /OCG /Name (Pictures) >>"});
    const QByteArray pdf = imageOfObject(document, 6)->pdfData();
    const auto page = onlyPage(pdf);
    ASSERT_TRUE(page);
    const auto resources = page->pageDictionary()->object(u"Resources"_s)->resolvedDictionary();
    const auto copy = resources->object(u"XObject"_s)->resolvedDictionary()->object(u"FolvexImage"_s);
    ASSERT_TRUE(copy);
    // The copy must lose /OC altogether.
    EXPECT_EQ(entryText(copy, u"OC"_s).toStdString(), "(none)");
    // When the listing tool gives a result, it serves as a second reader that must find the image
    // on the page.
    if (const auto listed = runTool(u"pdfimages"_s, {u"-list"_s, u"{in}"_s}, pdf)) {
        EXPECT_TRUE(listed->output.contains(" image ")) << listed->output.constData();
    }
}

TEST(QBPDFImage, RotatedOnePagePdfCoversThePlacedArea)
{
    const auto image = QBPDFImage::imageWithXObject(imageStream("<< /Width 30 /Height 10 >>"));
    const auto state = std::make_shared<QBPDFGraphicsState>();
    // The unit square lands on x = 400 - 300y, from 100 to 400, and on y = 100 + 150x, from 100 to
    // 250. These are the corners expected in the page box below.
    state->setCTM(QTransform(0, 150, -300, 0, 400, 100)); // drawn turned by a quarter
    image->setGstate(state);
    const auto page = onlyPage(image->pdfDataRotated(true));
    ASSERT_TRUE(page);
    EXPECT_EQ(entryText(page->pageDictionary(), u"MediaBox"_s), u"[ 100 100 400 250 ]"_s);
    // The matrix is written unchanged. The page box starts at 100 100 to meet the drawing, instead
    // of the drawing being moved to the origin.
    EXPECT_TRUE(contentOf(page).contains("0.000000 150.000000 -300.000000 0.000000 400.000000 100.000000 cm"));
}

TEST(QBPDFImage, ImageMaskSetsItsFillColour)
{
    const auto state = std::make_shared<QBPDFGraphicsState>();
    state->setNonstrokeColor(QColor::fromRgbF(1, 0, 0));
    const auto mask = QBPDFImage::imageWithXObject(imageStream("<< /Width 8 /Height 8 /ImageMask true /BitsPerComponent 1 >>"));
    mask->setGstate(state);
    // A mask has no colours of its own and paints with the current fill colour. The state's red
    // must therefore be set in the content, after the matrix and before the image is drawn.
    EXPECT_TRUE(contentOf(onlyPage(mask->pdfData())).contains("cm\r  1.000000 0.000000 0.000000 rg \t"));
    const auto image = QBPDFImage::imageWithXObject(imageStream("<< /Width 8 /Height 8 /BitsPerComponent 1 >>"));
    image->setGstate(state);
    // The same state on an ordinary image writes no fill colour, since its samples carry their
    // own.
    EXPECT_FALSE(contentOf(onlyPage(image->pdfData())).contains("rg"));
}

TEST(QBPDFImage, BlankOutAndRestore)
{
    // The image has a soft mask in object 7, so the test can see whether blanking touches it.
    const auto document = documentWithImage("/Width 2 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray /SMask 7 0 R",
                                            "ab", {"<< /Type /XObject /Subtype /Image /Width 2 /Height 1 /BitsPerComponent 8 "
                                                   "/ColorSpace /DeviceGray /Length 2 >>\nstream\nzz\nendstream"});
    const auto image = imageOfObject(document, 6);
    image->blankOutImage();
    EXPECT_TRUE(image->hasBeenBlankedOut());
    // The object is fetched again by number to show that blanking changed the document's object 6.
    const auto blank = document->objectWithNumber(6, 0, true);
    EXPECT_EQ(entryText(blank, u"Width"_s), u"1"_s);
    EXPECT_EQ(entryText(blank, u"SMask"_s), u"7 0 R"_s);
    // The two samples are replaced by a single 0xFF byte, matching the new width of 1.
    EXPECT_EQ(blank->resolvedStream()->decodedData()->data(), QByteArray(1, '\xFF'));
    // The mark is part of the written file, so the blanked state is not kept in memory alone.
    EXPECT_TRUE(document->dataRepresentation()->contains("/FolvexBlank"));
    EXPECT_TRUE(imageOfObject(document, 6)->hasBeenBlankedOut()); // a fresh image sees the key

    image->restoreImage();
    EXPECT_FALSE(image->hasBeenBlankedOut());
    const auto restored = document->objectWithNumber(6, 0, true)->resolvedStream();
    // Restoring brings back the original samples and also removes the mark, which the fresh image
    // below confirms.
    EXPECT_EQ(restored->decodedData()->data(), "ab");
    EXPECT_FALSE(imageOfObject(document, 6)->hasBeenBlankedOut());
}

TEST(QBPDFImage, ReplaceKeepsOrSwapsTheSoftMask)
{
    // Each stream holds one telling letter: S and O are the target's samples and mask, N, M and P
    // the incoming samples, mask and profile. The decoded data alone then shows which stream ended
    // up where.
    const QByteArray oldMask = "<< /Type /XObject /Subtype /Image /Width 1 /Height 1 /BitsPerComponent 8 "
                               "/ColorSpace /DeviceGray /Length 1 >>\nstream\nO\nendstream";
    const auto incoming = documentWithImage(
        "/Width 1 /Height 1 /BitsPerComponent 8 /ColorSpace [/ICCBased 7 0 R] /SMask 8 0 R", "N",
        {"<< /N 1 /Alternate /DeviceGray /Length 1 >>\nstream\nP\nendstream",
         "<< /Type /XObject /Subtype /Image /Width 1 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray /Length 1 >>\n"
         "stream\nM\nendstream"});
    const auto other = imageOfObject(incoming, 6);

    // A new target document is built on each pass, because the replacement changes it; the
    // incoming image is shared by both passes.
    for (const bool strip : {false, true}) {
        const auto document = documentWithImage("/Width 1 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceRGB /SMask 7 0 R",
                                                "S", {oldMask});
        const auto image = imageOfObject(document, 6);
        image->replaceWithImage(other, strip);
        const auto stream = document->objectWithNumber(6, 0, true)->resolvedStream();
        ASSERT_TRUE(stream);
        EXPECT_EQ(stream->decodedData()->data(), "N");
        // The target was DeviceRGB, so the gray answer shows that the same image object now
        // reports the incoming colour space.
        EXPECT_TRUE(image->isGrayScale());
        const auto mask = stream->object(u"SMask"_s)->resolvedStream();
        ASSERT_TRUE(mask);
        EXPECT_EQ(mask->decodedData()->data(), strip ? "M" : "O") << strip;
        // Without stripping, the mask is still the target's own object 7. With stripping, the
        // incoming mask gets another number, since 7 is already taken in this document.
        EXPECT_EQ(mask->objectNumber() == 7, !strip);
        // The profile came along: the colour space is an indirect array in this document.
        const auto colorSpace = stream->dictionaryValue().value(u"ColorSpace"_s);
        EXPECT_EQ(colorSpace->objectType(), QBPDFObjectTypeReference);
        const auto profile = colorSpace->resolvedArray()->object(1)->resolvedStream();
        ASSERT_TRUE(profile);
        EXPECT_EQ(profile->decodedData()->data(), "P");
        EXPECT_TRUE(QBPDFImage::imageWithXObject(stream)->isGrayScale());
    }
}

TEST(QBPDFImage, ReplacingOneBitImagesKeepsDecodeAndImageMask)
{
    const auto incoming = documentWithImage("/Width 8 /Height 1 /BitsPerComponent 1 /ColorSpace /DeviceGray", "\x0F");
    // The target is a one-bit mask with an indirect, inverting /Decode, while the incoming image
    // is plain gray without /Decode or /ImageMask.
    const auto document = documentWithImage("/Width 8 /Height 1 /BitsPerComponent 1 /ImageMask true /Decode 7 0 R", "\xF0",
                                            {"[1 0]"});
    const auto image = imageOfObject(document, 6);
    image->replaceWithImage(imageOfObject(incoming, 6), false);
    const auto stream = document->objectWithNumber(6, 0, true);
    EXPECT_EQ(entryText(stream, u"ImageMask"_s), u"true"_s);
    // The entry was 7 0 R before the replacement and reads here as the array itself, so its value
    // is kept but no longer as a reference.
    EXPECT_EQ(entryText(stream, u"Decode"_s), u"[ 1 0 ]"_s);
    // The incoming one-bit image arrives Group 4 encoded.
    EXPECT_EQ(stream->resolvedStream()->storedBytes(), ccitt("\x0F", 8, 1, 1, 1, true));
}

TEST(QBPDFImage, ReplaceWithoutDocumentChangesNothing)
{
    const auto stream = imageStream("<< /Width 1 /Height 1 /BitsPerComponent 8 >>");
    const auto image = QBPDFImage::imageWithXObject(stream);
    const auto other = QBPDFImage::imageWithXObject(imageStream("<< /Width 1 /Height 1 /BitsPerComponent 1 >>"));
    image->replaceWithImage(other, true);
    // This compares pointers: the image must still hold the very same stream, not an equal copy.
    // The detached stream has no document to take the new object.
    EXPECT_EQ(image->xObject(), stream);
    EXPECT_EQ(image->bitspercomponent(), 8u);
}

TEST(QBPDFImage, JpegFilterDescription)
{
    // Unpacks the nested maps down to the one number under test.
    const auto quality = [](int q) {
        return QBPDFImage::jpegQuartzFilterWithQuality(q)[u"FilterData"_s].toMap()[u"ColorSettings"_s].toMap()
            [u"ImageSettings"_s].toMap()[u"Compression Quality"_s].toDouble();
    };
    // The expected values follow (q - 50) / 50, so 75 gives 0.5 and qualities below 50 turn
    // negative, down to -1 at 0.
    EXPECT_EQ(quality(100), 1.0);
    EXPECT_EQ(quality(75), 0.5);
    EXPECT_EQ(quality(50), 0.0);
    EXPECT_EQ(quality(0), -1.0);
    const QVariantMap filter = QBPDFImage::jpegQuartzFilterWithQuality(80);
    EXPECT_EQ(filter[u"Name"_s].toString(), u"JPEG compressed save"_s);
    EXPECT_EQ(filter[u"FilterType"_s].toInt(), 1);
    EXPECT_EQ(filter[u"Domains"_s].toMap()[u"Printing"_s].toInt(), 1);
}

TEST(ColorOperations, StrokeThenFill)
{
    // With no stroke colour the separating space still leads the text.
    EXPECT_EQ(qbpdf::NSStringFromStrokeAndNonStrokeCIColors(std::nullopt, QColor::fromRgbF(0, 0, 1)),
              u" 0.000000 0.000000 1.000000 rg"_s);
    // The colour model picks the operator: RGB gives three numbers with RG or rg, CMYK four
    // numbers with k for the fill.
    EXPECT_EQ(qbpdf::NSStringFromStrokeAndNonStrokeCIColors(QColor::fromRgbF(1, 0, 0), QColor::fromCmykF(0, 0, 0, 1)),
              u"1.000000 0.000000 0.000000 RG 0.000000 0.000000 0.000000 1.000000 k"_s);
    EXPECT_EQ(qbpdf::NSStringFromStrokeAndNonStrokeCIColors(std::nullopt, std::nullopt), QString());
    // An invalid stroke colour is not treated like an absent one: it empties the whole text, even
    // though the fill is valid.
    EXPECT_EQ(qbpdf::NSStringFromStrokeAndNonStrokeCIColors(QColor(), QColor::fromRgbF(0, 0, 1)), QString());
}

TEST(QBPDFImage, CompressionTypeFollowsTheFilterChain)
{
    using Type = QBPDFImage::CompressionType;
    // ASCII85 is passed over and the next filter decides, so Flate before DCT counts as flate.
    // ASCII85 alone, or the short name /Fl, is other. No filter, an empty array, a string, or an
    // array with a non-name in it is unknown.
    const std::pair<const char *, Type> cases[] = {
        {"<< /Subtype /Image >>", Type::unknown},
        {"<< /Filter [] >>", Type::unknown},
        {"<< /Filter [/FlateDecode 3] >>", Type::unknown},
        {"<< /Filter (FlateDecode) >>", Type::unknown},
        {"<< /Filter /Fl >>", Type::other},
        {"<< /Filter [/ASCII85Decode] >>", Type::other},
        {"<< /Filter [/ASCII85Decode /FlateDecode] >>", Type::flate},
        {"<< /Filter [/ASCII85Decode /DCTDecode] >>", Type::jpeg},
        {"<< /Filter [/FlateDecode /DCTDecode] >>", Type::flate},
        {"<< /Filter [/ASCII85Decode /RunLengthDecode] >>", Type::rle},
        {"<< /Filter [/CCITTFaxDecode] >>", Type::ccitt},
    };
    for (const auto &[dictionary, type] : cases)
        EXPECT_EQ(QBPDFImage::imageWithXObject(imageStream(dictionary))->compressionType(), type) << dictionary;
    // Types map to one of three kinds to keep: JBIG2 to CCITT, JPEG 2000 to JPEG, and LZW or an
    // unknown type to Flate.
    EXPECT_EQ(QBPDFImage::keepType(Type::jbig2), Type::ccitt);
    EXPECT_EQ(QBPDFImage::keepType(Type::lzw), Type::flate);
    EXPECT_EQ(QBPDFImage::keepType(Type::jpeg2000), Type::jpeg);
    EXPECT_EQ(QBPDFImage::keepType(Type::unknown), Type::flate);
}

TEST(QBPDFImage, ColorType)
{
    using Color = QBPDFImage::ColorType;
    const auto colorType = [](const char *dictionary) { return QBPDFImage::imageWithXObject(imageStream(dictionary))->colorType(); };
    EXPECT_EQ(colorType("<< /ColorSpace /DeviceGray /BitsPerComponent 8 >>"), Color::grayscale);
    EXPECT_EQ(colorType("<< /ColorSpace /DeviceGray /BitsPerComponent 1 >>"), Color::monochrome);
    // A mask without a colour space counts as colour although it has one bit; monochrome needs a
    // gray colour space as well.
    EXPECT_EQ(colorType("<< /ImageMask true /BitsPerComponent 1 >>"), Color::color);
    EXPECT_EQ(colorType("<< /ColorSpace /DeviceRGB /BitsPerComponent 8 >>"), Color::color);
}

TEST(QBPDFImage, CompressStreamEncodesDecodableOneBitImages)
{
    // Each entry breaks one condition: one bit per component, not yet CCITT or JBIG2, /Subtype
    // /Image present, an integer bit depth (1.0 is refused), one component, and enough data for
    // all rows.
    const char *refused[] = {
        "<< /Subtype /Image /Width 8 /Height 8 /BitsPerComponent 8 /ColorSpace /DeviceGray >>",
        "<< /Subtype /Image /Width 8 /Height 8 /BitsPerComponent 1 /ColorSpace /DeviceGray /Filter /CCITTFaxDecode >>",
        "<< /Subtype /Image /Width 8 /Height 8 /BitsPerComponent 1 /ColorSpace /DeviceGray /Filter /JBIG2Decode >>",
        "<< /Width 8 /Height 8 /BitsPerComponent 1 /ColorSpace /DeviceGray >>",
        "<< /Subtype /Image /Width 8 /Height 8 /BitsPerComponent 1.0 /ColorSpace /DeviceGray >>",
        // Three components of one bit: rows are not one bit per pixel.
        "<< /Subtype /Image /Width 8 /Height 8 /BitsPerComponent 1 /ColorSpace /DeviceRGB >>",
        // Truncated: 8 bytes cannot hold 16 rows.
        "<< /Subtype /Image /Width 8 /Height 16 /BitsPerComponent 1 /ColorSpace /DeviceGray >>",
    };
    for (const char *dictionary : refused) {
        const auto stream = imageStream(dictionary);
        const auto image = QBPDFImage::imageWithXObject(stream);
        EXPECT_FALSE(image->compressStream()) << dictionary;
        // A refusal must leave the original stream in place, checked by pointer.
        EXPECT_EQ(image->xObject(), stream) << dictionary;
    }

    // An inverting Decode and the colour space stay, so the picture does not turn negative.
    const auto image = QBPDFImage::imageWithXObject(
        imageStream("<< /Subtype /Image /Width 10 /Height 4 /BitsPerComponent 1 /ColorSpace [/Indexed /DeviceRGB 1 <ff000000ff00>] "
                    "/Decode [1 0] >>"));
    ASSERT_TRUE(image->compressStream());
    EXPECT_EQ(image->compressionType(), QBPDFImage::CompressionType::ccitt);
    // Ten one-bit pixels take two bytes per row, so four rows use exactly the 8 bytes that
    // imageStream supplies.
    EXPECT_EQ(image->xObject()->storedBytes(), ccitt(QByteArray(8, '\0'), 10, 4, 1, 2, true));
    EXPECT_EQ(entryText(image->xObject(), u"Decode"_s), u"[ 1 0 ]"_s);
    EXPECT_TRUE(image->xObject()->dictionary()->arrayFor(u"ColorSpace"_s));
    // A second call is refused because the stream is now CCITT encoded.
    EXPECT_FALSE(image->compressStream());
}
