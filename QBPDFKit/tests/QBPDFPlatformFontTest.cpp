/*
 * Looks fonts up by name, by family and as the system font, then checks their names and text
 * measurements. Expected widths are the standard ones in thousandths of the font size, which a
 * metric-compatible substitute shares. Lookups by name or family return an optional, so each test
 * asserts a value before using it.
 */
#include <QBPDFKit/platform/QBPDFPlatformFont.h>

#include <gtest/gtest.h>

// fontconfig may answer with any metric-compatible face, so these tests look at what the face
// measures, never at the exact PostScript name it reports.

TEST(QBPDFPlatformFont, StandardNamesFindMetricCompatibleFaces)
{
    const auto helvetica = QBPDFPlatformFont::fontWithName(QStringLiteral("Helvetica"), 10);
    ASSERT_TRUE(helvetica.has_value());
    // The letter is 667 thousandths wide: 0.667 * 10 = 6.67.
    EXPECT_NEAR(helvetica->advance(QStringLiteral("A")), 6.67, 0.01);
    EXPECT_FALSE(helvetica->postScriptName().isEmpty());

    const auto boldOblique = QBPDFPlatformFont::fontWithName(QStringLiteral("Helvetica-BoldOblique"), 10);
    ASSERT_TRUE(boldOblique.has_value());
    EXPECT_NEAR(boldOblique->advance(QStringLiteral("A")), 7.22, 0.01);

    const auto courier = QBPDFPlatformFont::fontWithName(QStringLiteral("Courier"), 20);
    ASSERT_TRUE(courier.has_value());
    // Courier gives each glyph 600 thousandths, narrow or wide, so two glyphs at size 20 measure 2
    // * 0.6 * 20 = 24.
    EXPECT_NEAR(courier->advance(QStringLiteral("iW")), 24.0, 0.01);
}

TEST(QBPDFPlatformFont, PostScriptNamesRoundTrip)
{
    const auto helvetica = QBPDFPlatformFont::fontWithName(QStringLiteral("Helvetica"), 10);
    ASSERT_TRUE(helvetica.has_value());
    const QString postScriptName = helvetica->postScriptName();
    // Both ways back must agree: the full name maps to the PostScript name, and looking up that
    // name finds the same face.
    EXPECT_EQ(QBPDFPlatformFont::postscriptNameFromFullName(helvetica->fullName()), postScriptName);
    const auto again = QBPDFPlatformFont::fontWithName(postScriptName, 10);
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(again->postScriptName(), postScriptName);
}

TEST(QBPDFPlatformFont, UnknownNamesFindNothing)
{
    EXPECT_FALSE(QBPDFPlatformFont::fontWithName(QStringLiteral("NoSuchFontAnywhere-Bold"), 10).has_value());
    EXPECT_FALSE(QBPDFPlatformFont::fontWithName(QString(), 10).has_value());
    // A full name that matches no font comes back unchanged, not empty.
    EXPECT_EQ(QBPDFPlatformFont::postscriptNameFromFullName(QStringLiteral("No Such Font")), QStringLiteral("No Such Font"));
}

TEST(QBPDFPlatformFont, TraitsAndMetricsScaleWithTheSize)
{
    const auto regular = QBPDFPlatformFont::fontWithFamily(QStringLiteral("Times"), {}, 10);
    const auto bold = QBPDFPlatformFont::fontWithFamily(QStringLiteral("Times"), {true, false}, 10);
    ASSERT_TRUE(regular.has_value() && bold.has_value());
    EXPECT_NE(regular->postScriptName(), bold->postScriptName());
    EXPECT_GT(bold->advance(QStringLiteral("m")), regular->advance(QStringLiteral("m")));

    const QBPDFPlatformFont small = QBPDFPlatformFont::systemFont(10);
    const QBPDFPlatformFont large = QBPDFPlatformFont::systemFont(20);
    EXPECT_GT(small.ascent(), 0);
    // Descent is a positive distance, not a negative offset from the baseline.
    EXPECT_GT(small.descent(), 0);
    // The tight tolerance demands linear scaling, so metrics rounded to whole units could fail
    // here.
    EXPECT_NEAR(large.ascent(), 2 * small.ascent(), 1e-6);
    EXPECT_NEAR(large.advance(QStringLiteral("x")), 2 * small.advance(QStringLiteral("x")), 1e-6);
}
