/*
 * Tests a colour palette read from a property list, the parsing and adjusting of colours as text,
 * and the small oval images drawn for them. PaletteFile writes a list of entries to disk and
 * ColorPalette turns it into numbered places: shade groups, further colours, a no-colour
 * placeholder and a custom entry at the end. Colour lookups return such an index, and the swatch
 * tests compare freshly requested ovals with the ones the palette holds at that index.
 */
#include "model/style/ColorPalette.h"
#include "model/style/ColorText.h"
#include "platform/PropertyList.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A palette file of these entries in a folder that lives as long as the test.
class PaletteFile
{
public:
    // The QFile closes at the end of the constructor, so the content is on disk before a palette
    // opens the path.
    explicit PaletteFile(const QVariantList &entries)
    {
        QFile file(path());
        file.open(QIODevice::WriteOnly);
        file.write(PropertyList::xmlData(entries));
    }
    QString path() const { return m_folder.filePath(u"palette.plist"_s); }

private:
    QTemporaryDir m_folder;
};

// Six bases, each with four places after it, then more colours, then an entry that is no colour.
QVariantList standardEntries(const QStringList &more = {})
{
    // The bases use three notations: four numbers for RGB and alpha, web hex, and two numbers for
    // grey and alpha.
    const QStringList bases{u"{1, 0, 0, 1}"_s, u"{1, 0.5, 0, 1}"_s, u"#FFDD00"_s,
                            u"{0, 0.6, 0, 1}"_s, u"{0, 0, 1, 1}"_s, u"{0.5, 1}"_s};
    QVariantList entries;
    // The four repeats only fill their places. The palette puts shades of the base there instead.
    for (const QString &base : bases)
        for (int place = 0; place < 5; ++place)
            entries.append(base);
    for (const QString &color : more)
        entries.append(color);
    entries.append(u"none"_s);
    return entries;
}

// The tolerance absorbs rounding from HSV and float conversion but stays below one 8-bit step,
// which is about 0.0039.
bool near(const QColor &a, const QColor &b)
{
    return std::abs(a.redF() - b.redF()) < 0.002 && std::abs(a.greenF() - b.greenF()) < 0.002
        && std::abs(a.blueF() - b.blueF()) < 0.002 && std::abs(a.alphaF() - b.alphaF()) < 0.002;
}

QRgb pixel(const QImage &image, int x, int y)
{
    return image.convertToFormat(QImage::Format_ARGB32).pixel(x, y);
}

} // namespace

TEST(ColorPaletteTest, ThirtyPlacesGiveSixGroupsOfShadesThenThePlaceholderAndCustom)
{
    const PaletteFile file(standardEntries({u"{0.2, 0.4, 0.6, 1}"_s}));
    const ColorPalette palette(file.path());
    // 30 places in groups, one further colour at 30, the placeholder at 31 and custom at 32.
    ASSERT_EQ(palette.countOfColors(), 33);
    EXPECT_EQ(palette.colorAtIndex(31).kind, ColorPalette::Entry::Kind::none);
    EXPECT_EQ(palette.colorAtIndex(32).kind, ColorPalette::Entry::Kind::custom);
    EXPECT_TRUE(near(palette.colorAtIndex(30).color, QColor::fromRgbF(0.2f, 0.4f, 0.6f)));
    EXPECT_EQ(palette.filledOvalCount(), 32);
    EXPECT_EQ(palette.strokedOvalCount(), 32);
    // Red's group: the base third, the others by the shade table.
    EXPECT_TRUE(near(palette.colorAtIndex(2).color, Qt::red));
    EXPECT_TRUE(near(palette.colorAtIndex(1).color, QColor::fromHsvF(0.02f, 0.95f, 1.0f)));
    EXPECT_TRUE(near(palette.colorAtIndex(0).color, QColor::fromHsvF(0.04f, 0.95f, 0.9f)));
    // A hue a tenth below red's 0 wraps round to 0.9.
    EXPECT_TRUE(near(palette.colorAtIndex(4).color, QColor::fromHsvF(0.9f, 0.5f, 1.0f)));
    // A grey has no hue or saturation to lose: its shades only change brightness.
    EXPECT_TRUE(near(palette.colorAtIndex(27).color, QColor::fromRgbF(0.5f, 0.5f, 0.5f)));
    // The sixth group covers indexes 25 to 29 with its base at 27. Its last shade is 0.1 brighter,
    // from 0.5 to 0.6.
    EXPECT_TRUE(near(palette.colorAtIndex(29).color, QColor::fromRgbF(0.6f, 0.6f, 0.6f)));
}

TEST(ColorPaletteTest, DamagedFilesAndEntries)
{
    QTemporaryDir folder;
    const ColorPalette missing(folder.filePath(u"none.plist"_s));
    ASSERT_EQ(missing.countOfColors(), 1);
    EXPECT_EQ(missing.colorAtIndex(0).kind, ColorPalette::Entry::Kind::custom);
    EXPECT_EQ(missing.filledOvalCount(), 1);
    EXPECT_EQ(missing.strokedOvalCount(), 1);
    EXPECT_EQ(missing.indexOfColor(std::nullopt), ColorPalette::notFound);
    // Without a no-colour entry nothing stands in for no colour.
    const QImage empty = missing.ovalWithFillColor(std::nullopt, std::nullopt);
    EXPECT_EQ(qAlpha(pixel(empty, 12, 12)), 0);

    // An unreadable entry among the bases is a placeholder where it stands, not a group.
    QVariantList entries = standardEntries();
    // Index 5 is the base of the second group, and three numbers are neither the grey nor the RGB
    // form.
    entries[5] = u"{1, 0, 0}"_s;
    const PaletteFile file(entries);
    const ColorPalette palette(file.path());
    EXPECT_EQ(palette.colorAtIndex(5).kind, ColorPalette::Entry::Kind::none);
    // Five groups of five remain, then come the damaged base, the "none" entry and custom, 28 in
    // all. The four places after the damaged base vanish with it. A lookup for no colour finds the
    // first placeholder, here at 5.
    EXPECT_EQ(palette.countOfColors(), 5 * 5 + 1 + 1 + 1);
    EXPECT_EQ(palette.indexOfColor(std::nullopt), 5);
}

TEST(ColorPaletteTest, IndexOfColorMatchesWithinHalfAHundredth)
{
    const PaletteFile file(standardEntries({u"{0.2, 0.4, 0.6, 1}"_s, u"{0.203, 0.4, 0.6, 1}"_s, u"{0.7, 1}"_s}));
    const ColorPalette palette(file.path());
    struct Case
    {
        std::optional<QColor> color;
        qsizetype index;
    };
    // Each channel may differ by up to 0.005 and the first match wins, not the nearest. Red 0.204
    // is closer to the 0.203 at index 31 but also within reach of the 0.2 at index 30, so it gives
    // 30. Red 0.206 is 0.006 away from the first and goes to 31. A green of 0.406 fits neither.
    const Case cases[] = {
        {std::nullopt, 33},
        {QColor::fromRgbF(0.204f, 0.396f, 0.6f, 0.3f), 30}, // alpha is not compared
        {QColor::fromRgbF(0.206f, 0.4f, 0.6f), 31},         // beyond the first, within the second
        {QColor::fromRgbF(0.2f, 0.406f, 0.6f), ColorPalette::notFound},
        {QColor::fromRgbF(0.7f, 0.7f, 0.7f), 32},           // a grey entry as (w, w, w)
        {QColor::fromCmykF(0, 1, 1, 0), 2},                 // made RGB first: red
        {QColor::fromHsvF(0, 0, 0.7f), 32},
    };
    for (const Case &c : cases)
        EXPECT_EQ(palette.indexOfColor(c.color), c.index) << (c.color ? qPrintable(c.color->name()) : "none");
}

TEST(ColorPaletteTest, BraceAndWebTexts)
{
    struct Case
    {
        QString text;
        std::optional<QColor> color;
    };
    // Braces take exactly two or four numbers from 0 to 1, separated by commas, with blanks
    // allowed around them. 1e400 is too large for a double. Web texts need three or six hex
    // digits, so signs are refused even where a number parser would take them. Three digits count
    // as plain values out of 255: #f80 gives 15, 8 and 0, not doubled digits as in CSS.
    const Case cases[] = {
        {u"{1, 0, 0, 1}"_s, QColor::fromRgbF(1, 0, 0, 1)},
        {u"\n{ 0.5 , 1 }\n"_s, QColor::fromRgbF(0.5f, 0.5f, 0.5f, 1)},
        {u"{1, 0, 0}"_s, std::nullopt},
        {u"{1, 0, 0, 1, 1}"_s, std::nullopt},
        {u"{1, 0, 0, 1} red"_s, std::nullopt},
        {u"{1 0 0 1}"_s, std::nullopt},
        {u"{nan, 0, 0, 1}"_s, std::nullopt},
        {u"{1e400, 0, 0, 1}"_s, std::nullopt},
        {u"{2, 0, 0, 1}"_s, std::nullopt},
        {u"{-0.5, 1}"_s, std::nullopt},
        {u"#FF8000"_s, QColor::fromRgbF(1, 128 / 255.0f, 0)},
        {u"FF8000"_s, QColor::fromRgbF(1, 128 / 255.0f, 0)},
        {u"#f80"_s, QColor::fromRgbF(15 / 255.0f, 8 / 255.0f, 0)},
        {u"#ff80"_s, std::nullopt},
        {u"#gg0000"_s, std::nullopt},
        {u"#+f+f+f"_s, std::nullopt},
        {u""_s, std::nullopt},
    };
    for (const Case &c : cases) {
        const auto color = ColorText::colorFromPropertyRepresentation(c.text);
        // Stops the test on a mismatch, so the expected colour below is only dereferenced when
        // there is one.
        ASSERT_EQ(color.has_value(), c.color.has_value()) << qPrintable(c.text);
        if (color) {
            EXPECT_TRUE(color->isValid());
            EXPECT_TRUE(near(*color, *c.color)) << qPrintable(c.text);
        }
    }
    // The text itself is valid, but it comes as bytes and not as a string, which gives no colour.
    EXPECT_FALSE(ColorText::colorFromPropertyRepresentation(QByteArray("{1, 0, 0, 1}")));
    // The components form has no braces and needs four numbers in range. The text nil, which
    // stands for no colour in the stored defaults, must not parse as one.
    for (const QString &text : {u"inf, 0, 0, 1"_s, u"1, 0, 0"_s, u"1, 0, 0, 1.5"_s, u"a, b, c, d"_s, u"nil"_s})
        EXPECT_FALSE(ColorText::colorFromComponentsText(text)) << qPrintable(text);
    EXPECT_TRUE(near(*ColorText::colorFromComponentsText(ColorText::componentsText(QColor::fromRgbF(0.25f, 0.5f, 1, 0.4f))),
                     QColor::fromRgbF(0.25f, 0.5f, 1, 0.4f)));
}

TEST(ColorPaletteTest, HueWrapsOnceAndSaturationStaysWithinRange)
{
    const QColor nearlyRed = QColor::fromHsvF(0.98f, 1, 1);
    // 0.98 + 0.04 is 1.02, which wraps to 0.02.
    EXPECT_NEAR(ColorText::hueComponent(ColorText::colorAdjustedByHue(nearlyRed, 0.04)), 0.02, 0.002);
    const QColor pale = QColor::fromHsvF(0.5f, 0.3f, 0.8f, 0.5f);
    // Saturation and brightness stop at their bounds and do not wrap: 0.3 - 0.5 becomes 0 and 0.8
    // + 0.5 becomes 1. Alpha passes through unchanged.
    const QColor grey = ColorText::colorAdjustedBySaturationBrightness(pale, -0.5, 0.5);
    EXPECT_NEAR(ColorText::saturationComponent(grey), 0, 0.002);
    EXPECT_NEAR(ColorText::brightnessComponent(grey), 1, 0.002);
    EXPECT_NEAR(grey.alphaF(), 0.5, 0.002);
    // 0.2 - 1.5 is -1.3, still below 0 after one full turn is added, and the result must be a
    // valid colour all the same.
    EXPECT_TRUE(ColorText::colorAdjustedByHue(QColor::fromHsvF(0.2f, 1, 1), -1.5).isValid());
}

TEST(ColorPaletteTest, CenterImagePlacesOrSqueezes)
{
    QImage big(35, 35, QImage::Format_ARGB32_Premultiplied);
    big.fill(Qt::red);
    const QImage squeezed = ColorPalette::centerImage(big, QSize(24, 24));
    EXPECT_EQ(squeezed.size(), QSize(24, 24));
    EXPECT_EQ(pixel(squeezed, 0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(pixel(squeezed, 23, 23), qRgb(255, 0, 0));

    QImage tall(10, 30, QImage::Format_ARGB32_Premultiplied);
    tall.fill(Qt::blue);
    // Width and height are treated separately. The 10 columns fit and are centred with (24 - 10) /
    // 2 = 7 clear ones on either side, so blue covers 7 to 16. The 30 rows do not fit and end up
    // filling all 24.
    const QImage placed = ColorPalette::centerImage(tall, QSize(24, 24));
    EXPECT_EQ(qAlpha(pixel(placed, 6, 12)), 0);
    EXPECT_EQ(pixel(placed, 7, 0), qRgb(0, 0, 255));
    EXPECT_EQ(pixel(placed, 16, 23), qRgb(0, 0, 255));
    EXPECT_EQ(qAlpha(pixel(placed, 17, 12)), 0);
}

TEST(ColorPaletteTest, SwatchesReuseOpaquePaletteColoursAndDrawTheRestAfresh)
{
    const PaletteFile file(standardEntries());
    const ColorPalette palette(file.path());
    const qsizetype red = palette.indexOfColor(QColor(Qt::red));
    const QImage noColor = palette.ovalWithFillColor(std::nullopt, std::nullopt);
    EXPECT_EQ(noColor, palette.filledOvalAtIndex(palette.indexOfColor(std::nullopt), false));
    // A fully transparent fill counts as no colour, whatever its red, green and blue.
    EXPECT_EQ(palette.ovalWithFillColor(QColor::fromRgbF(0.3f, 0.3f, 0.9f, 0), std::nullopt), noColor);
    EXPECT_EQ(palette.ovalWithFillColor(QColor(Qt::red), std::nullopt), palette.filledOvalAtIndex(red, false));
    // A translucent red shares the palette entry's index, as lookups ignore alpha, but must not
    // get its opaque image.
    EXPECT_NE(palette.ovalWithFillColor(QColor::fromRgbF(1, 0, 0, 0.5f), std::nullopt),
              palette.filledOvalAtIndex(red, false));
    EXPECT_EQ(palette.ovalWithFillColor(QColor(Qt::red), std::nullopt, 100, true), palette.filledOvalAtIndex(red, true));

    // Opacity weakens colours, never the no-colour swatch.
    EXPECT_EQ(pixel(palette.ovalWithFillColor(QColor(Qt::red), std::nullopt), 12, 12), qRgb(255, 0, 0));
    // Half of 255 is about 128; the margin of 4 leaves room for rounding while drawing.
    EXPECT_NEAR(qAlpha(pixel(palette.ovalWithFillColor(QColor(Qt::red), std::nullopt, 50), 12, 12)), 128, 4);
    EXPECT_EQ(palette.ovalWithFillColor(std::nullopt, std::nullopt, 50), noColor);

    // A ring alone: the stroke at the top of the ring, the centre clear.
    const QImage ring = palette.ovalWithFillColor(std::nullopt, QColor(Qt::blue));
    EXPECT_EQ(pixel(ring, 12, 5), qRgb(0, 0, 255));
    EXPECT_EQ(qAlpha(pixel(ring, 12, 12)), 0);
}

TEST(ColorPaletteTest, SwatchesAreDrawnAtThePixelRatio)
{
    const PaletteFile file(standardEntries());
    const ColorPalette palette(file.path(), 2.0);
    const QImage swatch = palette.ovalWithFillColor(QColor(Qt::red), std::nullopt);
    // The swatch measures 24 by 24 in logical units, so a ratio of 2 doubles the pixels and leaves
    // the logical size as it was.
    EXPECT_EQ(swatch.size(), QSize(48, 48));
    EXPECT_EQ(swatch.deviceIndependentSize(), QSizeF(24, 24));
    EXPECT_EQ(palette.filledOvalAtIndex(0, true).size(), QSize(48, 48));
}
