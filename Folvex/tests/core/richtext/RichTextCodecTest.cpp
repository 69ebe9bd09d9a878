/*
 * Tests writing a QTextDocument as RTF and reading RTF back, from the codec's own output, from
 * other writers' forms and from broken input. The round trips build a document with format(),
 * write it, read the bytes and probe single characters with formatAt(). Refused input gives a null
 * document, whereas damaged but usable input gives the text that could be saved.
 */
#include "model/richtext/RZRichTextCodec.h"
#include "model/richtext/RZTextStorageHelpers.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

QTextCharFormat format(const QString &family, double size, QColor colour, bool bold = false, bool italic = false,
                       bool underline = false)
{
    QTextCharFormat f;
    QFont font(family);
    font.setPointSizeF(size);
    font.setBold(bold);
    font.setItalic(italic);
    font.setUnderline(underline);
    f.setFont(font);
    f.setForeground(colour);
    return f;
}

// A cursor reports the format of the character before it, hence index + 1. The cast is there
// because QTextCursor takes a non-const document; nothing is changed through it.
QTextCharFormat formatAt(const QTextDocument &document, int index)
{
    QTextCursor cursor(const_cast<QTextDocument *>(&document));
    cursor.setPosition(index + 1);
    return cursor.charFormat();
}

std::unique_ptr<QTextDocument> read(const QByteArray &rtf)
{
    return RZRichTextCodec::read(rtf);
}

TEST(RichTextCodecTest, RoundTripKeepsTextStylesColoursAndAlignment)
{
    QTextDocument document;
    QTextCursor cursor(&document);
    cursor.insertText(u"Grüße {x} \\ "_s, format(u"Courier"_s, 10, Qt::red, true));
    cursor.insertText(u"𝄞€"_s, format(u"Helvetica"_s, 17.5, Qt::blue, false, true, true));
    cursor.insertBlock();
    cursor.insertText(u"second\tline"_s, format(u"Helvetica"_s, 12, Qt::black));
    RZTextStorageHelpers::applyAlignment(document, Qt::AlignHCenter);

    const QByteArray rtf = RZRichTextCodec::write(document);
    EXPECT_TRUE(rtf.startsWith("{\\rtf1"));
    const auto back = read(rtf);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->toPlainText(), document.toPlainText());
    const QTextCharFormat first = formatAt(*back, 0);
    EXPECT_EQ(first.font().family(), u"Courier"_s);
    EXPECT_EQ(first.font().pointSizeF(), 10);
    EXPECT_TRUE(first.font().bold());
    EXPECT_EQ(first.foreground().color(), QColor(Qt::red));
    // The first run fills indexes 0 to 11, and the clef takes 12 and 13 as a surrogate pair. Index
    // 13 puts the cursor after the whole pair, where 12 would put it between the halves.
    const QTextCharFormat second = formatAt(*back, 13);
    EXPECT_EQ(second.font().pointSizeF(), 17.5);
    EXPECT_TRUE(second.font().italic());
    EXPECT_TRUE(second.font().underline());
    EXPECT_FALSE(second.font().bold());
    EXPECT_EQ(second.foreground().color(), QColor(Qt::blue));
    EXPECT_EQ(back->begin().next().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    // Writing what was read gives the same bytes.
    EXPECT_EQ(RZRichTextCodec::write(*back), rtf);
}

// A font name may hold what ends a table entry or a group, or any character.
TEST(RichTextCodecTest, FontNamesAreEscapedAndReadBack)
{
    // A semicolon would end the table entry, so it is written as its hex code 3b; braces and
    // backslashes get a backslash. The letters ü and ß become 252 and 223, with a space that only
    // ends the number. No replacement character follows, so the reader must not skip the next
    // letter, here the e.
    const struct
    {
        QString name;
        QByteArray written;
    } cases[] = {
        {u"Semi;Colon"_s, "Semi\\'3bColon;"},
        {u"Brace {x} \\ Back"_s, "Brace \\{x\\} \\\\ Back;"},
        {u"Schriftart Grüße"_s, "Schriftart Gr\\u252 \\u223 e;"},
    };
    for (const auto &c : cases) {
        QTextDocument document;
        QTextCursor(&document).insertText(u"text"_s, format(c.name, 11, Qt::black));
        const QByteArray rtf = RZRichTextCodec::write(document);
        EXPECT_TRUE(rtf.contains("{\\fonttbl\\f0\\fnil " + c.written + "}")) << rtf.constData();
        const auto back = read(rtf);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->toPlainText(), u"text"_s);
        EXPECT_EQ(formatAt(*back, 0).font().family(), c.name);
        EXPECT_EQ(formatAt(*back, 0).font().pointSizeF(), 11);
    }
}

TEST(RichTextCodecTest, ReadsOtherWritersCommonForms)
{
    const auto document = read(
        "{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss Arial;}{\\f1 Times;}}{\\colortbl;\\red255\\green0\\blue0;}"
        "{\\*\\generator Writer;}{\\info{\\title T}}\\f1\\fs20 caf\\'e9 \\cf1 \\u8364?x"
        "{\\pict\\pngblip 89504e47}{\\field{\\*\\fldinst HYPERLINK x}{\\fldrslt link}}\\par\\qr end}");
    ASSERT_TRUE(document);
    EXPECT_EQ(document->toPlainText(), u"café €xlink\nend"_s);
    EXPECT_EQ(formatAt(*document, 0).font().family(), u"Times"_s);
    EXPECT_EQ(formatAt(*document, 0).font().pointSizeF(), 10);
    // The text before it, "café ", fills indexes 0 to 4, so this is the euro sign, the first
    // character after cf1.
    EXPECT_EQ(formatAt(*document, 5).foreground().color(), QColor(Qt::red));
    EXPECT_EQ(document->lastBlock().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
}

TEST(RichTextCodecTest, BadInputIsRefusedOrBounded)
{
    EXPECT_FALSE(read({}));
    EXPECT_FALSE(read("plain text"));
    // Counting the outer group, 66 levels are refused and the 63 of the next case are read.
    EXPECT_FALSE(read("{\\rtf1 " + QByteArray(65, '{') + "deep" + QByteArray(65, '}') + "}"));
    EXPECT_TRUE(read("{\\rtf1 " + QByteArray(62, '{') + "deep" + QByteArray(62, '}') + "}"));
    // The opening and closing RTF add 8 bytes to the text, which takes the input just past the
    // limit.
    EXPECT_FALSE(read("{\\rtf1 " + QByteArray(RZRichTextCodec::kMaxBytes, 'a') + "}"));
    // Unclosed groups, a dangling backslash and absurd numbers still give text.
    const auto open = read("{\\rtf1 {\\b bold \\fs99999999999 \\cf77 x\\");
    // The spaces after the size and the colour number only end those control words, so the one
    // space left is the one after "bold".
    ASSERT_TRUE(open);
    EXPECT_EQ(open->toPlainText(), u"bold x"_s);
    // Run after run of changing styles stops at the cap instead of growing without bound.
    QByteArray runs = "{\\rtf1 ";
    // Bold flips with each single letter, so no two neighbours can share a run and the length read
    // back equals the number of runs kept.
    for (int i = 0; i < RZRichTextCodec::kMaxRuns + 10; ++i)
        runs += i % 2 ? "\\b a" : "\\b0 b";
    const auto capped = read(runs + "}");
    ASSERT_TRUE(capped);
    EXPECT_EQ(RZTextStorageHelpers::length(*capped), RZRichTextCodec::kMaxRuns);
}

} // namespace
