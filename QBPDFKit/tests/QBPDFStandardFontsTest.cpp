/*
 * Checks how font names from PDF files are mapped to the standard fonts, first through aliases and
 * then through abbreviations, and that the other lookups match names exactly as spelled.
 */
#include "fonts/QBPDFStandardFonts.h"

#include <gtest/gtest.h>

TEST(QBPDFStandardFonts, NormalizedNamesGoThroughAliasesThenAbbreviations)
{
    // The name makes one pass: ZaDb ends as ZapfDingbats and is not fed back to become Zapf
    // Dingbats. Unmatched names such as Garamond, or helv in lower case, come back unchanged.
    const std::pair<const char *, const char *> cases[] = {
        {"Arial,BoldItalic", "Helvetica-BoldOblique"}, {"Helv", "Helvetica"},
        {"ZapfDingbats", "Zapf Dingbats"}, {"TimesNewRomanPS-BoldItalicMT", "Times-BoldItalic"},
        {"Times New Roman", "Times-Roman"}, {"CourierNewPS-ItalicMT", "Courier-Oblique"},
        {"ZaDb", "ZapfDingbats"}, {"TiBO", "Times-BoldItalic"}, {"Symbol", "Symbol"},
        {"Garamond", "Garamond"}, {"helv", "helv"},
    };
    for (const auto &[name, normalized] : cases)
        EXPECT_EQ(QBPDFStandardFonts::normalizedFontName(QString::fromLatin1(name)), QString::fromLatin1(normalized)) << name;
}

TEST(QBPDFStandardFonts, AbbreviationsAndWidthTablesNeedTheExactStandardName)
{
    EXPECT_EQ(QBPDFStandardFonts::abbreviation(QStringLiteral("Helvetica")), QStringLiteral("Helv"));
    EXPECT_EQ(QBPDFStandardFonts::abbreviation(QStringLiteral("ZapfDingbats")), QStringLiteral("ZaDb"));
    EXPECT_EQ(QBPDFStandardFonts::abbreviation(QStringLiteral("Arial")), std::nullopt);
    EXPECT_EQ(QBPDFStandardFonts::regularName(QStringLiteral("Arial")), QStringLiteral("Arial"));
    // Addresses are compared, so the lookup has to return the shared table itself, not a copy.
    EXPECT_EQ(QBPDFStandardFonts::widthTable(QStringLiteral("Courier-BoldOblique")), &QBPDFFontCourierBoldObliqueWidths);
    EXPECT_EQ(QBPDFStandardFonts::widthTable(QStringLiteral("Arial")), nullptr);
    EXPECT_EQ(QBPDFStandardFonts::widthTable(QStringLiteral("Zapf Dingbats")), nullptr);
    // Helv is an abbreviation, so the alias step alone finds nothing.
    EXPECT_EQ(QBPDFStandardFonts::aliasedName(QStringLiteral("Helv")), std::nullopt);
}
