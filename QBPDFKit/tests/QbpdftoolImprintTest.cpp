/*
 * Puts text on a page with qbpdftool and checks that it can be listed again, extracted and added
 * to by later saves. withImprint returns the saved bytes, which the test feeds into the next call
 * to build up successive saves. After each save, imprintLines reads the objects back, while qpdf
 * and pdftotext look at the file from outside and are passed over when they give no result.
 */
#include "support/PdfBuilder.h"
#include "support/ToolRun.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A failed run is recorded without stopping, as gtest's ASSERT macros cannot be used in a function
// that returns a value. Without a run the result is empty, so callers assert that it is not.
QByteArray withImprint(const QByteArray &input, const QString &text, const QStringList &rect)
{
    const auto run = runQbpdftool(QStringList{u"imprint"_s, u"{in}"_s, u"{out}"_s, u"--page"_s, u"1"_s, u"--text"_s, text,
                                              u"--rect"_s} + rect,
                                  input);
    EXPECT_TRUE(run && run->exitCode == 0) << (run ? run->output.constData() : "no run");
    return run ? run->outputFile : QByteArray();
}

// The lines of `imprints`, without the log lines of the run.
QStringList imprintLines(const QByteArray &pdf)
{
    const auto run = runQbpdftool({u"imprints"_s, u"{in}"_s}, pdf);
    EXPECT_TRUE(run && run->exitCode == 0);
    QStringList lines;
    for (const QString &line : QString::fromUtf8(run ? run->output : QByteArray()).split(u'\n')) {
        // Entries begin with their page number, which sets them apart from log lines. The empty
        // check must come first, because front() needs at least one character.
        if (!line.isEmpty() && line.front().isDigit())
            lines << line;
    }
    return lines;
}

void expectCheckedClean(const QByteArray &pdf)
{
    if (const auto check = runTool(u"qpdf"_s, {u"--check"_s, u"{in}"_s}, pdf)) {
        EXPECT_EQ(check->exitCode, 0) << check->output.constData();
    }
}

void expectExtractedText(const QByteArray &pdf, const QStringList &texts)
{
    // The dash makes pdftotext write to standard output, where the run captures it.
    if (const auto run = runTool(u"pdftotext"_s, {u"{in}"_s, u"-"_s}, pdf)) {
        const QString extracted = QString::fromUtf8(run->output);
        for (const QString &text : texts)
            EXPECT_TRUE(extracted.contains(text)) << text.toStdString() << " in " << extracted.toStdString();
    }
}

} // namespace

TEST(QbpdftoolImprint, ATextPageObjectKeepsItsPlaceAndTextAcrossSaves)
{
    const QByteArray original = PdfBuilder::withPages(1).build();
    const QByteArray once = withImprint(original, u"Hello imprint"_s, {u"100"_s, u"500"_s, u"300"_s, u"550"_s});
    ASSERT_FALSE(once.isEmpty());
    expectCheckedClean(once);
    EXPECT_EQ(imprintLines(once), QStringList{u"1 text 100 500 300 550 Hello imprint"_s});
    expectExtractedText(once, {u"Folvex"_s, u"Hello imprint"_s});

    // The second save stores both page objects again, inside the one marker pair of the first.
    const QByteArray twice = withImprint(once, u"Second words"_s, {u"300"_s, u"120"_s, u"100"_s, u"80"_s});
    ASSERT_FALSE(twice.isEmpty());
    expectCheckedClean(twice);
    // The second rectangle was given from its upper right corner, 300 120 100 80, and is listed
    // with the lower left corner first, 100 80 300 120.
    EXPECT_EQ(imprintLines(twice),
              (QStringList{u"1 text 100 500 300 550 Hello imprint"_s, u"1 text 100 80 300 120 Second words"_s}));
    expectExtractedText(twice, {u"Folvex"_s, u"Hello imprint"_s, u"Second words"_s});
    // One marker pair accounts for two occurrences; a save that added its own pair would make
    // four.
    EXPECT_EQ(twice.count("/FolvexMarker"), 2);
}

TEST(QbpdftoolImprint, UsageAndPageErrors)
{
    const QByteArray original = PdfBuilder::withPages(1).build();
    // Exit code 2 marks a faulty command line: no --rect, a rectangle of zero width, or no input
    // file. Code 1 marks a well-formed request that the document cannot meet, here page 2 of a
    // one-page file.
    const struct
    {
        QStringList arguments;
        int exitCode;
    } cases[] = {
        {{u"imprint"_s, u"{in}"_s, u"{out}"_s, u"--page"_s, u"1"_s, u"--text"_s, u"x"_s}, 2},
        {{u"imprint"_s, u"{in}"_s, u"{out}"_s, u"--page"_s, u"1"_s, u"--text"_s, u"x"_s, u"--rect"_s, u"0"_s, u"0"_s,
          u"0"_s, u"10"_s},
         2},
        {{u"imprint"_s, u"{in}"_s, u"{out}"_s, u"--page"_s, u"2"_s, u"--text"_s, u"x"_s, u"--rect"_s, u"0"_s, u"0"_s,
          u"10"_s, u"10"_s},
         1},
        {{u"imprints"_s}, 2},
    };
    for (const auto &usage : cases) {
        const auto run = runQbpdftool(usage.arguments, original);
        ASSERT_TRUE(run);
        EXPECT_EQ(run->exitCode, usage.exitCode) << usage.arguments.join(u' ').toStdString();
    }
}
