/*
 * Drives the tool's text box commands on a one-page PDF that is built afresh for each test.
 * addText writes a box into a new file, later commands edit or transform that file, and textOf
 * reads back the stored text and its translucent ranges. pdftotext and qpdf judge the same files
 * from outside, so both the stored rich text and the drawn page are covered. The tests also rely
 * on the exit status: 0 for success, 1 when no text box is at the given index, 2 for bad
 * arguments.
 */
#include "ModelFixtures.h"
#include "support/PdfBuilder.h"
#include "support/TestCorpus.h"
#include "ToolProcess.h"

#include <QFile>
#include <QPointF>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A word's box from `pdftotext -bbox`, in imprint space of a 792-point-high page.
struct Word
{
    QString text;
    // y0 is the lower edge and y1 the upper, because words() flips the axis. On a 792-point page,
    // yMin 80 and yMax 100 become y1 712 and y0 692.
    double x0, y0, x1, y1;
    QPointF centre() const { return {(x0 + x1) / 2, (y0 + y1) / 2}; }
};

// The words `pdftotext -bbox` finds beside the fixture page's own text.
QList<Word> words(const QString &pdf, const QStringList &wanted, double pageHeight = 792)
{
    // Captures 1 to 4 are the edges in the order xMin, yMin, xMax, yMax, and 5 is the word. The
    // word is compared as it stands in the markup, so wanted words must not hold characters that
    // HTML escapes.
    static const QRegularExpression pattern(
        uR"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"_s);
    QList<Word> found;
    const QString out = toolOutput(u"pdftotext"_s, {u"-bbox"_s, pdf, u"-"_s});
    for (auto it = pattern.globalMatch(out); it.hasNext();) {
        const auto m = it.next();
        // Only whole words match, and repeated words are all kept in output order. Callers
        // therefore check the count before they index the list.
        if (wanted.contains(m.captured(5)))
            found.append({m.captured(5), m.captured(1).toDouble(), pageHeight - m.captured(4).toDouble(),
                      m.captured(3).toDouble(), pageHeight - m.captured(2).toDouble()});
    }
    return found;
}

// Gives each test its own in.pdf and the two helpers that write a text box and read one back.
class TextBoxCommands : public FolderTest
{
protected:
    void SetUp() override
    {
        // A skip or a failed assertion in SetUp keeps the test body from running, so the tests
        // need not check for the tools or the input again.
        if (!have(u"pdftotext"_s) || !have(u"qpdf"_s))
            GTEST_SKIP() << "needs pdftotext and qpdf";
        // The file is closed when this local object is destroyed at the end of SetUp, so its
        // content is complete before a test starts the tool on it.
        QFile out(path(u"in.pdf"_s));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(PdfBuilder::withPages(1).build());
    }
    // Adds a box on page 1. The output is a bare name inside the test folder, whereas the input is
    // a full path; leaving it empty selects the fixture's in.pdf. The options in more are appended
    // last.
    ToolRun addText(const QString &out, const QStringList &more, const QString &in = {}) const
    {
        return folvexdoc(QStringList{u"add-text"_s, in.isEmpty() ? path(u"in.pdf"_s) : in, u"-o"_s, path(out),
                                     u"--page"_s, u"1"_s}
                         + more);
    }
    // Returns what text-of prints for the first imprint on page 1: a "text" line and an "alpha"
    // line. The exit status is not looked at, so a failed run shows up as a mismatch in the
    // caller's comparison.
    QString textOf(const QString &name) const
    {
        return folvexdoc({u"text-of"_s, path(name), u"--page"_s, u"1"_s, u"--index"_s, u"1"_s}).out;
    }
};

TEST_F(TextBoxCommands, AddedTextIsRealTextAndStoresItsRichText)
{
    const ToolRun added = addText(u"t.pdf"_s, {u"--at"_s, u"100"_s, u"700"_s, u"--text"_s, u"Folvex Grüße 4711"_s});
    ASSERT_EQ(added.status, 0) << added.err.toStdString();
    // Only the left edge of the box is pinned, at the 100 given to --at. The remaining numbers
    // depend on the font in use.
    EXPECT_TRUE(added.out.startsWith(u"added 1 1 100.00 "_s)) << added.out.toStdString();
    EXPECT_TRUE(qpdfFindsNoErrors(path(u"t.pdf"_s)));
    EXPECT_TRUE(toolOutput(u"pdftotext"_s, {path(u"t.pdf"_s), u"-"_s}).contains(u"Folvex Grüße 4711"_s));
    EXPECT_TRUE(folvexdoc({u"imprints"_s, path(u"t.pdf"_s)}).out.contains(u"\tRZPDFTextImprint\t"_s));
    const QString dictionary
        = folvexdoc({u"imprint-dict"_s, path(u"t.pdf"_s), u"--page"_s, u"1"_s, u"--index"_s, u"1"_s}).out;
    QStringList keys;
    for (const QString &line : dictionary.split(u'\n', Qt::SkipEmptyParts))
        keys.append(line.section(u'\t', 0, 0));
    // The whole list is compared, so an additional stored key or another order fails as well.
    EXPECT_EQ(keys, (QStringList{u"alphaString"_s, u"controlPoints"_s, u"locked"_s, u"textData"_s}));
    // "{\rtf" in hex.
    EXPECT_TRUE(dictionary.contains(u"textData\tdata\t7b5c727466"_s));
    // Without a translucent run the alpha line holds nothing after its space.
    EXPECT_EQ(textOf(u"t.pdf"_s), u"text Folvex Grüße 4711\nalpha \n"_s);
}

// Commands that lay a text box out again get fonts without a screen.
TEST_F(TextBoxCommands, CommandsThatLayOutATextBoxRunWithoutAScreen)
{
    ASSERT_EQ(addText(u"t.pdf"_s, {u"--at"_s, u"100"_s, u"700"_s, u"--text"_s, u"Folvex"_s}).status, 0);
    const QString in = path(u"t.pdf"_s);
    // Each case reads the same t.pdf and writes a file of its own, so none depends on the result
    // of another. The text must come through unchanged whether the page is rotated, the box is
    // deleted and restored, or the box is turned or scaled.
    const struct
    {
        QString out;
        QStringList arguments;
    } cases[] = {
        {u"rotated.pdf"_s, {u"rotate"_s, in, u"--page"_s, u"1"_s, u"--by"_s, u"90"_s}},
        {u"undone.pdf"_s, {u"delete"_s, in, u"--page"_s, u"1"_s, u"--index"_s, u"1"_s, u"--undo"_s}},
        {u"turned.pdf"_s, {u"transform"_s, in, u"--page"_s, u"1"_s, u"--index"_s, u"1"_s, u"--rotate"_s, u"30"_s}},
        {u"scaled.pdf"_s, {u"transform"_s, in, u"--page"_s, u"1"_s, u"--index"_s, u"1"_s, u"--scale"_s, u"2"_s, u"2"_s}},
    };
    for (const auto &c : cases) {
        const ToolRun run = folvexdoc(c.arguments + QStringList{u"-o"_s, path(c.out)});
        ASSERT_EQ(run.status, 0) << qPrintable(c.out) << run.err.toStdString();
        EXPECT_TRUE(qpdfFindsNoErrors(path(c.out))) << qPrintable(c.out);
        EXPECT_EQ(textOf(c.out), u"text Folvex\nalpha \n"_s) << qPrintable(c.out);
    }
}

TEST_F(TextBoxCommands, MissingFontFallsBackAndBadArgumentsAreRefused)
{
    // An unknown font is no error: the box is still written, and its text can be extracted.
    ASSERT_EQ(addText(u"f.pdf"_s, {u"--at"_s, u"100"_s, u"700"_s, u"--font"_s, u"No Such Font Folvex"_s,
                                   u"--size"_s, u"20"_s, u"--align"_s, u"right"_s, u"--text"_s, u"Fallback"_s})
                  .status,
              0);
    EXPECT_TRUE(toolOutput(u"pdftotext"_s, {path(u"f.pdf"_s), u"-"_s}).contains(u"Fallback"_s));
    // Each row breaks one rule: a size of zero, an unknown alignment, an unknown colour, a
    // fractional comb count, a negative width, and no text at all.
    const QStringList bad[] = {
        {u"--at"_s, u"1"_s, u"1"_s, u"--text"_s, u"x"_s, u"--size"_s, u"0"_s},
        {u"--at"_s, u"1"_s, u"1"_s, u"--text"_s, u"x"_s, u"--align"_s, u"middle"_s},
        {u"--at"_s, u"1"_s, u"1"_s, u"--text"_s, u"x"_s, u"--color"_s, u"nocolour"_s},
        {u"--at"_s, u"1"_s, u"1"_s, u"--text"_s, u"x"_s, u"--comb"_s, u"2.5"_s},
        {u"--at"_s, u"1"_s, u"1"_s, u"--text"_s, u"x"_s, u"--width"_s, u"-4"_s},
        {u"--at"_s, u"1"_s, u"1"_s},
    };
    for (const QStringList &arguments : bad)
        EXPECT_EQ(addText(u"bad.pdf"_s, arguments).status, 2) << arguments.join(u' ').toStdString();
    // The refused calls share one output name, so a single check afterwards shows that none of
    // them left a file.
    EXPECT_FALSE(QFile::exists(path(u"bad.pdf"_s)));
    // A page without a text box at that index.
    EXPECT_EQ(folvexdoc({u"text-of"_s, path(u"in.pdf"_s), u"--page"_s, u"1"_s, u"--index"_s, u"1"_s}).status, 1);
}

TEST_F(TextBoxCommands, EditingReplacesAWordAndTypesAtTheLineStart)
{
    ASSERT_EQ(addText(u"t.pdf"_s, {u"--at"_s, u"100"_s, u"700"_s, u"--text"_s, u"Folvex Grüße 4711"_s}).status, 0);
    // The word's place depends on the font, so the click position is measured in the written PDF.
    // words() has already turned it into bottom-up page coordinates.
    const auto found = words(path(u"t.pdf"_s), {u"Grüße"_s});
    ASSERT_EQ(found.size(), 1);
    const QPointF centre = found.at(0).centre();
    // The steps run from left to right. The 2 after the coordinates makes a double click, which
    // selects the word; typing replaces it, giving "Folvex ZED 4711"; Home moves to the line
    // start, where X is inserted.
    const ToolRun edited = folvexdoc({u"edit-text"_s, path(u"t.pdf"_s), u"-o"_s, path(u"e.pdf"_s), u"--page"_s,
                                         u"1"_s, u"--index"_s, u"1"_s, u"click"_s, QString::number(centre.x()),
                                         QString::number(centre.y()), u"2"_s, u"type"_s, u"ZED"_s, u"key"_s,
                                         u"Home"_s, u"type"_s, u"X"_s});
    ASSERT_EQ(edited.status, 0) << edited.err.toStdString();
    EXPECT_TRUE(edited.out.startsWith(u"text XFolvex ZED 4711\nbox 100.00 "_s)) << edited.out.toStdString();
    EXPECT_TRUE(toolOutput(u"pdftotext"_s, {path(u"e.pdf"_s), u"-"_s}).contains(u"XFolvex ZED 4711"_s));
    EXPECT_EQ(textOf(u"e.pdf"_s), u"text XFolvex ZED 4711\nalpha \n"_s);

    // A step list the session does not know is a usage error.
    EXPECT_EQ(folvexdoc({u"edit-text"_s, path(u"t.pdf"_s), u"-o"_s, path(u"f.pdf"_s), u"--page"_s, u"1"_s,
                         u"--index"_s, u"1"_s, u"key"_s, u"Escape"_s})
                  .status,
              2);
}

TEST_F(TextBoxCommands, TranslucentRunSurvivesAReload)
{
    ASSERT_EQ(addText(u"a.pdf"_s, {u"--at"_s, u"100"_s, u"700"_s, u"--text"_s, u"Hello world"_s, u"--color"_s,
                                   u"red"_s, u"--alpha"_s, u"0.5"_s, u"--range"_s, u"0,5"_s})
                  .status,
              0);
    // The range 0,5 covers "Hello". It is printed back with its alpha to two decimals.
    EXPECT_EQ(textOf(u"a.pdf"_s), u"text Hello world\nalpha 0,5,0.50\n"_s);
    // Editing elsewhere keeps the run.
    ASSERT_EQ(folvexdoc({u"edit-text"_s, path(u"a.pdf"_s), u"-o"_s, path(u"b.pdf"_s), u"--page"_s, u"1"_s,
                         u"--index"_s, u"1"_s, u"click"_s, u"300"_s, u"690"_s, u"type"_s, u"!"_s})
                  .status,
              0);
    EXPECT_EQ(textOf(u"b.pdf"_s), u"text Hello world!\nalpha 0,5,0.50\n"_s);
    // The range 1,5 reaches past the two characters of "ab" and is refused instead of being cut
    // short.
    EXPECT_EQ(addText(u"c.pdf"_s, {u"--at"_s, u"0"_s, u"0"_s, u"--text"_s, u"ab"_s, u"--alpha"_s, u"0.5"_s,
                                   u"--range"_s, u"1,5"_s})
                  .status,
              2);
}

TEST_F(TextBoxCommands, CombedLettersSitInTheMiddleOfTheirCells)
{
    // Five cells over 100 points are 20 points each, starting at x 100. A sits in the first,
    // centred at 110; the space uses up the second; B sits in the third, from 140 to 160, centred
    // at 150.
    ASSERT_EQ(addText(u"c.pdf"_s, {u"--at"_s, u"100"_s, u"700"_s, u"--comb"_s, u"5"_s, u"--width"_s, u"100"_s,
                                   u"--text"_s, u"A B"_s})
                  .status,
              0);
    const auto found = words(path(u"c.pdf"_s), {u"A"_s, u"B"_s});
    ASSERT_EQ(found.size(), 2);
    EXPECT_NEAR(found.at(0).centre().x(), 110, 2);
    EXPECT_NEAR(found.at(1).centre().x(), 150, 2);
}

TEST_F(TextBoxCommands, TurnedBoxIsTallerThanWideAndStillExtracts)
{
    const ToolRun added = addText(u"r.pdf"_s, {u"--at"_s, u"100"_s, u"400"_s, u"--rotate"_s, u"90"_s, u"--text"_s,
                                                  u"Turned text"_s});
    ASSERT_EQ(added.status, 0);
    const QStringList box = added.out.trimmed().split(u' ');
    // Fields 3 to 6 are the box edges: left, bottom, right, top. The count is asserted first
    // because at() needs those positions to exist.
    ASSERT_EQ(box.size(), 7);
    // Height against width: unturned, this single line would be wider than it is high.
    EXPECT_GT(box.at(6).toDouble() - box.at(4).toDouble(), box.at(5).toDouble() - box.at(3).toDouble());
    EXPECT_TRUE(toolOutput(u"pdftotext"_s, {path(u"r.pdf"_s), u"-"_s}).contains(u"Turned text"_s));
}

TEST_F(TextBoxCommands, RealFilesTakeTextBoxes)
{
    SKIP_WITHOUT_CORPUS();
    // Counts only files that took a text box. Files that are skipped do not use up the limit of
    // three, and the name order keeps the choice the same from run to run.
    int tried = 0;
    const QStringList names = TestCorpus::folder().entryList({u"pdfcpu__*.pdf"_s}, QDir::Files, QDir::Name);
    for (const QString &name : names) {
        const QString file = TestCorpus::filePath(name);
        if (tried == 3)
            break;
        // A file that qpdf already complains about is passed over, since errors found afterwards
        // could not be put down to the added box.
        if (!qpdfFindsNoErrors(file))
            continue;
        const ToolRun added = addText(u"real.pdf"_s, {u"--at"_s, u"72"_s, u"72"_s, u"--text"_s,
                                                         u"Folvex Grüße 4711"_s}, file);
        if (added.status != 0)
            continue;
        ++tried;
        EXPECT_TRUE(qpdfFindsNoErrors(path(u"real.pdf"_s))) << file.toStdString();
        EXPECT_TRUE(toolOutput(u"pdftotext"_s, {u"-f"_s, u"1"_s, u"-l"_s, u"1"_s, path(u"real.pdf"_s), u"-"_s})
                        .contains(u"Grüße 4711"_s))
            << file.toStdString();
    }
    // Without this the test would pass even if every file had been skipped.
    EXPECT_GT(tried, 0);
}

} // namespace
