/*
 * Checks the lookups from font names to standard names, abbreviations and width tables, all of
 * them static calls without shared state.
 */
#include "fonts/StandardFonts.h"

#include <gtest/gtest.h>

TEST(StandardFonts, NormalizedNamesGoThroughAliasesThenAbbreviations)
{
    // One step is taken, not a chain: "ZaDb" gives "ZapfDingbats", which is not looked up again,
    // though "ZapfDingbats" itself gives "Zapf Dingbats". Case matters, so "helv" comes back
    // unchanged, as does a name found in neither table.
    const std::pair<const char *, const char *> cases[] = {
        {"Arial,BoldItalic", "Helvetica-BoldOblique"}, {"Helv", "Helvetica"},
        {"ZapfDingbats", "Zapf Dingbats"}, {"TimesNewRomanPS-BoldItalicMT", "Times-BoldItalic"},
        {"Times New Roman", "Times-Roman"}, {"CourierNewPS-ItalicMT", "Courier-Oblique"},
        {"ZaDb", "ZapfDingbats"}, {"TiBO", "Times-BoldItalic"}, {"Symbol", "Symbol"},
        {"Garamond", "Garamond"}, {"helv", "helv"},
    };
    for (const auto &[name, normalized] : cases)
        EXPECT_EQ(qbpdf::StandardFonts::normalizedFontName(QString::fromLatin1(name)), QString::fromLatin1(normalized)) << name;
}

TEST(StandardFonts, AbbreviationsAndWidthTablesNeedTheExactStandardName)
{
    EXPECT_EQ(qbpdf::StandardFonts::abbreviation(QStringLiteral("Helvetica")), QStringLiteral("Helv"));
    EXPECT_EQ(qbpdf::StandardFonts::abbreviation(QStringLiteral("ZapfDingbats")), QStringLiteral("ZaDb"));
    EXPECT_EQ(qbpdf::StandardFonts::abbreviation(QStringLiteral("Arial")), std::nullopt);
    EXPECT_EQ(qbpdf::StandardFonts::regularName(QStringLiteral("Arial")), QStringLiteral("Arial"));
    EXPECT_EQ(qbpdf::StandardFonts::widthTable(QStringLiteral("Courier-BoldOblique")), &QBPDFFontCourierBoldObliqueWidths);
    EXPECT_EQ(qbpdf::StandardFonts::widthTable(QStringLiteral("Arial")), nullptr);
    // The spaced form that normalizedFontName makes of "ZapfDingbats" has no width table.
    EXPECT_EQ(qbpdf::StandardFonts::widthTable(QStringLiteral("Zapf Dingbats")), nullptr);
    EXPECT_EQ(qbpdf::StandardFonts::aliasedName(QStringLiteral("Helv")), std::nullopt);
}
