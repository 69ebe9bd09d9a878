/*
 * Runs the command-line tool on small PDF files built in memory and checks what editing an
 * annotation writes, and how the result looks. A test builds a page with pageWith, edits its first
 * annotation through styleRun, then reads the saved objects with qpdf or the pixels of a page
 * drawn by pdftoppm. Fixed object numbers tie these steps together: annotations count from 20 and
 * their appearance forms from 30, and the saved file is searched under the same numbers. Tests
 * skip themselves when a program they need is not installed.
 */
#include "model/ModelFixtures.h"
#include "model/ToolProcess.h"

#include <QImage>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Every helper works on files in the test's own folder and reports a failed run through EXPECT, so
// the test goes on; callers therefore check an image for null before they read its pixels.
class AnnotationStyleCommandsTest : public FolderTest
{
protected:
    // Page and index are fixed at 1, which is object 20 in files made by pageWith. Empty lines are
    // left out of the answer, so the positions the tests look up count only lines with text. They
    // read them with value(), which gives an empty string when the tool printed too little.
    QStringList styleRun(const QString &source, const QString &out, const QStringList &steps)
    {
        const ToolRun run = folvexdoc(QStringList{u"annot-style"_s, source, u"-o"_s, out, u"--page"_s, u"1"_s,
                                                  u"--index"_s, u"1"_s} + steps);
        EXPECT_EQ(run.status, 0) << run.err.toStdString();
        return run.out.split(u'\n', Qt::SkipEmptyParts);
    }
    // The flattened file's page as pixels, 1 per point (y down).
    QImage flattened(const QString &file)
    {
        // Each call writes the same flat.pdf and flat.png again, so an image must be loaded before
        // the next call, as it is here by returning it.
        const QString flat = path(u"flat.pdf"_s);
        EXPECT_EQ(folvexdoc({u"flatten"_s, file, u"-o"_s, flat}).status, 0);
        const QString prefix = path(u"flat"_s);
        // At 72 dots per inch one pixel is one point, so page coordinates serve as pixel
        // positions. With -singlefile the name is the prefix plus .png, without a page number.
        runProgram(u"pdftoppm"_s, {u"-r"_s, u"72"_s, u"-singlefile"_s, u"-png"_s, flat, prefix});
        return QImage(prefix + u".png"_s);
    }
    QString object(const QString &file, int number)
    {
        return toolOutput(u"qpdf"_s, {u"--show-object="_s + QString::number(number), file});
    }
};

// One blank 612 × 792 page holding the annotations (objects from 20) and form streams drawing
// `forms` (objects from 30, each over a 100 × 50 box).
QByteArray pageWith(const QList<QByteArray> &annotations, const QList<QByteArray> &forms)
{
    PdfBuilder pdf = PdfBuilder::withPages(1);
    QByteArray references;
    for (qsizetype index = 0; index < annotations.size(); ++index) {
        pdf.set(20 + index, annotations.at(index));
        references += QByteArray::number(20 + index) + " 0 R ";
    }
    for (qsizetype index = 0; index < forms.size(); ++index)
        pdf.set(30 + index, "<< /Type /XObject /Subtype /Form /BBox [0 0 100 50] /Length "
                                + QByteArray::number(forms.at(index).size()) + " >>\nstream\n" + forms.at(index)
                                + "\nendstream");
    pdf.setStream(5, "", "");
    pdf.set(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << >> /Contents 5 0 R /Annots ["
                   + references + "] >>");
    return pdf.build();
}

// Turns a height measured from the page's foot into an image row counted from the top: on a 792
// high page, 100 becomes row 691.
bool isWhite(const QImage &image, int x, int yUp)
{
    return image.pixelColor(x, image.height() - 1 - yUp) == QColor(Qt::white);
}

TEST_F(AnnotationStyleCommandsTest, RestrokedLineWritesItsRectAndFlattensOnlyWithAWidth)
{
    if (!have(u"qpdf"_s) || !have(u"pdftoppm"_s))
        GTEST_SKIP() << "needs qpdf and pdftoppm";
    // The old rectangle is far too large and the old appearance draws nothing, so both the tight
    // rectangle and the visible line can only come from the edit.
    const QString source = file(u"line.pdf"_s, pageWith(
        {"<< /Type /Annot /Subtype /Line /Rect [0 0 300 300] /L [100 100 200 100] /C [1 0 0] /BS << /W 3 >> "
         "/AP << /N 30 0 R >> >>"}, {""}));
    const QString out = path(u"out.pdf"_s);
    const QStringList lines = styleRun(source, out, {u"width"_s, u"1"_s});
    EXPECT_EQ(lines.value(0), u"object RZPDFAnnotationLine 90.00 90.00 210.00 110.00"_s);
    // Saved with an appearance of its own, which every reader draws as this program does.
    EXPECT_EQ(lines.value(4), u"ap yes"_s);
    const QString saved = object(out, 20);
    EXPECT_TRUE(saved.contains(u"/Rect [ 90 90 210 110 ]"_s)) << saved.toStdString();
    EXPECT_TRUE(saved.contains(u"/L [ 100 100 200 100 ]"_s));
    QImage image = flattened(out);
    ASSERT_FALSE(image.isNull());
    EXPECT_FALSE(isWhite(image, 150, 99) && isWhite(image, 150, 100)) << "the line is drawn";

    const QString none = path(u"none.pdf"_s);
    styleRun(source, none, {u"width"_s, u"0"_s});
    image = flattened(none);
    // The whole height of the former line's rectangle is searched, at the middle and at the start
    // of the line, so a hairline drawn for width 0 would be found.
    for (int y = 90; y <= 110; ++y)
        EXPECT_TRUE(isWhite(image, 150, y) && isWhite(image, 100, y)) << y;
}

TEST_F(AnnotationStyleCommandsTest, FilledCircleWithoutAppearanceFlattensInsideItsOval)
{
    if (!have(u"pdftoppm"_s))
        GTEST_SKIP() << "needs pdftoppm";
    const QString source = file(u"circle.pdf"_s, pageWith(
        {"<< /Type /Annot /Subtype /Circle /Rect [100 100 300 200] /C [0 0 0] /IC [0 0 1] /F 4 >>"}, {}));
    const QImage image = flattened(source);
    ASSERT_FALSE(image.isNull());
    // Both points lie inside the rectangle but outside the oval. For (101, 101), measured from the
    // centre (200, 150), 0.99² + 0.98² is about 1.94, well over 1.
    EXPECT_TRUE(isWhite(image, 101, 101) && isWhite(image, 298, 198)) << "the corners stay white";
    EXPECT_EQ(image.pixelColor(200, image.height() - 1 - 150), QColor(Qt::blue));
}

// A half-transparent border makes the whole square half transparent, with a new look; the
// square beside it, never touched, keeps its appearance stream byte for byte.
TEST_F(AnnotationStyleCommandsTest, TranslucentBorderPassesToTheFillAndOnlyTheEditedSquareGetsANewLook)
{
    if (!have(u"qpdf"_s))
        GTEST_SKIP() << "needs qpdf";
    // Both squares have the same place and colours and differ only in the form they name, so a
    // change that reached the wrong one shows up in its reference.
    const QByteArray square = "<< /Type /Annot /Subtype /Square /Rect [100 100 200 150] /C [0 0 0] /IC [0 0 1] ";
    const QString source = file(u"squares.pdf"_s, pageWith({square + "/AP << /N 30 0 R >> >>", square + "/AP << /N 31 0 R >> >>"},
                                                           {"0 0 1 rg 0 0 100 50 re f", "0 0 1 rg 0 0 100 50 re f"}));
    const QString out = path(u"out.pdf"_s);
    const QStringList lines = styleRun(source, out, {u"color"_s, u"1,0,0,0.5"_s});
    // Only the border colour was given; the blue fill keeps its colour and takes over the 0.5.
    EXPECT_EQ(lines.value(2), u"fill 0.00,0.00,1.00,0.50"_s);
    EXPECT_EQ(lines.value(4), u"ap yes"_s);
    EXPECT_TRUE(qpdfFindsNoErrors(out));
    const QString edited = object(out, 20);
    EXPECT_TRUE(edited.contains(u"/CA 0.5"_s)) << edited.toStdString();
    EXPECT_FALSE(edited.contains(u"/N 30 0 R"_s));
    EXPECT_TRUE(object(out, 21).contains(u"/N 31 0 R"_s));
    // Raw data is compared as stored, before any decoding, so even packing the same drawing anew
    // would count as a change.
    EXPECT_EQ(toolOutput(u"qpdf"_s, {u"--show-object=31"_s, u"--raw-stream-data"_s, out}),
              toolOutput(u"qpdf"_s, {u"--show-object=31"_s, u"--raw-stream-data"_s, source}));
}

// The new look of a shape made half transparent carries that opacity itself: readers that draw
// an appearance as it is (poppler) show the fill half over the white page, as the window does.
TEST_F(AnnotationStyleCommandsTest, ATranslucentShapeLooksTranslucentWhereItsAppearanceIsDrawnAsItIs)
{
    if (!have(u"pdftoppm"_s))
        GTEST_SKIP() << "needs pdftoppm";
    const QString source = file(u"square.pdf"_s, pageWith({"<< /Type /Annot /Subtype /Square /Rect [100 100 200 150] "
                                                           "/C [0 0 1] /IC [0 0 1] /AP << /N 30 0 R >> >>"},
                                                          {"0 0 1 rg 0 0 100 50 re f"}));
    const QString out = path(u"out.pdf"_s);
    styleRun(source, out, {u"color"_s, u"0,0,1,0.5"_s});
    const QString prefix = path(u"saved"_s);
    // The saved file is drawn directly, not through flattened(), so that the opacity must come
    // from the file and not from this program's own flattening.
    runProgram(u"pdftoppm"_s, {u"-r"_s, u"72"_s, u"-singlefile"_s, u"-png"_s, out, prefix});
    const QImage saved(prefix + u".png"_s);
    ASSERT_FALSE(saved.isNull());
    const QColor middle = saved.pixelColor(150, saved.height() - 1 - 125);
    // Half blue over white leaves 255 × 0.5, about 128, of red. An opaque fill would give 0, and
    // opacity applied twice about 191.
    EXPECT_NEAR(middle.red(), 128, 8);
    EXPECT_EQ(middle.blue(), 255);
}

// Annotations read from the file and left alone are saved as they were read: no empty name,
// subject or author and no date are added to them, whatever their kind.
TEST_F(AnnotationStyleCommandsTest, UntouchedAnnotationsKeepTheirEntries)
{
    if (!have(u"qpdf"_s))
        GTEST_SKIP() << "needs qpdf";
    const QList<QByteArray> annotations = {
        "<< /Type /Annot /Subtype /Square /Rect [100 100 200 150] /C [0 0 0] >>",
        "<< /Type /Annot /Subtype /Circle /Rect [300 100 400 150] /C [0 0 1] >>",
        "<< /Type /Annot /Subtype /Line /Rect [90 290 210 310] /L [100 300 200 300] /C [0 0 0] >>",
        "<< /Type /Annot /Subtype /Ink /Rect [100 400 200 450] /InkList [[100 400 200 450]] /C [0 0 0] >>",
        "<< /Type /Annot /Subtype /Highlight /Rect [100 500 200 520] /QuadPoints [100 520 200 520 100 500 200 500] "
        "/C [1 1 0] >>",
        "<< /Type /Annot /Subtype /Stamp /Rect [300 500 400 550] /Name /Approved /F 4 >>",
    };
    const QString source = file(u"kinds.pdf"_s, pageWith(annotations, {}));
    const QString out = path(u"out.pdf"_s);
    // Moving by nothing makes the tool load and save the file while naming only the first
    // annotation.
    styleRun(source, out, {u"move"_s, u"0"_s, u"0"_s});
    EXPECT_TRUE(qpdfFindsNoErrors(out));
    // Object 20 is left out because it was the one edited; the other five must come through
    // without new entries.
    for (int number = 21; number < 20 + annotations.size(); ++number) {
        const QString saved = object(out, number);
        // The space after /M and /T matters: without it, /T would also match the /Type that each
        // annotation has.
        for (const QString &key : {u"/M "_s, u"/NM"_s, u"/Subj"_s, u"/T "_s})
            EXPECT_FALSE(saved.contains(key)) << number << " " << qPrintable(key) << ": " << qPrintable(saved);
    }
}

TEST_F(AnnotationStyleCommandsTest, ClickWithTheCalloutToolLaysOutTheDefaultCallout)
{
    if (!have(u"qpdf"_s))
        GTEST_SKIP() << "needs qpdf";
    const QString source = file(u"blank.pdf"_s, ModelFixtures::pageWithAnnotations({}));
    const QString out = path(u"out.pdf"_s);
    // Press and release at the same point make a click, not a drag, so the tool has to choose the
    // box itself.
    const ToolRun run = folvexdoc({u"callout"_s, source, u"-o"_s, out, u"--page"_s, u"1"_s, u"--press"_s, u"100"_s,
                                   u"600"_s, u"--release"_s, u"100"_s, u"600"_s});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    // The box is 100 × 24 around (170, 540), which is 70 right of the click and 60 below it. The
    // knee lies 15 left of the box at its middle height, and the leader ends on the box's left
    // edge. The rectangle reaches 11 beyond the clicked point, to 89 and 611, and elsewhere ends
    // at the box.
    EXPECT_EQ(run.out, u"points 120.00,528.00 120.00,552.00 220.00,552.00 220.00,528.00 105.00,540.00 100.00,600.00\n"
                       "cl 100.00,600.00 105.00,540.00 120.00,540.00\n"
                       "rect 89.00 528.00 220.00 611.00\n"_s);
    EXPECT_TRUE(qpdfFindsNoErrors(out));
    const QString listed = folvexdoc({u"annots"_s, out}).out;
    EXPECT_TRUE(listed.contains(u"\tRZPDFAnnotationCallout\tFreeText\t"_s)) << listed.toStdString();
}

TEST_F(AnnotationStyleCommandsTest, FreeTextShowsItsOwnLookUntilTypedInto)
{
    if (!have(u"qpdf"_s) || !have(u"pdftoppm"_s))
        GTEST_SKIP() << "needs qpdf and pdftoppm";
    // The form fills the box with red, which the black text of /DA could not do, so red in the
    // middle proves that the stored appearance was used.
    const QString source = file(u"text.pdf"_s, pageWith({"<< /Type /Annot /Subtype /FreeText /Rect [100 600 200 650] "
                                                          "/DA (/Helv 14 Tf 0 0 0 rg) /F 4 /AP << /N 30 0 R >> >>"},
                                                         {"1 0 0 rg 0 0 100 50 re f"}));
    QImage image = flattened(source);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.pixelColor(150, image.height() - 1 - 625), QColor(Qt::red));

    const QString out = path(u"out.pdf"_s);
    const QStringList lines = styleRun(source, out, {u"type"_s, u"X"_s});
    // Only the first two words are compared; the numbers after them depend on how the text is laid
    // out.
    EXPECT_EQ(lines.value(0).section(u' ', 0, 1), u"object RZPDFAnnotationFreeText"_s);
    EXPECT_TRUE(qpdfFindsNoErrors(out));
    const QString saved = object(out, 20);
    EXPECT_TRUE(saved.contains(u"/Contents (X)"_s)) << saved.toStdString();
    // The size 14 comes from the original /DA and must survive the new text.
    EXPECT_TRUE(saved.contains(u" 14.00 Tf"_s));
    image = flattened(out);
    EXPECT_NE(image.pixelColor(150, image.height() - 1 - 625), QColor(Qt::red)) << "drawn from the text now";
}

// Typing into a filled, bordered text box draws its text anew over the same fill and border.
TEST_F(AnnotationStyleCommandsTest, TypedTextBoxKeepsItsFillAndBorder)
{
    if (!have(u"pdftoppm"_s))
        GTEST_SKIP() << "needs pdftoppm";
    const QString source = file(u"box.pdf"_s, pageWith({"<< /Type /Annot /Subtype /FreeText /Rect [100 500 300 600] "
                                                         "/DA (/Helv 14 Tf 0 0 0 rg) /C [1 1 0] /BS << /W 4 >> /F 4 "
                                                         "/Contents (Hello) >>"},
                                                        {}));
    const QString out = path(u"out.pdf"_s);
    styleRun(source, out, {u"type"_s, u" world"_s});
    const QImage image = flattened(out);
    ASSERT_FALSE(image.isNull());
    // The first sample lies inside the box, near its lower right, and shows the fill. The second
    // is 1 point in from the left edge, within a border 4 wide, and must be neither fill nor bare
    // page.
    EXPECT_EQ(image.pixelColor(250, image.height() - 1 - 520), QColor(Qt::yellow));
    const QColor edge = image.pixelColor(101, image.height() - 1 - 550);
    EXPECT_NE(edge, QColor(Qt::yellow));
    EXPECT_NE(edge, QColor(Qt::white));
}

} // namespace
