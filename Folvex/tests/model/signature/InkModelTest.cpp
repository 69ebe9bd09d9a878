/*
 * Feeds points, pictures and files to an ink pad and checks the box, the PDF data and the redraw
 * areas that come back. A stroke is a begin point, any moves and an end point, and the pad holds
 * either strokes or one picture, each replacing the other. The last test renders the same ink
 * whole and clipped to an area and compares the pixels.
 */
#include "model/signature/InkModel.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/page/QBPDFPage.h>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using Phase = InkModel::Phase;

// Sends the first point as begin, the last as end and the rest as moves. A single point is sent
// twice, as begin and end, because the loop has nothing to send then and the stroke would stay
// open. The list must not be empty.
void stroke(InkModel &ink, const QList<QPointF> &points)
{
    ink.addPoint(Phase::begin, points.first());
    for (qsizetype i = 1; i < points.size(); ++i)
        ink.addPoint(i + 1 == points.size() ? Phase::end : Phase::move, points[i]);
    if (points.size() == 1)
        ink.addPoint(Phase::end, points.first());
}

// Gives a null rectangle when the data can't be read or hasn't exactly one page, so a comparison
// with a real box fails instead of crashing.
QRectF mediaBox(const QByteArray &pdf)
{
    const auto document = QBPDFDocument::initWithData(pdf);
    if (!document || document->pageCount() != 1)
        return {};
    return document->pageAtIndex(0)->mediaBox();
}

TEST(InkModelTest, BoxesOfStrokesAndDots)
{
    struct Case
    {
        const char *name;
        double width;
        QList<QList<QPointF>> strokes;
        QRectF box;
    };
    // A dot grows by half the width, a line by half the width plus 1. For the united strokes of
    // width 2 the line covers 8 to 22 across and the dot at 30,40 covers 29 to 31, so the box runs
    // from 8 to 31 and is 23 wide. A move of exactly 2 points still counts as a dot.
    const QList<Case> cases = {
        {"a click is a dot of the width", 4, {{{50, 50}}}, {48, 48, 4, 4}},
        {"moves within 2 points stay a dot", 4, {{{50, 50}, {51, 51}, {52, 50}, {50, 52}}}, {48, 48, 4, 4}},
        {"a line grows by half the width and 1", 5, {{{10, 10}, {100, 60}, {200, 20}}}, {6.5, 6.5, 197, 57}},
        {"strokes unite", 2, {{{10, 10}, {20, 10}}, {{30, 40}}}, {8, 8, 23, 33}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        InkModel ink({400, 150});
        ink.setStrokeWidth(c.width);
        for (const auto &points : c.strokes)
            stroke(ink, points);
        EXPECT_EQ(ink.signatureBox(), c.box);
        // The page has the size of the box but starts at the origin, wherever on the pad the ink
        // was.
        EXPECT_EQ(mediaBox(ink.signatureData()), QRectF(QPointF(), c.box.size()));
    }
}

TEST(InkModelTest, RedrawsOnlyAroundTheNewestSegment)
{
    InkModel ink({400, 150});
    ink.setStrokeWidth(4);
    EXPECT_TRUE(ink.addPoint(Phase::begin, {10, 10}).isEmpty());
    // The segment from 10 to 20 grows by 3 on each side, half the width of 4 plus 1: 7 to 23
    // across and 7 to 13 down.
    EXPECT_EQ(ink.addPoint(Phase::move, {20, 10}), QRectF(7, 7, 16, 6));
    // This point is about 1.4 from the last one kept, too near to be added, so nothing needs
    // redrawing and the path keeps its two elements.
    EXPECT_TRUE(ink.addPoint(Phase::move, {21, 11}).isEmpty());
    EXPECT_EQ(ink.strokes().first().path.elementCount(), 2);

    // The stroke before never got its end; a new begin starts a separate stroke all the same, and
    // ending it in place reports just the dot.
    ink.addPoint(Phase::begin, {100, 100});
    EXPECT_EQ(ink.addPoint(Phase::end, {100, 100}), QRectF(98, 98, 4, 4));
}

TEST(InkModelTest, EmptyClearAndPicture)
{
    InkModel ink({400, 150});
    QSignalSpy changes(&ink, &InkModel::hasSignatureChanged);
    EXPECT_FALSE(ink.hasSignature());
    EXPECT_TRUE(ink.signatureData().isEmpty());

    stroke(ink, {{10, 10}, {40, 40}});
    EXPECT_TRUE(ink.hasSignature());
    ink.setPicture(ink.signatureData(), {32, 32});
    EXPECT_TRUE(ink.strokes().isEmpty());
    EXPECT_EQ(ink.signatureBox(), QRectF(0, 0, 32, 32));

    // New ink drops the picture and redraws the whole pad.
    EXPECT_EQ(ink.addPoint(Phase::begin, {5, 5}), QRectF(0, 0, 400, 150));
    EXPECT_FALSE(ink.hasPicture());

    ink.clear();
    EXPECT_FALSE(ink.hasSignature());
    EXPECT_TRUE(ink.signatureData().isEmpty());
    // One signal belongs to the first ink and one to clearing. Swapping ink for a picture and back
    // adds none, as the pad has a signature throughout.
    EXPECT_EQ(changes.size(), 2);
}

TEST(InkModelTest, DroppedFiles)
{
    QTemporaryDir dir;
    QImage wide(800, 300, QImage::Format_RGB32);
    wide.fill(Qt::blue);
    const QString png = dir.filePath("wide.png");
    ASSERT_TRUE(wide.save(png));
    const QString eps = dir.filePath("mark.eps");
    QFile file(eps);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 10 10\nshowpage\n");
    file.close();
    const QString garbage = dir.filePath("garbage.png");
    QFile bad(garbage);
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a picture");
    bad.close();

    InkModel ink({400, 150});
    stroke(ink, {{10, 10}, {40, 40}});
    // Two files at once, an EPS file, unreadable data and a missing file are all refused, and a
    // refusal must leave the stroke already drawn in place.
    for (const QStringList &refused : {QStringList{png, png}, QStringList{eps}, QStringList{garbage},
                                       QStringList{dir.filePath("missing.png")}}) {
        EXPECT_FALSE(ink.addDataFromFiles(refused)) << refused.join(' ').toStdString();
        EXPECT_EQ(ink.strokes().size(), 1);
    }

    ASSERT_TRUE(ink.addDataFromFiles({png}));
    EXPECT_TRUE(ink.strokes().isEmpty());
    // The 800 by 300 picture is halved and then fills the pad exactly.
    EXPECT_EQ(ink.pictureSize(), QSizeF(400, 150));
    EXPECT_EQ(mediaBox(ink.signatureData()), QRectF(0, 0, 400, 150));
}

TEST(InkModelTest, StoredWidths)
{
    // A missing value, text that is no number and the values below 1 fall back to 3, while 250 is
    // cut to 100. A number kept as text is accepted.
    const QList<std::pair<QVariant, double>> widths = {
        {QVariant(), 3}, {QVariant(u"abc"_s), 3}, {QVariant(0.5), 3}, {QVariant(-2), 3},
        {QVariant(7), 7}, {QVariant(u"4"_s), 4}, {QVariant(250), 100},
    };
    for (const auto &[stored, width] : widths)
        EXPECT_EQ(InkModel::storedWidth(stored), width) << stored.toString().toStdString();
    // A fraction is dropped, so 5.9 gives 5, while 7 and 100 give 1.
    const QList<std::pair<double, int>> tags = {{3, 3}, {1, 1}, {5.9, 5}, {7, 1}, {100, 1}};
    for (const auto &[width, tag] : tags)
        EXPECT_EQ(InkModel::widthTag(width), tag) << width;
}

} // namespace

TEST(InkModelTest, DrawingAnAreaGivesTheSamePixelsThereAsDrawingEverything)
{
    InkModel ink({400, 150});
    ink.setStrokeWidth(5);
    // A long stroke with a straight run across the area, and one that stays far away.
    stroke(ink, {{10, 20}, {390, 20}, {390, 140}, {20, 100}, {200, 60}});
    stroke(ink, {{300, 130}, {330, 140}});
    // A null area sets no clip and stands for drawing everything, which makes the reference image.
    const auto drawn = [&](const QRectF &area) {
        QImage image(400, 150, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        if (!area.isNull())
            painter.setClipRect(area);
        ink.drawStrokes(painter, area);
        return image;
    };
    const QImage whole = drawn({});
    for (const QRectF area : {QRectF(180, 15, 10, 10), QRectF(385, 60, 12, 12), QRectF(100, 70, 30, 30),
                              QRectF(0, 0, 400, 150)}) {
        const QImage part = drawn(area);
        const QRect pixels = area.toAlignedRect() & part.rect();
        int largest = 0;
        int inked = 0;
        for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
            for (int x = pixels.left(); x <= pixels.right(); ++x) {
                largest = std::max(largest, std::abs(qGray(part.pixel(x, y)) - qGray(whole.pixel(x, y))));
                inked += qGray(whole.pixel(x, y)) < 128 ? 1 : 0;
            }
        }
        // Without dark pixels in the area, two blank images would agree and the comparison would
        // prove nothing.
        EXPECT_GT(inked, 0) << area.x() << ',' << area.y();
        // The stroker rounds a shorter path a level differently at most.
        EXPECT_LE(largest, 2) << area.x() << ',' << area.y();
    }
}
