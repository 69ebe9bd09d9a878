/*
 * Looks fonts up by name, by family and traits, and as the system font, then checks widths,
 * heights and names. A failed name or family lookup gives an empty optional, so has_value() is
 * asserted before such a font is used.
 */
#include <QBPDFKit/platform/PlatformFont.h>

#include <gtest/gtest.h>

// fontconfig may answer with any metric-compatible face, so these tests look at what the face
// measures, never at the exact PostScript name it reports.

TEST(PlatformFont, StandardNamesFindMetricCompatibleFaces)
{
    const auto helvetica = qbpdf::PlatformFont::fontWithName(QStringLiteral("Helvetica"), 10);
    ASSERT_TRUE(helvetica.has_value());
    // Helvetica's A is 667 thousandths of the font size wide: 0.667 * 10 = 6.67.
    EXPECT_NEAR(helvetica->advance(QStringLiteral("A")), 6.67, 0.01);
    EXPECT_FALSE(helvetica->postScriptName().isEmpty());

    const auto boldOblique = qbpdf::PlatformFont::fontWithName(QStringLiteral("Helvetica-BoldOblique"), 10);
    ASSERT_TRUE(boldOblique.has_value());
    EXPECT_NEAR(boldOblique->advance(QStringLiteral("A")), 7.22, 0.01);

    const auto courier = qbpdf::PlatformFont::fontWithName(QStringLiteral("Courier"), 20);
    ASSERT_TRUE(courier.has_value());
    // Courier glyphs are all 600 thousandths wide, so i and W count the same: 2 * 0.6 * 20 = 24.
    EXPECT_NEAR(courier->advance(QStringLiteral("iW")), 24.0, 0.01);

    // A name asked again is answered from what the first asking found, at the size asked now.
    const auto larger = qbpdf::PlatformFont::fontWithName(QStringLiteral("Helvetica"), 20);
    ASSERT_TRUE(larger.has_value());
    EXPECT_EQ(larger->postScriptName(), helvetica->postScriptName());
    EXPECT_EQ(larger->size(), 20);
    EXPECT_NEAR(larger->advance(QStringLiteral("A")), 13.34, 0.02);
}

TEST(PlatformFont, PostScriptNamesRoundTrip)
{
    const auto helvetica = qbpdf::PlatformFont::fontWithName(QStringLiteral("Helvetica"), 10);
    ASSERT_TRUE(helvetica.has_value());
    const QString postScriptName = helvetica->postScriptName();
    EXPECT_EQ(qbpdf::PlatformFont::postscriptNameFromFullName(helvetica->fullName()), postScriptName);
    // The reported name must itself work as a request and lead back to the same name.
    const auto again = qbpdf::PlatformFont::fontWithName(postScriptName, 10);
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(again->postScriptName(), postScriptName);
}

TEST(PlatformFont, UnknownNamesFindNothing)
{
    // The second size repeats a name that has already failed, so a miss must stay a miss when
    // asked again.
    for (const double size : {10.0, 12.0})
        EXPECT_FALSE(qbpdf::PlatformFont::fontWithName(QStringLiteral("NoSuchFontAnywhere-Bold"), size).has_value());
    EXPECT_FALSE(qbpdf::PlatformFont::fontWithName(QString(), 10).has_value());
    // Without a match the full name comes back unchanged, not empty.
    EXPECT_EQ(qbpdf::PlatformFont::postscriptNameFromFullName(QStringLiteral("No Such Font")), QStringLiteral("No Such Font"));
}

TEST(PlatformFont, TraitsAndMetricsScaleWithTheSize)
{
    const auto regular = qbpdf::PlatformFont::fontWithFamily(QStringLiteral("Times"), {}, 10);
    const auto bold = qbpdf::PlatformFont::fontWithFamily(QStringLiteral("Times"), {true, false}, 10);
    ASSERT_TRUE(regular.has_value() && bold.has_value());
    EXPECT_NE(regular->postScriptName(), bold->postScriptName());
    EXPECT_GT(bold->advance(QStringLiteral("m")), regular->advance(QStringLiteral("m")));

    const qbpdf::PlatformFont small = qbpdf::PlatformFont::systemFont(10);
    const qbpdf::PlatformFont large = qbpdf::PlatformFont::systemFont(20);
    EXPECT_GT(small.ascent(), 0);
    // Descent is a positive distance below the baseline, not a negative coordinate.
    EXPECT_GT(small.descent(), 0);
    // The tight tolerance rules out metrics rounded to whole units at each size.
    EXPECT_NEAR(large.ascent(), 2 * small.ascent(), 1e-6);
    EXPECT_NEAR(large.advance(QStringLiteral("x")), 2 * small.advance(QStringLiteral("x")), 1e-6);
}
