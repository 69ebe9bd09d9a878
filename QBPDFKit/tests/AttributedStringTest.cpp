/*
 * Checks how an attributed string keeps its runs while attributes are set, added or replaced by
 * paragraph styles. The texts are built by appending pieces with different attributes, changed
 * over a range, then read back through attributesAt(), which reports both the attributes and the
 * run around a position. The expected runs show where a change must split a run and where
 * neighbours that have become equal must join. The characters themselves must stay as they were.
 */
#include "text/AttributedString.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

qbpdf::TextAttributes kerned(float kern)
{
    qbpdf::TextAttributes attributes;
    attributes.kern = kern;
    return attributes;
}

qbpdf::TextAttributes named(const QString &name)
{
    qbpdf::TextAttributes attributes;
    attributes.RZFontName = name;
    return attributes;
}

// Each run of the text as (start, length, kern or -1).
std::vector<std::tuple<qsizetype, qsizetype, float>> runsOf(const qbpdf::AttributedString &text)
{
    std::vector<std::tuple<qsizetype, qsizetype, float>> runs;
    // Each step jumps to the end of the run just reported, so the walk relies on runs that are not
    // empty and would not end on one of length 0.
    for (qsizetype position = 0; position < text.length();) {
        qbpdf::Range run;
        const qbpdf::TextAttributes attributes = text.attributesAt(position, &run);
        // The -1 stands for a missing kern, so the kerns used with this helper must not be -1
        // themselves.
        runs.emplace_back(run.location, run.length, attributes.kern.value_or(-1));
        position = run.end();
    }
    return runs;
}

}

TEST(AttributedStringTest, SettingAttributesSplitsAndMergesRuns)
{
    using Runs = std::vector<std::tuple<qsizetype, qsizetype, float>>;
    struct Case
    {
        // Shown when a case fails, since the cases share one loop.
        const char *name;
        qbpdf::Range range;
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
    // The text is built afresh for each case, so no case sees the runs another one left. The
    // twelve characters lie at 0 to 3, 4 to 7 and 8 to 11; setting {5, 2} therefore cuts the
    // middle run into 4, 5 to 6 and 7.
    for (const Case &testCase : cases) {
        qbpdf::AttributedString text;
        text.append(u"aaaa"_s, kerned(1));
        text.append(u"bbbb"_s, kerned(2));
        text.append(u"cccc"_s, kerned(3));
        text.setAttributes(testCase.range, kerned(testCase.kern));
        // Comparing whole run lists also catches neighbours with equal attributes that were left
        // apart: {4, 4} with kern 1 must give one run {0, 8}, not two of length 4.
        EXPECT_EQ(runsOf(text), testCase.runs) << testCase.name;
        EXPECT_EQ(text.string(), u"aaaabbbbcccc"_s);
    }
}

TEST(AttributedStringTest, AddingAttributesKeepsTheOthers)
{
    qbpdf::AttributedString text;
    text.append(u"aaaa"_s, kerned(1));
    text.append(u"bb"_s);
    // The range covers 2 to 5 and so crosses the border at 4: the kerned run splits at 2, while
    // "bb" is covered whole.
    text.addAttributes({2, 4}, named(u"Helvetica"_s));

    EXPECT_EQ(text.attributesAt(1), kerned(1));
    qbpdf::TextAttributes both = kerned(1);
    both.RZFontName = u"Helvetica"_s;
    qbpdf::Range run;
    // The name joins the kern here instead of replacing it, unlike setAttributes().
    EXPECT_EQ(text.attributesAt(2, &run), both);
    EXPECT_EQ(run, (qbpdf::Range{2, 2}));
    EXPECT_EQ(text.attributesAt(5, &run), named(u"Helvetica"_s));
    EXPECT_EQ(run, (qbpdf::Range{4, 2}));
}

TEST(AttributedStringTest, ParagraphStylesGoOnTheirRangesAndKeepOtherAttributes)
{
    // "ab" red, "\n" plain, "cd" kerned, "\n" plain, "ef\n" red: five runs.
    qbpdf::TextAttributes red;
    red.foregroundColor = QColor(Qt::red);
    qbpdf::AttributedString text(u"ab"_s, red);
    text.append(u"\n"_s);
    text.append(u"cd"_s, kerned(6));
    text.append(u"\n"_s);
    text.append(u"ef\n"_s, red);
    // The two styles differ in both numbers, so a style put on the wrong line shows up.
    const qbpdf::ParagraphStyle spaced{4, 0};
    const qbpdf::ParagraphStyle tight{0, 0.8};
    // The second line, then the third and a range running past the end.
    text.setParagraphStyles({{{3, 3}, spaced}, {{6, 10}, tight}});

    EXPECT_EQ(text.string(), u"ab\ncd\nef\n"_s);
    // Each row gives a position, the three attributes expected there and the whole run around it.
    // The range {6, 10} ends past the text's 9 characters, so its run stops at {6, 3}. The line
    // break at 5 takes the style of its line but not the kern of "cd", which keeps {3, 2} and {5,
    // 1} apart.
    const struct
    {
        qsizetype position;
        std::optional<qbpdf::ParagraphStyle> style;
        std::optional<QColor> color;
        std::optional<float> kern;
        qbpdf::Range run;
    } cases[] = {
        {0, {}, QColor(Qt::red), {}, {0, 2}},
        {2, {}, {}, {}, {2, 1}},
        {3, spaced, {}, 6.0f, {3, 2}},
        {5, spaced, {}, {}, {5, 1}},
        {6, tight, QColor(Qt::red), {}, {6, 3}},
    };
    for (const auto &c : cases) {
        qbpdf::Range run;
        const qbpdf::TextAttributes attributes = text.attributesAt(c.position, &run);
        EXPECT_EQ(attributes.paragraphStyle, c.style) << c.position;
        EXPECT_EQ(attributes.foregroundColor, c.color) << c.position;
        EXPECT_EQ(attributes.kern, c.kern) << c.position;
        EXPECT_EQ(run, c.run) << c.position;
    }

    // A style over the whole text joins runs that now agree and splits one that is covered in
    // part; no styles change nothing.
    qbpdf::AttributedString plain(u"abcdef"_s);
    // Covers "cd" alone, which leaves the three runs 0 to 1, 2 to 3 and 4 to 5.
    plain.setParagraphStyles({{{2, 2}, spaced}});
    qbpdf::Range run;
    EXPECT_FALSE(plain.attributesAt(1, &run).paragraphStyle);
    EXPECT_EQ(run, (qbpdf::Range{0, 2}));
    EXPECT_EQ(plain.attributesAt(3, &run).paragraphStyle, spaced);
    EXPECT_EQ(run, (qbpdf::Range{2, 2}));
    // The new style replaces the earlier one on "cd", so nothing tells the three runs apart any
    // longer and they become one.
    plain.setParagraphStyles({{{0, 6}, tight}});
    plain.attributesAt(0, &run);
    EXPECT_EQ(run, (qbpdf::Range{0, 6}));
    const qbpdf::AttributedString before = plain;
    plain.setParagraphStyles({});
    EXPECT_EQ(plain, before);
}
