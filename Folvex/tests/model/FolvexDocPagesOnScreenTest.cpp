/*
 * Checks how the tool turns, shrinks and draws PDF pages, against poppler's pdftoppm or against
 * single pixels of known colour. The fixture skips its tests when the poppler programs are missing
 * and keeps their files in a temporary folder. A test writes a built PDF there, runs the tool on
 * it, and scores its image against poppler's by the share of matching pixels. For a rotation,
 * poppler draws both the input and the output, and the input's image is turned in memory before
 * the two are compared.
 */
#include "ModelFixtures.h"
#include "support/PdfBuilder.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct ProcessRun
{
    int status = -1;
    QString out;
};

ProcessRun run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(60000);
    // A crash has no useful exit code and becomes -1, which differs from the 0, 1 and 2 that the
    // tests expect.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput())};
}

// The share of pixels of two images of one size whose channels differ by at most 10 %.
double matchingShare(const QImage &a, const QImage &b)
{
    // Images of different size score 0, which fails the thresholds used here and keeps the loop
    // from reading outside the smaller one.
    if (a.size() != b.size())
        return 0;
    // One common format lets a grey or palette PNG be compared with a colour one.
    const QImage left = a.convertToFormat(QImage::Format_RGB32);
    const QImage right = b.convertToFormat(QImage::Format_RGB32);
    qint64 matching = 0;
    for (int y = 0; y < left.height(); ++y)
        for (int x = 0; x < left.width(); ++x) {
            const QRgb p = left.pixel(x, y);
            const QRgb q = right.pixel(x, y);
            // All three channels must be close: 255 against 230 matches, 255 against 229 does not,
            // however well the other two agree.
            matching += std::abs(qRed(p) - qRed(q)) <= 25 && std::abs(qGreen(p) - qGreen(q)) <= 25
                        && std::abs(qBlue(p) - qBlue(q)) <= 25;
        }
    // The 64-bit factor keeps the pixel count of a large image from overflowing int.
    return double(matching) / (qint64(left.width()) * left.height());
}

class FolvexDocPagesOnScreen : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable(u"pdftoppm"_s).isEmpty() || QStandardPaths::findExecutable(u"pdfinfo"_s).isEmpty())
            GTEST_SKIP() << "needs pdftoppm and pdfinfo (poppler-utils)";
    }
    QString write(const QString &name, const QByteArray &bytes)
    {
        QFile file(folder.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // The file is closed when the function returns, so the bytes are written out before
        // another process opens the path.
        file.write(bytes);
        return file.fileName();
    }
    // Page `page` of the file as pdftoppm draws it, with extra options.
    QImage pdftoppm(const QString &path, int page, const QStringList &options)
    {
        // A fresh number per call keeps an earlier rendering from being overwritten or mistaken
        // for the new one. With -singlefile, pdftoppm adds just `.png` to this prefix and no page
        // number.
        const QString prefix = folder.filePath(u"ppm-%1"_s.arg(++m_renders));
        run(u"pdftoppm"_s, options + QStringList{u"-png"_s, u"-singlefile"_s, u"-f"_s, QString::number(page), u"-l"_s,
                                                 QString::number(page), path, prefix});
        return QImage(prefix + u".png"_s);
    }

    QTemporaryDir folder;
    const QString tool = QStringLiteral(FOLVEXDOC_PATH);

private:
    int m_renders = 0;
};

} // namespace

TEST_F(FolvexDocPagesOnScreen, RotateTurnsThePageCounterClockwiseAndBakesIt)
{
    // The two rectangles lie off-centre and differ in colour, so a turn the wrong way or no turn
    // gives another picture.
    const QString in = write(u"in.pdf"_s, PdfBuilder::withPages({{200, 100, "0 0 1 rg 10 10 60 80 re f 1 0 0 rg 150 70 40 20 re f"}}).build());
    const QString out = folder.filePath(u"out.pdf"_s);
    ASSERT_EQ(run(tool, {u"rotate"_s, in, u"--page"_s, u"1"_s, u"--by"_s, u"90"_s, u"-o"_s, out}).status, 0);
    const QString box = run(u"pdfinfo"_s, {u"-box"_s, out}).out;
    EXPECT_TRUE(box.contains(QRegularExpression(u"Page rot:\\s+0"_s))) << qPrintable(box);
    EXPECT_TRUE(box.contains(QRegularExpression(u"Page size:\\s+100 x 200"_s))) << qPrintable(box);
    const QImage before = pdftoppm(in, 1, {u"-r"_s, u"72"_s});
    const QImage after = pdftoppm(out, 1, {u"-r"_s, u"72"_s});
    // Image rows run downwards, so QTransform turns clockwise for positive angles and -90 matches
    // the tool's counterclockwise 90. At 72 dpi the page has 20,000 pixels, of which 200 may
    // differ, for instance along edges.
    EXPECT_GE(matchingShare(before.transformed(QTransform().rotate(-90)), after), 0.99);

    // An annotation turns with the page once, appearance and all.
    PdfBuilder annotated = ModelFixtures::onePage("/MediaBox [0 0 200 100] /Annots [5 0 R]", "0 0 1 rg 10 10 60 80 re f");
    // The appearance's 60 x 30 box fits /Rect without scaling, so turning one but not the other
    // would distort the red patch.
    annotated.set(5, "<< /Type /Annot /Subtype /Square /Rect [120 20 180 50] /AP << /N 6 0 R >> >>");
    annotated.setStream(6, "/Type /XObject /Subtype /Form /BBox [0 0 60 30]", "1 0 0 rg 0 0 60 30 re f");
    const QString withAnnotation = write(u"annotated.pdf"_s, annotated.build());
    ASSERT_EQ(run(tool, {u"rotate"_s, withAnnotation, u"--page"_s, u"1"_s, u"--by"_s, u"90"_s, u"-o"_s, out}).status, 0);
    EXPECT_GE(matchingShare(pdftoppm(withAnnotation, 1, {u"-r"_s, u"72"_s}).transformed(QTransform().rotate(-90)),
                            pdftoppm(out, 1, {u"-r"_s, u"72"_s})),
              0.99);

    // 45 degrees is a bad argument and gives 2; page 2 of a one-page file is a well-formed request
    // that fails with 1.
    EXPECT_EQ(run(tool, {u"rotate"_s, in, u"--page"_s, u"1"_s, u"--by"_s, u"45"_s, u"-o"_s, out}).status, 2);
    EXPECT_EQ(run(tool, {u"rotate"_s, in, u"--page"_s, u"2"_s, u"--by"_s, u"90"_s, u"-o"_s, out}).status, 1);
}

TEST_F(FolvexDocPagesOnScreen, ThumbnailsHavePdftoppmsSizeAndPixels)
{
    // A portrait, a landscape and a square page: at width 150 their heights come to about 194, 116
    // and 150.
    const QString in = write(u"in.pdf"_s, PdfBuilder::withPages({{612, 792, "0 0 1 rg 50 50 300 500 re f"},
                                                                 {792, 612, "1 0 0 rg 100 100 400 300 re f"},
                                                                 {100, 100, "0 g 0 0 50 100 re f"}})
                                              .build());
    const QString out = folder.filePath(u"thumbs"_s);
    const ProcessRun all = run(tool, {u"thumbnails"_s, in, u"--width"_s, u"150"_s, u"-o"_s, out});
    ASSERT_EQ(all.status, 0);
    const QStringList lines = all.out.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3);
    for (int page = 1; page <= 3; ++page) {
        const QImage ours(QDir(out).filePath(u"%1.png"_s.arg(page)));
        // A height of -1 tells pdftoppm to keep the page's proportions.
        const QImage theirs = pdftoppm(in, page, {u"-scale-to-x"_s, u"150"_s, u"-scale-to-y"_s, u"-1"_s});
        EXPECT_EQ(lines.at(page - 1), u"%1 %2 %3"_s.arg(page).arg(ours.width()).arg(ours.height()));
        EXPECT_LE(std::abs(ours.width() - theirs.width()), 1) << page;
        EXPECT_LE(std::abs(ours.height() - theirs.height()), 1) << page;
        // The heights may differ by one pixel through rounding, and matchingShare gives 0 for
        // unequal sizes, so both images are cut to their common part first.
        const QSize common = ours.size().boundedTo(theirs.size());
        EXPECT_GE(matchingShare(ours.copy(QRect(QPoint(), common)), theirs.copy(QRect(QPoint(), common))), 0.9) << page;
    }
    const ProcessRun some = run(tool, {u"thumbnails"_s, in, u"--width"_s, u"40"_s, u"--first"_s, u"2"_s, u"--last"_s, u"3"_s,
                                u"-o"_s, folder.filePath(u"some"_s)});
    // Pages keep their document numbers when the range starts at 2. The height is rounded: 40 *
    // 612 / 792 is 30.9 and becomes 31.
    EXPECT_EQ(some.out, u"2 40 31\n3 40 40\n"_s);
}

TEST_F(FolvexDocPagesOnScreen, RenderWithObjectsDrawsThePageObjectsOverTheContent)
{
    const QString in = write(u"in.pdf"_s, PdfBuilder::withPages({{200, 100, "0 0 0 rg 0 0 10 10 re f"}}).build());
    QImage blue(40, 20, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    const QString picture = folder.filePath(u"blue.png"_s);
    ASSERT_TRUE(blue.save(picture));
    const QString placed = folder.filePath(u"placed.pdf"_s);
    ASSERT_EQ(run(tool, {u"add-image"_s, in, u"-o"_s, placed, u"--page"_s, u"1"_s, u"--image"_s, picture, u"--at"_s,
                         u"50"_s, u"30"_s, u"--size"_s, u"40"_s, u"20"_s})
                  .status,
              0);
    // The same file is drawn both ways: the placed picture must be absent without --objects, which
    // shows that it is an object and not part of the page content.
    for (const bool objects : {false, true}) {
        const QString out = folder.filePath(objects ? u"objects.png"_s : u"content.png"_s);
        QStringList arguments{u"render"_s, placed, u"--page"_s, u"1"_s, u"--dpi"_s, u"144"_s, u"-o"_s, out};
        if (objects)
            arguments << u"--objects"_s;
        ASSERT_EQ(run(tool, arguments).out, u"size 400 200\n"_s);
        const QImage image(out);
        // (70, 40) of page space is pixel (140, 120) at 144 dpi.
        EXPECT_EQ(image.pixelColor(140, 120), objects ? QColor(Qt::blue) : QColor(Qt::white)) << objects;
        // This pixel is (5, 5) in page space, inside the content's black square, so it is black in
        // both drawings.
        EXPECT_EQ(image.pixelColor(10, 190), QColor(Qt::black)) << objects;
    }
}
