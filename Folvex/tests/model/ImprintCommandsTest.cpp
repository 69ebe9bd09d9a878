/*
 * Drives the folvexdoc command-line tool over small PDFs built in memory and judges it from
 * outside, by its exit status, its printed text and the files it leaves. A typical test writes an
 * input file, runs a command that places or changes an object, then runs a listing command on the
 * result, so each step passes through a saved PDF and not through shared memory. Rendered pixels
 * and file structure are checked with separate programs when these are installed. Those checks
 * stand after the ones that need no extra program, because a skip ends the test.
 */
#include "ModelFixtures.h"
#include "support/PdfBuilder.h"
#include "ToolProcess.h"

#include "model/imprints/RZControlPointData.h"

#include <QFile>
#include <QImage>
#include <QPainterPath>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

using namespace Qt::StringLiterals;

namespace {

// One page of 612 x 792 drawing a little text; with a crop box when one is given.
QByteArray page(const QByteArray &cropBox = {})
{
    // The replacement page keeps pointing at the font in object 3 and the content in object 5, so
    // it draws the builder's text and differs in its boxes alone.
    PdfBuilder pdf = PdfBuilder::withPages(1);
    if (!cropBox.isEmpty())
        pdf.set(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /CropBox " + cropBox
                       + " /Resources << /Font << /F1 3 0 R >> >> /Contents 5 0 R >>");
    return pdf.build();
}

// The fixture is built anew for each test, so every test has its own picture file and nothing a
// test writes can reach another.
class ImprintCommands : public FolderTest
{
protected:
    void SetUp() override
    {
        // Half red and half blue, so a turn or a mirroring shows in the colours. The 2:1 shape
        // matches the 144 x 72 box of addPicture, which leaves the picture unstretched.
        QImage picture(300, 150, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        for (int y = 0; y < 150; ++y)
            for (int x = 0; x < 150; ++x)
                picture.setPixel(x, y, qRgb(255, 0, 0));
        // A fatal failure here keeps the test body from running, so a missing picture is not
        // reported as a fault of the tool.
        ASSERT_TRUE(picture.save(path(u"pic.png"_s)));
    }

    // The picture at 144 x 72 points, its lower-left corner at (x, y) in imprint space.
    ToolRun addPicture(const QString &in, const QString &out, double x, double y, const QStringList &more = {}) const
    {
        // The extra arguments go last, after the complete command, so a flag such as --locked
        // cannot split an option from its values. Placed at (100, 100), the box reaches (244,
        // 172).
        return folvexdoc(QStringList{u"add-image"_s, in, u"-o"_s, out, u"--page"_s, u"1"_s, u"--image"_s,
                                     path(u"pic.png"_s), u"--at"_s, QString::number(x), QString::number(y),
                                     u"--size"_s, u"144"_s, u"72"_s}
                         + more);
    }
    // Page 1 drawn at 72 dpi; a null image without pdftoppm.
    QImage render(const QString &pdf) const
    {
        // Callers test the result with isNull() to tell a missing program from a wrong drawing.
        if (!have(u"pdftoppm"_s))
            return QImage();
        // With -singlefile the program adds only ".png" to the stem and no page number, so the
        // name to load is known. The stem comes from the PDF's own path, so renders of two files
        // in one test do not overwrite each other.
        const QString stem = pdf + u".render"_s;
        toolOutput(u"pdftoppm"_s, {u"-r"_s, u"72"_s, u"-png"_s, u"-singlefile"_s, pdf, stem});
        return QImage(stem + u".png"_s).convertToFormat(QImage::Format_RGB32);
    }
};

// The limits leave room for the blending a renderer does when it scales the picture. White fails
// both tests since its red and blue are both high, and so does black, where both are low.
bool isRed(QRgb pixel)
{
    return qRed(pixel) > 200 && qBlue(pixel) < 60;
}

bool isBlue(QRgb pixel)
{
    return qBlue(pixel) > 200 && qRed(pixel) < 60;
}

TEST_F(ImprintCommands, APlacedPictureIsStoredInItsBoxAndListedAgain)
{
    const QString in = file(u"in.pdf"_s, page());
    const ToolRun added = addPicture(in, path(u"out.pdf"_s), 100, 100);
    ASSERT_EQ(added.status, 0) << qPrintable(added.err);
    // The numbers are the page, the object's index on it, counted from 1, and the box as left,
    // bottom, right and top: 100 + 144 = 244 and 100 + 72 = 172.
    EXPECT_EQ(added.out, u"added 1 1 100.00 100.00 244.00 172.00\n"_s);

    EXPECT_EQ(folvexdoc({u"imprints"_s, path(u"out.pdf"_s)}).out,
              u"1\t1\tRZPDFImprint\t100.00\t100.00\t244.00\t172.00\t0.00\tno\t-\n"_s);
    // The expected bytes come from RZControlPointData itself, so this pins which corners are
    // stored and not how they are laid out in bytes.
    const QByteArray points = RZControlPointData::encode(RZControlPoints::rectangle({100, 100}, {244, 172}));
    EXPECT_EQ(folvexdoc({u"imprint-dict"_s, path(u"out.pdf"_s), u"--page"_s, u"1"_s, u"--index"_s, u"1"_s}).out,
              u"controlPoints\tdata\t"_s + QString::fromLatin1(points.toHex()) + u"\nlocked\tbool\tno\n"_s);

    if (have(u"qpdf"_s)) {
        EXPECT_TRUE(qpdfFindsNoErrors(path(u"out.pdf"_s)));
    }
    if (have(u"pdfimages"_s)) {
        // The first match shows that the picture kept all its pixels. The second is its
        // resolution: 300 pixels over 144 points, or 2 inches, give 150 per inch, and 150 pixels
        // over 72 points give 150 as well.
        const QString list = toolOutput(u"pdfimages"_s, {u"-list"_s, path(u"out.pdf"_s)});
        EXPECT_TRUE(list.contains(u"300   150  rgb"_s)) << qPrintable(list);
        EXPECT_TRUE(list.contains(u"150   150"_s)) << qPrintable(list);
    }
    const QImage before = render(in);
    const QImage after = render(path(u"out.pdf"_s));
    if (before.isNull())
        GTEST_SKIP() << "pdftoppm is not installed";
    ASSERT_EQ(before.size(), after.size());
    // Inside the box the picture; outside it, beyond a pixel of its edge, the page as it was.
    const QRect box(100, 792 - 172, 144, 72);
    // Image rows count down from the top while imprint space counts up, so the box's top edge at
    // 172 lies in row 792 - 172 = 620. The differences are counted and checked once, which gives
    // one failure and not one for each pixel.
    int changedOutside = 0;
    for (int y = 0; y < after.height(); ++y)
        for (int x = 0; x < after.width(); ++x)
            if (!box.adjusted(-1, -1, 1, 1).contains(x, y) && before.pixel(x, y) != after.pixel(x, y))
                ++changedOutside;
    EXPECT_EQ(changedOutside, 0);
    // The colours meet at x = 172, the middle of the box. The two samples lie 10 points in from
    // opposite corners, so a mirrored or upside-down half-turned picture would swap them.
    EXPECT_TRUE(isRed(after.pixel(110, 792 - 110)));
    EXPECT_TRUE(isBlue(after.pixel(234, 792 - 162)));
}

// A lock is kept in the saved file, and so is taking it off again.
TEST_F(ImprintCommands, ALockSurvivesSavingAndReopening)
{
    const QString in = file(u"in.pdf"_s, page());
    ASSERT_EQ(addPicture(in, path(u"placed.pdf"_s), 100, 100).status, 0);
    // The steps are handed over in the order given, and that order matters: "select 1" has to come
    // before "lock", which names no object itself.
    const auto edit = [this](const QString &from, const QString &to, const QStringList &steps) {
        return folvexdoc(QStringList{u"edit"_s, path(from), u"-o"_s, path(to), u"--page"_s, u"1"_s} + steps);
    };
    // Splitting the listing at tabs puts the lock in item 8 of the first row, after page, index,
    // type, four box numbers and the 0.00. For output that is too short, value() gives an empty
    // string, so a failed listing fails the comparison and does not crash the test.
    const auto lockColumn = [this](const QString &name) {
        return folvexdoc({u"imprints"_s, path(name)}).out.split(u'\t').value(8);
    };
    ASSERT_EQ(edit(u"placed.pdf"_s, u"locked.pdf"_s, {u"select"_s, u"1"_s, u"lock"_s}).status, 0);
    EXPECT_EQ(lockColumn(u"locked.pdf"_s), u"yes"_s);
    // Saved again untouched, it stays locked; Unlock All takes it off for good.
    ASSERT_EQ(folvexdoc({u"save"_s, path(u"locked.pdf"_s), u"-o"_s, path(u"again.pdf"_s)}).status, 0);
    EXPECT_EQ(lockColumn(u"again.pdf"_s), u"yes"_s);
    ASSERT_EQ(edit(u"again.pdf"_s, u"unlocked.pdf"_s, {u"unlock-all"_s}).status, 0);
    EXPECT_EQ(lockColumn(u"unlocked.pdf"_s), u"no"_s);
    // Placed locked, it reads locked.
    ASSERT_EQ(addPicture(in, path(u"placedLocked.pdf"_s), 100, 100, {u"--locked"_s}).status, 0);
    EXPECT_EQ(lockColumn(u"placedLocked.pdf"_s), u"yes"_s);
}

TEST_F(ImprintCommands, ImprintSpaceStartsAtTheCropBox)
{
    // The crop box's corner is away from the origin on both axes and by different amounts, so a
    // forgotten or swapped offset shows.
    const QString in = file(u"cropped.pdf"_s, page("[50 60 562 732]"));
    ASSERT_EQ(addPicture(in, path(u"out.pdf"_s), 10, 10).status, 0);
    EXPECT_TRUE(folvexdoc({u"imprints"_s, path(u"out.pdf"_s)}).out.startsWith(u"1\t1\tRZPDFImprint\t10.00\t10.00\t154.00\t82.00\t"_s));
    // In the media box the picture starts at the crop box's corner (50, 60) plus (10, 10).
    const QImage drawn = render(path(u"out.pdf"_s));
    if (drawn.isNull())
        GTEST_SKIP() << "pdftoppm is not installed";
    // The renderer draws the whole media box, where the picture covers 60 to 204 across and 70 to
    // 142 up. The last sample, at (55, 75), is just left of it. Had the offset been left out, the
    // picture would cover 10 to 154 and 10 to 82, and that sample would be red.
    EXPECT_TRUE(isRed(drawn.pixel(65, 792 - 75)));
    EXPECT_TRUE(isBlue(drawn.pixel(200, 792 - 138)));
    EXPECT_FALSE(isRed(drawn.pixel(55, 792 - 75)));
}

TEST_F(ImprintCommands, MovesThereAndBackLeaveThePictureAsItWas)
{
    const QString in = file(u"in.pdf"_s, page());
    ASSERT_EQ(addPicture(in, path(u"placed.pdf"_s), 100, 100).status, 0);
    // A plain save of the same file gives the size to compare with, since saving may itself change
    // the size.
    ASSERT_EQ(folvexdoc({u"save"_s, path(u"placed.pdf"_s), u"-o"_s, path(u"saved.pdf"_s)}).status, 0);
    // The step 0.37 has no exact binary form, so repeated moves that add to stored coordinates
    // could gather rounding errors. Moves of whole points would hide them.
    const ToolRun moved = folvexdoc({u"transform"_s, path(u"placed.pdf"_s), u"-o"_s, path(u"moved.pdf"_s), u"--page"_s,
                                 u"1"_s, u"--index"_s, u"1"_s, u"--move"_s, u"0.37"_s, u"0"_s, u"--repeat"_s, u"50"_s,
                                 u"--back-and-forth"_s});
    ASSERT_EQ(moved.status, 0) << qPrintable(moved.err);
    // Nothing beyond what saving the file again writes.
    EXPECT_LE(QFileInfo(path(u"moved.pdf"_s)).size(), QFileInfo(path(u"saved.pdf"_s)).size());
    EXPECT_EQ(folvexdoc({u"imprints"_s, path(u"moved.pdf"_s)}).out, folvexdoc({u"imprints"_s, path(u"placed.pdf"_s)}).out);
    const QImage before = render(path(u"placed.pdf"_s));
    // An if and not a skip: without the renderer the test still counts as passed on its size and
    // listing checks.
    if (!before.isNull()) {
        EXPECT_EQ(render(path(u"moved.pdf"_s)), before);
    }
}

TEST_F(ImprintCommands, ATurnedPictureListsTurnedAndRendersTurned)
{
    const QString in = file(u"in.pdf"_s, page());
    ASSERT_EQ(addPicture(in, path(u"placed.pdf"_s), 100, 100).status, 0);
    // A quarter turn about the centre swaps the half sizes 72 and 36: across it is 172 - 36 = 136
    // to 208, and up it is 136 - 72 = 64 to 208.
    ASSERT_EQ(folvexdoc({u"transform"_s, path(u"placed.pdf"_s), u"-o"_s, path(u"turned.pdf"_s), u"--page"_s, u"1"_s,
                         u"--index"_s, u"1"_s, u"--rotate"_s, u"90"_s})
                  .status,
              0);
    // Turned about its centre (172, 136): 72 wide and 144 high.
    EXPECT_EQ(folvexdoc({u"imprints"_s, path(u"turned.pdf"_s)}).out,
              u"1\t1\tRZPDFImprint\t136.00\t64.00\t208.00\t208.00\t0.00\tno\t-\n"_s);
    const QImage drawn = render(path(u"turned.pdf"_s));
    if (drawn.isNull())
        GTEST_SKIP() << "pdftoppm is not installed";
    // The red left half, turned counterclockwise, is now the lower half.
    EXPECT_TRUE(isRed(drawn.pixel(172, 792 - 80)));
    // The samples lie below and above the centre at y = 136. A clockwise turn gives the same
    // listed box, so only these colours tell the direction.
    EXPECT_TRUE(isBlue(drawn.pixel(172, 792 - 190)));
}

TEST_F(ImprintCommands, HitsBesideTheEdgeHandlesAndLocks)
{
    const QString in = file(u"in.pdf"_s, page());
    ASSERT_EQ(addPicture(in, path(u"placed.pdf"_s), 100, 100).status, 0);
    ASSERT_EQ(addPicture(in, path(u"locked.pdf"_s), 100, 100, {u"--locked"_s}).status, 0);
    // One call of the hit command: the file's name in the test folder, the arguments that follow
    // --at, and the exact text expected.
    struct Case
    {
        QString file;
        QStringList at;
        QString expected;
    };
    // The picture covers 100 to 244 across and 100 to 172 up. A point 3 beyond the right edge
    // still hits it and one 5 beyond does not. At zoom 2, (243, 171) is about 1.4 points from the
    // top right corner and takes its handle; (246, 171) is about 2.2 away and takes none, though
    // it still hits the picture. (170, 101) is beside the middle of the bottom edge. The band to
    // (101, 101) overlaps the box by a single point, which is enough. A locked picture gives
    // neither a hit nor a handle, even when named as selected.
    const Case cases[] = {
        {u"placed.pdf"_s, {u"247"_s, u"130"_s}, u"1 RZPDFImprint\ntop 1\n"_s},
        {u"placed.pdf"_s, {u"249"_s, u"130"_s}, u"top none\n"_s},
        {u"placed.pdf"_s, {u"243"_s, u"171"_s, u"--zoom"_s, u"2"_s, u"--selected"_s, u"1"_s},
         u"1 RZPDFImprint\ntop 1\nhandle point 2\n"_s},
        {u"placed.pdf"_s, {u"246"_s, u"171"_s, u"--zoom"_s, u"2"_s, u"--selected"_s, u"1"_s},
         u"1 RZPDFImprint\ntop 1\nhandle none\n"_s},
        {u"placed.pdf"_s, {u"170"_s, u"101"_s, u"--selected"_s, u"1"_s}, u"1 RZPDFImprint\ntop 1\nhandle side 3\n"_s},
        {u"placed.pdf"_s, {u"0"_s, u"0"_s, u"--band"_s, u"101"_s, u"101"_s}, u"1 RZPDFImprint\ntop 1\n"_s},
        {u"locked.pdf"_s, {u"150"_s, u"130"_s, u"--selected"_s, u"1"_s}, u"top none\nhandle none\n"_s},
    };
    // The two coordinates must come first in c.at, because they are the values of --at; further
    // options follow them.
    for (const Case &c : cases) {
        const ToolRun hit = folvexdoc(QStringList{u"hit"_s, path(c.file), u"--page"_s, u"1"_s, u"--at"_s} + c.at);
        EXPECT_EQ(hit.out, c.expected) << qPrintable(c.at.join(u' '));
    }
    // Shows that the lock is really in the file, so the last case above found nothing because of
    // it.
    EXPECT_TRUE(folvexdoc({u"imprints"_s, path(u"locked.pdf"_s)}).out.contains(u"\tyes\t-"_s));
}

TEST_F(ImprintCommands, PicturesThatCannotBePlacedChangeNothing)
{
    const QString in = file(u"in.pdf"_s, page());
    const QString junk = file(u"junk.png"_s, "not a picture");
    // Status 1 stands for a command that was understood but could not be carried out, 2 for a
    // faulty command line.
    const ToolRun refused = folvexdoc({u"add-image"_s, in, u"-o"_s, path(u"out.pdf"_s), u"--page"_s, u"1"_s, u"--image"_s, junk});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, u"The image could not be read, or it is larger than 30,000 pixels on a side.\n"_s);
    // A refused command must not leave even an empty or partly written output file behind.
    EXPECT_FALSE(QFile::exists(path(u"out.pdf"_s)));
    // --move takes two distances and gets one here.
    const ToolRun usage = folvexdoc({u"transform"_s, in, u"-o"_s, path(u"out.pdf"_s), u"--page"_s, u"1"_s, u"--index"_s,
                                 u"1"_s, u"--move"_s, u"1"_s});
    EXPECT_EQ(usage.status, 2);
    // The page holds text alone, so there is no object 1 to read.
    EXPECT_EQ(folvexdoc({u"imprint-dict"_s, in, u"--page"_s, u"1"_s, u"--index"_s, u"1"_s}).status, 1);
}

} // namespace

TEST_F(ImprintCommands, AStrokedLineIsDrawnStoredAndReadBack)
{
    const QString in = file(u"in.pdf"_s, page());
    const ToolRun added = folvexdoc({u"add-stroke"_s, in, u"-o"_s, path(u"line.pdf"_s), u"--page"_s, u"1"_s, u"--line"_s,
                                        u"100"_s, u"100"_s, u"300"_s, u"200"_s, u"--width"_s, u"4"_s});
    ASSERT_EQ(added.status, 0) << qPrintable(added.err);
    // The box covers the ink and not just the end points: half the width of 4 is added on each
    // side, so 100 becomes 98 and 300 becomes 302. The path read back below has the bare points.
    EXPECT_EQ(added.out, u"added 1 1 RZPDFLineImprint 98.00 98.00 302.00 202.00\n"_s);
    EXPECT_EQ(folvexdoc({u"stroke-path"_s, path(u"line.pdf"_s), u"--page"_s, u"1"_s, u"--index"_s, u"1"_s}).out,
              u"m 100.00 100.00\nl 300.00 200.00\n"_s);
    if (have(u"qpdf"_s)) {
        EXPECT_TRUE(qpdfFindsNoErrors(path(u"line.pdf"_s)));
    }
    const QImage before = render(in);
    const QImage after = render(path(u"line.pdf"_s));
    if (before.isNull())
        GTEST_SKIP() << "pdftoppm is not installed";
    // On the line black; 10 points beside it (across the line) the page as it was.
    const auto at = [](const QImage &image, double x, double y) { return image.pixel(int(x), int(792 - y)); };
    // (200, 150) is the middle of the line. Exactly 0 is asked for, since a stroke 4 points wide
    // covers this pixel whole and no edge is blended into it.
    EXPECT_EQ(qGray(at(after, 200, 150)), 0);
    // The offset is measured straight up and down. The line rises 1 for every 2 across, so 11
    // points of height are about 11 x 0.894 = 9.8 across the line, well beyond its half width of
    // 2.
    for (const double offset : {-11.0, 11.0}) {
        EXPECT_EQ(at(after, 200, 150 + offset), at(before, 200, 150 + offset));
    }
}

TEST_F(ImprintCommands, SmoothedScribblesKeepCloseToTheirPoints)
{
    QByteArray points;
    for (int i = 0; i < 500; ++i) {
        const double a = 2 * std::numbers::pi * i / 500;
        // Scatter that is the same on every run, from -1 to 0.99: i = 0 gives -1.00, and i = 1
        // gives 7919 % 200 = 119, so 0.19. It shifts x and y by the same amount in opposite
        // directions, at most about 1.4 points in all.
        const double noise = ((i * 7919) % 200 - 100) / 100.0;
        points += QByteArray::number(300 + 100 * std::cos(a) + noise) + ' ' + QByteArray::number(400 + 100 * std::sin(a) - noise) + '\n';
    }
    const QString in = file(u"in.pdf"_s, page());
    const ToolRun added = folvexdoc({u"add-stroke"_s, in, u"-o"_s, path(u"smooth.pdf"_s), u"--page"_s, u"1"_s, u"--points"_s,
                                        file(u"points.txt"_s, points), u"--smooth"_s});
    ASSERT_EQ(added.status, 0) << qPrintable(added.err);
    EXPECT_TRUE(added.out.startsWith(u"added 1 1 RZPDFScribbleImprint "_s));
    // The output ends with a newline. Without skipping empty parts, an extra empty line would
    // upset the count and the t[0] test below.
    const QStringList lines = folvexdoc({u"stroke-path"_s, path(u"smooth.pdf"_s), u"--page"_s, u"1"_s, u"--index"_s, u"1"_s})
                                  .out.split(u'\n', Qt::SkipEmptyParts);
    QPainterPath smoothed;
    for (const QString &line : lines) {
        const QStringList t = line.split(u' ');
        if (t[0] == u"m")
            smoothed.moveTo(t[1].toDouble(), t[2].toDouble());
        else if (t[0] == u"c")
            smoothed.cubicTo(t[1].toDouble(), t[2].toDouble(), t[3].toDouble(), t[4].toDouble(), t[5].toDouble(), t[6].toDouble());
    }
    // The one line left out of the count is the opening move. 500 points must become at most 100
    // pieces, so joining each point to the next would fail.
    EXPECT_LE(lines.size() - 1, 100);
    // The curves are flattened to short straight pieces to make distances easy to take. With no
    // path, value(0) is an empty polygon, nearest stays infinite and the check below fails.
    const QPolygonF flat = smoothed.toSubpathPolygons().value(0);
    for (const QByteArray &line : points.split('\n')) {
        if (line.isEmpty())
            continue;
        const QPointF p(line.split(' ')[0].toDouble(), line.split(' ')[1].toDouble());
        double nearest = INFINITY;
        for (qsizetype i = 1; i < flat.size(); ++i) {
            const QPointF ab = flat[i] - flat[i - 1];
            // t is the place on the piece nearest to p, held between its ends. From (0, 0) to (10,
            // 0), the point (4, 3) gives t = 0.4 and distance 3; the point (13, 4) gives 1.3, held
            // to 1, and distance 5 from the end.
            const double t = std::clamp(QPointF::dotProduct(p - flat[i - 1], ab) / QPointF::dotProduct(ab, ab), 0.0, 1.0);
            const QPointF d = flat[i - 1] + ab * t - p;
            nearest = std::min(nearest, std::hypot(d.x(), d.y()));
        }
        // Distances run from each input point to the curve, so a curve that cuts off part of the
        // scribble is caught. The first point too far away ends the test, named in the message.
        ASSERT_LE(nearest, 4.0) << line.constData();
    }
}

TEST_F(ImprintCommands, HostileStrokesEndCleanly)
{
    // One move and 999,999 lines, with coordinates kept within the page, so the sheer number is
    // what is tried here and not the values.
    QByteArray million("0 0 m\n");
    for (int i = 1; i < 1000000; ++i)
        million += QByteArray::number(i % 500) + ' ' + QByteArray::number((i * 7) % 700) + " l\n";
    // The first text mixes numbers that are not finite or far too large with usable segments, the
    // second is the long one, and the third has no usable segment at all.
    const QByteArray inputs[] = {
        "nan nan m\n10  10 m\n20 20 l\ninf 5 l\n1e300 1e300 l\n30 30 nan nan 40 40 c\n1e40 strokewidth\n",
        million,
        "nan nan m\n\n//\n",
    };
    QStringList dash;
    for (int i = 0; i < 10000; ++i)
        dash << u"2"_s;
    const QString in = file(u"in.pdf"_s, page());
    int n = 0;
    for (const QByteArray &input : inputs) {
        const QString out = path(u"out%1.pdf"_s.arg(++n));
        // The path text goes in through a file, as megabytes of it would not fit on a command
        // line. Each input also carries the dash pattern of 10,000 entries.
        const ToolRun added = folvexdoc({u"add-stroke"_s, in, u"-o"_s, out, u"--page"_s, u"1"_s, u"--path-string"_s,
                                            file(u"path%1.txt"_s.arg(n), input), u"--dash"_s, dash.join(u',')});
        // Drawing the input and refusing it are both accepted. A crash or any other status is a
        // failure, and a file that was written must also be well formed.
        EXPECT_TRUE(added.status == 0 || added.status == 1) << n;
        if (added.status == 0 && have(u"qpdf"_s)) {
            EXPECT_TRUE(qpdfFindsNoErrors(out)) << n;
        }
    }
}

namespace {

// One page of 612 x 792 drawing a grey image at (100, 100), a black one at (300, 100) and the grey
// one again at (100, 300), each 100 x 50.
QByteArray pageWithImages()
{
    PdfBuilder pdf = PdfBuilder::withPages(1);
    pdf.set(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /XObject << /Im1 6 0 R /Im2 7 0 R >> >> "
               "/Contents 5 0 R >>");
    // An image fills the unit square, so each matrix stretches one pixel to 100 x 50 and moves it
    // to its corner. Every drawing has its own q and Q, without which the matrices would multiply.
    // Im1 is drawn twice from one stream, which lets a test delete one use and look at the other.
    pdf.setStream(5, "", "q 100 0 0 50 100 100 cm /Im1 Do Q q 100 0 0 50 300 100 cm /Im2 Do Q q 100 0 0 50 100 300 cm /Im1 Do Q");
    const QByteArray image = "/Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8";
    pdf.setStream(6, image, QByteArray(1, '\x80'));
    pdf.setStream(7, image, QByteArray(1, '\x00'));
    return pdf.build();
}

} // namespace

TEST_F(ImprintCommands, ContentImagesAreObjectsThatLeaveOnlyTheirOwnBox)
{
    const QString in = file(u"images.pdf"_s, pageWithImages());
    // Nothing was added to this file: the images in its own content are listed in the order they
    // are drawn, and the two uses of one stream are separate objects.
    EXPECT_EQ(folvexdoc({u"imprints"_s, in}).out,
              u"1\t1\tRZPDFProxyImageImprint\t100.00\t100.00\t200.00\t150.00\t0.00\tno\t-\n"
              "1\t2\tRZPDFProxyImageImprint\t300.00\t100.00\t400.00\t150.00\t0.00\tno\t-\n"
              "1\t3\tRZPDFProxyImageImprint\t100.00\t300.00\t200.00\t350.00\t0.00\tno\t-\n"_s);
    // The shared grey stream stays for its other use.
    const ToolRun deleted = folvexdoc({u"delete"_s, in, u"-o"_s, path(u"deleted.pdf"_s), u"--page"_s, u"1"_s, u"--index"_s, u"1"_s});
    ASSERT_EQ(deleted.status, 0) << qPrintable(deleted.err);
    // The rest move up: what was index 2 is now 1, and 3 is now 2. An index taken before a
    // deletion must not be used after it.
    EXPECT_EQ(folvexdoc({u"imprints"_s, path(u"deleted.pdf"_s)}).out,
              u"1\t1\tRZPDFProxyImageImprint\t300.00\t100.00\t400.00\t150.00\t0.00\tno\t-\n"
              "1\t2\tRZPDFProxyImageImprint\t100.00\t300.00\t200.00\t350.00\t0.00\tno\t-\n"_s);
    // Moved, the image moves in the content.
    const ToolRun moved = folvexdoc({u"transform"_s, in, u"-o"_s, path(u"moved.pdf"_s), u"--page"_s, u"1"_s, u"--index"_s,
                                     u"2"_s, u"--move"_s, u"10"_s, u"20"_s});
    ASSERT_EQ(moved.status, 0) << qPrintable(moved.err);
    // (300, 100) moved by (10, 20) gives 310, 120, 410 and 170. The image also keeps index 2, so
    // moving it does not change the drawing order.
    EXPECT_TRUE(folvexdoc({u"imprints"_s, path(u"moved.pdf"_s)})
                    .out.contains(u"1\t2\tRZPDFProxyImageImprint\t310.00\t120.00\t410.00\t170.00\t"_s));
    // Undone, the image is back in the content and its proxy in the list.
    const ToolRun undone = folvexdoc({u"delete"_s, in, u"-o"_s, path(u"undone.pdf"_s), u"--page"_s, u"1"_s, u"--index"_s, u"1"_s, u"--undo"_s});
    ASSERT_EQ(undone.status, 0) << qPrintable(undone.err);
    EXPECT_EQ(folvexdoc({u"imprints"_s, path(u"undone.pdf"_s)}).out, folvexdoc({u"imprints"_s, in}).out);
    if (have(u"qpdf"_s)) {
        EXPECT_TRUE(qpdfFindsNoErrors(path(u"deleted.pdf"_s)));
    }
    const QImage before = render(in);
    const QImage after = render(path(u"deleted.pdf"_s));
    if (before.isNull())
        GTEST_SKIP() << "pdftoppm is not installed";
    EXPECT_EQ(render(path(u"undone.pdf"_s)), before);
    // The deleted image stood from 100 to 150 up, which is rows 642 to 691. One pixel around it is
    // left out of the comparison, as an edge may be blended.
    const QRect box(100, 792 - 150, 100, 50);
    for (int y = 0; y < after.height(); ++y) {
        for (int x = 0; x < after.width(); ++x) {
            if (!box.adjusted(-1, -1, 1, 1).contains(x, y)) {
                ASSERT_EQ(before.pixel(x, y), after.pixel(x, y)) << x << ' ' << y;
            }
        }
    }
    // The middle of each image in turn: the deleted one shows white paper, the black one is
    // untouched, and the second use of the shared stream still has its grey.
    EXPECT_EQ(qGray(after.pixel(150, 792 - 125)), 255);
    EXPECT_EQ(qGray(after.pixel(350, 792 - 125)), 0);
    EXPECT_EQ(qGray(after.pixel(150, 792 - 325)), 0x80);
}

// A stroke saved beside a form leaves its choice fields as they were: lists given their value
// in "V" alone keep it, and a combo box whose options and value are UTF-16 texts is still
// drawn by readers that match the two byte for byte.
TEST_F(ImprintCommands, AStrokeLeavesTheChoiceFieldsAsTheyWere)
{
    // The flag 2097152 lets a list have several values, and 131072 makes the field a combo box.
    // The combo box's value repeats the bytes of its second option exactly, and that match is what
    // a rewrite in another encoding would break.
    const QByteArray fields = ModelFixtures::pagesWithFields({{
        "/FT /Ch /T (one) /Opt [(five) (six)] /V (six)",
        "/FT /Ch /Ff 2097152 /T (many) /Opt [(x) (y) (z)] /V [(x) (z)]",
        "/FT /Ch /Ff 131072 /T (drop) /DA (/Helv 10 Tf 0 g) /V <FEFF0065006C0065007000680061006E0074> "
        "/Opt [<FEFF006E0069006E0065> <FEFF0065006C0065007000680061006E0074>]",
    }});
    const QString in = file(u"in.pdf"_s, fields);
    const QString out = path(u"stroked.pdf"_s);
    const ToolRun added = folvexdoc({u"add-stroke"_s, in, u"-o"_s, out, u"--page"_s, u"1"_s, u"--line"_s,
                                     u"100"_s, u"300"_s, u"300"_s, u"400"_s});
    ASSERT_EQ(added.status, 0) << qPrintable(added.err);
    const QString before = folvexdoc({u"fields"_s, in}).out;
    // Checked first on the input, so that the comparison below cannot pass on two listings that
    // both lack the values.
    EXPECT_TRUE(before.contains(u"one = six"_s) && before.contains(u"many = x,z"_s)) << qPrintable(before);
    EXPECT_EQ(folvexdoc({u"fields"_s, out}).out, before);
    if (!have(u"pdftotext"_s))
        GTEST_SKIP() << "pdftotext is not installed";
    // The input has to show the word too; otherwise its absence after the stroke would prove
    // nothing. The "-" sends the text to standard output.
    EXPECT_TRUE(toolOutput(u"pdftotext"_s, {in, u"-"_s}).contains(u"elephant"_s));
    EXPECT_TRUE(toolOutput(u"pdftotext"_s, {out, u"-"_s}).contains(u"elephant"_s));
}
