/*
 * Spot-checks the built-in font data: code-to-Unicode tables, glyph widths of standard fonts, and
 * character maps stored as Qt resources. The tables are indexed directly by character code, and 0
 * stands for a code without an entry.
 */
#include "fonts/FontTables.h"
#include "fonts/StandardFonts.h"

#include <QFile>
#include <gtest/gtest.h>

#include <algorithm>

TEST(FontTables, EncodingTablesHoldTheirCodePages)
{
    struct Case { const std::array<char16_t, 256> *table; int code; char16_t unicode; };
    // Many cases sit where the encodings part: 0x80 is U+00C4 in the Mac table but U+20AC in the
    // Win table, and the Mac table has U+20AC at 0xDB instead.
    const Case cases[] = {
        {&QBPDFFontStdToUnicode, 0x41, u'A'}, {&QBPDFFontStdToUnicode, 0x27, 0x2019},
        {&QBPDFFontStdToUnicode, 0x60, 0x2018}, {&QBPDFFontStdToUnicode, 0xA4, 0x2044},
        {&QBPDFFontStdToUnicode, 0xE1, 0x00C6}, {&QBPDFFontStdToUnicode, 0x2D, u'-'},
        {&QBPDFFontStdToUnicode, 0xD0, 0x2014}, {&QBPDFFontStdToUnicode, 0xFB, 0x00DF},
        {&QBPDFFontStdToUnicode, 0x1F, 0}, {&QBPDFFontStdToUnicode, 0x7F, 0},
        {&QBPDFFontStdToUnicode, 0xA0, 0}, {&QBPDFFontStdToUnicode, 0xFF, 0},
        {&QBPDFFontMacToUnicode, 0x41, u'A'}, {&QBPDFFontMacToUnicode, 0x80, 0x00C4},
        {&QBPDFFontMacToUnicode, 0xDB, 0x20AC}, {&QBPDFFontMacToUnicode, 0xF0, 0xF8FF},
        {&QBPDFFontMacToUnicode, 0xFF, 0x02C7},
        {&QBPDFFontWinToUnicode, 0x41, u'A'}, {&QBPDFFontWinToUnicode, 0x80, 0x20AC},
        {&QBPDFFontWinToUnicode, 0x81, 0}, {&QBPDFFontWinToUnicode, 0x8D, 0},
        {&QBPDFFontWinToUnicode, 0x8F, 0}, {&QBPDFFontWinToUnicode, 0x90, 0},
        {&QBPDFFontWinToUnicode, 0x9D, 0}, {&QBPDFFontWinToUnicode, 0x9F, 0x0178},
        {&QBPDFFontWinToUnicode, 0xE9, 0x00E9},
    };
    // Casting to int makes a failure print plain numbers for the two characters.
    for (const Case &c : cases)
        EXPECT_EQ(int((*c.table)[c.code]), int(c.unicode)) << "code " << c.code;
}

TEST(FontTables, StandardWidthsFollowTheMetricsInTheirEncodingOrder)
{
    struct Case { const char *font; int code; int width; };
    const Case cases[] = {
        {"Helvetica", 0x20, 278}, {"Helvetica", 0x27, 222}, {"Helvetica", 0x2D, 584},
        {"Helvetica", 0x41, 667}, {"Helvetica", 0x90, 278}, {"Helvetica", 0xA9, 737},
        {"Times-Roman", 0x20, 250}, {"Times-Roman", 0x41, 722}, {"Times-Roman", 0xA9, 760},
        // Symbol and ZapfDingbats follow their own encodings: a bullet is not 0 wide.
        {"Symbol", 0x20, 250}, {"Symbol", 0x2D, 549}, {"Symbol", 0x61, 631}, {"Symbol", 0xB5, 713},
        {"Symbol", 0xB7, 460}, {"ZapfDingbats", 0x20, 278}, {"ZapfDingbats", 0x6C, 791}, {"ZapfDingbats", 0x6E, 761},
        {"Helvetica", 0x80, 0}, {"Helvetica", 0x1F, 0},
    };
    // The result of widthTable is dereferenced directly, so the cases may name only fonts it
    // knows.
    for (const Case &c : cases)
        EXPECT_EQ((*qbpdf::StandardFonts::widthTable(QString::fromLatin1(c.font)))[c.code], c.width) << c.font << " " << c.code;

    for (const auto *courier : {&QBPDFFontCourierWidths, &QBPDFFontCourierBoldWidths,
                                &QBPDFFontCourierObliqueWidths, &QBPDFFontCourierBoldObliqueWidths}) {
        EXPECT_TRUE(std::all_of(courier->begin(), courier->end(), [](int w) { return w == 0 || w == 600; }));
        // A table of nothing but zeros would pass the check above, so one letter must really be
        // 600 wide.
        EXPECT_EQ((*courier)[0x41], 600);
    }
    // Counts codes with a nonzero width, so a code listed with width 0 does not add to the total.
    const auto glyphCount = [](const qbpdf::StandardWidthTable &table) {
        return std::count_if(table.begin(), table.end(), [](int w) { return w != 0; });
    };
    // These are lower bounds: further codes may gain widths, but losing entries below 189 or 202
    // fails.
    EXPECT_GE(glyphCount(QBPDFFontSymbolWidths), 189);
    EXPECT_GE(glyphCount(QBPDFFontZapfDingbatsWidths), 202);
    // These values tell the styles apart: code 0x41 is 667 in Helvetica but 722 in its bold, and
    // 722 in Times-Roman but 611 in the italic.
    EXPECT_EQ(QBPDFFontHelveticaBoldWidths[0x41], 722);
    EXPECT_EQ(QBPDFFontTimesItalicWidths[0x41], 611);
}

TEST(FontTables, PredefinedCharacterMapsAreCompiledIn)
{
    for (const char *collection : {"Adobe-Japan1", "Adobe-GB1", "Adobe-CNS1", "Adobe-Korea1", "Adobe-KR"}) {
        // The first pass opens ":/QBPDFKit/Adobe-Japan1-UCS2".
        QFile map(QStringLiteral(":/QBPDFKit/%1-UCS2").arg(QLatin1String(collection)));
        ASSERT_TRUE(map.open(QIODevice::ReadOnly)) << collection;
        // Opening alone would accept an empty resource; beginbfchar is the CMap operator that
        // starts a block of single-code mappings.
        EXPECT_TRUE(map.readAll().contains("beginbfchar")) << collection;
    }
}
