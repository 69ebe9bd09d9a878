/*
 * Runs the `folvexdoc` commands `search` and `search-act` on PDF files and compares their output
 * with what other readers see. The search test takes its expected word and count from the page
 * text that QBPDFKit reads, then checks each printed row against them. The action tests write a
 * changed copy of a PDF into the test's folder and read it back with pdftotext and qpdf, so the
 * command's own report is not the sole evidence. Inputs are either built in the test, which fixes
 * the exact counts, or taken from a shared corpus, without which those parts are skipped.
 */
#include "model/CorpusChecks.h"
#include "model/ModelFixtures.h"
#include "support/PdfBuilder.h"
#include "support/TestCorpus.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/page/QBPDFPage.h>

#include <QRegularExpression>
#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Counts matches without overlap and whatever the case, the way the search rows are counted: each
// step resumes after the whole match, so "aa" in "aaaa" is found at 0 and 2 and gives 2. `word`
// must not be empty, because the step would then stay in place and the loop would not end.
qsizetype occurrences(const QString &text, const QString &word)
{
    qsizetype count = 0;
    for (qsizetype at = text.indexOf(word, 0, Qt::CaseInsensitive); at >= 0;
         at = text.indexOf(word, at + word.size(), Qt::CaseInsensitive))
        ++count;
    return count;
}

// The most frequent word of four letters or more in the text, lower case.
QString frequentWord(const QString &text)
{
    // The hash has no fixed order, so between equally frequent words the choice can differ from
    // run to run. Callers must not count on a particular word.
    QHash<QString, int> counts;
    // The pattern has no word boundaries: "abc12Defgh" yields "defgh". That suits the test, since
    // `occurrences` finds the word inside longer ones too.
    static const QRegularExpression word(u"[A-Za-z]{4,}"_s);
    for (auto match = word.globalMatch(text); match.hasNext();)
        ++counts[match.next().captured().toLower()];
    QString best;
    // The empty `best` takes the first entry; after that only a strictly higher count replaces it.
    // A text without a match leaves `best` empty, which the caller takes as a reason to pass over
    // the file.
    for (auto entry = counts.cbegin(); entry != counts.cend(); ++entry)
        if (best.isEmpty() || entry.value() > counts.value(best))
            best = entry.key();
    return best;
}

QString pageText(const QString &file)
{
    QString text;
    const auto document = QBPDFDocument::initWithURL(file);
    // The document is tested in the loop condition, so a file that does not open gives an empty
    // text instead of a null access.
    for (quint64 index = 0; document && index < document->pageCount(); ++index)
        text += document->pageAtIndex(index)->pageString();
    return text;
}

TEST(FolvexDocSearchTest, RowsNumberTheWordsOfThePageTextInPageOrderWithTheirContext)
{
    const QStringList files = soundPlainCorpusFiles(6);
    if (files.isEmpty())
        GTEST_SKIP() << "the shared corpus is not there";
    // Counts the files that gave a word to search for. Without the check on it at the end, a
    // corpus of files without usable text would pass with nothing tested.
    int searched = 0;
    for (const QString &file : files) {
        // The page text that Find searches: what the fields show, which text exports add, is not.
        const QString text = pageText(file);
        const QString word = frequentWord(text);
        if (word.isEmpty())
            continue;
        ++searched;
        const ToolRun run = folvexdoc({u"search"_s, file, u"--text"_s, word, u"--rows"_s});
        ASSERT_EQ(run.status, 0) << qPrintable(file + run.err);
        // Skipping empty parts drops the piece after the final newline, which would otherwise
        // count as a row.
        const QStringList lines = run.out.split(u'\n', Qt::SkipEmptyParts);
        ASSERT_GE(lines.size(), 2);
        // The number on the first line starts after six characters. That line and the next are not
        // rows, so a count of 3 goes with five lines.
        const qsizetype count = lines[0].mid(6).toLongLong();
        EXPECT_EQ(count, lines.size() - 2) << qPrintable(file);
        qsizetype textRows = 0;
        int lastPage = 0;
        for (const QString &line : lines.mid(2)) {
            const QStringList fields = line.split(u'\t');
            // The fields are read by position below: 1 is the page, 3 the kind of match and 4 the
            // snippet. The test has to stop here on a short line, before an index runs past the
            // end.
            ASSERT_EQ(fields.size(), 5) << qPrintable(line);
            // Equal pages are allowed because one page can hold several matches; only a step back
            // to an earlier page fails.
            EXPECT_GE(fields[1].toInt(), lastPage) << "rows run in page order";
            lastPage = fields[1].toInt();
            // Rows of other kinds belong to the total count but have no counterpart in the page
            // text, so they are kept out of the comparison with `occurrences`.
            if (fields[3] == u"text"_s)
                ++textRows;
            const QString &snippet = fields[4];
            const qsizetype open = snippet.indexOf(u"<b>"_s);
            const qsizetype close = snippet.indexOf(u"</b>"_s);
            ASSERT_GE(open, 0) << qPrintable(line);
            // The 3 is the length of the opening tag. With the tag at 10 and the closing one at
            // 18, the match is the five characters from 13. It is lowered because `frequentWord`
            // returns lower case while the page may not.
            EXPECT_EQ(snippet.mid(open + 3, close - open - 3).toLower(), word) << qPrintable(line);
            EXPECT_LE(open, 53) << qPrintable(line);
            // The 4 is the length of the closing tag: a snippet of 30 characters with that tag at
            // 18 has 8 characters of context after the match.
            EXPECT_LE(snippet.size() - close - 4, 53) << qPrintable(line);
        }
        EXPECT_EQ(textRows, occurrences(text, word)) << qPrintable(file + u": "_s + word);
    }
    EXPECT_GT(searched, 0);
}

class FolvexDocSearchActTest : public FolderTest
{
protected:
    // A skip here also keeps the test body from running, so the tests can rely on both programs
    // and on `m_in` being written.
    void SetUp() override
    {
        for (const QString &tool : {u"pdftotext"_s, u"qpdf"_s})
            if (QStandardPaths::findExecutable(tool).isEmpty())
                GTEST_SKIP() << "pdftotext and qpdf read what the actions wrote";
        // "alpha" three times on two pages, each word on a line of its own.
        m_in = file(u"in.pdf"_s, PdfBuilder::withPages({{612, 792, "BT /F1 24 Tf 72 600 Td (alpha) Tj 0 -30 Td (beta) Tj "
                                                                   "0 -30 Td (alpha) Tj ET"},
                                                        {612, 792, "BT /F1 24 Tf 72 600 Td (Alpha) Tj ET"}})
                                         .build());
    }

    // Searches `m_in` for "alpha" and writes to `out`, a name inside the test's folder. The
    // action's arguments go last, so an empty list makes a call that names no action.
    ToolRun act(const QStringList &action, const QString &out)
    {
        return folvexdoc(QStringList{u"search-act"_s, m_in, u"-o"_s, path(out), u"--text"_s, u"alpha"_s} + action);
    }
    static QString text(const QString &pdf) { return runProgram(u"pdftotext"_s, {pdf, u"-"_s}).out; }

    QString m_in;
};

TEST_F(FolvexDocSearchActTest, ReplaceRedactAndHighlightAllAreEachOneStepThatUndoTakesBack)
{
    const ToolRun replaced = act({u"--replace-all"_s, u"omega"_s}, u"replaced.pdf"_s);
    ASSERT_EQ(replaced.status, 0) << qPrintable(replaced.err);
    // The count is that of the search after the action: replaced and redacted matches are gone
    // from it, while highlighting below leaves the text alone and still counts 3.
    EXPECT_EQ(replaced.out, u"acted 3\nleft 0\ncount 0\nundo Replace\n"_s);
    EXPECT_EQ(occurrences(text(path(u"replaced.pdf"_s)), u"alpha"_s), 0);
    EXPECT_EQ(occurrences(text(path(u"replaced.pdf"_s)), u"omega"_s), 3);
    EXPECT_EQ(runProgram(u"qpdf"_s, {u"--check"_s, path(u"replaced.pdf"_s)}).status, 0);

    ASSERT_EQ(act({u"--replace-all"_s, u"omega"_s, u"--undo"_s}, u"undone.pdf"_s).status, 0);
    // The undone file is compared by its extracted text, not byte by byte, so a different file
    // structure is no failure.
    EXPECT_EQ(text(path(u"undone.pdf"_s)), text(m_in));

    const ToolRun redacted = act({u"--redact-all"_s}, u"redacted.pdf"_s);
    EXPECT_EQ(redacted.out, u"acted 3\nleft 0\ncount 0\nundo Redact\n"_s) << qPrintable(redacted.err);
    EXPECT_EQ(occurrences(text(path(u"redacted.pdf"_s)), u"alpha"_s), 0);

    // Rows are numbered from one. With `--case` the "Alpha" of page 2 drops out, which leaves two
    // rows; redacting the second leaves a count of 1.
    const ToolRun row = act({u"--redact-row"_s, u"2"_s, u"--erase"_s, u"--case"_s}, u"row.pdf"_s);
    EXPECT_EQ(row.out, u"acted 1\nleft 0\ncount 1\nundo Redact\n"_s) << "case-sensitive: two rows, the second redacted";

    const ToolRun highlighted = act({u"--highlight-all"_s, u"--kind"_s, u"underline"_s}, u"marked.pdf"_s);
    EXPECT_EQ(highlighted.out, u"acted 3\nleft 0\ncount 3\nundo Underline\n"_s) << qPrintable(highlighted.err);
    // The annotations do not show in extracted text, so they are counted by their subtype name in
    // qpdf's dump of the objects, one for each match.
    const QString json = runProgram(u"qpdf"_s, {u"--json"_s, path(u"marked.pdf"_s)}).out;
    EXPECT_EQ(json.count(u"\"/Underline\""_s), 3);
}

// A two-column paper with the word on most lines, often twice, after wide kerning and in
// justified lines: every match is replaced or redacted, the words around them stay, and the
// files are sound.
TEST_F(FolvexDocSearchActTest, EveryMatchOfARealPaperIsActedOnAndItsOtherWordsStay)
{
    SKIP_WITHOUT_CORPUS();
    const QString source = TestCorpus::filePath(u"pdfjs__test_pdfs_tracemonkey_with_annotations.pdf"_s);
    const QString before = text(source);
    // Takes the first line and what follows its first space, so "count 412" gives 412. This number
    // is the expectation for both actions below.
    const qsizetype matches = folvexdoc({u"search"_s, source, u"--text"_s, u"trace"_s}).out.section(u'\n', 0, 0)
                                  .section(u' ', 1).toLongLong();
    ASSERT_GT(matches, 400);
    // Counts pieces between white space. The bound below allows a loss of one word per match: from
    // 5000 words with 450 matches, at least 4550 must remain.
    const auto words = [](const QString &text) { return text.split(QRegularExpression(u"\\s+"_s), Qt::SkipEmptyParts).size(); };
    for (const QStringList &action : {QStringList{u"--replace-all"_s, u"omega"_s}, QStringList{u"--redact-all"_s}}) {
        SCOPED_TRACE(action.first().toStdString());
        const QString out = path(u"acted.pdf"_s);
        const ToolRun run = folvexdoc(QStringList{u"search-act"_s, source, u"-o"_s, out, u"--text"_s, u"trace"_s} + action);
        ASSERT_EQ(run.status, 0) << qPrintable(run.err);
        // Only the start of the output is compared, because the line after it names the undo step
        // and differs between the two actions.
        EXPECT_TRUE(run.out.startsWith(u"acted %1\nleft 0\ncount 0\n"_s.arg(matches))) << qPrintable(run.out);
        const ToolRun after = runProgram(u"pdftotext"_s, {out, u"-"_s});
        // pdftotext reports broken content on its error output and can still return text, so that
        // output is checked as well as the words.
        EXPECT_FALSE(after.err.contains(u"Unknown operator"_s)) << qPrintable(after.err);
        EXPECT_EQ(occurrences(after.out, u"trace"_s), 0);
        EXPECT_EQ(occurrences(after.out, u"omega"_s), action.size() == 2 ? matches : 0);
        // A replacement reads apart from a suffix ("omega s"); a redaction takes a word each.
        EXPECT_GE(words(after.out), words(before) - matches) << "no run holding other words was taken out";
        EXPECT_EQ(runProgram(u"qpdf"_s, {u"--check"_s, out}).status, 0);
    }
}

// Each word `pdftotext -bbox` reads with its left and right edges.
struct ReadWord
{
    QString text;
    double left = 0;
    double right = 0;
};

QList<ReadWord> readWords(const QString &pdf)
{
    // The captures come as left edge, right edge and text, hence the reordering when a `ReadWord`
    // is filled. The raw string needs its own delimiter because the pattern itself contains a
    // parenthesis followed by a quote.
    static const QRegularExpression word(uR"re(<word xMin="([\d.]+)" yMin="[\d.]+" xMax="([\d.]+)"[^>]*>([^<]*)</word>)re"_s);
    QList<ReadWord> found;
    for (auto match = word.globalMatch(runProgram(u"pdftotext"_s, {u"-bbox"_s, pdf, u"-"_s}).out); match.hasNext();) {
        const auto m = match.next();
        found.append({m.captured(3), m.captured(1).toDouble(), m.captured(2).toDouble()});
    }
    return found;
}

// A replaced or redacted word's text operator goes whole, so what it moved besides its glyphs
// (a kerning move before or after it, character and word spacing, scaling) must stay for the
// words after it: "covers" keeps its left edge and the line its right end.
TEST_F(FolvexDocSearchActTest, TheWordsAfterAClearedMatchKeepTheirPlaces)
{
    // Each line holds "trace" once, which the check for "acted 1" relies on, and has "covers" and
    // "one" after it. The variants put the movement in different places: a TJ number moves by
    // thousandths of the font size, so -500 at 12 points shifts the following text 6 points right,
    // while Tc, Tw and Tz change the advance of the glyphs themselves.
    const std::pair<const char *, QByteArray> lines[] = {
        {"kerned", "[(Each)-269(compiled)-270(trace)-269(co)15(v)15(ers)-269(one)] TJ"},
        {"move after", "[(Each trace)-500] TJ ( covers one) Tj"},
        {"inner kerning", "[(Each )(tr)-80(ace)50( covers one)] TJ"},
        {"Tc", "2 Tc (Each trace covers one) Tj"},
        {"Tc kerned", "1.5 Tc [(Each)-400(trace)-300(covers)-300(one)] TJ"},
        {"Tw", "5 Tw (Each trace covers one) Tj"},
        {"Tz", "150 Tz (Each trace covers one) Tj"},
        {"Tz kerned", "80 Tz [(Each)-400(trace)-300(covers)-300(one)] TJ"},
    };
    // Finds the first word that equals the text exactly, or nothing. Absence is a normal result
    // here, since a reader may join a drawn replacement with its neighbour.
    const auto leftOf = [](const QList<ReadWord> &words, const QString &text) -> std::optional<double> {
        const auto found = std::find_if(words.cbegin(), words.cend(), [&](const ReadWord &word) { return word.text == text; });
        return found == words.cend() ? std::nullopt : std::optional(found->left);
    };
    for (const auto &[name, line] : lines) {
        SCOPED_TRACE(name);
        const QString in = file(u"line.pdf"_s, PdfBuilder::withPages({{612, 792, "BT /F1 12 Tf 72 700 Td " + line + " ET"}}).build());
        const auto before = readWords(in);
        ASSERT_FALSE(before.isEmpty());
        // The page's font has the first replacement's letters; the second is drawn in a font of
        // its own and is too wide for the place.
        for (const QStringList &action : {QStringList{u"--replace-all"_s, u"omega"_s},
                                          QStringList{u"--replace-all"_s, u"\u0151megawide"_s}, QStringList{u"--redact-all"_s}}) {
            SCOPED_TRACE(action.join(u' ').toStdString());
            const QString out = path(u"acted.pdf"_s);
            const ToolRun run = folvexdoc(QStringList{u"search-act"_s, in, u"-o"_s, out, u"--text"_s, u"trace"_s} + action);
            ASSERT_TRUE(run.out.startsWith(u"acted 1\n"_s)) << qPrintable(run.out + run.err);
            const auto after = readWords(out);
            ASSERT_FALSE(after.isEmpty());
            // Were the advance of the cleared word lost, the rest of the line would move left by
            // about 26.7 points, the width of "trace" in 12-point Helvetica, far beyond the
            // tolerance.
            EXPECT_NEAR(after.last().right, before.last().right, 0.1);
            // A drawn replacement can join the next word in the reading or split it by letters.
            const auto covers = leftOf(after, u"covers"_s);
            // The fallback of -1 makes the comparison fail if the word was not read before the
            // action, rather than pass unnoticed.
            if (covers)
                EXPECT_NEAR(*covers, leftOf(before, u"covers"_s).value_or(-1), 0.1);
            // A replacement starts where the match did and ends before the space after it.
            const auto replacement = std::find_if(after.cbegin(), after.cend(), [&](const ReadWord &word) {
                // The size test rules out redaction, whose last argument is the option itself and
                // not a replacement. A prefix is enough because the following word may be read as
                // part of the replacement.
                return action.size() == 2 && word.text.startsWith(action.last());
            });
            if (replacement != after.cend()) {
                EXPECT_NEAR(replacement->left, leftOf(before, u"trace"_s).value_or(-1), 0.1);
                if (covers)
                    EXPECT_LT(replacement->right, *covers);
            }
        }
    }
}

// A word drawn in pieces is redacted out of the text; a match that cannot be taken out of the
// content (a form another page draws too) is named, is no step, and fails the command.
TEST_F(FolvexDocSearchActTest, ARedactionRemovesTheWordOrNamesWhatItCouldNotRemove)
{
    // Only this first half needs the corpus; the shared form below is built here and is tested
    // without it.
    if (TestCorpus::isAvailable()) {
        const QString source = TestCorpus::filePath(u"pdfjs__test_pdfs_issue4398.pdf"_s);
        const QString out = path(u"redacted.pdf"_s);
        const ToolRun run = folvexdoc({u"search-act"_s, source, u"-o"_s, out, u"--text"_s, u"numbers"_s, u"--redact-all"_s});
        EXPECT_EQ(run.out, u"acted 1\nleft 0\ncount 0\nundo Redact\n"_s) << qPrintable(run.err);
        EXPECT_EQ(occurrences(text(out), u"numbers"_s), 0);
    }
    // Both pages draw nothing but the form /W. Objects 4 and 6 are the pages, each with its
    // content in the object after it, and both point to object 8, so taking the word out for one
    // page would change the other.
    PdfBuilder shared = PdfBuilder::withPages({{612, 792, "q /W Do Q"}, {612, 792, "q /W Do Q"}});
    for (const quint32 page : {4u, 6u})
        shared.set(page, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents " + QByteArray::number(page + 1)
                             + " 0 R /Resources << /XObject << /W 8 0 R >> >> >>");
    shared.setStream(8, "/Type /XObject /Subtype /Form /BBox [0 0 612 792] /Resources << /Font << /F1 3 0 R >> >>",
                     "BT /F1 24 Tf 72 600 Td (secret) Tj ET");
    const QString source = file(u"shared.pdf"_s, shared.build());
    const ToolRun run = folvexdoc({u"search-act"_s, source, u"-o"_s, path(u"none.pdf"_s), u"--text"_s, u"secret"_s, u"--redact-all"_s});
    // Status 1 stands for an action that could not be carried out, apart from the 2 given for
    // wrong arguments.
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.out.contains(u"acted 0\n"_s)) << qPrintable(run.out);
    EXPECT_TRUE(run.out.contains(u"undo none\n"_s)) << qPrintable(run.out);
    EXPECT_TRUE(run.err.contains(u"could not be removed"_s)) << qPrintable(run.err);
}

// Status 2 is expected for a missing action, two actions at once, a row below the first and an
// unknown kind. The last call bypasses `act`, which would supply the `--text` that has to be
// absent.
TEST_F(FolvexDocSearchActTest, BadArgumentsAreUsageErrors)
{
    EXPECT_EQ(act({}, u"none.pdf"_s).status, 2) << "no action";
    EXPECT_EQ(act({u"--redact-all"_s, u"--highlight-all"_s}, u"two.pdf"_s).status, 2);
    EXPECT_EQ(act({u"--redact-row"_s, u"0"_s}, u"zero.pdf"_s).status, 2);
    EXPECT_EQ(act({u"--highlight-all"_s, u"--kind"_s, u"glow"_s}, u"kind.pdf"_s).status, 2);
    EXPECT_EQ(folvexdoc({u"search"_s, m_in}).status, 2) << "no --text";
}

} // namespace
