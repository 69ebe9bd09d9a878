#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/fonts/QBPDFFont.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectStream.h>
#include "support/LogCapture.h"
#include "text/GlyphAdvances.h"
#include <QBPDFKit/text/QBPDFTextBlob.h>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

std::shared_ptr<QBPDFFont> fontFrom(const QByteArray &text)
{
    const auto data = std::make_shared<const QByteArray>(text);
    const QBPDFObjectPtr object = QBPDFDocument::create()->objectAtOffset(0, data, QBPDFParseOptionInline, 0, 0);
    return QBPDFFont::fontWithFontDictionary(object->resolvedDictionary());
}

// Every code 0.5 wide, but A (65) 0.6 and B (66) 0.7.
std::shared_ptr<QBPDFFont> oneByteFont()
{
    QByteArray widths;
    for (int code = 0; code < 256; ++code)
        widths += code == 65 ? "600 " : code == 66 ? "700 " : "500 ";
    return fontFrom("<< /Subtype /Type1 /BaseFont /Test /FirstChar 0 /LastChar 255 /Widths [" + widths + "] >>");
}

std::shared_ptr<QBPDFFont> twoByteFont()
{
    return fontFrom("<< /Subtype /Type0 /BaseFont /Test /Encoding /Identity-H "
                    "/DescendantFonts [<< /Subtype /CIDFontType2 /DW 500 /W [65 [600 700]] >>] >>");
}

// GBK-EUC-H reads 00-80 as one-byte codes and 8140-FEFE as two-byte ones. "A" (CID 846) is 0.5
// wide, B9D8 (CID 1841) 0.6, the rest 1.
std::shared_ptr<QBPDFFont> gbkFont()
{
    return fontFrom("<< /Subtype /Type0 /BaseFont /STSong /Encoding /GBK-EUC-H /DescendantFonts [<< /Subtype "
                    "/CIDFontType0 /DW 1000 /W [846 [500] 1841 [600]] /CIDSystemInfo << /Registry (Adobe) /Ordering (GB1) /Supplement 2 >> >>] >>");
}

QBPDFGraphicsState textState(float fontSize = 10)
{
    QBPDFGraphicsState state;
    state.setTfontSize(fontSize);
    return state;
}

// The blob's operand is the whole content stream.
std::shared_ptr<QBPDFTextBlob> blobWith(const QByteArray &operand, const QString &string,
                                        const QBPDFGraphicsState &state = textState())
{
    return QBPDFTextBlob::textBlobAt({0, 0}, 8, -2, state, QBPDFObjectStream::streamByDeflatingData(operand),
                                     {0, operand.size()}, string);
}

std::vector<double> advances(const QBPDFTextBlob &blob)
{
    const auto *widths = reinterpret_cast<const double *>(blob.widthsData().constData());
    return {widths, widths + blob.nWidths()};
}

std::vector<double> measured(const QByteArray &operand, const QString &string, const QBPDFFont *font,
                             const QBPDFGraphicsState &state = textState())
{
    const auto blob = blobWith(operand, string, state);
    qbpdf::GlyphAdvances::measureTextBlob(*blob, font);
    return advances(*blob);
}

using Advances = std::vector<double>;

// The bytes of a literal, NUL bytes included.
template <qsizetype N>
QByteArray bytes(const char (&text)[N])
{
    return QByteArray(text, N - 1);
}

}

TEST(GlyphAdvancesTest, StringSyntaxGivesOneAdvancePerGlyph)
{
    const auto one = oneByteFont();
    const auto two = twoByteFont();
    const struct
    {
        QByteArray operand;
        QString string;
        const QBPDFFont *font;
        Advances expected;
    } cases[] = {
        // The adjustment widens the glyph after it, in thousandths of the font size.
        {"[(AB) -500 (C)]", u"ABC"_s, one.get(), {6, 7, 10}},
        {"[(A)-250(B)]", u"AB"_s, one.get(), {6, 9.5}},
        // The last number before a glyph counts; one before a string without glyphs is dropped.
        {"[(A) 100 -500 (C)]", u"AC"_s, one.get(), {6, 10}},
        {"[-500 () (C)]", u"C"_s, one.get(), {5}},
        // Escaped and balanced nested parentheses are glyphs; the outer pair is not.
        {"(x\\(y\\))", u"x(y)"_s, one.get(), {5, 5, 5, 5}},
        {"(x(y))", u"x(y)"_s, one.get(), {5, 5, 5, 5}},
        // Octal escapes, a continued line, a raw CR LF as one glyph, a 0 byte as none.
        {"(\\101\\\r\nB\r\nC\\0)", u"AB\nC"_s, one.get(), {6, 7, 5, 5}},
        {"(\\1012)", u"A2"_s, one.get(), {6, 5}},
        // Fewer glyphs than characters: the rest stay 0.
        {"(A)", u"AB"_s, one.get(), {6, 0}},
        // Hex codes: pairs of digits for a one-byte font (the zero codes are no glyphs), four for a two-byte one.
        {"<0041 0042>", u"AB"_s, one.get(), {6, 7}},
        {"<0041 0042>", u"AB"_s, two.get(), {6, 7}},
        {"< 4 1 4>", u"AB"_s, one.get(), {6, 5}},
        {"[<41> -1000 <42>]", u"AB"_s, one.get(), {6, 17}},
        // A byte-order mark switches a literal to two-byte codes even with a one-byte font: 0xFEFF, then 65.
        {bytes("(\xFE\xFF\x00\x41)"), u"xA"_s, one.get(), {5, 6}},
        // Big-endian parentheses next to a 0 byte are halves of codes.
        {bytes("(\x00(\x00)\x00\x41)"), u"()A"_s, two.get(), {5, 5, 6}},
        // Little-endian: the second byte of a pair is taken as it stands.
        {bytes("(\xFF\xFE\x41\x00(\x00)\x00)"), u"xyzw"_s, two.get(), {5, 5, 5, 5}},
        // No font: every glyph has only its spacing, here none.
        {"(AB)", u"AB"_s, nullptr, {0, 0}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(measured(c.operand, c.string, c.font), c.expected) << c.operand.toStdString();
}

TEST(GlyphAdvancesTest, SpacesWrittenForWideMovesGetTheMove)
{
    const auto font = oneByteFont();
    // The content parser spells the wide move as a space: the space takes the move, W its own width.
    EXPECT_EQ(measured("[(Hello) -500 (World)]", u"Hello World"_s, font.get()),
              (Advances{5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5}));
    // Two wide numbers in a row are one space, which takes the adjustment that applies (the last).
    EXPECT_EQ(measured("[(ab) -500 -400 (c) -300 (d)]", u"ab c d"_s, font.get()), (Advances{5, 5, 4, 5, 3, 5}));
    // Spaces elsewhere in the text do not keep a wide move from its space.
    EXPECT_EQ(measured("[(Hello there) -500 (W)]", u"Hello there W"_s, font.get()).back(), 5);
    // Without a space for it in the text the move widens the glyph after it: glyphs that show a
    // space of their own at the move, a narrow move, or a text made without spaces.
    EXPECT_EQ(measured("[(Hello ) -500 (W)]", u"Hello W"_s, font.get()).back(), 10);
    EXPECT_EQ(measured("[(Hel) -50 (lo)]", u"Hello"_s, font.get()), (Advances{5, 5, 5, 5.5, 5}));
    EXPECT_EQ(measured("[(Hello) -500 (World)]", u"HelloWorld"_s, font.get()),
              (Advances{5, 5, 5, 5, 5, 10, 5, 5, 5, 5}));
}

TEST(GlyphAdvancesTest, TextStateScalesAndSpacesTheAdvances)
{
    const auto font = oneByteFont();
    QBPDFGraphicsState spaced = textState();
    spaced.setTwordSpacing(2);
    spaced.setTcharSpacing(1);
    EXPECT_EQ(measured("(a b)", u"a b"_s, font.get()), (Advances{5, 5, 5}));
    EXPECT_EQ(measured("(a b)", u"a b"_s, font.get(), spaced), (Advances{6, 8, 6}));
    // Word spacing goes to code 32 in two-byte strings too.
    EXPECT_EQ(measured("<0061 0020>", u"a "_s, twoByteFont().get(), spaced), (Advances{6, 8}));

    // Horizontal scaling, the text matrix's a and the CTM's a (its b on a quarter turn) multiply.
    QBPDFGraphicsState scaled = textState();
    scaled.setThorizontalScaling(50);
    scaled.setTextMatrix(QTransform(-4, 0, 0, 4, 100, 100));
    scaled.setCTM(QTransform(0, 1.5, -1.5, 0, 0, 0));
    EXPECT_EQ(measured("(A)", u"A"_s, font.get(), scaled), (Advances{18}));
    scaled.setTextMatrix(QTransform(0, 2, -2, 0, 0, 0));
    EXPECT_EQ(measured("(A)", u"A"_s, font.get(), scaled), (Advances{9}));
    // A negative font size turns the glyphs but measures as its magnitude.
    EXPECT_EQ(measured("[(A) -500 (B)]", u"AB"_s, font.get(), textState(-10)), (Advances{6, 12}));
    // Spacing, not scaled by the size, then works against the glyphs' advance.
    QBPDFGraphicsState negative = textState(-10);
    negative.setTcharSpacing(1);
    negative.setTwordSpacing(2);
    EXPECT_EQ(measured("(a b)", u"a b"_s, font.get(), negative), (Advances{4, 2, 4}));
}

TEST(GlyphAdvancesTest, WidthsSumTheAdvancesAndLeaveTrailingBlanksOutOfTheDisplayWidth)
{
    const auto font = oneByteFont();
    const auto oneBlank = blobWith("(AB )", u"AB "_s);
    qbpdf::GlyphAdvances::measureTextBlob(*oneBlank, font.get());
    EXPECT_DOUBLE_EQ(oneBlank->width(), 18);
    EXPECT_DOUBLE_EQ(oneBlank->widthForDisplay(), 18);

    const auto twoBlanks = blobWith("(AB  )", u"AB  "_s);
    qbpdf::GlyphAdvances::measureTextBlob(*twoBlanks, font.get());
    EXPECT_DOUBLE_EQ(twoBlanks->width(), 23);
    EXPECT_DOUBLE_EQ(twoBlanks->widthForDisplay(), 13);

    // An operand without a string leaves the advances 0 and the earlier widths as they were.
    const auto numbersOnly = blobWith("[-250]", u"AB"_s);
    numbersOnly->setWidth(2.5);
    qbpdf::GlyphAdvances::measureTextBlob(*numbersOnly, font.get());
    EXPECT_EQ(advances(*numbersOnly), (Advances{0, 0}));
    EXPECT_DOUBLE_EQ(numbersOnly->width(), 2.5);
}

TEST(GlyphAdvancesTest, MoreGlyphsThanCharactersFillTheBufferAndLogOnce)
{
    const auto font = oneByteFont();
    LogCapture log;
    EXPECT_EQ(measured("[(ABCD) (EF)]", u"AB"_s, font.get()), (Advances{6, 7}));
    EXPECT_EQ(log.lines(), QStringList{u"Buffer overrun avoided for string: AB"_s});

    // Hex strings overrun silently.
    log.clear();
    EXPECT_EQ(measured("<414243>", u"A"_s, font.get()), (Advances{6}));
    EXPECT_TRUE(log.lines().isEmpty());
}

TEST(GlyphAdvancesTest, DamagedOperandsEndWithoutReadingPastThem)
{
    const auto font = oneByteFont();
    const QByteArray operands[] = {"[", "(", "(\\", "(\\1", "<", "<4", "[(A", "(\xFF\xFE\x41", "-", "[- . +]", bytes("(\xFE\xFF\x00")};
    for (const QByteArray &operand : operands) {
        const auto blob = blobWith(operand, u"AB"_s);
        qbpdf::GlyphAdvances::measureTextBlob(*blob, font.get());
        EXPECT_EQ(blob->nWidths(), 2) << operand.toStdString();
    }
}

// Codes of one and of two bytes mixed in one string: one advance per code, as the CMap's code
// space splits them, in literal and hex strings.
TEST(GlyphAdvancesTest, PublishedCMapsSplitCodesByTheirCodeSpace)
{
    const auto gbk = gbkFont();
    const QString text = QString::fromUtf16(u"A\u5173B");
    const struct
    {
        QByteArray operand;
        QString string;
        Advances advances;
    } cases[] = {
        {bytes("(A\xB9\xD8" "B)"), text, {5, 6, 10}},
        {"<41 B9D8 42>", text, {5, 6, 10}},
        {bytes("[(\xB9\xD8) 500 (AA)]"), QString::fromUtf16(u"\u5173AA"), {6, 0, 5}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.operand.toStdString());
        EXPECT_EQ(measured(c.operand, c.string, gbk.get()), c.advances);
    }
}

// Vertical writing: each glyph moves the text down by its displacement from /W2 (else /DW2, else
// an em); a TJ number moves it further down and character spacing moves it up. Horizontal
// scaling does not apply, the text matrix's d does.
TEST(GlyphAdvancesTest, VerticalFontsAdvanceDownByTheirVerticalMetrics)
{
    const auto vertical = [](const QByteArray &metrics) {
        return fontFrom("<< /Subtype /Type0 /BaseFont /Test /Encoding /Identity-V /DescendantFonts [<< /Subtype "
                        "/CIDFontType0 /W [1 5 600] " + metrics + " >>] >>");
    };
    const auto fallback = vertical("");
    const auto own = vertical("/DW2 [880 -800] /W2 [2 [-500 250 880] 4 5 -600 250 880]");
    QBPDFGraphicsState spaced = textState();
    spaced.setTcharSpacing(1);
    spaced.setThorizontalScaling(50);
    QBPDFGraphicsState tall = textState();
    tall.setTextMatrix(QTransform(1, 0, 0, 2, 0, 0));
    const struct
    {
        const char *name;
        const QBPDFFont *font;
        QByteArray operand;
        QBPDFGraphicsState state;
        Advances advances;
    } cases[] = {
        {"an em each", fallback.get(), "<0001 0002 0004>", textState(), {10, 10, 10}},
        {"W2 and DW2", own.get(), "<0001 0002 0004>", textState(), {8, 5, 6}},
        {"TJ and Tc", own.get(), "[<0001> 500 <0002>]", spaced, {7, 9}},
        {"matrix", own.get(), "<0002>", tall, {10}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(measured(c.operand, QString(c.advances.size(), u'x'), c.font, c.state), c.advances);
    }
}
