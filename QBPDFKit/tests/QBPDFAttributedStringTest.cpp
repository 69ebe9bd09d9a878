/*
 * Checks how an attributed string divides its text into runs when attributes are replaced or added
 * over a range. The helpers build attribute sets with a single field filled in, and runsOf()
 * flattens a text into tuples that can be compared with a literal list.
 */
#include "text/QBPDFAttributedString.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

QBPDFTextAttributes kerned(float kern)
{
    QBPDFTextAttributes attributes;
    attributes.kern = kern;
    return attributes;
}

QBPDFTextAttributes named(const QString &name)
{
    QBPDFTextAttributes attributes;
    attributes.RZFontName = name;
    return attributes;
}

// Each run of the text as (start, length, kern or -1).
std::vector<std::tuple<qsizetype, qsizetype, float>> runsOf(const QBPDFAttributedString &text)
{
    std::vector<std::tuple<qsizetype, qsizetype, float>> runs;
    // Each step jumps to the end of the run just reported, so the loop relies on runs that are
    // never empty.
    for (qsizetype position = 0; position < text.length();) {
        QBPDFRange run;
        const QBPDFTextAttributes attributes = text.attributesAt(position, &run);
        runs.emplace_back(run.location, run.length, attributes.kern.value_or(-1));
        position = run.end();
    }
    return runs;
}

}

TEST(QBPDFAttributedStringTest, SettingAttributesSplitsAndMergesRuns)
{
    using Runs = std::vector<std::tuple<qsizetype, qsizetype, float>>;
    struct Case
    {
        const char *name;
        QBPDFRange range;
        float kern;
        Runs runs;
    };
    // Starting from "aaaa" kern 1, "bbbb" kern 2, "cccc" kern 3.
    const Case cases[] = {
        {"inside one run", {5, 2}, 9, {{0, 4, 1}, {4, 1, 2}, {5, 2, 9}, {7, 1, 2}, {8, 4, 3}}},
        {"across runs", {2, 8}, 9, {{0, 2, 1}, {2, 8, 9}, {10, 2, 3}}},
        {"like the neighbours", {4, 4}, 1, {{0, 8, 1}, {8, 4, 3}}},
        {"the whole text", {0, 12}, 3, {{0, 12, 3}}},
        {"clipped at the end", {10, 50}, 7, {{0, 4, 1}, {4, 4, 2}, {8, 2, 3}, {10, 2, 7}}},
        {"empty", {3, 0}, 7, {{0, 4, 1}, {4, 4, 2}, {8, 4, 3}}},
    };
    for (const Case &testCase : cases) {
        QBPDFAttributedString text;
        text.append(u"aaaa"_s, kerned(1));
        text.append(u"bbbb"_s, kerned(2));
        text.append(u"cccc"_s, kerned(3));
        // Replacing can also join runs: kern 1 over {4, 4} makes the b's equal to the a's, leaving
        // {0, 8} and {8, 4}. A range past the end is cut, so {10, 50} changes only positions 10
        // and 11.
        text.setAttributes(testCase.range, kerned(testCase.kern));
        EXPECT_EQ(runsOf(text), testCase.runs) << testCase.name;
        EXPECT_EQ(text.string(), u"aaaabbbbcccc"_s);
    }
}

TEST(QBPDFAttributedStringTest, AddingAttributesKeepsTheOthers)
{
    QBPDFAttributedString text;
    text.append(u"aaaa"_s, kerned(1));
    text.append(u"bb"_s);
    // The range covers positions 2 to 5 and crosses the boundary at 4, so one call meets both
    // kerned and plain text.
    text.addAttributes({2, 4}, named(u"Helvetica"_s));

    EXPECT_EQ(text.attributesAt(1), kerned(1));
    QBPDFTextAttributes both = kerned(1);
    both.RZFontName = u"Helvetica"_s;
    QBPDFRange run;
    EXPECT_EQ(text.attributesAt(2, &run), both);
    EXPECT_EQ(run, (QBPDFRange{2, 2}));
    // Position 5 lies inside its run, yet the reported range still starts at 4.
    EXPECT_EQ(text.attributesAt(5, &run), named(u"Helvetica"_s));
    EXPECT_EQ(run, (QBPDFRange{4, 2}));
}
