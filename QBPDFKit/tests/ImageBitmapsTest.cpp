#include "images/ImageBitmaps.h"

#include <QBPDFKit/images/QBPDFImage.h>
#include <QBPDFKit/objects/QBPDFObjectName.h>
#include <QBPDFKit/objects/QBPDFObjectStream.h>
#include <QBPDFKit/objects/QBPDFObjectInteger.h>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

std::shared_ptr<QBPDFImage> imageOf(const QString &colorSpace, qint64 bits, qint64 width, const QByteArray &samples)
{
    const auto stream = QBPDFMakeStream({{u"Type"_s, QBPDFMakeName(u"XObject"_s)},
                                         {u"Subtype"_s, QBPDFMakeName(u"Image"_s)},
                                         {u"Width"_s, QBPDFMakeInteger(width)},
                                         {u"Height"_s, QBPDFMakeInteger(1)},
                                         {u"ColorSpace"_s, QBPDFMakeName(colorSpace)},
                                         {u"BitsPerComponent"_s, QBPDFMakeInteger(bits)},
                                         {u"Length"_s, QBPDFMakeInteger(samples.size())}},
                                        samples, {0, quint64(samples.size())});
    return QBPDFImage::imageWithXObject(stream);
}

} // namespace

TEST(ImageBitmaps, EightBitGreyAndRGBSamplesBecomeBitmaps)
{
    const QImage rgb = qbpdf::imageWithQBPDFImage(*imageOf(u"DeviceRGB"_s, 8, 2, QByteArray("\xff\x00\x00\x00\x00\xff", 6)));
    ASSERT_EQ(rgb.size(), QSize(2, 1));
    EXPECT_EQ(rgb.pixelColor(0, 0), QColor(255, 0, 0));
    EXPECT_EQ(rgb.pixelColor(1, 0), QColor(0, 0, 255));

    const QImage grey = qbpdf::imageWithQBPDFImage(*imageOf(u"DeviceGray"_s, 8, 2, QByteArray("\x00\xff", 2)));
    ASSERT_EQ(grey.size(), QSize(2, 1));
    EXPECT_EQ(grey.pixelColor(1, 0), QColor(255, 255, 255));
}

TEST(ImageBitmaps, OtherDepthsAndShortSamplesGiveNoBitmap)
{
    EXPECT_TRUE(qbpdf::imageWithQBPDFImage(*imageOf(u"DeviceGray"_s, 1, 8, QByteArray("\x0f", 1))).isNull());
    EXPECT_TRUE(qbpdf::imageWithQBPDFImage(*imageOf(u"DeviceRGB"_s, 8, 4, QByteArray(6, '\0'))).isNull());
}
