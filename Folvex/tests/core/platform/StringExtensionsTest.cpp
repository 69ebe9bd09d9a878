/*
 * Checks the string helpers and the localized texts with small tables of inputs and expected
 * results, chosen at the edges: empty text, wrong case, stray characters and too many digits.
 */
#include "platform/RZLocalizedString.h"
#include "platform/RZNSStringExtensions.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace RZNSStringExtensions;

namespace {

// With "ab" replaced by "xab", a search that resumed at the start of the inserted text would find
// the same "ab" again and never finish.
TEST(StringExtensionsTest, ReplacingResumesBehindTheInsertedText)
{
    struct Case
    {
        QString text, target, replacement, expected;
    };
    const Case cases[] = {
        {u"abab"_s, u"ab"_s, u"xab"_s, u"xabxab"_s},
        {u"aaa"_s, u"a"_s, u"aa"_s, u"aaaaaa"_s},
        {u"Folvex and folvex"_s, u"Folvex"_s, u"Rex"_s, u"Rex and folvex"_s},
        {u"none here"_s, u"zz"_s, u"y"_s, u"none here"_s},
        {u""_s, u"a"_s, u"b"_s, u""_s},
    };
    for (const Case &c : cases)
        EXPECT_EQ(stringByReplacing(c.text, c.target, c.replacement), c.expected) << qPrintable(c.text);
}

// The whole text must match in any case; blanks are not trimmed, so " yes" is false, and so is
// "1".
TEST(StringExtensionsTest, OnlyYesAndTrueReadAsTrue)
{
    for (const QString &yes : {u"TRUE"_s, u"Yes"_s, u"yEs"_s, u"true"_s})
        EXPECT_TRUE(boolValue(yes)) << qPrintable(yes);
    for (const QString &no : {u"1"_s, u"y"_s, u"on"_s, u""_s, u" yes"_s, u"no"_s, u"truely"_s})
        EXPECT_FALSE(boolValue(no)) << qPrintable(no);
}

TEST(StringExtensionsTest, HexReadsDigitsAndGivesAllOnesForOtherCharacters)
{
    // A sign counts as a wrong character, while empty text gives 0, not all ones. The last case
    // has 17 digits, so its leading 1 drops out.
    const std::pair<QString, quint64> cases[] = {
        {u"ff"_s, 255},
        {u""_s, 0},
        {u"1g"_s, ~quint64(0)},
        {u"-1"_s, ~quint64(0)},
        {u"DeadBeef"_s, 0xdeadbeefULL},
        // Of more than 16 digits only the last 16 count.
        {u"123456789abcdef01"_s, 0x23456789abcdef01ULL},
    };
    for (const auto &[text, value] : cases)
        EXPECT_EQ(longValueFromHex(text), value) << qPrintable(text);
}

TEST(StringExtensionsTest, SmallChecks)
{
    // Either a line feed or a carriage return is enough, whatever the name suggests.
    EXPECT_TRUE(containsCR(u"one\ntwo"_s));
    EXPECT_TRUE(containsCR(u"one\r"_s));
    EXPECT_FALSE(containsCR(u"one two"_s));
    EXPECT_TRUE(isEqualToStringIgnoreCase(u"Folvex"_s, u"FOLVEX"_s));
    EXPECT_EQ(trim(u" \n text\t\r\n"_s), u"text"_s);
}

TEST(LocalizedStringTest, KeysWithoutEntryComeBackAndTheProductWordFollowsTheName)
{
    EXPECT_EQ(RZLocalizedString("Folvex does not open secure PDFs"), u"Folvex does not open secure PDFs"_s);
    // This key has an entry, so its text comes back instead of the key.
    EXPECT_EQ(RZLocalizedString("HighlightCustom"), u"Custom"_s);
    EXPECT_EQ(RZLocalizedStringForAppName("Folvex does not open secure PDFs", u"Redex"_s),
              u"Redex does not open secure PDFs"_s);
    // Only the exact word is replaced.
    EXPECT_EQ(RZLocalizedStringForAppName("folvex FOLVEX", u"Redex"_s), u"folvex FOLVEX"_s);
}

} // namespace
