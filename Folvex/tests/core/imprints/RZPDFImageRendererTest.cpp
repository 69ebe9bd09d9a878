/*
 * Checks that a picture object's content, a one-page PDF, keeps step with its geometry. Most tests
 * build a picture, change its geometry, and then read the content bytes, the media box or the
 * snapshot. A drag or a batch of changes holds turns back, and they must reach the content once it
 * ends. Where the outside PDF tools are installed the bytes are also put through them, and without
 * them those checks fall away. The remaining tests cover refused input, texts made into an object,
 * cursor areas and selection handles.
 */
#include "ImprintTestSupport.h"

#include "model/imprints/RZControlPointData.h"
#include "model/imprints/RZPDFImageRenderer.h"
#include "model/imprints/RZPDFTextRenderer.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/page/QBPDFPage.h>

#include <QBuffer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QPainter>
#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// The bytes are those of this moment, so a test calls this again after each change to the picture.
QByteArray contentPDF(const RZPDFImprint &imprint)
{
    return imprint.content().imageData();
}

// The engine object must carry a document with at least one page.
QRectF mediaBox(const RZPDFImprint &imprint)
{
    return imprint.pdfImprint()->document()->pageAtIndex(0)->mediaBox();
}

// Output of an outside checker run on `pdf`, or none when the tool is not installed.
std::optional<QString> runTool(const QString &tool, QStringList arguments, const QByteArray &pdf)
{
    if (QStandardPaths::findExecutable(tool).isEmpty())
        return std::nullopt;
    QTemporaryDir folder;
    QFile file(folder.filePath(u"in.pdf"_s));
    file.open(QIODevice::WriteOnly);
    file.write(pdf);
    // Closed before the tool starts, so that the whole PDF is on disk for it to read.
    file.close();
    // IN and OUT are replaced wherever they occur inside an argument, so no other argument may
    // contain these capitals.
    arguments.replaceInStrings(u"IN"_s, file.fileName());
    arguments.replaceInStrings(u"OUT"_s, folder.filePath(u"out"_s));
    QProcess process;
    process.start(tool, arguments);
    // The wait ends after 30 seconds, so a hanging tool cannot hold up the run for good.
    process.waitForFinished(30000);
    // Both channels are joined, so a message is found whichever one the tool writes it to.
    QString output = QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
    // This tool writes its picture to a file and not to its output. The file's bytes travel as
    // base64 because the result is a string.
    if (tool == u"pdftoppm") {
        QFile png(folder.filePath(u"out.png"_s));
        png.open(QIODevice::ReadOnly);
        output = QString::fromLatin1(png.readAll().toBase64());
    }
    return output;
}

QImage rendered(const QByteArray &pdf)
{
    // At 72 dots per inch one point becomes one pixel, so page positions can be used as pixel
    // positions.
    const auto base64 = runTool(u"pdftoppm"_s, {u"-r"_s, u"72"_s, u"-png"_s, u"-singlefile"_s, u"IN"_s, u"OUT"_s}, pdf);
    return base64 ? QImage::fromData(QByteArray::fromBase64(base64->toLatin1())) : QImage();
}

QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

QByteArray wideImage()
{
    // One pixel above the limit of 30,000 on a side, and a single grey row so that it stays small.
    QImage image(30001, 1, QImage::Format_Grayscale8);
    image.fill(0);
    return encoded(image, "PNG");
}

TEST(RZPDFImageRendererTest, APictureBecomesAnImageObjectOfItsSize)
{
    const auto picture = pictureImprint(300, 150);
    EXPECT_EQ(picture->geometry().drawnBounds(), QRectF(0, 0, 300, 150));
    EXPECT_EQ(mediaBox(*picture), QRectF(0, 0, 300, 150));
    if (const auto check = runTool(u"qpdf"_s, {u"--check"_s, u"IN"_s}, contentPDF(*picture))) {
        EXPECT_TRUE(check->contains(u"No syntax or stream encoding errors"_s)) << check->toStdString();
    }

    // 144 by 72 points are 2 by 1 inches, so the 300 by 150 pixels come out at 150 per inch, the
    // figure looked for in the list. The pixels themselves are not scaled.
    picture->geometry().setRectControlPointsOrigin(QPointF(0, 0), QPointF(144, 72), 0);
    EXPECT_EQ(mediaBox(*picture), QRectF(0, 0, 144, 72));
    if (const auto list = runTool(u"pdfimages"_s, {u"-list"_s, u"IN"_s}, contentPDF(*picture))) {
        EXPECT_TRUE(list->contains(u"300   150  rgb     3   8  image  no"_s)) << list->toStdString();
        EXPECT_TRUE(list->contains(u"150   150"_s)) << list->toStdString();
    }
}

TEST(RZPDFImageRendererTest, MovesNeverNestFormsDeeper)
{
    const auto picture = pictureImprint(40, 20);
    picture->geometry().transform(QTransform::fromTranslate(10, 5));
    // The first move already wraps the picture, so its size is the measure for the later ones.
    const qsizetype once = contentPDF(*picture).size();
    // The picture's page wrapped once: a form holding the image.
    EXPECT_EQ(contentPDF(*picture).count("/Type /XObject"), 2);
    // The steps of -0.37 and 0.37 cancel out over twenty moves, so added layers would show as
    // growth. The 16 bytes leave room for coordinates that print longer.
    for (int i = 0; i < 20; ++i)
        picture->geometry().transform(QTransform::fromTranslate(i % 2 ? 0.37 : -0.37, 0));
    EXPECT_LE(contentPDF(*picture).size(), once + 16);
    // The placed form is placed again, never wrapped once more.
    EXPECT_EQ(contentPDF(*picture).count("/Type /XObject"), 2);
}

TEST(RZPDFImageRendererTest, ATurnedPictureRendersTurned)
{
    const auto picture = pictureImprint(300, 150);
    picture->geometry().setRectControlPointsOrigin(QPointF(0, 0), QPointF(144, 72), 0);
    // The turn is about the origin and swaps the sides, 144 by 72 becoming 72 by 144.
    picture->geometry().transform(QTransform().rotate(90));
    // Plain pictures keep no turn in their points: the content is turned, the box upright.
    EXPECT_EQ(picture->geometry().boundsWithRotation().angle, 0);
    EXPECT_NEAR(picture->geometry().drawnBounds().width(), 72, 1e-6);
    EXPECT_NEAR(picture->geometry().drawnBounds().height(), 144, 1e-6);
    EXPECT_EQ(mediaBox(*picture).size(), QSizeF(72, 144));
    const QImage image = rendered(contentPDF(*picture));
    // The skip comes after the geometry checks, which therefore run without the tool as well.
    if (image.isNull())
        GTEST_SKIP() << "pdftoppm is not installed";
    ASSERT_EQ(image.size(), QSize(72, 144));
    // The red left half of the picture turned counterclockwise lies at the bottom.
    EXPECT_GT(QColor(image.pixel(36, 130)).red(), 250);
    // Image rows count from the top, so row 14 is near the top edge and row 130 near the bottom,
    // both well away from the join at row 72.
    EXPECT_GT(QColor(image.pixel(36, 14)).blue(), 250);
}

TEST(RZPDFImageRendererTest, TurnsHeldBackReachTheContentWhenRenderingResumes)
{
    // Two ways of holding rendering back, each with its own closing step. Both make the same
    // quarter turn, so one set of checks serves them.
    const std::function<void(RZPDFImprint &)> turns[] = {
        [](RZPDFImprint &picture) { // a drag
            picture.setDragType(1);
            picture.geometry().transform(QTransform().rotate(90));
            // The drag type returns to 0 before fixTransform(), after which the turned content is
            // expected.
            picture.setDragType(0);
            picture.geometry().fixTransform();
        },
        [](RZPDFImprint &picture) { // a batch of changes
            picture.setBeingInitialized(true);
            // The turn is given straight in the points here, so doneInitialization() must move the
            // 90 degrees into the content and leave the box upright.
            picture.geometry().setRectControlPointsOrigin(QPointF(0, 0), QPointF(144, 72), 90);
            picture.doneInitialization();
        },
    };
    for (const auto &turn : turns) {
        const auto picture = pictureImprint(300, 150);
        picture->geometry().setRectControlPointsOrigin(QPointF(0, 0), QPointF(144, 72), 0);
        turn(*picture);
        EXPECT_EQ(mediaBox(*picture).size(), QSizeF(72, 144));
        EXPECT_EQ(picture->geometry().boundsWithRotation().angle, 0);
        // A quarter turn takes (x, y) to (-y, x), so the box from (0, 0) to (144, 72) lands on
        // (-72, 0) to (0, 144).
        EXPECT_EQ(picture->geometry().controlPoints(), RZControlPoints::rectangle(QPointF(-72, 0), QPointF(0, 144)));
    }

    // Half a turn keeps the size, and must still reach the content.
    const auto picture = pictureImprint(300, 150);
    const auto before = picture->pdfImprint()->document();
    picture->setDragType(1);
    // Qt applies these from left to right: the centre (150, 75) goes to the origin, the turn is
    // made, and the centre goes back. The box lands on itself.
    picture->geometry().transform(QTransform::fromTranslate(-150, -75) * QTransform().rotate(180) * QTransform::fromTranslate(150, 75));
    picture->setDragType(0);
    picture->geometry().fixTransform();
    // Neither size nor position can show a half turn, so a different document is taken as the sign
    // that the content was rendered again.
    EXPECT_NE(picture->pdfImprint()->document(), before);
    EXPECT_EQ(picture->geometry().controlPoints(), RZControlPoints::rectangle(QPointF(0, 0), QPointF(300, 150)));
}

TEST(RZPDFImageRendererTest, JPEGBytesPassThrough)
{
    QImage image(64, 32, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    const QByteArray jpeg = encoded(image, "JPEG");
    QString error;
    const auto rep = RZImageRep::fromData(jpeg, &error);
    ASSERT_TRUE(rep) << error.toStdString();
    const auto picture = RZPDFImprint::imprintWithImageRep(rep, nullptr);
    // The picture is resized, turned and moved before the check, as all this has to happen around
    // the JPEG stream and not by encoding it again.
    picture->geometry().setRectControlPointsOrigin(QPointF(10, 10), QPointF(42, 26), 30);
    picture->geometry().transform(QTransform::fromTranslate(3, 4));
    const QByteArray pdf = contentPDF(*picture);
    EXPECT_TRUE(pdf.contains(jpeg));
    EXPECT_TRUE(pdf.contains("/DCTDecode"));
}

TEST(RZPDFImageRendererTest, PicturesThatCannotBePlacedAreRefused)
{
    struct Case
    {
        const char *name;
        QByteArray data;
        QString fileName;
        QString message;
    };
    const QString unreadable = u"The image could not be read, or it is larger than 30,000 pixels on a side."_s;
    // Two messages are told apart: unreadable or too large, and kinds that are not accepted. The
    // PICT case is the one that passes a file name, since its zero bytes carry no mark of their
    // own.
    const Case cases[] = {
        {"garbage", QByteArray("not a picture at all"), {}, unreadable},
        {"empty", QByteArray(), {}, unreadable},
        {"truncated PNG", QByteArray::fromHex("89504E470D0A1A0A0000000D49484452"), {}, unreadable},
        {"broken PDF", QByteArray("%PDF-1.4\ngarbage"), {}, unreadable},
        {"EPS", QByteArray("%!PS-Adobe-3.0 EPSF-3.0\n"), {}, u"PICT and EPS pictures cannot be placed."_s},
        {"PICT", QByteArray(600, '\0'), u"old.pict"_s, u"PICT and EPS pictures cannot be placed."_s},
        {"too wide", wideImage(), {}, unreadable},
    };
    for (const Case &c : cases) {
        // Declared inside the loop so that no message is left over from the case before.
        QString error;
        EXPECT_FALSE(RZImageRep::fromData(c.data, &error, c.fileName)) << c.name;
        EXPECT_EQ(error, c.message) << c.name;
    }
    // A failed replacement leaves the content as it was.
    const auto picture = pictureImprint(20, 10);
    const QByteArray before = contentPDF(*picture);
    QString error;
    EXPECT_FALSE(picture->content().setImageData("junk", &error));
    EXPECT_EQ(contentPDF(*picture), before);
}

TEST(RZPDFImageRendererTest, SnapshotFollowsTheRendering)
{
    const auto picture = pictureImprint(20, 10);
    // A snapshot does not follow the object: after the move the first one still has the old bounds
    // and the old content.
    const auto first = picture->snapshot();
    picture->geometry().transform(QTransform::fromTranslate(5, 5));
    const auto second = picture->snapshot();
    EXPECT_EQ(first->bounds, QRectF(0, 0, 20, 10));
    EXPECT_EQ(second->bounds, QRectF(5, 5, 20, 10));
    // The new content, placed at the new bounds.
    ASSERT_EQ(first->drawing.steps.size(), 1);
    ASSERT_EQ(second->drawing.steps.size(), 1);
    EXPECT_NE(first->drawing.steps[0].pdf, second->drawing.steps[0].pdf);
    EXPECT_EQ(second->drawing.steps[0].placement.mapRect(QRectF(0, 0, 20, 10)), QRectF(5, 5, 20, 10));
}

TEST(RZPDFTextRendererTest, TextsBecomeOneLockedObject)
{
    // With no text added there is nothing to place, and the answer is null.
    RZPDFTextRenderer none;
    EXPECT_FALSE(none.imprintWithPage(nullptr));

    RZPDFTextRenderer renderer;
    QFont font(u"DejaVu Sans"_s);
    font.setPointSizeF(12);
    // Right-aligned text ends at its point and centred text spreads to both sides of it, which the
    // limits on the union below rely on.
    renderer.addWithString(u"Page 1"_s, font, QPointF(100, 20), Qt::AlignRight);
    renderer.addWithString(u"Draft"_s, font, QPointF(300, 700), Qt::AlignHCenter);
    const QRectF area = renderer.unionRect();
    EXPECT_GT(area.right(), 300); // centred text reaches past its point
    EXPECT_LT(area.left(), 100);
    const auto imprint = renderer.imprintWithPage(nullptr);
    ASSERT_TRUE(imprint);
    EXPECT_TRUE(imprint->storedForm().locked());
    // The object is one point larger than the texts on each side.
    EXPECT_EQ(imprint->geometry().drawnBounds(), area.adjusted(-1, -1, 1, 1));
    if (const auto text = runTool(u"pdftotext"_s, {u"IN"_s, u"-"_s}, contentPDF(*imprint))) {
        EXPECT_TRUE(text->contains(u"Page 1"_s)) << text->toStdString();
        EXPECT_TRUE(text->contains(u"Draft"_s)) << text->toStdString();
    }
}

TEST(RZPDFImageRendererTest, CursorRectanglesOverTheHandles)
{
    const auto picture = pictureImprint(100, 50);
    // The second argument is where the box's origin lies: the first handle is 7 by 7 around (10,
    // 20), starting at 10 - 3.5 = 6.5.
    const auto rects = picture->geometry().cursorRects(1, QPointF(10, 20));
    // Four corners alternating between the diagonals, each followed by its side.
    ASSERT_EQ(rects.size(), 8);
    EXPECT_EQ(rects[0].rect, QRectF(6.5, 16.5, 7, 7));
    EXPECT_EQ(rects[0].cursor, RZCursorTable::Cursor::NESW);
    EXPECT_EQ(rects[1].cursor, RZCursorTable::Cursor::ResizeLeftRight);
    EXPECT_EQ(rects[2].cursor, RZCursorTable::Cursor::NWSE);
    EXPECT_EQ(rects[3].cursor, RZCursorTable::Cursor::ResizeUpDown);
    // A box 4 high is lower than a single 7 unit handle, and it gets no cursor areas.
    EXPECT_TRUE(pictureImprint(100, 4)->geometry().cursorRects(1, QPointF()).isEmpty());
}

} // namespace

// The bitmap of a picture object has the picture's own pixels, whatever size it is shown at.
TEST(RZPDFImageRendererTest, TheContentsBitmapHasThePicturesPixels)
{
    const auto picture = pictureImprint(40, 20);
    // Shown at twice its size, so a bitmap made at the shown size would be 80 by 40 and fail the
    // check.
    picture->geometry().setRectControlPointsOrigin(QPointF(0, 0), QPointF(80, 40), 0);
    const QImage bitmap = picture->content().computeImageRep();
    ASSERT_EQ(bitmap.size(), QSize(40, 20));
    // Columns 5 and 35 lie well inside the halves, which meet at column 20.
    EXPECT_EQ(bitmap.pixelColor(5, 10), QColor(Qt::red));
    EXPECT_EQ(bitmap.pixelColor(35, 10), QColor(Qt::blue));
    // Without an engine object there is no content, and the answer is a null image.
    EXPECT_TRUE(RZPDFImprint::imprintWith(nullptr, nullptr)->content().computeImageRep().isNull());
}

// The selection look: a handle on every control point, 5 screen units wide at any zoom, white
// inside a frame in the painter's pen colour.
TEST(RZPDFImageRendererTest, SelectionHandlesSitOnTheControlPoints)
{
    const auto picture = pictureImprint(40, 20);
    picture->geometry().setRectControlPointsOrigin(QPointF(10, 10), QPointF(50, 30), 0);
    for (const float zoom : {1.0f, 2.0f}) {
        QImage image(120, 80, QImage::Format_RGB32);
        image.fill(Qt::black);
        QPainter painter(&image);
        // The painter is scaled and the zoom is passed as well, so the handles must shrink in
        // painter units to keep their size on screen.
        painter.scale(zoom, zoom);
        painter.setPen(Qt::red);
        picture->drawSelection(painter, zoom);
        // Painting must end before the pixels are read.
        painter.end();
        for (const QPointF corner : {QPointF(10, 10), QPointF(50, 30)}) {
            const QPoint centre = (corner * zoom).toPoint();
            EXPECT_EQ(image.pixelColor(centre), QColor(Qt::white)) << zoom;
            // At 2.5 units out the frame falls between two pixels, so either one may carry it.
            const bool framed = image.pixelColor(centre + QPoint(0, 2)).red() == 255
                                || image.pixelColor(centre + QPoint(0, 3)).red() == 255;
            EXPECT_TRUE(framed) << zoom; // the frame, 2.5 screen units out
            // Five pixels out is past the handle. Below the first corner this point lies on the
            // box's own side, so it also shows that no outline is drawn there.
            EXPECT_EQ(image.pixelColor(centre + QPoint(0, 5)), QColor(Qt::black)) << zoom;
        }
    }
}
