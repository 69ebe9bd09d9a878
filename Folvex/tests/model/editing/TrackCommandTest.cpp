/*
 * Feeds scripted pointer and key steps to the track command of the folvexdoc tool and checks what
 * a user's mouse work does to a PDF. The fixture first writes two input files, one with pictures
 * and one with text; some tests build their own. A run reports its result twice: in its exit
 * status and printed lines, and in the file named after -o, which a second run, the imprints
 * command, lists object by object. Runs share no state beyond the files in the test's folder, so
 * undo and redo have to be steps of the same run as the drag they act on.
 */
#include "model/ModelFixtures.h"
#include "support/PdfBuilder.h"

#include <QImage>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Two lines of text per page, baselines at 700 and 680.
QByteArray twoLines(const char *first, const char *second)
{
    // The second Td is relative to the first, so the baselines are 700 and 700 - 20 = 680. The
    // strings go in unescaped: a lone parenthesis or a backslash in them would change the content
    // stream. Both lines need the page to have a font named F1.
    return QByteArray("BT /F1 12 Tf 72 700 Td (") + first + ") Tj 0 -20 Td (" + second + ") Tj ET";
}

// Prepares the input files before each test and wraps the two tool commands the tests use, so a
// test body holds just its steps and the expected lines.
class TrackCommand : public FolderTest
{
protected:
    void SetUp() override
    {
        // At 60 x 30 the picture has the same 2:1 shape as the 144 x 72 frames it is placed in.
        QImage picture(60, 30, QImage::Format_RGB32);
        // QImage leaves new pixels uninitialized, so the fill is what gives the saved picture
        // defined content.
        picture.fill(Qt::red);
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without
        // its inputs.
        ASSERT_TRUE(picture.save(path(u"pic.png"_s)));
        // Three pictures of 144 x 72 on page 1 of two blank pages: two side by side, one above.
        QString in = file(u"blank.pdf"_s, PdfBuilder::withPages({{612, 792, ""}, {612, 792, ""}}).build());
        // Each point is the lower-left corner of a picture. The order matters as well: it gives
        // the pictures the indexes 1, 2 and 3 that the expected lines contain.
        const QList<QPointF> places{{100, 100}, {300, 100}, {100, 400}};
        // Each pass adds one picture to the file the previous pass wrote. The output name changes
        // with i, so a run never writes to the file it is reading.
        for (qsizetype i = 0; i < places.size(); ++i) {
            const QString out = path(u"pictures%1.pdf"_s.arg(i));
            const ToolRun added = folvexdoc({u"add-image"_s, in, u"-o"_s, out, u"--page"_s, u"1"_s, u"--image"_s,
                                             path(u"pic.png"_s), u"--at"_s, QString::number(places[i].x()),
                                             QString::number(places[i].y()), u"--size"_s, u"144"_s, u"72"_s});
            ASSERT_EQ(added.status, 0) << qPrintable(added.err);
            in = out;
        }
        // After the loop, in names the last output, the one that holds the three pictures.
        m_pictures = in;
        m_text = file(u"text.pdf"_s, PdfBuilder::withPages({{612, 792, twoLines("Alpha Beta Gamma", "Delta Epsilon Zeta")},
                                                            {612, 792, twoLines("Eta Theta Iota", "Kappa Lambda Mu")}})
                                         .build());
    }

    // The input file has to follow the command name directly; options such as -o and --tool come
    // after it, then the steps. The status is left for the caller to check, since some tests
    // expect a failure.
    ToolRun track(const QString &in, const QStringList &arguments) const
    {
        return folvexdoc(QStringList{u"track"_s, in} + arguments);
    }
    // The "imprints" lines of a file.
    QStringList imprints(const QString &pdf) const
    {
        // The exit status is dropped here, so a run that prints nothing gives an empty list.
        // Comparing whole lists copes with that, but calling first() on the result needs at least
        // one line.
        return folvexdoc({u"imprints"_s, pdf}).out.split(u'\n', Qt::SkipEmptyParts);
    }
    // A drag of the first picture from (150, 130) by (50, -20), with modifiers on every step.
    QStringList dragFirstPicture(const QStringList &modifiers = {}, const QStringList &after = {}) const
    {
        // The list has a fixed layout: the tool number is at index 3, and a caller swaps it there
        // to repeat the drag with another tool. Modifiers belong to the single step they follow,
        // which is why they are repeated after press, both drags and release. The steps in after,
        // such as undo, run once the button is up.
        return QStringList{u"-o"_s, path(u"out.pdf"_s), u"--tool"_s, u"1"_s, u"press"_s, u"1"_s, u"150"_s, u"130"_s}
            + modifiers + QStringList{u"drag"_s, u"1"_s, u"175"_s, u"118"_s} + modifiers
            + QStringList{u"drag"_s, u"1"_s, u"200"_s, u"110"_s} + modifiers
            + QStringList{u"release"_s, u"1"_s, u"200"_s, u"110"_s} + modifiers + after;
    }

    // Path of the file with three pictures on page 1. Its page 2 stays blank, so a picture dropped
    // there becomes object 1 of that page.
    QString m_pictures;
    // Path of the text file. It has no objects of its own, so whatever a test draws on page 1 is
    // listed as 1:1.
    QString m_text;
};

// The tab-separated columns start with page, index on the page, class, left, bottom, right and
// top. For the first picture, right is 100 + 144 = 244 and top is 100 + 72 = 172.
const QString kFirst = u"1\t1\tRZPDFImprint\t100.00\t100.00\t244.00\t172.00\t0.00\tno\t-"_s;
const QString kSecond = u"1\t2\tRZPDFImprint\t300.00\t100.00\t444.00\t172.00\t0.00\tno\t-"_s;
const QString kThird = u"1\t3\tRZPDFImprint\t100.00\t400.00\t244.00\t472.00\t0.00\tno\t-"_s;

} // namespace

TEST_F(TrackCommand, ADragMovesThePictureAsOneNamedUndoStep)
{
    // Each run starts again from m_pictures and overwrites out.pdf, so the imprints check has to
    // come right after the run it belongs to.
    const ToolRun moved = track(m_pictures, dragFirstPicture());
    ASSERT_EQ(moved.status, 0) << qPrintable(moved.err);
    // This is the complete output, and its order is what other tests index into: 0 is the object
    // selection, 1 the undo name, 2 the text selection and 3 the selected text. Extra results,
    // such as a zoom or a focus, follow as a last line.
    EXPECT_EQ(moved.out, u"selection 1:1\nundo FolvexMenuMove\ntextsel none\ntext \n"_s);
    // The drag of (50, -20) takes left from 100 to 150 and bottom from 100 to 80, with the size
    // kept at 144 x 72. The two untouched pictures are compared too, so a side effect on them
    // fails the test.
    EXPECT_EQ(imprints(path(u"out.pdf"_s)),
              (QStringList{u"1\t1\tRZPDFImprint\t150.00\t80.00\t294.00\t152.00\t0.00\tno\t-"_s, kSecond, kThird}));

    // One undo puts it back; redo moves it again.
    ASSERT_EQ(track(m_pictures, dragFirstPicture({}, {u"undo"_s})).status, 0);
    EXPECT_EQ(imprints(path(u"out.pdf"_s)), (QStringList{kFirst, kSecond, kThird}));
    ASSERT_EQ(track(m_pictures, dragFirstPicture({}, {u"undo"_s, u"redo"_s})).out.split(u'\n').at(1),
              u"undo FolvexMenuMove"_s);
    EXPECT_EQ(imprints(path(u"out.pdf"_s)).first(), u"1\t1\tRZPDFImprint\t150.00\t80.00\t294.00\t152.00\t0.00\tno\t-"_s);
}

// An annotation's note indicator follows it and gives no guide, so the annotation goes exactly
// where it is dragged, not snapped to its own indicator.
TEST_F(TrackCommand, AnAnnotationIsNotSnappedToItsOwnNoteIndicator)
{
    // The page lists objects 5 and 6 as its annotations, and the two calls below supply them: a
    // circle and the popup that belongs to it.
    PdfBuilder pdf = ModelFixtures::onePage("/MediaBox [0 0 612 792] /Annots [5 0 R 6 0 R]", "");
    pdf.set(5, "<< /Type /Annot /Subtype /Circle /Rect [100 400 200 500] /C [1 0 0] /Contents (c) /Popup 6 0 R >>");
    pdf.set(6, "<< /Type /Annot /Subtype /Popup /Rect [220 400 400 500] /Parent 5 0 R >>");
    const QString in = file(u"circle.pdf"_s, pdf.build());
    const ToolRun moved = track(in, {u"-o"_s, path(u"out.pdf"_s), u"--tool"_s, u"1"_s, u"press"_s, u"1"_s, u"150"_s, u"450"_s,
                                     u"drag"_s, u"1"_s, u"200"_s, u"450"_s, u"drag"_s, u"1"_s, u"250"_s, u"450"_s,
                                     u"release"_s, u"1"_s, u"250"_s, u"450"_s});
    ASSERT_EQ(moved.status, 0) << qPrintable(moved.err);
    // Stops the test before first() is called on an empty list.
    ASSERT_FALSE(imprints(path(u"out.pdf"_s)).isEmpty());
    // The pointer goes from x 150 to 250 at a constant y, so the circle's 100 to 200 has to become
    // 200 to 300 exactly. The tabs at both ends make the match cover whole columns.
    EXPECT_TRUE(imprints(path(u"out.pdf"_s)).first().contains(u"\t200.00\t400.00\t300.00\t500.00\t"_s))
        << qPrintable(imprints(path(u"out.pdf"_s)).join(u'\n'));
}

// Pictures move under the object tool only: the text tool's drag leaves them where they are.
TEST_F(TrackCommand, TheTextToolLeavesAPictureWhereItIs)
{
    QStringList steps = dragFirstPicture();
    // Index 3 is the tool number in the list from dragFirstPicture; the steps themselves stay the
    // same.
    steps[3] = u"3"_s;
    const ToolRun dragged = track(m_pictures, steps);
    ASSERT_EQ(dragged.status, 0) << qPrintable(dragged.err);
    EXPECT_EQ(dragged.out.split(u'\n').mid(0, 2), (QStringList{u"selection none"_s, u"undo none"_s}));
    EXPECT_EQ(imprints(path(u"out.pdf"_s)), (QStringList{kFirst, kSecond, kThird}));
}

TEST_F(TrackCommand, ShiftKeepsTheRowAndOptionLeavesTheOriginalWithACopy)
{
    // Shift keeps the larger part of the movement. Of (50, -20) the 50 across remains and the -20
    // is dropped, so left becomes 150 while bottom stays at 100.
    ASSERT_EQ(track(m_pictures, dragFirstPicture({u"shift"_s})).status, 0);
    EXPECT_EQ(imprints(path(u"out.pdf"_s)).first(),
              u"1\t1\tRZPDFImprint\t150.00\t100.00\t294.00\t172.00\t0.00\tno\t-"_s);

    // With alt the copy is what moves. It is appended as object 4 and becomes the selection, while
    // object 1 stays in its place.
    const ToolRun duplicated = track(m_pictures, dragFirstPicture({u"alt"_s}));
    EXPECT_EQ(duplicated.out, u"selection 1:4\nundo FolvexMenuDuplicate\ntextsel none\ntext \n"_s);
    EXPECT_EQ(imprints(path(u"out.pdf"_s)),
              (QStringList{kFirst, kSecond, kThird, u"1\t4\tRZPDFImprint\t150.00\t80.00\t294.00\t152.00\t0.00\tno\t-"_s}));

    // A single undo has to remove the copy altogether, not just move it back over the original.
    ASSERT_EQ(track(m_pictures, dragFirstPicture({u"alt"_s}, {u"undo"_s})).status, 0);
    EXPECT_EQ(imprints(path(u"out.pdf"_s)), (QStringList{kFirst, kSecond, kThird}));
}

TEST_F(TrackCommand, ADragOntoTheNextPageMovesThePictureThereInOneStep)
{
    // Each step names its page and gives coordinates on that page. The first drag leaves page 1
    // through its lower edge at y -100, and the second enters page 2. The press is 50 right of and
    // 30 above the picture's lower-left corner, so a release at (150, 600) puts that corner at
    // (100, 570).
    const QStringList drag{u"-o"_s, path(u"out.pdf"_s), u"--tool"_s, u"1"_s, u"press"_s, u"1"_s, u"150"_s, u"130"_s,
                           u"drag"_s, u"1"_s, u"150"_s, u"-100"_s, u"drag"_s, u"2"_s, u"150"_s, u"600"_s,
                           u"release"_s, u"2"_s, u"150"_s, u"600"_s};
    const ToolRun moved = track(m_pictures, drag);
    ASSERT_EQ(moved.status, 0) << qPrintable(moved.err);
    EXPECT_EQ(moved.out.split(u'\n').mid(0, 2), (QStringList{u"selection 2:1"_s, u"undo FolvexMenuMove"_s}));
    // Indexes count per page. With the first picture gone, the other two become 1:1 and 1:2, and
    // the moved one is 2:1.
    EXPECT_EQ(imprints(path(u"out.pdf"_s)),
              (QStringList{u"1\t1\tRZPDFImprint\t300.00\t100.00\t444.00\t172.00\t0.00\tno\t-"_s,
                           u"1\t2\tRZPDFImprint\t100.00\t400.00\t244.00\t472.00\t0.00\tno\t-"_s,
                           u"2\t1\tRZPDFImprint\t100.00\t570.00\t244.00\t642.00\t0.00\tno\t-"_s}));

    // One undo has to restore both pages, including the picture's old place as the first object of
    // page 1.
    ASSERT_EQ(track(m_pictures, drag + QStringList{u"undo"_s}).status, 0);
    EXPECT_EQ(imprints(path(u"out.pdf"_s)), (QStringList{kFirst, kSecond, kThird}));

    // With Option the first page keeps its picture.
    QStringList copy = drag;
    // The positions are the ends of the four steps: press ends at 8, the drags at 12 and 16,
    // release at 20. Inserting from the back keeps the smaller positions valid, because each
    // insertion shifts what comes after it.
    for (const qsizetype at : {20, 16, 12, 8})
        copy.insert(at, u"alt"_s);
    const ToolRun copied = track(m_pictures, copy);
    EXPECT_EQ(copied.out.split(u'\n').at(1), u"undo FolvexMenuDuplicate"_s);
    EXPECT_EQ(imprints(path(u"out.pdf"_s)),
              (QStringList{kFirst, kSecond, kThird, u"2\t1\tRZPDFImprint\t100.00\t570.00\t244.00\t642.00\t0.00\tno\t-"_s}));
}

TEST_F(TrackCommand, AnImageOfThePageContentMovesInTheContent)
{
    // The matrix maps the unit square of the image to 100 to 244 across and 100 to 172 up. That is
    // the frame of the first picture in m_pictures, so dragFirstPicture hits this image as well.
    PdfBuilder pdf = PdfBuilder::withPages({{612, 792, "q 144 0 0 72 100 100 cm /Im1 Do Q"}});
    // Replaces the page object so that its resources name the image Im1; without that entry the Do
    // operator would have nothing to draw. The content stream stays object 5.
    pdf.set(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /XObject << /Im1 6 0 R >> >> "
               "/Contents 5 0 R >>");
    // Two by two pixels of three bytes make 12 bytes. The length is passed explicitly because the
    // data contains zero bytes, and the first of them would otherwise end the string.
    pdf.setStream(6, "/Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceRGB /BitsPerComponent 8",
                  QByteArray("\xff\0\0\xff\0\0\xff\0\0\xff\0\0", 12));
    const QString in = file(u"image.pdf"_s, pdf.build());
    ASSERT_EQ(track(in, dragFirstPicture()).status, 0);
    // The proxy class shows that the image is still part of the page content after the move, not
    // turned into a separate picture.
    EXPECT_EQ(imprints(path(u"out.pdf"_s)),
              QStringList{u"1\t1\tRZPDFProxyImageImprint\t150.00\t80.00\t294.00\t152.00\t0.00\tno\t-"_s});
    ASSERT_EQ(track(in, dragFirstPicture({}, {u"undo"_s})).status, 0);
    EXPECT_EQ(imprints(path(u"out.pdf"_s)),
              QStringList{u"1\t1\tRZPDFProxyImageImprint\t100.00\t100.00\t244.00\t172.00\t0.00\tno\t-"_s});
    // Its upper-right handle resizes it in the content too.
    const QStringList resize{u"-o"_s, path(u"out.pdf"_s), u"--tool"_s, u"1"_s, u"click"_s, u"1"_s, u"150"_s, u"130"_s,
                             u"press"_s, u"1"_s, u"244"_s, u"172"_s, u"release"_s, u"1"_s, u"294"_s, u"202"_s};
    // The click selects the image, then the press at (244, 172) takes its upper-right corner.
    // Releasing at (294, 202) adds 50 to the right edge and 30 to the top, and the lower-left
    // corner stays. No drag step is needed between press and release.
    EXPECT_EQ(track(in, resize).out.split(u'\n').at(1), u"undo FolvexMenuScale"_s);
    EXPECT_EQ(imprints(path(u"out.pdf"_s)),
              QStringList{u"1\t1\tRZPDFProxyImageImprint\t100.00\t100.00\t294.00\t202.00\t0.00\tno\t-"_s});
}

TEST_F(TrackCommand, ARubberBandSelectsTheObjectsItTouches)
{
    const ToolRun band = track(m_pictures, {u"--tool"_s, u"1"_s, u"press"_s, u"1"_s, u"50"_s, u"50"_s, u"drag"_s,
                                            u"1"_s, u"320"_s, u"200"_s, u"release"_s, u"1"_s, u"320"_s, u"200"_s});
    // The band covers 50 to 320 across and 50 to 200 up. It encloses the first picture but covers
    // just 20 points of the second, which starts at 300, so touching is enough. The third starts
    // at y 400 and is left out.
    EXPECT_EQ(band.out.split(u'\n').first(), u"selection 1:1 1:2"_s);
    // Shift-clicking the third adds it; Shift-clicking the first again takes it out.
    const ToolRun toggled =
        track(m_pictures, {u"--tool"_s, u"1"_s, u"click"_s, u"1"_s, u"150"_s, u"130"_s, u"click"_s, u"1"_s, u"150"_s,
                           u"430"_s, u"shift"_s, u"click"_s, u"1"_s, u"150"_s, u"130"_s, u"shift"_s});
    // The selection goes from 1:1 to 1:1 and 1:3, then to 1:3 alone.
    EXPECT_EQ(toggled.out.split(u'\n').first(), u"selection 1:3"_s);
    // A click on empty page area empties the selection.
    EXPECT_EQ(track(m_pictures, {u"--tool"_s, u"1"_s, u"click"_s, u"1"_s, u"150"_s, u"130"_s, u"click"_s, u"1"_s,
                                 u"500"_s, u"700"_s})
                  .out.split(u'\n')
                  .first(),
              u"selection none"_s);
}

TEST_F(TrackCommand, TextDragsAcrossPagesAndDoubleClicksSelectWords)
{
    // From the start of "Beta" on page 1 to the start of "Iota" on page 2.
    const ToolRun dragged = track(m_text, {u"--tool"_s, u"3"_s, u"press"_s, u"1"_s, u"107"_s, u"703"_s, u"drag"_s,
                                           u"2"_s, u"80"_s, u"690"_s, u"release"_s, u"2"_s, u"128"_s, u"703"_s});
    ASSERT_EQ(dragged.status, 0) << qPrintable(dragged.err);
    // Character indexes count from 0 on each page and the end is included. "Alpha " takes 0 to 5,
    // so Beta starts at 6; "Eta Theta " takes 0 to 9 on page 2. Line breaks are printed as a
    // backslash and n, which keeps the text on a single output line.
    EXPECT_EQ(dragged.out.split(u'\n').mid(2, 2),
              (QStringList{u"textsel 1 6 2 9"_s, u"text Beta Gamma\\nDelta Epsilon Zeta\\nEta Theta "_s}));

    // The number after the coordinates is the click count, here a double click. The word is
    // characters 6 to 9, without the space after it.
    const ToolRun word = track(m_text, {u"--tool"_s, u"3"_s, u"click"_s, u"1"_s, u"115"_s, u"703"_s, u"2"_s});
    EXPECT_EQ(word.out.split(u'\n').mid(2, 2), (QStringList{u"textsel 1 6 1 9"_s, u"text Beta"_s}));
    // A plain click leaves no caret behind.
    EXPECT_EQ(track(m_text, {u"--tool"_s, u"3"_s, u"click"_s, u"1"_s, u"115"_s, u"703"_s}).out.split(u'\n').at(2),
              u"textsel none"_s);
    // Option draws a rectangle: the lines inside it, in reading order.
    const ToolRun rect = track(m_text, {u"--tool"_s, u"3"_s, u"press"_s, u"1"_s, u"60"_s, u"715"_s, u"alt"_s,
                                        u"release"_s, u"1"_s, u"103"_s, u"675"_s, u"alt"_s});
    // Both baselines lie between y 675 and 715, and each line is cut at the rectangle's sides. A
    // normal drag between the same points would take the rest of the first line too.
    EXPECT_EQ(rect.out.split(u'\n').at(3), u"text Alpha\\nDelta "_s);
    // The edit tool turns to text on page text, unless Shift is held.
    EXPECT_EQ(track(m_text, {u"--tool"_s, u"1"_s, u"click"_s, u"1"_s, u"115"_s, u"703"_s, u"2"_s}).out.split(u'\n').at(2),
              u"textsel 1 6 1 9"_s);
    EXPECT_EQ(track(m_text, {u"--tool"_s, u"1"_s, u"click"_s, u"1"_s, u"115"_s, u"703"_s, u"shift"_s})
                  .out.split(u'\n')
                  .at(2),
              u"textsel none"_s);
}

TEST_F(TrackCommand, PagesWithoutTextOrWithBrokenTextSelectNothingWithoutAnError)
{
    // The first page is blank. The second shows text without choosing a font and then breaks off
    // inside a string; the third breaks off inside a hex string.
    const QString broken = file(u"broken.pdf"_s, PdfBuilder::withPages({{612, 792, ""},
                                                                        {612, 792, "BT (no font) Tj ET BT /F9 12 Tf (cut"},
                                                                        {612, 792, "BT /F1 12 Tf 72 700 Td <0041"}})
                                                    .build());
    // Each page gets its own run with a drag and a double click, so a failure on one page cannot
    // hide the result of another.
    for (const QString &page : {u"1"_s, u"2"_s, u"3"_s}) {
        const ToolRun run = track(broken, {u"--tool"_s, u"3"_s, u"press"_s, page, u"60"_s, u"710"_s, u"drag"_s, page,
                                           u"300"_s, u"600"_s, u"release"_s, page, u"400"_s, u"500"_s, u"click"_s, page,
                                           u"80"_s, u"700"_s, u"2"_s});
        EXPECT_EQ(run.status, 0) << qPrintable(run.err);
        EXPECT_TRUE(run.out.contains(u"selection none\n"_s)) << qPrintable(run.out);
    }
}

TEST_F(TrackCommand, AScribbleDragMakesOneStrokeCoveringItsPoints)
{
    QStringList steps{u"-o"_s, path(u"out.pdf"_s), u"--tool"_s, u"99"_s, u"press"_s, u"1"_s, u"100"_s, u"100"_s};
    // The x values rise by 3 up to 250, while y zigzags between 100 and 124 because i % 7 runs
    // from 0 to 6.
    for (int i = 1; i <= 50; ++i)
        steps << u"drag"_s << u"1"_s << QString::number(100 + 3 * i) << QString::number(100 + (i % 7) * 4);
    // This repeats the last drag point: for i = 50, x is 100 + 150 and y is 100 + (50 % 7) * 4 =
    // 104. The release therefore adds no new extent to the stroke.
    steps << u"release"_s << u"1"_s << u"250"_s << u"104"_s;
    const ToolRun drawn = track(m_text, steps);
    ASSERT_EQ(drawn.status, 0) << qPrintable(drawn.err);
    EXPECT_TRUE(drawn.out.startsWith(u"selection 1:1\n"_s)) << qPrintable(drawn.out);
    const QStringList objects = imprints(path(u"out.pdf"_s));
    // Fifty drag steps still have to end up as one object.
    ASSERT_EQ(objects.size(), 1);
    const QStringList columns = objects.first().split(u'\t');
    EXPECT_EQ(columns.at(2), u"RZPDFStrokeImprint"_s);
    // Columns 3 to 6 are left, bottom, right and top. The frame must enclose the points, 100 to
    // 250 by 100 to 124, and may be larger to allow for the line's width. The upper limit of 130
    // keeps that extra room small.
    EXPECT_LE(columns.at(3).toDouble(), 100);
    EXPECT_LE(columns.at(4).toDouble(), 100);
    EXPECT_GE(columns.at(5).toDouble(), 250);
    EXPECT_GE(columns.at(6).toDouble(), 124);
    EXPECT_LT(columns.at(6).toDouble(), 130);
}

TEST_F(TrackCommand, MeasuringEndsAtTheReleasePoint)
{
    const ToolRun measured = track(m_text, {u"--tool"_s, u"6"_s, u"press"_s, u"1"_s, u"100"_s, u"100"_s, u"drag"_s,
                                            u"1"_s, u"110"_s, u"110"_s, u"release"_s, u"1"_s, u"130"_s, u"140"_s});
    // From (100, 100) to (130, 140) is 30 across and 40 up, which gives 50. Had the last drag
    // point counted, the result would be about 14.14.
    EXPECT_TRUE(measured.out.endsWith(u"measure 50.00\n"_s)) << qPrintable(measured.out);
    const ToolRun level = track(m_text, {u"--tool"_s, u"6"_s, u"press"_s, u"1"_s, u"100"_s, u"100"_s, u"shift"_s,
                                         u"release"_s, u"1"_s, u"140"_s, u"130"_s, u"shift"_s});
    // Shift holds the line level, so of 40 across and 30 up the 40 counts. Without it the result
    // would be 50.
    EXPECT_TRUE(level.out.endsWith(u"measure 40.00\n"_s)) << qPrintable(level.out);
}

TEST_F(TrackCommand, TheHandToolZoomsByThePageViewsSteps)
{
    struct Case
    {
        QString start;
        QStringList modifiers;
        QString out; // the last line
    };
    // Option-click zooms in, Command-Option-click out; a plain click only scrolls.
    const Case cases[] = {{u"2"_s, {u"alt"_s}, u"zoom 2.2"_s},
                          {u"1.1"_s, {u"alt"_s, u"ctrl"_s}, u"zoom 1"_s},
                          {u"16"_s, {u"alt"_s}, u"text "_s},
                          {u"2"_s, {}, u"text "_s}};
    // When the zoom does not change, no zoom line is printed and the output ends with the empty
    // text line. That is how the cases starting at 16 and at a plain click are told apart from a
    // real zoom.
    for (const Case &each : cases) {
        const ToolRun run = track(m_text, QStringList{u"--tool"_s, u"7"_s, u"--zoom"_s, each.start, u"click"_s, u"1"_s,
                                                      u"100"_s, u"100"_s} + each.modifiers);
        ASSERT_EQ(run.status, 0) << qPrintable(run.err);
        EXPECT_TRUE(run.out.endsWith(each.out + u"\n"_s)) << qPrintable(run.out);
    }
}

TEST_F(TrackCommand, TheFormToolFocusesTheFirstFieldAndTabMovesOn)
{
    const QString form = file(u"form.pdf"_s, ModelFixtures::pagesWithFields(
                                                  {{ModelFixtures::textField("a"), ModelFixtures::textField("b")}}));
    struct Case
    {
        QStringList steps;
        QString last; // the last line
    };
    // The first case has no steps at all: choosing the tool is enough to focus field 1. The last
    // case shows that tab does nothing under tool 1. Without a focus the output ends with the text
    // line.
    const Case cases[] = {{{u"--tool"_s, u"3"_s}, u"focus 1:1"_s},
                          {{u"--tool"_s, u"3"_s, u"tab"_s}, u"focus 1:2"_s},
                          // Past the last field the focus leaves the page.
                          {{u"--tool"_s, u"3"_s, u"tab"_s, u"tab"_s}, u"text "_s},
                          // A click on a field focuses it.
                          {{u"--tool"_s, u"3"_s, u"click"_s, u"1"_s, u"140"_s, u"20"_s}, u"focus 1:2"_s},
                          {{u"--tool"_s, u"1"_s, u"tab"_s}, u"text "_s}};
    for (const Case &each : cases) {
        const ToolRun run = track(form, each.steps);
        ASSERT_EQ(run.status, 0) << qPrintable(run.err);
        // The cases share this line, so the message prints the steps to show which one failed.
        EXPECT_TRUE(run.out.endsWith(each.last + u"\n"_s)) << qPrintable(each.steps.join(u' ')) << "\n" << qPrintable(run.out);
    }
}

TEST_F(TrackCommand, BadStepsAreUsageErrors)
{
    // Status 2 stands for arguments that cannot be understood: here a step without a tool, then an
    // unknown step, a coordinate that is no number, an unknown markup kind and a type step without
    // its text. Status 1 is for well-formed steps that fail when carried out.
    EXPECT_EQ(track(m_text, {u"press"_s, u"1"_s, u"1"_s, u"1"_s}).status, 2);
    EXPECT_EQ(track(m_text, {u"--tool"_s, u"1"_s, u"jump"_s}).status, 2);
    EXPECT_EQ(track(m_text, {u"--tool"_s, u"1"_s, u"press"_s, u"1"_s, u"x"_s, u"1"_s}).status, 2);
    EXPECT_EQ(track(m_text, {u"--tool"_s, u"5"_s, u"--markup"_s, u"glow"_s}).status, 2);
    EXPECT_EQ(track(m_text, {u"--tool"_s, u"1"_s, u"type"_s}).status, 2);
    // Typing with no editor open.
    EXPECT_EQ(track(m_text, {u"--tool"_s, u"1"_s, u"type"_s, u"x"_s}).status, 1);
    const ToolRun noPage = track(m_text, {u"--tool"_s, u"1"_s, u"click"_s, u"9"_s, u"1"_s, u"1"_s});
    EXPECT_EQ(noPage.status, 1);
    EXPECT_TRUE(noPage.err.endsWith(u"The document has no page 9.\n"_s)) << qPrintable(noPage.err);
}

TEST_F(TrackCommand, TheHighlighterSavesMarkupOfTheChosenKind)
{
    const ToolRun marked = track(m_text, {u"-o"_s, path(u"out.pdf"_s), u"--tool"_s, u"5"_s, u"--markup"_s,
                                          u"underline"_s, u"press"_s, u"1"_s, u"74"_s, u"704"_s, u"drag"_s, u"1"_s,
                                          u"130"_s, u"704"_s, u"release"_s, u"1"_s, u"130"_s, u"704"_s});
    ASSERT_EQ(marked.status, 0) << qPrintable(marked.err);
    // The undo name is what shows the chosen kind; the class checked below is not specific to
    // underlining.
    EXPECT_TRUE(marked.out.contains(u"undo Underline\n"_s)) << qPrintable(marked.out);
    const QStringList objects = imprints(path(u"out.pdf"_s));
    ASSERT_EQ(objects.size(), 1);
    EXPECT_EQ(objects.first().section(u'\t', 2, 2), u"RZPDFAnnotationMarkup"_s);
}

TEST_F(TrackCommand, ASecondClickOnATextBoxEditsIt)
{
    const ToolRun added = folvexdoc({u"add-text"_s, m_text, u"-o"_s, path(u"box.pdf"_s), u"--page"_s, u"2"_s,
                                     u"--at"_s, u"100"_s, u"300"_s, u"--text"_s, u"Box"_s});
    ASSERT_EQ(added.status, 0) << qPrintable(added.err);
    // The box hangs from (100, 300).
    const QStringList click{u"click"_s, u"2"_s, u"105"_s, u"290"_s};
    // Three clicks select the paragraph the typing replaces.
    const ToolRun edited = track(path(u"box.pdf"_s), QStringList{u"-o"_s, path(u"out.pdf"_s), u"--tool"_s, u"1"_s}
                                                         + click + click + QStringList{u"3"_s, u"type"_s, u"Boxes"_s});
    // The step list ends its second click with the count 3, so the first click selects the box and
    // the second opens it with its paragraph selected.
    ASSERT_EQ(edited.status, 0) << qPrintable(edited.err);
    // The editor is still open when the steps run out. The next check shows that the typed text
    // reaches the saved file all the same.
    EXPECT_TRUE(edited.out.endsWith(u"editing 2:1\n"_s)) << qPrintable(edited.out);
    EXPECT_TRUE(folvexdoc({u"text-of"_s, path(u"out.pdf"_s), u"--page"_s, u"2"_s, u"--index"_s, u"1"_s})
                    .out.startsWith(u"text Boxes\n"_s));
}

TEST_F(TrackCommand, ADoubleClickMakesAPictureOfAContentImage)
{
    const QString in = file(u"image.pdf"_s, ModelFixtures::pageDrawingOneImage());
    const ToolRun made = track(in, {u"-o"_s, path(u"out.pdf"_s), u"--tool"_s, u"1"_s, u"click"_s, u"1"_s, u"150"_s,
                                    u"120"_s, u"click"_s, u"1"_s, u"150"_s, u"120"_s, u"2"_s});
    ASSERT_EQ(made.status, 0) << qPrintable(made.err);
    EXPECT_TRUE(made.out.startsWith(u"selection 1:1\nundo FolvexMenuEditImage\n"_s)) << qPrintable(made.out);
    // The list holds a single line, so the content image is gone once the picture replaces it. The
    // class is now RZPDFImprint, where an image in the content is listed as
    // RZPDFProxyImageImprint.
    EXPECT_EQ(imprints(path(u"out.pdf"_s)),
              QStringList{u"1\t1\tRZPDFImprint\t100.00\t100.00\t200.00\t150.00\t0.00\tno\t-"_s});
}
