/*
 * Checks the conversion of PDF image samples to a QImage. Each case wraps raw bytes in an image
 * XObject one row high, converts it and compares pixels with known colours. Unsupported colour
 * spaces and too few samples must give a null image.
 */
#include "images/ImageBitmaps.h"

#include <QBPDFKit/images/QBPDFImage.h>
#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include <QBPDFKit/objects/QBPDFObjectInteger.h>
#include <QBPDFKit/objects/QBPDFObjectName.h>
#include <QBPDFKit/objects/QBPDFObjectStream.h>
#include <QBPDFKit/objects/QBPDFObjectString.h>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The width is declared apart from the samples, and Length follows the bytes really given, so a
// test can declare more pixels than it supplies.
std::shared_ptr<QBPDFImage> imageOf(const QBPDFObjectPtr &colorSpace, qint64 bits, qint64 width,
                                    const QByteArray &samples)
{
    const auto stream = QBPDFMakeStream({{u"Type"_s, QBPDFMakeName(u"XObject"_s)},
                                         {u"Subtype"_s, QBPDFMakeName(u"Image"_s)},
                                         {u"Width"_s, QBPDFMakeInteger(width)},
                                         {u"Height"_s, QBPDFMakeInteger(1)},
                                         {u"ColorSpace"_s, colorSpace},
                                         {u"BitsPerComponent"_s, QBPDFMakeInteger(bits)},
                                         {u"Length"_s, QBPDFMakeInteger(samples.size())}},
                                        samples, {0, quint64(samples.size())});
    return QBPDFImage::imageWithXObject(stream);
}

QBPDFObjectPtr named(const QString &space)
{
    return QBPDFMakeName(space);
}

// One conversion case. The pixels are those expected from the left and may be fewer than the
// width: the 1-bit case lists six of its eight.
struct Kind
{
    const char *name;
    QBPDFObjectPtr colorSpace;
    qint64 bits;
    qint64 width;
    QByteArray samples;
    QList<QColor> pixels;
};

} // namespace

TEST(ImageBitmaps, EveryColourSpaceAndDepthBecomesABitmap)
{
    const QColor black(0, 0, 0), white(255, 255, 255), red(255, 0, 0), blue(0, 0, 255);
    // The palette's highest index is 1, so its six bytes are two RGB entries: red at 0 and blue at
    // 1. Samples 01 00 therefore read as blue, red.
    const auto indexed = QBPDFMakeArray({named(u"Indexed"_s), named(u"DeviceRGB"_s), QBPDFMakeInteger(1),
                                         QBPDFMakeStringUsingData(QByteArray("\xff\x00\x00\x00\x00\xff", 6))});
    // The byte counts are spelled out because the samples contain NUL bytes, which would end a
    // plain C string. In the 1-bit case 0x0f is read from the high bit: four zeros are black, then
    // the ones are white. The 16-bit case spends two bytes on each component, so six bytes make
    // one pixel.
    const QList<Kind> kinds{
        {"8-bit RGB", named(u"DeviceRGB"_s), 8, 2, QByteArray("\xff\x00\x00\x00\x00\xff", 6), {red, blue}},
        {"8-bit grey", named(u"DeviceGray"_s), 8, 2, QByteArray("\x00\xff", 2), {black, white}},
        {"1-bit grey", named(u"DeviceGray"_s), 1, 8, QByteArray("\x0f", 1), {black, black, black, black, white, white}},
        {"16-bit RGB", named(u"DeviceRGB"_s), 16, 1, QByteArray("\x00\x00\x00\x00\xff\xff", 6), {blue}},
        {"8-bit CMYK", named(u"DeviceCMYK"_s), 8, 2, QByteArray("\x00\x00\x00\x00\x00\xff\xff\x00", 8), {white, red}},
        {"Indexed", indexed, 8, 2, QByteArray("\x01\x00", 2), {blue, red}},
    };
    for (const Kind &kind : kinds) {
        SCOPED_TRACE(kind.name);
        const QImage bitmap = qbpdf::imageWithQBPDFImage(*imageOf(kind.colorSpace, kind.bits, kind.width, kind.samples));
        // A wrong size ends the test here, before pixels outside the bitmap are read.
        ASSERT_EQ(bitmap.size(), QSize(int(kind.width), 1));
        for (qsizetype x = 0; x < kind.pixels.size(); ++x)
            EXPECT_EQ(bitmap.pixelColor(int(x), 0).rgb(), kind.pixels.at(x).rgb()) << "pixel " << x;
    }
}

TEST(ImageBitmaps, UnknownSpacesAndShortSamplesGiveNoBitmap)
{
    EXPECT_TRUE(qbpdf::imageWithQBPDFImage(*imageOf(named(u"Pattern"_s), 8, 1, QByteArray(3, '\0'))).isNull());
    // Four RGB pixels of 8 bits need 4 * 3 = 12 bytes, and only 6 are there. The next case also
    // needs 12, as 2 * 3 * 2, so the sample depth has to count.
    EXPECT_TRUE(qbpdf::imageWithQBPDFImage(*imageOf(named(u"DeviceRGB"_s), 8, 4, QByteArray(6, '\0'))).isNull());
    EXPECT_TRUE(qbpdf::imageWithQBPDFImage(*imageOf(named(u"DeviceRGB"_s), 16, 2, QByteArray(6, '\0'))).isNull());
}
