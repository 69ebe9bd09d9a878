/*
 * Checks the helpers that turn pictures upright by their EXIF orientation, cap the longer side at
 * 1024, re-encode camera data and recognise JPEG files. Pictures are drawn and encoded in memory,
 * and jpegWithOrientation() adds the orientation tag that a camera would write. QImageReader
 * serves as an independent reader of that tag before and after the conversion. Files on disk are
 * needed just for QBPDFIsJPEG(), which takes a path.
 */
#include "platform/QBPDFImageOperations.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>
#include <QTransform>

using namespace Qt::StringLiterals;

namespace {

// A picture whose every pixel differs, so any misplaced pixel shows.
QImage distinctPixels(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(40 * x, 80 * y, 200));
    return image;
}

QByteArray encoded(const QImage &image, const char *format)
{
    // Declared before the buffer that writes into it, so that it outlives the buffer.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// The JPEG with an EXIF block that holds only the orientation, placed right after the start
// marker where cameras put it.
QByteArray jpegWithOrientation(const QImage &image, quint8 orientation)
{
    // The literal contains zero bytes, so its length is passed explicitly; without it the array
    // would end at the first zero.
    const QByteArray exif = QByteArray("\xFF\xE1\x00\x22"
                                       "Exif\0\0"
                                       "MM\x00\x2A\x00\x00\x00\x08"
                                       "\x00\x01"
                                       "\x01\x12\x00\x03\x00\x00\x00\x01\x00",
                                       29)
        + char(orientation) + QByteArray(6, '\0');
    QByteArray jpeg = encoded(image, "JPEG");
    return jpeg.insert(2, exif);
}

} // namespace

TEST(QBPDFImageOperations, DrawsEveryOrientationUpright)
{
    // Unequal sides make a missing or surplus quarter turn show in the size as well as in the
    // pixels.
    const QImage stored = distinctPixels(3, 2);
    const QImage mirrored = stored.mirrored(true, false);
    // Positive degrees turn clockwise, since y grows downwards in an image.
    auto rotated = [](const QImage &image, qreal degrees) { return image.transformed(QTransform().rotate(degrees)); };
    // Indexed by orientation - 1, so the order of the entries matters. The first four keep the 3
    // by 2 shape, and the last four swap the sides.
    const QImage expected[] = {
        stored,
        mirrored,
        stored.mirrored(true, true),
        stored.mirrored(false, true),
        rotated(mirrored, 270),
        rotated(stored, 90),
        rotated(mirrored, 90),
        rotated(stored, 270),
    };
    for (int orientation = 1; orientation <= 8; ++orientation) {
        SCOPED_TRACE(orientation);
        // QImage equality also compares the pixel format, so both sides are brought to the same
        // one first.
        const QImage upright = qbpdf::imageByScalingAndRotating(stored, orientation).convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(upright, expected[orientation - 1].convertToFormat(QImage::Format_RGB32));
    }
}

TEST(QBPDFImageOperations, CapsTheLongerSideAt1024)
{
    // The expected sizes are those after turning. 2000 by 1500 is scaled by 1024 / 2000 = 0.512 to
    // 1024 by 768, and orientation 6 then swaps the sides. For 3000 by 2 the short side would be
    // about 0.68 and is held at 1. 800 by 600 is below the cap and is turned but not enlarged.
    const struct
    {
        QSize size;
        int orientation;
        QSize upright;
    } cases[] = {
        {{2000, 1500}, 6, {768, 1024}},
        {{2000, 1500}, 1, {1024, 768}},
        {{1500, 3000}, 3, {512, 1024}},
        {{3000, 2}, 5, {1, 1024}}, // a side never shrinks to nothing
        {{800, 600}, 8, {600, 800}},
        {{1024, 1024}, 1, {1024, 1024}},
    };
    for (const auto &c : cases) {
        QImage image(c.size, QImage::Format_RGB32);
        image.fill(Qt::gray);
        EXPECT_EQ(qbpdf::imageByScalingAndRotating(image, c.orientation).size(), c.upright) << c.size.width() << "x" << c.size.height();
    }
}

TEST(QBPDFImageOperations, InvalidOrientationIsLoggedAndDrawnAsIs)
{
    LogCapture capture;
    const QImage stored = distinctPixels(3, 2);
    EXPECT_EQ(qbpdf::imageByScalingAndRotating(stored, 9), stored);
    // Comparing the whole list also proves that the message was logged once. The null image comes
    // after this check, so the check covers just the call with orientation 9.
    EXPECT_EQ(capture.lines(), QStringList{u"Invalid image orientation"_s});
    EXPECT_TRUE(qbpdf::imageByScalingAndRotating(QImage(), 6).isNull());
}

TEST(QBPDFImageOperations, CameraDataIsReencodedUprightOnlyWhenTurned)
{
    const QImage picture = distinctPixels(40, 30);
    const QByteArray turned = jpegWithOrientation(picture, 6);
    QBuffer turnedBuffer;
    turnedBuffer.setData(turned);
    // Makes sure that Qt really reads the hand-made tag; otherwise the checks below could pass or
    // fail for the wrong reason.
    ASSERT_EQ(QImageReader(&turnedBuffer).transformation(), QImageIOHandler::TransformationRotate90);

    const QByteArray upright = QBPDFScaledAndRotatedImageData(turned);
    QBuffer uprightBuffer;
    uprightBuffer.setData(upright);
    QImageReader reader(&uprightBuffer);
    EXPECT_EQ(reader.format(), "jpeg");
    // The pixels are now turned, 40 by 30 having become 30 by 40, so the tag must be gone or a
    // viewer would turn the picture a second time.
    EXPECT_EQ(reader.transformation(), QImageIOHandler::TransformationNone);
    EXPECT_EQ(reader.read().size(), QSize(30, 40));

    // Orientation 1, a JPEG without the tag, another format and data that is no image all come
    // back byte for byte, which spares them a lossy second encoding.
    for (const QByteArray &unchanged : {jpegWithOrientation(picture, 1), encoded(distinctPixels(800, 600), "JPEG"),
                                        encoded(picture, "PNG"), QByteArray("not an image")})
        EXPECT_EQ(QBPDFScaledAndRotatedImageData(unchanged), unchanged);
}

TEST(QBPDFImageOperations, IsJPEGLooksAtTheContent)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The file is closed when the lambda returns, so its content is on disk before QBPDFIsJPEG()
    // opens the path.
    auto file = [&dir](const QString &name, const QByteArray &bytes) {
        const QString path = dir.filePath(name);
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        return path;
    };
    const QImage picture = distinctPixels(4, 4);
    EXPECT_TRUE(QBPDFIsJPEG(file(u"photo.jpg"_s, encoded(picture, "JPEG"))));
    // The extension plays no part: JPEG data named .png is accepted, and PNG data named .jpg is
    // not.
    EXPECT_TRUE(QBPDFIsJPEG(file(u"misnamed.png"_s, encoded(picture, "JPEG"))));
    EXPECT_FALSE(QBPDFIsJPEG(file(u"picture.jpg"_s, encoded(picture, "PNG"))));
    EXPECT_FALSE(QBPDFIsJPEG(file(u"notes.jpg"_s, "plain text")));
    // A path that does not exist gives false, like content of another kind.
    EXPECT_FALSE(QBPDFIsJPEG(dir.filePath(u"missing.jpg"_s)));
}
