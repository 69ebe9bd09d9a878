/*
 * Runs the qbpdftool program as a separate process to add annotations to PDF files, then judges
 * the written files from outside. Most checks compare pdftoppm renderings made before and after,
 * pixel by pixel, so what counts is what a viewer would draw; qpdf checks the file structure, and
 * the library itself reads back appearance streams and links. The tests share no state: each works
 * in its own temporary folder, writes and closes its input before the tool starts, and skips
 * itself when a program or sample it cannot do without is missing.
 */
#include <QBPDFKit/annotations/QBPDFAnnotation.h>
#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/page/QBPDFPage.h>
#include "support/TestCorpus.h"
#include "support/PdfBuilder.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Runs a program; its standard output and error, or nothing when it could not run.
std::optional<std::pair<int, QByteArray>> run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    // Error text is merged into the output, so a failed assertion that prints the second member
    // shows the tool's own message.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // A program that cannot be started, crashes or takes longer than two minutes gives nothing. A
    // nonzero exit code still gives a pair, so callers that care about success must look at the
    // first member; the calls that merely ask for a version use the result to learn whether the
    // program is installed.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
        return std::nullopt;
    return std::pair{process.exitCode(), process.readAll()};
}

// Page 1 at one pixel per point, rendered with the annotations drawn.
QImage rendered(const QString &pdf, const QString &root)
{
    // At 72 dots per inch one PDF point is one pixel, which lets compare() use PDF coordinates
    // directly. With -singlefile the image is named root.png, without a page number added.
    if (!run(u"pdftoppm"_s, {u"-r"_s, u"72"_s, u"-f"_s, u"1"_s, u"-l"_s, u"1"_s, u"-png"_s, u"-singlefile"_s, pdf, root}))
        return {};
    // When pdftoppm started but wrote no image, loading fails and the result is a null image,
    // which callers can test with isNull(). The common format makes pixel values of two renderings
    // comparable with a plain !=.
    return QImage(root + u".png"_s).convertToFormat(QImage::Format_RGB32);
}

struct Difference
{
    // Changed pixels within the rectangle, whatever their new colour.
    int inside = 0;
    // Changed pixels beyond the rectangle and its one-pixel border; the tests that read it want
    // zero.
    int outside = 0;
    // Mostly blue pixels within the rectangle of the later image, counted whether or not they
    // changed.
    int coloured = 0;
};

// Pixels that changed inside and outside the rectangle (PDF points, page height `height`),
// and the pixels inside that are mostly blue.
Difference compare(const QImage &before, const QImage &after, const QRectF &rect, double height)
{
    Difference difference;
    // PDF measures y upwards from the bottom of the page and images measure it downwards from the
    // top, so the rectangle's upper edge becomes the first row. For y 300, height 50 and a page of
    // 841.92 that is 491.92, cut to 491: rows 491 to 540 and columns 300 to 399.
    const QRect area(int(rect.x()), int(height - rect.y() - rect.height()), int(rect.width()), int(rect.height()));
    // Cutting to whole pixels leaves the true edge partly in the next row. In the example the
    // rectangle ends at 541.92, so row 541 may be painted too; the border of one pixel takes it
    // in, and such pixels count neither as inside nor as outside.
    const QRect margin = area.adjusted(-1, -1, 1, 1);
    // Both images must have the same size, since the loops run over the later one and read the
    // earlier one at the same points.
    for (int y = 0; y < after.height(); ++y) {
        for (int x = 0; x < after.width(); ++x) {
            const QRgb pixel = after.pixel(x, y);
            const bool changed = pixel != before.pixel(x, y);
            if (area.contains(x, y)) {
                difference.inside += changed;
                difference.coloured += qBlue(pixel) > 150 && qRed(pixel) < 100 && qGreen(pixel) < 100;
            } else if (!margin.contains(x, y)) {
                difference.outside += changed;
            }
        }
    }
    return difference;
}

// Whether the last annotation of page 1 has a normal appearance stream.
// The annotation the tool added to the sample page, after its four own ones.
bool addedAnnotationHasAppearanceStream(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const auto document = QBPDFDocument::initWithData(file.readAll());
    // A file that cannot be parsed gives an empty list here and so ends as false. The sample's own
    // annotations take indexes 0 to 3, so index 4 is the added one, even when a pop-up follows it
    // as the sixth.
    const auto annotations = document ? document->pages().first()->annotationImprints() : QList<std::shared_ptr<QBPDFAnnotation>>();
    const auto appearance = annotations.size() < 5 ? nullptr : annotations.at(4)->annotDict()->dictionaryFor(u"AP"_s);
    return appearance && appearance->streamFor(u"N"_s);
}

}

TEST(QbpdftoolAnnotate, EveryKindIsDrawnInItsRectangleAndNowhereElse)
{
    SKIP_WITHOUT_CORPUS();
    const QString input = TestCorpus::filePath(u"pdfjs__test_pdfs_annotation-square-circle.pdf"_s);
    if (!QFile::exists(input) || !run(u"qpdf"_s, {u"--version"_s}) || !run(u"pdftoppm"_s, {u"-v"_s}))
        GTEST_SKIP() << "corpus file, qpdf or pdftoppm missing";
    QTemporaryDir dir;
    const QImage before = rendered(input, dir.filePath(u"before"_s));
    ASSERT_FALSE(before.isNull());
    // The same area as the --rect arguments below, which name two corners (300, 300) and (400,
    // 350), while QRectF takes a corner, a width and a height.
    const QRectF rect(300, 300, 100, 50);
    const double pageHeight = 841.92;
    const QStringList kinds = {u"highlight"_s, u"underline"_s, u"strikeout"_s, u"squiggly"_s, u"square"_s,
                               u"circle"_s,    u"line"_s,      u"ink"_s,       u"polygon"_s,  u"polyline"_s,
                               u"freetext"_s,  u"callout"_s};
    // Runs parallel to the list of kinds, index by index, so an entry added to one needs its
    // partner in the other. A callout is written as FreeText as well, hence the repeated last
    // name.
    const QStringList subtypes = {u"Highlight"_s, u"Underline"_s, u"StrikeOut"_s, u"Squiggly"_s, u"Square"_s,
                                  u"Circle"_s,    u"Line"_s,      u"Ink"_s,       u"Polygon"_s,  u"PolyLine"_s,
                                  u"FreeText"_s,  u"FreeText"_s};
    for (qsizetype i = 0; i < kinds.size(); ++i) {
        SCOPED_TRACE(kinds[i].toStdString());
        const QString output = dir.filePath(kinds[i] + u".pdf"_s);
        const auto annotate = run(QStringLiteral(QBPDFTOOL_PATH),
                                  {u"annotate"_s, input, output, u"--page"_s, u"1"_s, u"--kind"_s, kinds[i], u"--rect"_s,
                                   u"300"_s, u"300"_s, u"400"_s, u"350"_s, u"--color"_s, u"0,0,1"_s});
        ASSERT_TRUE(annotate);
        // The tool's output is read further down, so a failure ends the test here with the tool's
        // message.
        ASSERT_EQ(annotate->first, 0) << annotate->second.constData();
        const auto check = run(u"qpdf"_s, {u"--check"_s, output});
        ASSERT_TRUE(check);
        EXPECT_EQ(check->first, 0) << check->second.constData();
        EXPECT_FALSE(check->second.contains("WARNING")) << check->second.constData();
        const auto annots = run(QStringLiteral(QBPDFTOOL_PATH), {u"annots"_s, output});
        ASSERT_TRUE(annots);
        // The tool prints page, index, subtype, corners and flags. The space at the end of the
        // pattern closes the last coordinate, so that 350.5 would not pass for 350.
        EXPECT_TRUE(annots->second.contains(u"1 5 %1 300 300 400 350 "_s.arg(subtypes[i]).toUtf8())) << annots->second.constData();
        EXPECT_TRUE(addedAnnotationHasAppearanceStream(output));
        const QImage after = rendered(output, dir.filePath(kinds[i]));
        ASSERT_FALSE(after.isNull());
        const Difference difference = compare(before, after, rect, pageHeight);
        EXPECT_GT(difference.coloured, 20);
        EXPECT_EQ(difference.outside, 0);
    }
}

TEST(QbpdftoolAnnotate, AHighlightMultipliesSoTheTextStaysDark)
{
    if (!run(u"pdftoppm"_s, {u"-v"_s}))
        GTEST_SKIP() << "pdftoppm missing";
    QTemporaryDir dir;
    const QString input = dir.filePath(u"text.pdf"_s);
    QFile file(input);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // "Folvex" in 24 point Helvetica at (72, 600).
    file.write(PdfBuilder::withPages(1).build());
    // Closing flushes the buffered bytes; the tool runs as another process and reads the file from
    // disk.
    file.close();
    const QString output = dir.filePath(u"highlighted.pdf"_s);
    const auto annotate = run(QStringLiteral(QBPDFTOOL_PATH),
                              {u"annotate"_s, input, output, u"--page"_s, u"1"_s, u"--kind"_s, u"highlight"_s, u"--rect"_s,
                               u"70"_s, u"594"_s, u"160"_s, u"622"_s, u"--color"_s, u"1,1,0"_s});
    ASSERT_TRUE(annotate);
    ASSERT_EQ(annotate->first, 0) << annotate->second.constData();
    const QImage before = rendered(input, dir.filePath(u"before"_s));
    const QImage after = rendered(output, dir.filePath(u"after"_s));
    int glyphs = 0, darkAfter = 0, yellowAfter = 0;
    // The page is 792 points high, so the band from 594 to 622 lies in rows 170 to 197. One pixel
    // is left off along the edges, which leaves rows 171 to 196 and columns 71 to 158, or 26 times
    // 88 = 2288 pixels.
    for (int y = 792 - 622 + 1; y < 792 - 594 - 1; ++y) {
        for (int x = 71; x < 159; ++x) {
            const bool glyph = qGray(before.pixel(x, y)) < 60;
            glyphs += glyph;
            // Multiplying black by yellow leaves black, whereas opaque yellow painted over the
            // letters would have a grey value of about 215 and lose them from this count.
            darkAfter += glyph && qGray(after.pixel(x, y)) < 60;
            const QRgb pixel = after.pixel(x, y);
            // Half-grey pixels at the edges of letters are too light for a glyph and too dark for
            // yellow, so they count in neither sum. That is why the bound below is well under
            // 2288.
            yellowAfter += !glyph && qRed(pixel) > 200 && qGreen(pixel) > 200 && qBlue(pixel) < 80;
        }
    }
    ASSERT_GT(glyphs, 50);
    EXPECT_EQ(darkAfter, glyphs);
    EXPECT_GT(yellowAfter, 1000);
}

TEST(QbpdftoolAnnotate, StampNoteAndCaretAreDrawnInTheAskedColourAtTheirRectangle)
{
    SKIP_WITHOUT_CORPUS();
    const QString input = TestCorpus::filePath(u"pdfjs__test_pdfs_annotation-square-circle.pdf"_s);
    if (!QFile::exists(input) || !run(u"qpdf"_s, {u"--version"_s}) || !run(u"pdftoppm"_s, {u"-v"_s}))
        GTEST_SKIP() << "corpus file, qpdf or pdftoppm missing";
    QTemporaryDir dir;
    const QImage before = rendered(input, dir.filePath(u"before"_s));
    ASSERT_FALSE(before.isNull());
    const double pageHeight = 841.92;
    // The stamp takes its drawn size from its rectangle's corner; dark blue is a stamp ink.
    const struct {
        QString kind, subtype, color;
        // Where the drawing is expected, which is not the --rect passed to the tool except for the
        // caret. The note covers 20 by 20 points at the upper left corner of that rectangle; the
        // stamp starts at its lower left corner and reaches beyond it to (550, 380).
        QRectF area;
    } cases[] = {{u"caret"_s, u"Caret"_s, u"0,0,1"_s, QRectF(300, 300, 100, 50)},
                 {u"note"_s, u"Text"_s, u"0,0,1"_s, QRectF(300, 330, 20, 20)},
                 {u"stamp"_s, u"Stamp"_s, u"0.141,0.169,0.376"_s, QRectF(300, 300, 250, 80)}};
    for (const auto &example : cases) {
        SCOPED_TRACE(example.kind.toStdString());
        const QString output = dir.filePath(example.kind + u".pdf"_s);
        const auto annotate = run(QStringLiteral(QBPDFTOOL_PATH),
                                  {u"annotate"_s, input, output, u"--page"_s, u"1"_s, u"--kind"_s, example.kind, u"--rect"_s,
                                   u"300"_s, u"300"_s, u"400"_s, u"350"_s, u"--color"_s, example.color, u"--text"_s, u"Seen"_s});
        ASSERT_TRUE(annotate);
        ASSERT_EQ(annotate->first, 0) << annotate->second.constData();
        const auto check = run(u"qpdf"_s, {u"--check"_s, output});
        ASSERT_TRUE(check);
        EXPECT_EQ(check->first, 0) << check->second.constData();
        EXPECT_FALSE(check->second.contains("WARNING")) << check->second.constData();
        const auto annots = run(QStringLiteral(QBPDFTOOL_PATH), {u"annots"_s, output});
        ASSERT_TRUE(annots);
        EXPECT_TRUE(annots->second.contains(u"1 5 %1 "_s.arg(example.subtype).toUtf8())) << annots->second.constData();
        // Only the note brings a pop-up, listed after it.
        EXPECT_EQ(annots->second.contains("1 6 Popup "), example.kind == u"note") << annots->second.constData();
        EXPECT_TRUE(addedAnnotationHasAppearanceStream(output));
        const QImage after = rendered(output, dir.filePath(example.kind));
        ASSERT_FALSE(after.isNull());
        const Difference difference = compare(before, after, example.area, pageHeight);
        EXPECT_GT(difference.inside, 20);
        EXPECT_EQ(difference.outside, 0);
        int bluish = 0;
        const QRect area(int(example.area.x()), int(pageHeight - example.area.bottom()), int(example.area.width()),
                         int(example.area.height()));
        // The stamp's blue is about (36, 43, 96), too dark for the blue test in compare(), so here
        // blue has to exceed the stronger of red and green by more than 40; for the stamp that is
        // 96 - 43 = 53. QRect's bottom and right are the last pixels inside, hence the <=.
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                bluish += qBlue(after.pixel(x, y)) - std::max(qRed(after.pixel(x, y)), qGreen(after.pixel(x, y))) > 40;
        EXPECT_GT(bluish, 20);
    }
}

TEST(QbpdftoolAnnotate, LinksLeadToAPageNumberOrToTheAddressGiven)
{
    QTemporaryDir dir;
    const QString input = dir.filePath(u"two.pdf"_s);
    QFile file(input);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(PdfBuilder::withPages(2).build());
    file.close();
    const struct {
        QString text;
        int exitCode;
        QString contents; // what the link reads as: its page number or its address
    } cases[] = {{u"2"_s, 0, u"2"_s},
                 {u"https://example.org/a/../b"_s, 0, u"https://example.org/b"_s},
                 {u"3"_s, 1, QString()},
                 {QString(), 2, QString()}};
    for (const auto &example : cases) {
        SCOPED_TRACE(example.text.toStdString());
        const QString output = dir.filePath(u"linked.pdf"_s);
        // The cases share one output name, so a file left by an earlier case would spoil the check
        // that a failed run writes nothing.
        QFile::remove(output);
        QStringList arguments = {u"annotate"_s, input, output, u"--page"_s, u"1"_s, u"--kind"_s, u"link"_s,
                                 u"--rect"_s, u"10"_s, u"10"_s, u"60"_s, u"30"_s};
        // Null, as opposed to merely empty, stands for leaving out the --text option.
        if (!example.text.isNull())
            arguments << u"--text"_s << example.text;
        const auto annotate = run(QStringLiteral(QBPDFTOOL_PATH), arguments);
        ASSERT_TRUE(annotate);
        ASSERT_EQ(annotate->first, example.exitCode) << annotate->second.constData();
        if (example.exitCode != 0) {
            EXPECT_FALSE(QFile::exists(output));
            continue;
        }
        QFile written(output);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        const auto document = QBPDFDocument::initWithData(written.readAll());
        ASSERT_TRUE(document);
        const auto links = document->pages().first()->links();
        ASSERT_EQ(links.size(), 1);
        EXPECT_EQ(links.first()->contents(), example.contents);
        // The corners (10, 10) and (60, 30) come back as an origin with a width of 50 and a height
        // of 20.
        EXPECT_EQ(links.first()->rect(), QRectF(10, 10, 50, 20));
        // qpdf is optional in this test: without it the remaining checks still count.
        if (const auto check = run(u"qpdf"_s, {u"--check"_s, output})) {
            EXPECT_EQ(check->first, 0) << check->second.constData();
            EXPECT_FALSE(check->second.contains("WARNING")) << check->second.constData();
        }
    }
}
