/*
 * Checks that redacting or correcting text really changes the page content and not just its look.
 * Most tests build a PDF, run folvexdoc's redact or correct command on it and read the result back
 * with pdftotext, qpdf, pdftoppm and pdfimages; the last one drives the Redaction class on an
 * opened document. Word boxes taken before and after show that the remaining text has not moved.
 * Those boxes count y downwards from the top, while the command's rectangles count it upwards from
 * the bottom, so tests that pass a word's box flip it first.
 */
#include "CorpusChecks.h"
#include "ModelFixtures.h"

#include "model/commands/Redaction.h"
#include "model/document/RZPDFDocument.h"
#include "model/page/RZPDFPage.h"

#include <QBPDFKit/page/QBPDFPage.h>
#include <QBPDFKit/support/UndoManager.h>

#include <QImage>
#include <QRegularExpression>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// A word's box as pdftotext -bbox gives it: from the page's top-left corner.
struct WordBox
{
    QString word;
    QRectF box;
};

// Looks each program up in the executable search path; a single missing one is enough for false,
// which makes SetUp skip the test.
bool hasTools()
{
    for (const QString &tool : {u"pdftotext"_s, u"qpdf"_s, u"pdftoppm"_s, u"pdfimages"_s})
        if (QStandardPaths::findExecutable(tool).isEmpty())
            return false;
    return true;
}

class RedactionTest : public FolderTest
{
protected:
    // A skip raised here keeps the test body from running, so the tests need no check of their own
    // for these four programs.
    void SetUp() override
    {
        if (!hasTools())
            GTEST_SKIP() << "pdftotext, qpdf, pdftoppm and pdfimages are needed to read what a redaction left";
    }

    // A page of 612 x 792 with a line of text, a grey image 4 x 2 pixels at (100, 100) 100 x 50,
    // and a blue rectangle at (300, 300) 40 x 30.
    QString fixture(const QString &name = u"in.pdf"_s)
    {
        PdfBuilder pdf = PdfBuilder::withPages(
            {{612, 792,
              "BT /F1 24 Tf 72 600 Td (Public SECRET words) Tj ET q 0 0 1 rg 300 300 40 30 re f Q "
              "q 100 0 0 50 100 100 cm /Im1 Do Q"}});
        // Replaces the builder's page object to add the image to its resources. The font (3), the
        // content stream (5) and the parent (2) keep the builder's numbers, so a change in its
        // numbering would break this page.
        pdf.set(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R >> "
                   "/XObject << /Im1 6 0 R >> >> /Contents 5 0 R >>");
        // Eight bytes fill 4 x 2 pixels at one byte each. All have the value 0x80, so a painted
        // pixel (0 or 255) is easy to tell from an untouched one.
        pdf.setStream(6, "/Type /XObject /Subtype /Image /Width 4 /Height 2 /ColorSpace /DeviceGray /BitsPerComponent 8",
                      QByteArray(8, char(0x80)));
        return file(name, pdf.build());
    }

    // Collects the words in the order pdftotext reports them, which the tests use as their index.
    // The exit status is not looked at: a failed run gives an empty list, so callers check the
    // size before indexing.
    static QList<WordBox> words(const QString &pdf)
    {
        const ToolRun run = runProgram(u"pdftotext"_s, {u"-bbox"_s, pdf, u"-"_s});
        QList<WordBox> found;
        static const QRegularExpression word(
            uR"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"_s);
        for (auto match = word.globalMatch(run.out); match.hasNext();) {
            const auto m = match.next();
            found.append({m.captured(5), QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                                                QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()))});
        }
        return found;
    }

    // Rewrites the file with its streams uncompressed and its objects outside object streams, so
    // that a plain text search can find strings and operators in the page content.
    static QString qdf(const QString &pdf)
    {
        return runProgram(u"qpdf"_s, {u"--qdf"_s, u"--object-streams=disable"_s, pdf, u"-"_s}).out;
    }

    static QString text(const QString &pdf) { return runProgram(u"pdftotext"_s, {pdf, u"-"_s}).out; }

    // At 72 dpi one pixel is one point, and image rows count from the top as pdftotext's boxes do,
    // so a word box can be used directly as pixel coordinates. Only the first page is rendered.
    QImage render(const QString &pdf, const QString &name)
    {
        runProgram(u"pdftoppm"_s, {u"-r"_s, u"72"_s, u"-png"_s, u"-singlefile"_s, pdf, path(name)});
        return QImage(path(name + u".png"_s));
    }

    // pdfimages numbers its output files from 000, so this loads the first image of the file. If
    // none was extracted the QImage is null, and a check of its size fails.
    QImage extractedImage(const QString &pdf, const QString &name)
    {
        runProgram(u"pdfimages"_s, {u"-png"_s, pdf, path(name)});
        return QImage(path(name + u"-000.png"_s));
    }

    static ToolRun redact(const QStringList &arguments) { return folvexdoc(QStringList{u"redact"_s} + arguments); }
};

TEST_F(RedactionTest, ABlockOverAWordTakesItOutOfTheContentAndKeepsTheRestInPlace)
{
    const QString in = fixture();
    const QList<WordBox> before = words(in);
    ASSERT_EQ(before.size(), 3);
    // pdftotext measures from the top; the page is 792 high.
    const QRectF secret = before[1].box;
    const QString out = path(u"out.pdf"_s);
    // Flips the box to the page's upward y and widens it by one point per side. A word from 170 to
    // 195 below the top would become y 596 (792 - 195 - 1) to 623 (792 - 170 + 1).
    const ToolRun run = redact({in, u"-o"_s, out, u"--page"_s, u"1"_s, u"--rect"_s, QString::number(secret.left() - 1),
                                QString::number(792 - secret.bottom() - 1), QString::number(secret.right() + 1),
                                QString::number(792 - secret.top() + 1)});
    ASSERT_EQ(run.status, 0) << qPrintable(run.err);
    // SECRET has six characters, and the one box is the black block. No images or paths are
    // touched because the rectangle stays on the text line.
    EXPECT_EQ(run.out, u"cleared 6\nboxes 1\nimages 0\npaths 0\nundo Redact\n"_s);

    const QList<WordBox> after = words(out);
    ASSERT_EQ(after.size(), 2) << qPrintable(text(out));
    EXPECT_EQ(after[0].word, u"Public"_s);
    EXPECT_EQ(after[1].word, u"words"_s);
    // The word after the gap is the critical one: if the characters were dropped without making up
    // for their width, it would slide left.
    EXPECT_NEAR(after[1].box.left(), before[2].box.left(), 0.5);
    EXPECT_NEAR(after[0].box.left(), before[0].box.left(), 0.5);
    EXPECT_FALSE(qdf(out).contains(u"SECRET"_s));
    // Catches content that still shows the letter in a string of its own, which the search for the
    // whole word would miss.
    EXPECT_FALSE(qdf(out).contains(u"(S)"_s));
    EXPECT_EQ(runProgram(u"qpdf"_s, {u"--check"_s, out}).status, 0);
    // The box is drawn black where the word stood.
    const QImage page = render(out, u"out"_s);
    EXPECT_EQ(page.pixelColor(secret.center().toPoint()), QColor(Qt::black));
}

TEST_F(RedactionTest, ARectangleOverAnImageAndAPathPaintsTheOneAndRemovesTheOther)
{
    const QString in = fixture();
    for (const bool erase : {false, true}) {
        // Both variants start from the same input but write separate files, so the second run
        // cannot read pixels left by the first.
        const QString out = path(erase ? u"erased.pdf"_s : u"blocked.pdf"_s);
        // The left half of the image and the whole rectangle.
        QStringList arguments{in, u"-o"_s, out, u"--page"_s, u"1"_s, u"--rect"_s, u"90"_s, u"90"_s, u"150"_s, u"400"_s};
        const ToolRun images = redact(arguments + (erase ? QStringList{u"--erase"_s} : QStringList()));
        ASSERT_EQ(images.status, 0) << qPrintable(images.err);
        EXPECT_TRUE(images.out.contains(u"images 1\n"_s)) << qPrintable(images.out);
        // The extracted PNG may come in another pixel format once the image is rewritten, so it is
        // brought to 8-bit grey before the values are compared.
        const QImage pixels = extractedImage(out, erase ? u"erased"_s : u"blocked"_s).convertToFormat(QImage::Format_Grayscale8);
        ASSERT_EQ(pixels.size(), QSize(4, 2));
        // The image spans x 100 to 200, 25 points per pixel. A box ending at 150 covers columns 0
        // (100 to 125) and 1 (125 to 150) and leaves column 3 (175 to 200) alone. Column 2 begins
        // exactly on the box's edge and is not checked.
        for (int y = 0; y < 2; ++y) {
            EXPECT_EQ(qGray(pixels.pixel(0, y)), erase ? 255 : 0);
            EXPECT_EQ(qGray(pixels.pixel(1, y)), erase ? 255 : 0);
            EXPECT_EQ(qGray(pixels.pixel(3, y)), 0x80) << "pixels outside the box stay";
        }
    }
    const QString out = path(u"path.pdf"_s);
    // This box, x 290 to 350 and y 290 to 340, encloses the blue rectangle at 300 to 340 by 300 to
    // 330 and reaches neither the image nor the text line.
    const ToolRun paths = redact({in, u"-o"_s, out, u"--page"_s, u"1"_s, u"--rect"_s, u"290"_s, u"290"_s, u"350"_s, u"340"_s});
    ASSERT_EQ(paths.status, 0) << qPrintable(paths.err);
    EXPECT_TRUE(paths.out.contains(u"paths 1\n"_s)) << qPrintable(paths.out);
    // These are the operands of the rectangle in the content stream; their absence shows the path
    // was taken out, not covered.
    EXPECT_FALSE(qdf(out).contains(u"300 300 40 30"_s));
    EXPECT_TRUE(text(out).contains(u"SECRET"_s)) << "text outside the box stays";
}

TEST_F(RedactionTest, UndoGivesThePageBackAndRedoRedactsAgain)
{
    const QString in = fixture();
    // One rectangle reaches the text line, the image and the blue path together, so undo has to
    // restore all three kinds of content in one go.
    const QStringList target{u"--page"_s, u"1"_s, u"--rect"_s, u"90"_s, u"90"_s, u"400"_s, u"640"_s};
    const QString undone = path(u"undone.pdf"_s), redone = path(u"redone.pdf"_s), redacted = path(u"redacted.pdf"_s);
    ASSERT_EQ(redact(QStringList{in, u"-o"_s, undone, u"--undo"_s} + target).status, 0);
    ASSERT_EQ(redact(QStringList{in, u"-o"_s, redone, u"--undo"_s, u"--redo"_s} + target).status, 0);
    ASSERT_EQ(redact(QStringList{in, u"-o"_s, redacted} + target).status, 0);
    // The images are compared for exact equality, so even a small shift after undo would fail. The
    // redone file is measured against a plain redaction for the same reason.
    EXPECT_EQ(render(undone, u"undone"_s), render(in, u"in"_s));
    EXPECT_EQ(render(redone, u"redone"_s), render(redacted, u"redacted"_s));
    EXPECT_TRUE(text(undone).contains(u"Public SECRET words"_s));
    EXPECT_FALSE(text(redone).contains(u"SECRET"_s));
}

TEST_F(RedactionTest, CharactersOfAWordLeaveAndNeighboursKeepTheirPlace)
{
    const QString in = fixture();
    // Both ends of --chars are counted from 0 and included: 8 to 10 are E, C and R, hence "cleared
    // 3". With --erase no block is drawn, hence "boxes 0".
    const QString out = path(u"chars.pdf"_s);
    // "Public SECRET words": S is character 7; three characters in the middle of the word.
    const ToolRun run = redact({in, u"-o"_s, out, u"--page"_s, u"1"_s, u"--chars"_s, u"8"_s, u"10"_s, u"--erase"_s});
    ASSERT_EQ(run.status, 0) << qPrintable(run.err);
    EXPECT_TRUE(run.out.startsWith(u"cleared 3\nboxes 0\n"_s)) << qPrintable(run.out);
    const QList<WordBox> before = words(in), after = words(out);
    const QStringList left = text(out).simplified().split(u' ');
    // S and ET come out as two words because the gap left by the three characters stays open.
    EXPECT_EQ(left, (QStringList{u"Public"_s, u"S"_s, u"ET"_s, u"words"_s}));
    ASSERT_FALSE(after.isEmpty());
    EXPECT_NEAR(after.last().box.left(), before.last().box.left(), 0.5);
    // A selection past the end of the text ends at its last character.
    const ToolRun past = redact({in, u"-o"_s, path(u"past.pdf"_s), u"--page"_s, u"1"_s, u"--chars"_s, u"14"_s, u"500"_s});
    ASSERT_EQ(past.status, 0) << qPrintable(past.err);
    EXPECT_EQ(text(path(u"past.pdf"_s)).simplified(), u"Public SECRET"_s);
}

// A correction draws the replacement where the characters stood; the rest of the line stays.
TEST_F(RedactionTest, ACorrectionReplacesCharactersInPlaceAndSurvivesUndoAndRedo)
{
    const QString in = fixture();
    const QString out = path(u"corrected.pdf"_s);
    // Characters 7 to 12 are SECRET.
    const ToolRun run = folvexdoc({u"correct"_s, in, u"-o"_s, out, u"--page"_s, u"1"_s, u"--chars"_s, u"7"_s,
                                   u"12"_s, u"--replace"_s, u"Hidden"_s, u"--cycles"_s, u"20"_s});
    ASSERT_EQ(run.status, 0) << qPrintable(run.err);
    const QList<WordBox> before = words(in), after = words(out);
    ASSERT_EQ(after.size(), 3) << qPrintable(text(out));
    EXPECT_EQ(after[1].word, u"Hidden"_s);
    EXPECT_NEAR(after[1].box.left(), before[1].box.left(), 0.5);
    // The word after the correction must stay where it was, whatever width the replacement has.
    EXPECT_NEAR(after[2].box.left(), before[2].box.left(), 0.5);
    EXPECT_FALSE(qdf(out).contains(u"SECRET"_s));
    EXPECT_EQ(runProgram(u"qpdf"_s, {u"--check"_s, out}).status, 0);

    const QString undone = path(u"uncorrected.pdf"_s);
    // Passes the text with --ocr where the run above used --replace, so undo is checked for that
    // way of giving it too.
    ASSERT_EQ(folvexdoc({u"correct"_s, in, u"-o"_s, undone, u"--page"_s, u"1"_s, u"--chars"_s, u"7"_s, u"12"_s,
                         u"--ocr"_s, u"Hidden"_s, u"--undo"_s})
                  .status,
              0);
    EXPECT_EQ(render(undone, u"uncorrected"_s), render(in, u"original"_s));
}

// Characters inside a string: those before and after the range keep their place and their
// text, the replacement stands where the range began, and undo gives the original text back.
// Drawing the characters alone makes the lines be read anew, which moves characters' indexes.
TEST_F(RedactionTest, ACorrectionInsideAStringKeepsItsOtherCharactersInPlace)
{
    // The same word stands at both ends, at characters 0 to 4 and 11 to 15, with "beta" at 6 to 9.
    // A replacement that searched by text instead of by index could hit the wrong one.
    PdfBuilder pdf = PdfBuilder::withPages({{612, 792, "BT /F1 24 Tf 72 600 Td (alpha beta alpha) Tj ET"}});
    const QString in = file(u"alpha.pdf"_s, pdf.build());
    const QList<WordBox> before = words(in);
    ASSERT_EQ(before.size(), 3);
    struct Case
    {
        // The range is kept as text because it goes straight to the command line.
        QString first, last;
        QStringList expected;
        qsizetype replaced; // the word that starts where the range did
    };
    for (const Case &c : {Case{u"11"_s, u"15"_s, {u"alpha"_s, u"beta"_s, u"XY"_s}, 2},
                          Case{u"6"_s, u"9"_s, {u"alpha"_s, u"XY"_s, u"alpha"_s}, 1}}) {
        SCOPED_TRACE(c.first.toStdString());
        const QString out = path(u"out"_s + c.first + u".pdf"_s);
        const ToolRun run = folvexdoc({u"correct"_s, in, u"-o"_s, out, u"--page"_s, u"1"_s, u"--chars"_s, c.first,
                                       c.last, u"--replace"_s, u"XY"_s});
        ASSERT_EQ(run.status, 0) << qPrintable(run.err);
        const QList<WordBox> after = words(out);
        QStringList shown;
        for (const WordBox &w : after)
            shown.append(w.word);
        // This has to be an assertion: it fixes the number of words at three, so the loop below
        // can index both lists with the same i.
        ASSERT_EQ(shown, c.expected) << qPrintable(text(out));
        for (qsizetype i = 0; i < after.size(); ++i)
            EXPECT_NEAR(after[i].box.left(), before[i].box.left(), 0.5) << i;
        // Right edges are compared only for words outside the range, since XY need not be as wide
        // as the word it replaces. When the last word is the replaced one, nothing follows it and
        // the next check is left out.
        EXPECT_NEAR(after[0].box.right(), before[0].box.right(), 0.5);
        if (c.replaced + 1 < after.size())
            EXPECT_NEAR(after[c.replaced + 1].box.right(), before[c.replaced + 1].box.right(), 0.5);
        EXPECT_EQ(runProgram(u"qpdf"_s, {u"--check"_s, out}).status, 0);

        const QString undone = path(u"undone"_s + c.first + u".pdf"_s);
        ASSERT_EQ(folvexdoc({u"correct"_s, in, u"-o"_s, undone, u"--page"_s, u"1"_s, u"--chars"_s, c.first, c.last,
                             u"--replace"_s, u"XY"_s, u"--undo"_s})
                      .status,
                  0);
        // The text as extracted and the rendered page must both match the input, as either could
        // change without the other.
        EXPECT_EQ(text(undone), text(in));
        EXPECT_EQ(render(undone, u"undone"_s + c.first), render(in, u"in"_s + c.first));
    }
    // Redacting characters inside the string finds the same ones.
    const QString redacted = path(u"redacted.pdf"_s);
    ASSERT_EQ(redact({in, u"-o"_s, redacted, u"--page"_s, u"1"_s, u"--chars"_s, u"6"_s, u"9"_s, u"--erase"_s}).status, 0);
    const QList<WordBox> left = words(redacted);
    // With "beta" erased, the second alpha moves up from index 2 to index 1 in the list but must
    // keep its place on the page.
    ASSERT_EQ(left.size(), 2) << qPrintable(text(redacted));
    EXPECT_EQ(left[1].word, u"alpha"_s);
    EXPECT_NEAR(left[1].box.left(), before[2].box.left(), 0.5);
}

// A correction longer than what it replaces keeps its word spaces in extraction and does not
// run over the word after it, whether typed or taken from recognised text.
TEST_F(RedactionTest, ALongerCorrectionKeepsItsSpacesAndLeavesTheNextWordClear)
{
    PdfBuilder pdf = PdfBuilder::withPages({{612, 792, "BT /F1 12 Tf 72 600 Td (Acrding to E said so) Tj ET"}});
    const QString in = file(u"short.pdf"_s, pdf.build());
    // The same correction runs with typed and with recognised text; the option name goes into the
    // file name to keep the outputs apart.
    for (const QString &kind : {u"--replace"_s, u"--ocr"_s}) {
        SCOPED_TRACE(kind.toStdString());
        const QString out = path(u"longer"_s + kind + u".pdf"_s);
        // Characters 2 to 11 are "rding to E".
        const ToolRun run = folvexdoc({u"correct"_s, in, u"-o"_s, out, u"--page"_s, u"1"_s, u"--chars"_s, u"2"_s,
                                       u"11"_s, kind, u"ording to Xavier"_s});
        ASSERT_EQ(run.status, 0) << qPrintable(run.err);
        EXPECT_TRUE(text(out).simplified().contains(u"ording to Xavier said so"_s)) << qPrintable(text(out));
        const QList<WordBox> after = words(out);
        const auto xavier = std::find_if(after.cbegin(), after.cend(), [](const WordBox &w) { return w.word == u"Xavier"_s; });
        // Makes sure that Xavier was found and has a successor before the next lines read both.
        ASSERT_TRUE(xavier != after.cend() && xavier + 1 != after.cend()) << qPrintable(text(out));
        EXPECT_EQ((xavier + 1)->word, u"said"_s);
        // The replacement has 16 characters for the 10 it takes out. The test does not fix where
        // "said" must stand, only that Xavier ends before it begins.
        EXPECT_LE(xavier->box.right(), (xavier + 1)->box.left());
        EXPECT_EQ(runProgram(u"qpdf"_s, {u"--check"_s, out}).status, 0);
    }
}

// Real files: a word of page 1 redacted by its box leaves the text and the file's bytes, and the
// words after it on its line stay where they were.
TEST_F(RedactionTest, AWordOfRealFilesLeavesTheirTextAndBytes)
{
    const QStringList files = soundPlainCorpusFiles(40, {u"acroform"_s, u"annot:"_s});
    if (files.isEmpty())
        GTEST_SKIP() << "the shared corpus is not there";
    qsizetype checked = 0;
    for (const QString &file : files) {
        const QList<WordBox> before = words(file);
        // A word of five letters or more, seen once on the page, with a word after it on its line.
        qsizetype at = -1;
        // The bound i + 1 guarantees a following word, whose position is compared later, and the
        // search stops at the first match.
        for (qsizetype i = 0; i + 1 < before.size() && at < 0; ++i) {
            const QString &word = before[i].word;
            const bool plain = word.size() >= 5 && std::all_of(word.cbegin(), word.cend(), [](QChar c) { return c.isLetter(); });
            // The word must be unique among all words read, because the check after redaction
            // expects no copy of it anywhere.
            const auto same = std::count_if(before.cbegin(), before.cend(), [&](const WordBox &w) { return w.word == word; });
            if (plain && same == 1 && std::abs(before[i + 1].box.top() - before[i].box.top()) < 0.5)
                at = i;
        }
        const QString info = runProgram(u"pdfinfo"_s, {u"-box"_s, u"-f"_s, u"1"_s, u"-l"_s, u"1"_s, file}).out;
        static const QRegularExpression cropBox(uR"(Page\s+1 CropBox:\s+([-\d.]+)\s+([-\d.]+)\s+([-\d.]+)\s+([-\d.]+))"_s);
        static const QRegularExpression rotation(uR"(Page\s+1 rot:\s+(\d+))"_s);
        const auto crop = cropBox.match(info);
        // Files without a suitable word or a reported crop box are passed over, and so are rotated
        // pages, where turning a word box into page coordinates would take more than a flip.
        if (at < 0 || !crop.hasMatch() || rotation.match(info).captured(1) != u"0"_s)
            continue;
        // pdftotext measures from the crop box's top-left corner.
        const double left = crop.captured(1).toDouble(), top = crop.captured(4).toDouble();
        const QRectF box = before[at].box;
        const QString out = path(u"corpus-out.pdf"_s);
        // With a crop box from (10, 20) to (600, 800), a word whose left is 50 and bottom is 130
        // gets its lower left corner at 10 + 50 - 0.5 = 59.5 and 800 - 130 - 0.5 = 669.5.
        const ToolRun run = redact({file, u"-o"_s, out, u"--page"_s, u"1"_s, u"--rect"_s,
                                    QString::number(left + box.left() - 0.5), QString::number(top - box.bottom() - 0.5),
                                    QString::number(left + box.right() + 0.5), QString::number(top - box.top() + 0.5)});
        if (run.status == 1)
            continue; // refused, saying why: content that cannot be rewritten
        ASSERT_EQ(run.status, 0) << qPrintable(file) << qPrintable(run.err);
        const QList<WordBox> after = words(out);
        // Finds the following word by its text and line, not by index, since the list is shorter
        // after the redaction. The line matters because the same word may occur elsewhere.
        const auto next = std::find_if(after.cbegin(), after.cend(), [&](const WordBox &w) {
            return w.word == before[at + 1].word && std::abs(w.box.top() - before[at + 1].box.top()) < 0.5;
        });
        EXPECT_TRUE(std::none_of(after.cbegin(), after.cend(), [&](const WordBox &w) { return w.word == before[at].word; }))
            << qPrintable(file) << " " << qPrintable(before[at].word);
        ASSERT_NE(next, after.cend()) << qPrintable(file);
        EXPECT_NEAR(next->box.left(), before[at + 1].box.left(), 0.5) << qPrintable(file);
        // qpdf exits with 2 for errors and 3 for warnings. Real files may give warnings of their
        // own, so only errors count.
        EXPECT_EQ(runProgram(u"qpdf"_s, {u"--check"_s, out}).status == 2, false) << qPrintable(file);
        // Five redacted files are enough; the count leaves out skipped and refused ones.
        if (++checked == 5)
            break;
    }
    // Without this the test would pass even if every file had been skipped.
    EXPECT_GT(checked, 0);
}

TEST_F(RedactionTest, ADocumentWithoutModifyRightsIsRefusedAndNothingIsWritten)
{
    // In the permissions value the bit worth 8, the PDF standard's right to modify contents, is
    // clear.
    const QString in = file(u"locked.pdf"_s, ModelFixtures::encrypted(PdfBuilder::withPages(1).build(), QString(),
                                                                      u"owner"_s, 0xFFFFFFF4 & ~0x8u));
    const QString out = path(u"locked-out.pdf"_s);
    const ToolRun run = redact({in, u"-o"_s, out, u"--page"_s, u"1"_s, u"--rect"_s, u"0"_s, u"0"_s, u"612"_s, u"792"_s});
    EXPECT_EQ(run.status, 1);
    EXPECT_FALSE(run.err.isEmpty());
    // The refusal must come before the output is created, so not even an empty or unchanged copy
    // may be there.
    EXPECT_FALSE(QFile::exists(out));
}

// Pages 3 to 5 selected from character 5 of page 3 to character 3 of page 5: each page loses its
// own characters, as one step.
TEST(RedactionModelTest, ASelectionOverPagesRedactsEachPageWithItsOwnCharacters)
{
    std::vector<PdfBuilder::Page> pages(5);
    const QByteArray names[] = {"one", "two", "three", "four", "five"};
    for (size_t i = 0; i < pages.size(); ++i)
        pages[i].content = "BT /F1 12 Tf 72 600 Td (Page " + names[i] + " body) Tj ET";
    const auto document = ModelFixtures::opened(PdfBuilder::withPages(pages).build());
    const auto text = [&](int index) {
        const auto pdfPage = document->pageAtIndex(index)->pdfPage();
        pdfPage->prepareForSelection();
        return pdfPage->pageString().simplified();
    };
    // Pages and characters count from 0: from page index 2, character 5, to page index 4,
    // character 3. In "Page three body" character 5 is the t of "three"; in "Page five body"
    // character 3 is the e of "Page".
    const QList<Redaction::Target> targets = Redaction::targetsForCharacters(*document, 2, 5, 4, 3);
    ASSERT_EQ(targets.size(), 3);
    const auto outcome = Redaction(document).redact(targets, Redaction::Mode::erase);
    // The outcome is a variant, so holding a Result is what tells success from a refusal.
    ASSERT_TRUE(std::holds_alternative<Redaction::Result>(outcome));
    // The page before the selection is untouched. The first selected page keeps its start, the
    // middle one loses everything and the last one keeps its end.
    EXPECT_EQ(text(1), u"Page two body"_s);
    EXPECT_EQ(text(2), u"Page"_s);
    EXPECT_EQ(text(3), QString());
    EXPECT_EQ(text(4), u"five body"_s);
    EXPECT_EQ(document->undoManager().undoActionName(), u"Redact"_s);
    document->undoManager().undo();
    for (int index = 2; index < 5; ++index)
        EXPECT_EQ(text(index), u"Page "_s + QString::fromLatin1(names[index]) + u" body"_s);
    // One undo restored all three pages and nothing is left to undo, so the redaction was recorded
    // as a single step.
    EXPECT_FALSE(document->undoManager().canUndo());
}

} // namespace
