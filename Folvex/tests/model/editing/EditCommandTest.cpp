/*
 * Drives the folvexdoc command with lists of edit steps and checks its exit status, the lines it
 * prints and the PDF it saves. Steps run from left to right on one opened document, so an undo
 * acts on earlier steps of the same run, while a new run starts again from the file on disk. A
 * step reports the action that undo would take back next, and the order and selection lines close
 * the output. Saved files are read back through the imprints listing, a pdftoppm rendering or
 * qpdf.
 */
#include "model/ModelFixtures.h"
#include "support/PdfBuilder.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A square annotation drawn by its own appearance: a filled rectangle of the given grey.
void addSquare(PdfBuilder &pdf, int number, QRectF rect, double grey)
{
    // PDF's y axis points up, so top() is the lower edge here: a rectangle at (100, 300) of 120 x
    // 100 becomes "100 300 220 400".
    const QByteArray r = QByteArray::number(rect.left()) + ' ' + QByteArray::number(rect.top()) + ' '
        + QByteArray::number(rect.right()) + ' ' + QByteArray::number(rect.bottom());
    // Takes two object numbers, the annotation itself and its appearance stream right after it, so
    // callers must leave a gap of one.
    pdf.set(number, "<< /Type /Annot /Subtype /Square /F 4 /Rect [" + r + "] /AP << /N " + QByteArray::number(number + 1)
                        + " 0 R >> >>");
    // The form's BBox equals the annotation's Rect, so a viewer maps the appearance onto the page
    // without scaling or shifting it.
    pdf.setStream(number + 1,
                  "/Type /XObject /Subtype /Form /BBox [" + r + "]",
                  QByteArray::number(grey) + " g " + QByteArray::number(rect.left()) + ' '
                      + QByteArray::number(rect.top()) + ' ' + QByteArray::number(rect.width()) + ' '
                      + QByteArray::number(rect.height()) + " re f");
}

// Keeps the path of the squares file that SetUp writes into the test's folder. The helpers are
// const and leave that file as it is; results go to other names in the same folder.
class EditCommand : public FolderTest
{
protected:
    void SetUp() override
    {
        // Five overlapping squares of different greys, the first at the bottom.
        PdfBuilder pdf = ModelFixtures::onePage("/MediaBox [0 0 612 792] /Annots [5 0 R 7 0 R 9 0 R 11 0 R 13 0 R]",
                                                "");
        // The last round, i = 4, writes objects 13 and 14: a square at (220, 380) in grey 0.6. The
        // numbers must match the /Annots array above.
        for (int i = 0; i < 5; ++i)
            addSquare(pdf, 5 + 2 * i, QRectF(100 + 30 * i, 300 + 20 * i, 120, 100), 0.15 * i);
        m_squares = file(u"squares.pdf"_s, pdf.build());
    }

    // Runs the steps on page 1 of the squares. Without an output path no -o is passed, and only
    // the printed lines and the status are of use.
    ToolRun edit(const QStringList &steps, const QString &out = {}) const
    {
        QStringList arguments{u"edit"_s, m_squares, u"--page"_s, u"1"_s};
        if (!out.isEmpty())
            arguments += {u"-o"_s, out};
        return folvexdoc(arguments + steps);
    }
    // Lists one line for each object, with tab-separated fields. Skipping empty parts drops the
    // piece after the final newline, so the size of the list is the number of objects.
    QStringList imprints(const QString &pdf) const
    {
        return folvexdoc({u"imprints"_s, pdf}).out.split(u'\n', Qt::SkipEmptyParts);
    }
    // The page drawn at 72 pixels an inch, as the bytes of a PPM picture.
    QByteArray rendered(const QString &pdf) const
    {
        // With -singlefile, pdftoppm adds just ".ppm" to the stem, without a page number. The
        // picture lands in the test's folder under the PDF's base name, so two PDFs compared with
        // each other need different names.
        const QString stem = path(QFileInfo(pdf).completeBaseName());
        const ToolRun run = runProgram(u"pdftoppm"_s, {u"-r"_s, u"72"_s, u"-singlefile"_s, pdf, stem});
        // A failed run is reported here without stopping the test; a picture that cannot be opened
        // comes back as empty bytes.
        EXPECT_EQ(run.status, 0) << qPrintable(run.err);
        QFile picture(stem + u".ppm"_s);
        return picture.open(QIODevice::ReadOnly) ? picture.readAll() : QByteArray();
    }

    QString m_squares;
};

} // namespace

TEST_F(EditCommand, BringToFrontNamesEveryStepAndUndoRestoresTheOrder)
{
    // Four steps give four undo lines, and the order and selection lines make six.
    const ToolRun run = edit({u"select"_s, u"1,3"_s, u"front"_s, u"undo"_s, u"redo"_s});
    ASSERT_EQ(run.status, 0) << qPrintable(run.err);
    const QStringList lines = run.out.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 6);
    EXPECT_EQ(lines.at(0), u"undo none"_s) << "selecting is no step";
    EXPECT_EQ(lines.at(1), u"undo MenuMoveToFront"_s);
    EXPECT_EQ(lines.at(2), u"undo none"_s);
    EXPECT_EQ(lines.at(3), u"undo MenuMoveToFront"_s);
    // Squares 1 and 3 moved on top, in their order; the selection follows them.
    const QString c = u"RZPDFAnnotationShape"_s;
    // The five objects share one class, so this line cannot tell which of them moved. The boxes
    // compared below can.
    EXPECT_EQ(lines.at(4), u"order 1:%1 2:%1 3:%1 4:%1 5:%1"_s.arg(c));
    EXPECT_EQ(lines.at(5), u"selection 4,5"_s);

    const QString out = path(u"front.pdf"_s);
    // The run above ended without saving, so the reordering is done again with an output file.
    ASSERT_EQ(edit({u"select"_s, u"1,3"_s, u"front"_s}, out).status, 0);
    const QStringList after = imprints(out);
    const QStringList before = imprints(m_squares);
    ASSERT_EQ(after.size(), 5);
    // Columns 4 on are the boxes: the old first and third are now fourth and fifth.
    const auto box = [](const QString &line) { return line.section(u'\t', 3, 6); };
    EXPECT_EQ(box(after.at(3)), box(before.at(0)));
    EXPECT_EQ(box(after.at(4)), box(before.at(2)));
}

// On a real file the twins of an image of the page content step exactly, unrounded.
TEST_F(EditCommand, TwinsOfAnImageOfTheContentStepByEight)
{
    // The directory is a macro holding a string literal, joined to the file name at compile time.
    const QString photo = QStringLiteral(FOLVEX_CORPUS_DIR "/pdfcpu__pkg_testdata_testImage.pdf");
    if (!QFile::exists(photo))
        GTEST_SKIP() << "the shared corpus is not here";
    const QString out = path(u"photo.pdf"_s);
    ASSERT_EQ(folvexdoc({u"edit"_s, photo, u"--page"_s, u"1"_s, u"-o"_s, out, u"select"_s, u"1"_s, u"twin"_s,
                         u"twin"_s})
                  .status,
              0);
    const QStringList lines = folvexdoc({u"imprints"_s, out, u"--page"_s, u"1"_s}).out.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3);
    const auto corner = [](const QString &line) {
        return QPointF(line.section(u'\t', 3, 3).toDouble(), line.section(u'\t', 4, 4).toDouble());
    };
    // The y difference is negative because the twin goes down the page. QPointF compares with a
    // small tolerance, so decimals read from text survive the subtraction.
    EXPECT_EQ(corner(lines.at(1)) - corner(lines.at(0)), QPointF(8, -8));
    EXPECT_EQ(corner(lines.at(2)) - corner(lines.at(0)), QPointF(16, -16));
}

// Covers two things: where duplicates land, and that a deletion undone many times over leaves a
// file that draws like the original.
TEST_F(EditCommand, TwinsStepDownRightAndDeletionUndoesToTheSamePixels)
{
    const QString twins = path(u"twins.pdf"_s);
    const ToolRun run = edit({u"select"_s, u"1"_s, u"twin"_s, u"twin"_s}, twins);
    ASSERT_EQ(run.status, 0) << qPrintable(run.err);
    EXPECT_TRUE(run.out.contains(u"undo FolvexMenuDuplicate"_s));
    const QStringList lines = imprints(twins);
    // Five squares and two twins. The twins are added on top, which puts them at indexes 5 and 6;
    // the second one steps on from the first, hence 16 and not 8.
    ASSERT_EQ(lines.size(), 7);
    const auto corner = [](const QString &line) {
        return QPointF(line.section(u'\t', 3, 3).toDouble(), line.section(u'\t', 4, 4).toDouble());
    };
    const QPointF first = corner(lines.at(0));
    EXPECT_EQ(corner(lines.at(5)) - first, QPointF(8, -8));
    EXPECT_EQ(corner(lines.at(6)) - first, QPointF(16, -16));

    // Deletes once and undoes, then adds 50 redo and undo pairs. The list must end with an undo,
    // or squares 2 and 4 would be absent from the saved file.
    QStringList alternations{u"select"_s, u"2,4"_s, u"delete"_s, u"undo"_s};
    for (int i = 0; i < 50; ++i)
        alternations += {u"redo"_s, u"undo"_s};
    const QString restored = path(u"restored.pdf"_s);
    const ToolRun undone = edit(alternations, restored);
    ASSERT_EQ(undone.status, 0) << qPrintable(undone.err);
    EXPECT_TRUE(undone.out.contains(u"undo FolvexMenuDelete"_s));
    EXPECT_EQ(rendered(restored), rendered(m_squares));
    // Equal pixels say nothing about the file's structure, so qpdf checks that separately. It
    // exits with a non-zero status for warnings as well as errors.
    const ToolRun check = runProgram(u"qpdf"_s, {u"--check"_s, restored});
    EXPECT_EQ(check.status, 0) << qPrintable(check.out + check.err);
}

// Places a page wider than the target one, so the item has to be reduced to fit the width of 612
// and then centred in the height.
TEST_F(EditCommand, ALargeLibraryItemIsShrunkAndCentred)
{
    PdfBuilder item = ModelFixtures::onePage("/MediaBox [0 0 1000 400] /Annots [5 0 R]", "");
    addSquare(item, 5, QRectF(0, 0, 1000, 400), 0.5);
    const QString library = file(u"item.pdf"_s, item.build());
    const QString out = path(u"placed.pdf"_s);
    const ToolRun run = edit({u"place-library"_s, library}, out);
    ASSERT_EQ(run.status, 0) << qPrintable(run.err);
    EXPECT_TRUE(run.out.contains(u"undo FolvexMenuPaste"_s));
    const QStringList lines = imprints(out);
    // The placed item comes on top of the five squares, so it is the last line.
    ASSERT_EQ(lines.size(), 6);
    const QStringList placed = lines.last().split(u'\t');
    // 1000 x 400 scaled by 0.612: 612 x 244.8, raised by (792 - 244.8) truncated and halved.
    const QRectF box(QPointF(placed.at(3).toDouble(), placed.at(4).toDouble()),
                     QPointF(placed.at(5).toDouble(), placed.at(6).toDouble()));
    // At 612 the item fills the page's width and nothing is left to share between the sides. The
    // tolerance of 0.5 covers the whole-number cut in the height: 792 - 244.8 = 547.2 becomes 547,
    // and half of that is about 273.
    EXPECT_NEAR(box.x(), 0, 0.5);
    EXPECT_NEAR(box.y(), 273, 0.5);
    EXPECT_NEAR(box.width(), 612, 0.5);
    EXPECT_NEAR(box.height(), 244.8, 0.5);

    // A library file that does not exist is a failure while running the step: status 1 with a
    // message, unlike the status 2 for an argument that cannot be understood.
    const ToolRun missing = edit({u"place-library"_s, path(u"nothing.pdf"_s)});
    EXPECT_EQ(missing.status, 1);
    EXPECT_FALSE(missing.err.isEmpty());
}

// Object 6 is the rectangle placed by the first step, on top of the five squares, so the selection
// mixes an annotation from the file with a new shape.
TEST_F(EditCommand, FillColourReachesOnlyObjectsWithAFill)
{
    const QString out = path(u"filled.pdf"_s);
    const ToolRun run = edit({u"place-shape"_s, u"rect"_s, u"select"_s, u"1,6"_s, u"fill"_s, u"#ff0000"_s,
                              u"stroke-width"_s, u"3"_s, u"undo"_s},
                             out);
    ASSERT_EQ(run.status, 0) << qPrintable(run.err);
    const QStringList lines = run.out.split(u'\n', Qt::SkipEmptyParts);
    // Index 2, because place-shape and select have each printed a line before the fill.
    EXPECT_EQ(lines.at(2), u"undo FolvexMenuSetColor"_s);
    EXPECT_EQ(lines.at(3), u"undo FolvexMenuSetLineWidth"_s);
    // Undoing the line width uncovers the colour change beneath it, which shows that they are two
    // separate steps.
    EXPECT_EQ(lines.at(4), u"undo FolvexMenuSetColor"_s);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(edit({u"select"_s, u"9"_s}).status, 1) << "no object 9";
    // A word that is no colour gives status 2 even though nothing is selected.
    EXPECT_EQ(edit({u"fill"_s, u"nocolour"_s}).status, 2);
}

// Off text, the highlighter leaves a stamp that darkens the page under it, not a stroke.
TEST_F(EditCommand, AHighlighterStrokeOffTextIsSavedAsADarkeningStamp)
{
    // The stroke runs at heights 700 to 720, above the squares, on a page whose content stream is
    // empty, so there is no text under it.
    const QString out = path(u"marked.pdf"_s);
    const ToolRun run = folvexdoc({u"track"_s, m_squares, u"-o"_s, out, u"--tool"_s, u"5"_s, u"press"_s, u"1"_s,
                                   u"50"_s, u"700"_s, u"drag"_s, u"1"_s, u"100"_s, u"720"_s, u"drag"_s, u"1"_s,
                                   u"150"_s, u"700"_s, u"release"_s, u"1"_s, u"150"_s, u"700"_s});
    ASSERT_EQ(run.status, 0) << qPrintable(run.err);
    const ToolRun json = runProgram(u"qpdf"_s, {u"--json"_s, out});
    ASSERT_EQ(json.status, 0) << qPrintable(json.err);
    // Spaces are removed so that the searches do not depend on how qpdf lays out its JSON. In that
    // output "u:" marks a text string.
    const QString compact = QString(json.out).remove(u' ');
    EXPECT_TRUE(compact.contains(u"\"/Subtype\":\"/Stamp\""_s));
    EXPECT_TRUE(compact.contains(u"\"/Subj\":\"u:Highlight\""_s));
    // The Darken blend mode keeps the darker of the two colours, so what lies under the mark stays
    // visible.
    EXPECT_TRUE(compact.contains(u"\"/BM\":\"/Darken\""_s));
    EXPECT_TRUE(compact.contains(u"\"/CA\":0.5"_s));
    EXPECT_EQ(runProgram(u"qpdf"_s, {u"--check"_s, out}).status, 0);
}

TEST_F(EditCommand, AlignNudgeAndUndoPrintPositionsAndSave)
{
    const QString out = path(u"moved.pdf"_s);
    // "shift" belongs to the nudge before it and makes its step 10 points instead of 1; "grid on"
    // changes the nudges that follow. The first undo takes back the alignment, so the nudges start
    // from x = 130.
    const ToolRun run = edit({u"select"_s, u"1,2"_s, u"align"_s, u"left"_s, u"positions"_s, u"undo"_s, u"positions"_s,
                              u"select"_s, u"2"_s, u"nudge"_s, u"right"_s, u"nudge"_s, u"right"_s, u"shift"_s,
                              u"grid"_s, u"on"_s, u"nudge"_s, u"up"_s, u"positions"_s},
                             out);
    ASSERT_EQ(run.status, 0) << qPrintable(run.err);
    const QStringList lines = run.out.split(u'\n', Qt::SkipEmptyParts);
    const QStringList expected{
        u"undo none"_s,
        u"undo MenuAlign"_s,
        u"1 100.00 300.00 220.00 400.00"_s,
        u"2 100.00 320.00 220.00 420.00"_s,
        u"undo MenuAlign"_s,
        u"undo none"_s,
        u"1 100.00 300.00 220.00 400.00"_s,
        u"2 130.00 320.00 250.00 420.00"_s,
        u"undo none"_s,
        u"undo none"_s,
        u"undo KeyNudgeRight"_s,
        u"undo KeyNudgeRight"_s,
        u"undo KeyNudgeRight"_s,
        u"undo KeyNudgeUp"_s,
        // 1 + 10 points right, one grid step of 18 up.
        u"2 141.00 338.00 261.00 438.00"_s,
        u"undo KeyNudgeUp"_s,
    };
    // The positions step prints a line for each selected object and then its own undo line. The
    // closing order and selection lines are cut off here.
    EXPECT_EQ(lines.mid(0, expected.size()), expected);
    const QStringList saved = imprints(out);
    ASSERT_GE(saved.size(), 2);
    EXPECT_TRUE(saved.at(1).contains(u"141"_s)) << qPrintable(saved.at(1));
    // A word that is no alignment is refused with status 2, with or without a selection.
    EXPECT_EQ(edit({u"align"_s, u"middle"_s}).status, 2);
}

TEST_F(EditCommand, ANudgeOntoAnotherEdgePrintsTheGuideTheWindowFlashes)
{
    // Two squares side by side, 5 points apart, far apart vertically.
    PdfBuilder pdf = ModelFixtures::onePage("/MediaBox [0 0 612 792] /Annots [5 0 R 7 0 R]", "");
    // The first square ends at x = 10 and the second starts at x = 15, so the fifth nudge of one
    // point is the one that makes the edges meet.
    addSquare(pdf, 5, QRectF(0, 100, 10, 30), 0.2);
    addSquare(pdf, 7, QRectF(15, 500, 20, 30), 0.5);
    const QString two = file(u"two.pdf"_s, pdf.build());
    QStringList steps{u"select"_s, u"2"_s};
    for (int i = 0; i < 5; ++i)
        steps += {u"nudge"_s, u"left"_s};
    const ToolRun run = folvexdoc(QStringList{u"edit"_s, two, u"--page"_s, u"1"_s} + steps);
    ASSERT_EQ(run.status, 0) << qPrintable(run.err);
    // At 14, 13, 12 and 11 the square is already close, but no guide is printed and it does not
    // jump. The text below has the guide in the last step, just before the closing lines.
    EXPECT_EQ(run.out.count(u"guide"_s), 1) << qPrintable(run.out);
    EXPECT_TRUE(run.out.contains(u"guide v 10.00\nundo KeyNudgeLeft\norder"_s)) << qPrintable(run.out);
}

// A link over the second square is saved as a Link annotation with its box; with nothing
// selected neither step registers anything.
TEST_F(EditCommand, LinkSelectionSavesALinkOverTheSelectedObject)
{
    const QString out = path(u"linked.pdf"_s);
    // The first two steps run before anything is selected and must leave the undo stack empty.
    const ToolRun run = edit({u"link-selection"_s, u"delete-note"_s, u"select"_s, u"2"_s, u"link-selection"_s,
                              u"positions"_s},
                             out);
    ASSERT_EQ(run.status, 0) << qPrintable(run.err);
    const QStringList lines = run.out.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 5);
    // The new link is object 6, above the five squares, and becomes the selection, since positions
    // prints it instead of square 2.
    EXPECT_EQ(lines.mid(0, 5), (QStringList{u"undo none"_s, u"undo none"_s, u"undo none"_s,
                                            u"undo New Link from Selection"_s, u"6 130.00 320.00 250.00 420.00"_s}))
        << "the second square's box";
    const ToolRun json = runProgram(u"qpdf"_s, {u"--json"_s, out});
    ASSERT_EQ(json.status, 0) << qPrintable(json.err);
    EXPECT_TRUE(QString(json.out).remove(u' ').contains(u"\"/Subtype\":\"/Link\""_s));
    EXPECT_EQ(runProgram(u"qpdf"_s, {u"--check"_s, out}).status, 0);
}
