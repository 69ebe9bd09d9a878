#include "text/AttributedStringQueries.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

QBPDFTextAttributes named(const QString &name)
{
    QBPDFTextAttributes attributes;
    attributes.RZFontName = name;
    return attributes;
}

QBPDFTextAttributes inFont(const QString &name, double size)
{
    QBPDFTextAttributes attributes;
    attributes.font = QBPDFPlatformFont::fontWithName(name, size);
    return attributes;
}

}

TEST(AttributedStringQueriesTest, AnAttributeIsAnsweredOnlyWhenUniformWherePresent)
{
    QBPDFAttributedString halfNamed(u"abc"_s, named(u"Times"_s));
    halfNamed.append(u"def"_s);
    EXPECT_EQ(qbpdf::rzFontName(halfNamed), u"Times"_s);

    QBPDFAttributedString twoNames(u"abc"_s, named(u"Times"_s));
    twoNames.append(u"def"_s, named(u"Arial"_s));
    twoNames.append(u"ghi"_s, named(u"Times"_s));
    EXPECT_EQ(qbpdf::rzFontName(twoNames), std::nullopt);

    // Canonically equivalent names (composed and decomposed) are the same name.
    QBPDFAttributedString equivalent(u"abc"_s, named(u"Caf\u00e9"_s));
    equivalent.append(u"def"_s, named(u"Cafe\u0301"_s));
    EXPECT_EQ(qbpdf::rzFontName(equivalent), u"Cafe\u0301"_s) << "the last run's form";

    EXPECT_EQ(qbpdf::rzFontName(QBPDFAttributedString()), std::nullopt);
    EXPECT_EQ(qbpdf::rzFontName(QBPDFAttributedString(u"plain"_s)), std::nullopt);
}

TEST(AttributedStringQueriesTest, FontQueriesReadTheDisplayFont)
{
    EXPECT_EQ(qbpdf::isBold(QBPDFAttributedString()), std::nullopt);

    QBPDFAttributedString sized(u"abc"_s, inFont(u"Helvetica"_s, 12));
    ASSERT_TRUE(sized.attributesAt(0).font);
    sized.append(u"def"_s);
    EXPECT_EQ(qbpdf::fontSize(sized), 12.0);
    EXPECT_EQ(qbpdf::isBold(sized), false);
    EXPECT_EQ(qbpdf::isItalic(sized), false);

    sized.append(u"ghi"_s, inFont(u"Helvetica-BoldOblique"_s, 14));
    EXPECT_EQ(qbpdf::fontSize(sized), std::nullopt);
    EXPECT_EQ(qbpdf::isBold(sized), std::nullopt) << "regular and bold runs";
    EXPECT_EQ(qbpdf::isBold(QBPDFAttributedString(u"x"_s, inFont(u"Helvetica-BoldOblique"_s, 14))), true);
}

TEST(AttributedStringQueriesTest, ANumberThatIsNoNumberDiffersFromEverything)
{
    QBPDFAttributedString text(u"abc"_s);
    text.append(u"d"_s, named(u"x"_s));
    const auto notANumber = [](const QBPDFTextAttributes &) { return std::optional<double>(std::nan("")); };
    EXPECT_EQ(qbpdf::singleValue<double>(text, notANumber), std::nullopt);
}
