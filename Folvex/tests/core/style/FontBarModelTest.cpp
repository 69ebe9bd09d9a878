/*
 * Checks the state behind a font bar: sizes typed as text, the font shown, which trait buttons can
 * be used and when the controls are enabled. reflectFont() replaces what the model shows, and the
 * getters and fontWithTrait() work from the last call, so the order of calls matters. The static
 * helpers need no model.
 */
#include "model/style/FontBarModel.h"
#include "model/style/FontMenuData.h"

#include <QFontDatabase>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(FontBarModelTest, SizesTypedIntoTheBox)
{
    struct Case
    {
        QString text;
        // Two kinds of bad input differ: text that is no number or is below 1 falls back to 12,
        // while a size above 1000 gives no value. 1000 itself is accepted.
        std::optional<double> size;
    };
    const Case cases[] = {
        {u"18"_s, 18}, {u" 10.5 "_s, 10.5}, {u""_s, 12}, {u"big"_s, 12}, {u"0"_s, 12},
        {u"-4"_s, 12}, {u"0.5"_s, 12}, {u"nan"_s, 12}, {u"1000"_s, 1000}, {u"1000.5"_s, std::nullopt},
        {u"1e9"_s, std::nullopt}, {u"inf"_s, std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FontBarModel::sizeFromText(c.text), c.size) << qPrintable(c.text);
    EXPECT_EQ(FontBarModel::sizeText(12.0), u"12"_s);
    // One decimal is kept, and a whole size is written without a point.
    EXPECT_EQ(FontBarModel::sizeText(10.54), u"10.5"_s);
    EXPECT_EQ(FontBarModel::sizeText(std::nullopt), QString());
}

TEST(FontBarModelTest, BoldAndItalicAreOfferedWhenTheFamilyHasTheOtherFace)
{
    // The face names and the available traits depend on the installed fonts, so the test cannot
    // run without both families.
    if (!QFontDatabase::families().contains(u"DejaVu Sans"_s) || !QFontDatabase::families().contains(u"DejaVu Math TeX Gyre"_s))
        GTEST_SKIP() << "the DejaVu fonts are not installed";
    FontBarModel model;
    model.reflectFont(QFont(u"DejaVu Sans"_s, 14), true);
    // The name joins family and face, and the regular face of this family is called Book.
    EXPECT_EQ(model.name(), u"DejaVu Sans Book"_s);
    EXPECT_EQ(model.size(), 14.0);
    EXPECT_TRUE(model.isBoldEnabled());
    EXPECT_TRUE(model.isItalicEnabled());
    // Starts from the font reflected above; the result is reflected again to see the button state
    // follow.
    const QFont bold = model.fontWithTrait(true, true);
    model.reflectFont(bold, true);
    EXPECT_TRUE(model.isBold());
    EXPECT_EQ(model.name(), u"DejaVu Sans Bold"_s);

    // One face only: neither can be switched; nor can anything while the bar is disabled.
    model.reflectFont(QFont(u"DejaVu Math TeX Gyre"_s, 12), true);
    EXPECT_FALSE(model.isBoldEnabled());
    EXPECT_FALSE(model.isItalicEnabled());
    model.reflectFont(QFont(u"DejaVu Sans"_s, 12), false);
    EXPECT_FALSE(model.isBoldEnabled());

    // An unknown face or family gives no font, where plain Qt font matching would quietly
    // substitute another.
    EXPECT_FALSE(FontBarModel::fontWithFace(u"DejaVu Sans"_s, u"No Such Face"_s, 12));
    EXPECT_FALSE(model.fontWithFamily(u"No Such Family"_s));
    EXPECT_EQ(FontBarModel::fontWithFace(u"DejaVu Sans"_s, u"Bold"_s, 12)->pointSizeF(), 12);
}

TEST(FontBarModelTest, PageTextShowsOnlyWhatItShares)
{
    FontBarModel model;
    // The empty attributes win over the font passed with them: name and size stay blank although a
    // 12 point font is given.
    model.reflectFont(QFont(u"DejaVu Sans"_s, 12), false, FontBarModel::TextAttributes{});
    EXPECT_EQ(model.name(), QString());
    EXPECT_EQ(model.size(), std::nullopt);
    EXPECT_FALSE(model.isBold());
    EXPECT_FALSE(model.isBoldEnabled());
    EXPECT_FALSE(model.isItalicEnabled());
}

TEST(FontBarModelTest, EnablingRule)
{
    EXPECT_TRUE(FontBarModel::shouldEnableControls(true, true, false));
    EXPECT_TRUE(FontBarModel::shouldEnableControls(false, false, false));
    EXPECT_TRUE(FontBarModel::shouldEnableControls(false, true, true));
    // Of the four combinations tried, this one alone disables the controls: the second flag is set
    // and neither of the others makes up for it.
    EXPECT_FALSE(FontBarModel::shouldEnableControls(false, true, false));
    EXPECT_EQ(FontMenuData::familyWithoutFoundry(u"Nimbus Sans [urw]"_s), u"Nimbus Sans"_s);
    EXPECT_EQ(FontMenuData::familyWithoutFoundry(u"Plain"_s), u"Plain"_s);
}
