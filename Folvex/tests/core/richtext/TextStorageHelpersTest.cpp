/*
 * Tests helpers that work on a whole QTextDocument: its transparency as a string, its alignment
 * and its text size. The alpha string is a flat list of start, length and alpha triples for
 * translucent runs, and is empty for opaque text. It exists beside the RTF because colours lose
 * their alpha there, so it has to be applied again after reading.
 */
#include "model/richtext/RZRichTextCodec.h"
#include "model/richtext/RZTextStorageHelpers.h"

#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace RZTextStorageHelpers;

namespace {

std::unique_ptr<QTextDocument> text(const QString &plain)
{
    auto document = std::make_unique<QTextDocument>();
    QTextCursor(document.get()).insertText(plain);
    return document;
}

TEST(TextStorageHelpersTest, AlphaStringListsTranslucentRuns)
{
    auto document = text(u"abcdef"_s);
    EXPECT_EQ(alphaString(*document), QString());
    applyAlphaString(*document, u"2,1,0.50"_s);
    EXPECT_EQ(alphaString(*document), u"2,1,0.50"_s);
}

TEST(TextStorageHelpersTest, ApplyingStopsAtTheFirstBadTriple)
{
    struct Case
    {
        QString plain;
        QString applied;
        QString expected;
    };
    // A bad triple ends the work but does not undo the triples before it. In "ab\ncd" the run 1,3
    // covers b, the paragraph break and c, and comes back as one triple although it spans two
    // blocks.
    const Case cases[] = {
        {u"abc"_s, u"0,4,0.25"_s, QString()},                 // past the end
        {u"abcdef"_s, u"0,2,0.25,1,1"_s, u"0,2,0.25"_s},      // incomplete second triple
        {u"abcdef"_s, u"0,2,0.25,x,1,0.5"_s, u"0,2,0.25"_s},  // malformed second triple
        {u"abcdef"_s, u"0,2,7"_s, QString()},                 // alpha out of range
        {u"abcdef"_s, u"1,0,0.5"_s, QString()},               // empty run
        {u"ab\ncd"_s, u"1,3,0.40"_s, u"1,3,0.40"_s},          // across a paragraph break
        {u"abc"_s, QString(), QString()},
    };
    for (const Case &c : cases) {
        auto document = text(c.plain);
        applyAlphaString(*document, c.applied);
        EXPECT_EQ(alphaString(*document), c.expected) << c.applied.toStdString();
    }
}

TEST(TextStorageHelpersTest, TransparencyComesBackAfterRtfMergedTheColours)
{
    auto document = text(u"aaaabbbb"_s);
    QTextCursor cursor(document.get());
    cursor.setPosition(0);
    cursor.setPosition(8, QTextCursor::KeepAnchor);
    QTextCharFormat red;
    red.setForeground(QColor(255, 0, 0));
    cursor.mergeCharFormat(red);
    // Comes after the colouring, since merging the opaque red later would wipe out the alpha.
    applyAlphaString(*document, u"4,4,0.30"_s);
    const auto back = RZRichTextCodec::read(RZRichTextCodec::write(*document));
    ASSERT_TRUE(back);
    EXPECT_EQ(alphaString(*back), QString());
    // The start and length still fit because the round trip leaves the text unchanged.
    applyAlphaString(*back, alphaString(*document));
    EXPECT_EQ(alphaString(*back), u"4,4,0.30"_s);
    QTextCursor first(back.get());
    // Position 1 reads the first character, outside the translucent run 4 to 7, so its red must be
    // fully opaque.
    first.setPosition(1);
    EXPECT_EQ(first.charFormat().foreground().color(), QColor(255, 0, 0));
}

TEST(TextStorageHelpersTest, AlignmentAndSize)
{
    auto document = text(u"one\ntwo"_s);
    EXPECT_FALSE(containsWrapNeedingAlignment(*document));
    applyAlignment(*document, Qt::AlignHCenter);
    EXPECT_TRUE(containsWrapNeedingAlignment(*document));
    EXPECT_EQ(alignment(*document), Qt::AlignHCenter);
    setSizeOfTextTo(*document, 30);
    QTextCursor cursor(document.get());
    // Reads the w at index 5, in the second paragraph, to show that the size reaches past the
    // first block.
    cursor.setPosition(6);
    EXPECT_EQ(cursor.charFormat().fontPointSize(), 30);
}

} // namespace
