/*
 * Checks queries that give one answer for a whole attributed string, or nothing when its runs
 * disagree. The helpers build attributes holding just a font name or just a font, and the tests
 * append runs and ask again as the text grows. An absent attribute, a differing one and a value
 * unequal to itself are told apart.
 */
#include "text/AttributedStringQueries.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

qbpdf::TextAttributes named(const QString &name)
{
    qbpdf::TextAttributes attributes;
    attributes.RZFontName = name;
    return attributes;
}

qbpdf::TextAttributes inFont(const QString &name, double size)
{
    qbpdf::TextAttributes attributes;
    attributes.font = qbpdf::PlatformFont::fontWithName(name, size);
    return attributes;
}

}

TEST(AttributedStringQueriesTest, AnAttributeIsAnsweredOnlyWhenUniformWherePresent)
{
    qbpdf::AttributedString halfNamed(u"abc"_s, named(u"Times"_s));
    halfNamed.append(u"def"_s);
    // The unnamed run "def" does not count against the name.
    EXPECT_EQ(qbpdf::rzFontName(halfNamed), u"Times"_s);

    qbpdf::AttributedString twoNames(u"abc"_s, named(u"Times"_s));
    twoNames.append(u"def"_s, named(u"Arial"_s));
    // The last run returns to the first name, so comparing the two ends alone would miss the
    // disagreement in the middle.
    twoNames.append(u"ghi"_s, named(u"Times"_s));
    EXPECT_EQ(qbpdf::rzFontName(twoNames), std::nullopt);

    // Canonically equivalent names (composed and decomposed) are the same name.
    qbpdf::AttributedString equivalent(u"abc"_s, named(u"Caf\u00e9"_s));
    equivalent.append(u"def"_s, named(u"Cafe\u0301"_s));
    EXPECT_EQ(qbpdf::rzFontName(equivalent), u"Cafe\u0301"_s) << "the last run's form";

    EXPECT_EQ(qbpdf::rzFontName(qbpdf::AttributedString()), std::nullopt);
    EXPECT_EQ(qbpdf::rzFontName(qbpdf::AttributedString(u"plain"_s)), std::nullopt);
}

TEST(AttributedStringQueriesTest, FontQueriesReadTheDisplayFont)
{
    EXPECT_EQ(qbpdf::isBold(qbpdf::AttributedString()), std::nullopt);

    qbpdf::AttributedString sized(u"abc"_s, inFont(u"Helvetica"_s, 12));
    // Stops here if the font was not found, since the size and style checks below rest on it.
    ASSERT_TRUE(sized.attributesAt(0).font);
    // A run without a font of its own leaves the answers at size 12, neither bold nor italic.
    sized.append(u"def"_s);
    EXPECT_EQ(qbpdf::fontSize(sized), 12.0);
    EXPECT_EQ(qbpdf::isBold(sized), false);
    EXPECT_EQ(qbpdf::isItalic(sized), false);

    sized.append(u"ghi"_s, inFont(u"Helvetica-BoldOblique"_s, 14));
    EXPECT_EQ(qbpdf::fontSize(sized), std::nullopt);
    EXPECT_EQ(qbpdf::isBold(sized), std::nullopt) << "regular and bold runs";
    EXPECT_EQ(qbpdf::isBold(qbpdf::AttributedString(u"x"_s, inFont(u"Helvetica-BoldOblique"_s, 14))), true);
}

TEST(AttributedStringQueriesTest, ANumberThatIsNoNumberDiffersFromEverything)
{
    qbpdf::AttributedString text(u"abc"_s);
    // The attribute makes "d" a run of its own, so there are two values to compare.
    text.append(u"d"_s, named(u"x"_s));
    // NaN is unequal even to itself, so two runs that both answer NaN still do not agree.
    const auto notANumber = [](const qbpdf::TextAttributes &) { return std::optional<double>(std::nan("")); };
    EXPECT_EQ(qbpdf::singleValue<double>(text, notANumber), std::nullopt);
}
