/*
 * Runs the folvexdoc tool on small PDFs and checks both what it prints and what it writes. The
 * tests save an input file, pass it to the tool with a list of steps, and split the printed lines
 * into fields. Written files are then examined with qpdf or rendered to an image, so the result is
 * judged by other PDF software. Tests that need such a program are skipped when it is absent, and
 * the last one when the corpus is.
 */
#include "model/ModelFixtures.h"
#include "model/ToolProcess.h"
#include "support/PdfBuilder.h"
#include "support/TestCorpus.h"

#include <QDate>
#include <QImage>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class NoteCommandsTest : public FolderTest
{
};

// The rectangle sticks out past the left and top of the page on purpose, to show how the note is
// brought back in.
const QByteArray kNote = "<< /Type /Annot /Subtype /Text /Rect [-10 800 14 820] >>";
// The quadrilateral lists the two upper corners before the two lower ones. /F 4 is the Print flag,
// which marks the annotation for printing.
const QByteArray kHighlight = "<< /Type /Annot /Subtype /Highlight /F 4 /Rect [100 400 300 440] "
                              "/QuadPoints [100 440 300 440 100 400 300 400] /C [1 1 0] >>";

TEST_F(NoteCommandsTest, NoteStepsWriteTextAuthorDateAndPopup)
{
    if (!have(u"qpdf"_s))
        GTEST_SKIP() << "needs qpdf";
    const QString source = file(u"in.pdf"_s, ModelFixtures::pageWithAnnotations({kNote}));
    // The note is pushed inside the page without changing its size of 24 by 20: the left edge goes
    // from -10 to 0 and the top from 820 to 792, which puts the bottom at 772.
    EXPECT_EQ(folvexdoc({u"imprints"_s, source}).out.section(u'\t', 3, 6), u"0.00\t772.00\t24.00\t792.00"_s);

    const QString out = path(u"out.pdf"_s);
    // The steps run in the order given, within one run of the tool, and the result is saved to the
    // -o file.
    const ToolRun run = folvexdoc({u"note"_s, source, u"-o"_s, out, u"--page"_s, u"1"_s, u"--index"_s, u"1"_s,
                                   u"--no-name"_s, u"open"_s, u"type"_s, u"hello"_s, u"move"_s, u"40"_s, u"-30"_s,
                                   u"close"_s});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    const QStringList lines = run.out.split(u'\n', Qt::SkipEmptyParts);
    // The four steps account for the first four lines; contents, author, pop-up state and number
    // of changes follow.
    ASSERT_EQ(lines.size(), 8);
    // The four numbers are two opposite corners, not a corner and a size. They start at field 2,
    // after two leading words.
    const auto rectOf = [](const QString &line, int from) {
        const QStringList parts = line.split(u' ');
        return QRectF(QPointF(parts[from].toDouble(), parts[from + 1].toDouble()),
                      QPointF(parts[from + 2].toDouble(), parts[from + 3].toDouble()));
    };
    // Compared with the line printed on opening, so the test holds wherever the window is first
    // placed.
    EXPECT_EQ(rectOf(lines[2], 2), rectOf(lines[0], 2).translated(40, -30));
    EXPECT_TRUE(lines[3].startsWith(u"window hidden"_s));
    EXPECT_EQ(lines[4], u"contents hello"_s);
    EXPECT_EQ(lines[5], u"author "_s);
    EXPECT_TRUE(lines[6].endsWith(u" closed"_s));
    // Only the typed text is an edit; opening, moving and closing only keep the window's state.
    EXPECT_EQ(lines[7], u"changed 1"_s);
    EXPECT_TRUE(qpdfFindsNoErrors(out));
    // The annotation is object 20 in the input and keeps that number in the output, which lets
    // qpdf show it directly.
    const QString saved = toolOutput(u"qpdf"_s, {u"--show-object=20"_s, out});
    EXPECT_TRUE(saved.contains(u"/Contents (hello)"_s)) << saved.toStdString();
    EXPECT_TRUE(saved.contains(u"/T ()"_s));
    // Only the day is compared, because the time of the run cannot be known here.
    EXPECT_TRUE(saved.contains(u"/M (D:"_s + QDate::currentDate().toString(u"yyyyMMdd"_s)));

    // Lock and unlock are the Locked flag; the list reads it back.
    const QString locked = path(u"locked.pdf"_s);
    folvexdoc({u"note"_s, source, u"-o"_s, locked, u"--page"_s, u"1"_s, u"--index"_s, u"1"_s, u"lock"_s});
    // The source note has no /F, so the value is the Locked bit alone, 128.
    EXPECT_TRUE(toolOutput(u"qpdf"_s, {u"--show-object=20"_s, locked}).contains(u"/F 128"_s));
    EXPECT_EQ(folvexdoc({u"annots"_s, locked}).out, u"1\t1\tRZPDFAnnotationText\tText\tyes\tnormal\tyes\tnone\t\n"_s);
}

TEST_F(NoteCommandsTest, HighlightWithoutAppearancePrintsTranslucentYellow)
{
    if (!have(u"pdftoppm"_s))
        GTEST_SKIP() << "needs pdftoppm";
    const QString source = file(u"in.pdf"_s, ModelFixtures::pageWithAnnotations({kHighlight}));
    EXPECT_TRUE(folvexdoc({u"annots"_s, source}).out.startsWith(u"1\t1\tRZPDFAnnotationMarkup\tHighlight\tno\tdarken\tno\t"_s));
    const QString out = path(u"out.pdf"_s);
    ASSERT_EQ(folvexdoc({u"print-doc"_s, source, u"-o"_s, out}).status, 0);
    // At 72 dots per inch one pixel is one point, so page coordinates can be used as pixel
    // positions.
    const QImage sheet = firstPageRender(out, path(u"sheet"_s), 72);
    ASSERT_EQ(sheet.size(), QSize(612, 792));
    // Image rows count downwards, so y 420 on the page is row 372. The point is the middle of the
    // highlight, which spans 100 to 300 and 400 to 440.
    const QColor centre = sheet.pixelColor(200, 792 - 420);
    EXPECT_NEAR(centre.red(), 255, 8);
    EXPECT_NEAR(centre.green(), 255, 8);
    // Yellow has no blue, so what remains comes from the white paper: 255 × 0.6 = 153, meaning an
    // opacity of 0.4.
    EXPECT_NEAR(centre.blue(), 153, 8);
}

// A /Popup naming a square, or a pop-up listed on another page, is no pop-up of the note: the
// list shows none, and the note window opens with a pop-up of its own that the save links,
// leaving the square and the other page's pop-up as they were.
TEST_F(NoteCommandsTest, PopupsOfAnotherKindOrPageAreIgnored)
{
    if (!have(u"qpdf"_s))
        GTEST_SKIP() << "needs qpdf";
    PdfBuilder pdf = PdfBuilder::withPages(2);
    pdf.set(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [10 0 R 11 0 R 12 0 R] >>");
    pdf.set(6, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [13 0 R] >>");
    pdf.set(10, "<< /Type /Annot /Subtype /Text /Rect [100 700 124 720] /Contents (one) /Popup 11 0 R >>");
    pdf.set(11, "<< /Type /Annot /Subtype /Square /Rect [200 600 300 650] /C [1 0 0] >>");
    pdf.set(12, "<< /Type /Annot /Subtype /Text /Rect [100 500 124 520] /Contents (two) /Popup 13 0 R >>");
    // The pop-up names object 12 as its parent but is listed on the second page, so the link alone
    // must not be enough.
    pdf.set(13, "<< /Type /Annot /Subtype /Popup /Rect [300 300 500 400] /Parent 12 0 R /Open true >>");
    const QString source = file(u"in.pdf"_s, pdf.build());
    const ToolRun listed = folvexdoc({u"annots"_s, source});
    // Numbering starts at 1 on each page and counts every annotation. The square takes 2, so the
    // notes are 1 and 3, the indexes used in the loop below.
    EXPECT_EQ(listed.out, u"1\t1\tRZPDFAnnotationText\tText\tno\tnormal\tyes\tnone\tone\n"
                          "1\t2\tRZPDFAnnotationShape\tSquare\tno\tnormal\tno\tnone\t\n"
                          "1\t3\tRZPDFAnnotationText\tText\tno\tnormal\tyes\tnone\ttwo\n"
                          "2\t1\tRZPDFAnnotationPopup\tPopup\tno\tnormal\tno\tnone\t\n"_s);
    // Both rejected entries are reported in a single message.
    EXPECT_EQ(listed.err.count(u"Ignored 2 /Popup entries"_s), 1) << qPrintable(listed.err);

    // Both rounds start from the untouched source and overwrite the same output, so each result
    // shows the effect of one note alone.
    for (const char *index : {"1", "3"}) {
        const QString out = path(u"out.pdf"_s);
        const ToolRun run = folvexdoc({u"note"_s, source, u"-o"_s, out, u"--page"_s, u"1"_s, u"--index"_s,
                                       QString::fromLatin1(index), u"open"_s, u"type"_s, u"!"_s, u"close"_s});
        ASSERT_EQ(run.status, 0) << qPrintable(run.err);
        EXPECT_TRUE(run.out.contains(u"\npopup "_s) && !run.out.contains(u"popup none"_s)) << qPrintable(run.out);
        // The window opens with the note's text selected, so typing replaces it.
        EXPECT_TRUE(run.out.contains(u"\ncontents !\n"_s)) << qPrintable(run.out);
        EXPECT_TRUE(qpdfFindsNoErrors(out));
        const QString json = toolOutput(u"qpdf"_s, {u"--json"_s, u"--json-key=qpdf"_s, out});
        // One pop-up is the original from the second page, the other was created for the note
        // opened in this round.
        EXPECT_EQ(json.count(u"\"/Subtype\": \"/Popup\""_s), 2) << index;
        EXPECT_EQ(json.count(u"\"/Subtype\": \"/Square\""_s), 1) << index;
    }
}

// A markup lists the words other readers find inside its quadrilaterals, the one its edge
// cuts through included (pdftotext reads "hnique for dynam" there).
TEST_F(NoteCommandsTest, MarkupListsTheWordsItCovers)
{
    SKIP_WITHOUT_CORPUS();
    const QString source = TestCorpus::filePath(u"pdfjs__test_pdfs_tracemonkey_with_annotations.pdf"_s);
    const QStringList rows = folvexdoc({u"annots"_s, source, u"--page"_s, u"1"_s}).out.split(u'\n');
    const auto highlight = std::find_if(rows.cbegin(), rows.cend(), [](const QString &row) {
        return row.section(u'\t', 3, 3) == u"Highlight"_s;
    });
    // Without this check a list lacking a highlight would make the next line dereference the end
    // iterator.
    ASSERT_NE(highlight, rows.cend());
    // Taking everything from field 8 onwards keeps the whole text, even if it contained a tab.
    EXPECT_EQ(highlight->section(u'\t', 8), u"hnique for dynam"_s);
}

} // namespace
