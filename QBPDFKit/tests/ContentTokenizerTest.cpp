/*
 * Checks how content bytes are cut into tokens and how the data of an inline image is stepped
 * over. One helper collects tokens until next() yields none; the other reads up to BI, calls the
 * skip and returns the token after it. Tokens are offsets and lengths, so the helpers cut the text
 * out of the same bytes they gave the tokenizer.
 */
#include "content/ContentTokenizer.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The tokens as text, operator candidates marked with a leading "!".
QStringList tokensOf(const QByteArray &content)
{
    QStringList tokens;
    qbpdf::ContentTokenizer tokenizer(content);
    while (const auto token = tokenizer.next()) {
        const QString text = QString::fromLatin1(content.mid(token->start, token->length));
        tokens.append(token->isOperatorCandidate ? u"!"_s + text : text);
    }
    return tokens;
}

// The token that follows the inline image started by the first "BI".
QString afterInlineImage(const QByteArray &content, int retryCount)
{
    qbpdf::ContentTokenizer tokenizer(content);
    // The skip has to start right behind BI, so the loop leaves off with that token consumed and
    // the image's keys unread.
    while (const auto token = tokenizer.next()) {
        if (content.mid(token->start, token->length) == "BI")
            break;
    }
    tokenizer.skipInlineImage(retryCount);
    const auto token = tokenizer.next();
    return token ? QString::fromLatin1(content.mid(token->start, token->length)) : u"<end>"_s;
}

}

TEST(ContentTokenizerTest, TokenBoundaries)
{
    // Delimiters inside strings do not count: [(a]) -500 <5D>] ends at its last bracket, and the
    // >> in (>>) does not close the dictionary. A one-digit octal escape stops before the closing
    // parenthesis. A comment ends at a line feed or a lone carriage return, and an object left
    // open runs to the end as one token.
    const struct
    {
        QByteArray content;
        QStringList tokens;
    } cases[] = {
        {"q 1 0 0 1 50 50 cm /Im1 Do Q", {u"!q"_s, u"1"_s, u"0"_s, u"0"_s, u"1"_s, u"50"_s, u"50"_s, u"!cm"_s, u"/Im1"_s,
                                          u"!Do"_s, u"!Q"_s}},
        {"q1 0 0 1 0 0 cm", {u"!q1"_s, u"0"_s, u"0"_s, u"1"_s, u"0"_s, u"0"_s, u"!cm"_s}},
        {"/F1 12 Tf(Hi)Tj T*", {u"/F1"_s, u"12"_s, u"!Tf"_s, u"(Hi)"_s, u"!Tj"_s, u"!T*"_s}},
        {"(a (nested) \\) b)' (\\101)\"", {u"(a (nested) \\) b)"_s, u"!'"_s, u"(\\101)"_s, u"!\""_s}},
        {"(\\5)Tj", {u"(\\5)"_s, u"!Tj"_s}},
        {"[(a]) -500 <5D>] TJ", {u"[(a]) -500 <5D>]"_s, u"!TJ"_s}},
        {"<48656C6C6F> Tj <</A (>>) /B <</C 1>>>> BDC", {u"<48656C6C6F>"_s, u"!Tj"_s, u"<</A (>>) /B <</C 1>>>>"_s,
                                                       u"!BDC"_s}},
        {"% a comment with (\n(next) Tj", {u"(next)"_s, u"!Tj"_s}},
        {"0 g%c (\r1 G", {u"0"_s, u"!g"_s, u"1"_s, u"!G"_s}},
        {"W* n f* ri BMC EMC scn SCN", {u"!W*"_s, u"!n"_s, u"!f*"_s, u"!ri"_s, u"!BMC"_s, u"!EMC"_s, u"!scn"_s,
                                        u"!SCN"_s}},
        {"(unterminated", {u"(unterminated"_s}},
        {"[1 2", {u"[1 2"_s}},
        {"<</A 1", {u"<</A 1"_s}},
    };
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.content.toStdString());
        EXPECT_EQ(tokensOf(entry.content), entry.tokens);
    }
}

TEST(ContentTokenizerTest, StrayClosingDelimiterIsReported)
{
    qbpdf::ContentTokenizer tokenizer(") Tj");
    const auto token = tokenizer.next();
    ASSERT_TRUE(token);
    // The delimiter is still handed out as a one-byte token; the flag comes on top of it.
    EXPECT_EQ(token->length, 1);
    EXPECT_TRUE(tokenizer.metStrayClosingDelimiter());
}

TEST(ContentTokenizerTest, InlineImagesAreSkippedWhole)
{
    // Two bytes of gray data that hold " EI " themselves are recognised by their size.
    const QByteArray sized = "BI /W 4 /H 1 /BPC 8 /CS /G ID  EI  EI Q";
    // Four pixels of 8 bits make four bytes: after the one space behind ID, the bytes " EI " are
    // data, and the second EI ends the image.
    EXPECT_EQ(afterInlineImage(sized, 0), u"Q"_s);
    // RGB has three components, so one pixel takes three bytes. The literal is read up to its
    // first zero byte, so the data must not contain one.
    const QByteArray rgb = "BI /W 1 /H 1 /BPC 8 /CS /RGB ID \x01\x02\x03\nEI Q";
    EXPECT_EQ(afterInlineImage(rgb, 0), u"Q"_s);

    // Filtered data has no known size: the first attempt stops at the first " EI ", the second
    // takes the last one.
    const QByteArray filtered = "BI /W 4 /H 1 /F /AHx ID 0 EI 1>\nEI Q";
    EXPECT_EQ(afterInlineImage(filtered, 0), u"1>"_s);
    EXPECT_EQ(afterInlineImage(filtered, 1), u"Q"_s);

    // Without an EI, or even an ID, the skip still ends, and no token is left after it.
    EXPECT_EQ(afterInlineImage("BI /W 1 /H 1 ID \x01\x02", 0), u"<end>"_s);
    EXPECT_EQ(afterInlineImage("BI /W 1", 0), u"<end>"_s);
}
