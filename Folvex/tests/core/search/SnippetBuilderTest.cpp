/*
 * Tests the short excerpt shown around a search match. A table gives the text and the match's
 * position and length, then the excerpt expected and where the match begins inside it. Whatever is
 * cut away, slicing the excerpt at its reported match must give back the matched text.
 */
#include "model/search/SnippetBuilder.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct Case
{
    const char *name;
    QString text;
    qsizetype at;
    qsizetype length;
    QString snippet;
    // An index into the snippet, leading mark included: 50 letters after the three dots give 53.
    qsizetype matchStart;
};

TEST(SnippetBuilderTest, CutsAtWordsAndLineBreaksAndMarksCutsInsideWords)
{
    const QString letters60(60, u'x');
    // A line break bounds the snippet on both sides. In the last case the match is at 14 and its
    // line starts at 8, so it begins at 14 - 8 = 6.
    const Case cases[] = {
        {"match at index 0: no leading mark", u"word and more"_s, 0, 4, u"word and"_s, 0},
        {"60 letters without a blank: 50 of them and a mark", letters60 + u"word end"_s, 60, 4,
         u"..."_s + QString(50, u'x') + u"word"_s, 53},
        {"a line break 10 characters after the match ends the snippet", u"a word 123456789\nnext line here"_s, 2, 4,
         u"word 123456789"_s, 0},
        {"two short words before: only the second shows", u"ab cd word fin tail"_s, 6, 4, u"cd word fin"_s, 3},
        {"two short words and the end after: only the first shows", u"lead word ab cd"_s, 5, 4, u"word ab"_s, 0},
        {"the match ends the text: a trailing mark", u"some word"_s, 5, 4, u"word..."_s, 0},
        {"a line break before the match starts after it", u"one two\nthree word"_s, 14, 4, u"three word..."_s, 6},
    };
    for (const Case &c : cases) {
        const auto snippet = SnippetBuilder::build(c.text, c.at, c.length);
        EXPECT_EQ(snippet.text, c.snippet) << c.name;
        EXPECT_EQ(snippet.matchStart, c.matchStart) << c.name;
        EXPECT_EQ(snippet.text.mid(snippet.matchStart, snippet.matchLength), c.text.mid(c.at, c.length)) << c.name;
    }
}

TEST(SnippetBuilderTest, OutOfRangeMatchesAreClampedToTheText)
{
    const auto snippet = SnippetBuilder::build(u"short"_s, 10, 4);
    EXPECT_EQ(snippet.matchLength, 0);
    EXPECT_LE(snippet.matchStart, snippet.text.size());
    // Leaves room for one "..." mark at most.
    EXPECT_TRUE(SnippetBuilder::build(QString(), 0, 3).text.size() <= 3);
}

} // namespace
