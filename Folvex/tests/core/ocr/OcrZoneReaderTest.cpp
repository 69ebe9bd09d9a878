/*
 * Checks how the recogniser's zone XML is turned into text lines and form fields placed on a page.
 * Positions in the XML are twentieths of a point measured from the top, font sizes are
 * ninety-sixths of a point, and results are in points from the bottom. Both readers take the page
 * size and a rotation, which decides the height that vertical positions are subtracted from. The
 * small builders below wrap a fragment in the elements the reader expects, so each test shows only
 * what matters to it.
 */
#include "services/ocr/OcrZoneReader.h"

#include <QFontMetricsF>
#include <QImage>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

const QSizeF kLetter(612, 792);

QByteArray page(const QByteArray &zones)
{
    return "<?xml version=\"1.0\"?><doc><page><zones>" + zones + "</zones></page></doc>";
}

QByteArray textZone(const QByteArray &lines)
{
    return "<textZone>" + lines + "</textZone>";
}

QList<OcrTextLine> lines(const QByteArray &zones, qint64 rotation = 1)
{
    return OcrZoneReader(kLetter, rotation).collectStringsAndRects(page(zones));
}

// The descent of Helvetica at the size, in points.
double descent(bool bold, float size)
{
    // 2835 dots per metre is 72 dots per inch, so one pixel of this image is one point and the
    // descent does not depend on the screen.
    QImage pointDevice(1, 1, QImage::Format_Mono);
    pointDevice.setDotsPerMeterX(2835);
    pointDevice.setDotsPerMeterY(2835);
    return QFontMetricsF(OcrZoneReader::helvetica(bold, false, size), &pointDevice).descent();
}

TEST(OcrZoneReader, ALinesBaselineAndSizeComeFromTwentiethsAndNinetySixthsOfAPoint)
{
    // Here 1440 / 20 = 72 for the left edge and 1152 / 96 = 12 for the size. The baseline is 2000
    // / 20 = 100 below the top, so 792 - 100 = 692 from the bottom. The word is (2000 - 1440) / 20
    // = 28 wide.
    const QList<OcrTextLine> read = lines(textZone(R"(<ln l="1440" t="1600" r="4000" b="2100" baseLine="2000" fontSize="1152"><wd l="1440" r="2000">Scan</wd></ln>)"));
    ASSERT_EQ(read.size(), 1);
    EXPECT_FLOAT_EQ(read[0].pointSize, 12);
    EXPECT_DOUBLE_EQ(read[0].rect.x(), 72);
    EXPECT_NEAR(read[0].rect.y(), 692 - descent(false, 12), 1e-9) << "the origin a descent below the baseline";
    EXPECT_NEAR(read[0].rect.width(), 28, 0.5) << "the text is stretched to the word's right edge";
}

TEST(OcrZoneReader, KerningStretchesEachStretchToTheNextWordEdge)
{
    // The line starts at 72 points. "Hi" ends at 122, the second word starts at 132 and ends at
    // 222, so the text should be 50 wide after the first word and 150 in all.
    const QList<OcrTextLine> read = lines(textZone(
        R"(<ln l="1440" baseLine="2000" fontSize="1152"><wd l="1440" r="2440">Hi</wd><space width="200"/><wd l="2640" r="4440">there</wd><space width="100"/></ln>)"));
    ASSERT_EQ(read.size(), 1);
    const OcrTextLine &line = read[0];
    EXPECT_EQ(line.text, u"Hi there"_s) << "a closing space adds no character";
    const double hi = OcrZoneReader::measuredWidth(OcrTextLine{u"Hi"_s, 12, {{}, {}}, {}});
    ASSERT_TRUE(line.styles[0].kerning);
    // The missing width is shared equally between the two letters, so natural width plus twice the
    // kerning reaches 50.
    EXPECT_FLOAT_EQ(*line.styles[0].kerning, float((50 - hi) / 2)) << "the first word ends at 50 points";
    EXPECT_EQ(line.styles[1].kerning, line.styles[0].kerning);
    // The space and the second word share one value, and the whole line ends at 150 points.
    for (qsizetype i = 3; i < line.text.size(); ++i)
        EXPECT_EQ(line.styles[i].kerning, line.styles[2].kerning) << i;
    EXPECT_NEAR(OcrZoneReader::measuredWidth(line), 150, 1e-3);
}

TEST(OcrZoneReader, WordStyleFollowsItsOwnAttributeElseTheLines)
{
    // Each word is one letter and each space one character, so the words sit at 0, 2 and 4. A word
    // can add bold or italic to its line but cannot take them away; yes, 1 and true all switch a
    // style on.
    const QList<OcrTextLine> read = lines(textZone(
        R"(<ln bold="yes" fontSize="960"><wd bold="0">a</wd><space/><wd>b</wd></ln>)"
        R"(<ln fontSize="960"><wd bold="1">c</wd><space/><wd italic="true">d</wd><space/><wd>e</wd></ln>)"));
    ASSERT_EQ(read.size(), 2);
    EXPECT_TRUE(read[0].styles[0].bold) << "a word that is not bold in a bold line keeps the line's font";
    EXPECT_TRUE(read[0].styles[2].bold);
    EXPECT_TRUE(read[1].styles[0].bold);
    EXPECT_TRUE(read[1].styles[2].italic && !read[1].styles[2].bold);
    EXPECT_FALSE(read[1].styles[4].bold || read[1].styles[4].italic);
}

TEST(OcrZoneReader, WordTextLosesLineEndsAndOuterBlanksAndABlankWordLeavesNothing)
{
    // The line end inside the word is removed without leaving a blank, which gives "together".
    // Entries are kept even when empty, so results still match the ln elements by position.
    const QList<OcrTextLine> read = lines(textZone("<ln><wd>  to\ngether \n</wd></ln><ln><wd>   </wd></ln><ln/>"));
    ASSERT_EQ(read.size(), 3);
    EXPECT_EQ(read[0].text, u"together"_s);
    EXPECT_EQ(read[1].text, QString());
    EXPECT_EQ(read[2].text, QString()) << "a line without words still gives an entry";
    EXPECT_DOUBLE_EQ(read[2].rect.x(), 0) << "missing attributes read as 0";
}

TEST(OcrZoneReader, TableLinesComeOnceAfterTheFirstTextZone)
{
    // With two text zones around the table, the cells must follow the first zone and must not be
    // repeated after the second.
    const QByteArray table = "<tableZone><cellZone><ln><wd>cell1</wd></ln></cellZone><cellZone><ln><wd>cell2</wd></ln></cellZone></tableZone>";
    auto texts = [](const QList<OcrTextLine> &read) {
        QStringList all;
        for (const OcrTextLine &line : read)
            all.append(line.text);
        return all;
    };
    EXPECT_EQ(texts(lines(textZone("<ln><wd>one</wd></ln>") + table + textZone("<ln><wd>two</wd></ln>"))),
              (QStringList{u"one"_s, u"cell1"_s, u"cell2"_s, u"two"_s}));
    EXPECT_EQ(texts(lines(table)), (QStringList{u"cell1"_s, u"cell2"_s})) << "alone without a text zone";
}

TEST(OcrZoneReader, AQuarterTurnedImageIsReadWithItsSidesSwapped)
{
    // Rotations 2 and 4 swap the sides, so heights are taken from 612 instead of 792. The baseline
    // lies 100 points down and the size is 960 / 96 = 10.
    for (const auto &[rotation, height] : {std::pair{1, 792.0}, {2, 612.0}, {3, 792.0}, {4, 612.0}}) {
        const QList<OcrTextLine> read = lines(textZone(R"(<ln t="0" b="2000" baseLine="2000" fontSize="960"/>)"), rotation);
        ASSERT_EQ(read.size(), 1);
        EXPECT_NEAR(read[0].rect.y(), height - 100 - descent(false, 10), 1e-9) << rotation;
        const QList<OcrFormField> fields = OcrZoneReader(kLetter, rotation)
                                               .collectFormFields(page(R"(<zone><formZone><checkBox t="0" l="0" b="200" r="200"/></formZone></zone>)"));
        ASSERT_EQ(fields.size(), 1);
        EXPECT_EQ(fields[0].rect, QRectF(0, height - 10, 10, 10)) << "the form reader swaps too, " << rotation;
    }
}

TEST(OcrZoneReader, FormFieldsListCheckBoxesFirstAndReadGroupsOneLevelDeep)
{
    // The checkbox comes third in the XML but first in the result. Its bottom is 500 / 20 = 25, so
    // y is 792 - 25 = 767; the input lines give 792 - 6 = 786 and 792 - 11 = 781. The checkbox in
    // the inner group is not read, which leaves three fields.
    const QByteArray zones = R"(<zone><formZone>
        <inputLine t="100" l="100" b="120" r="2100"/>
        <tableZone><cellZone><inputLine t="200" l="100" b="220" r="2100"/></cellZone></tableZone>
        <formGroup><checkBox t="300" l="100" b="500" r="300"/><formGroup><checkBox t="0" l="0" b="1" r="1"/></formGroup></formGroup>
    </formZone></zone>)";
    const QList<OcrFormField> fields = OcrZoneReader(kLetter, 1).collectFormFields(page(zones));
    ASSERT_EQ(fields.size(), 3);
    EXPECT_EQ(fields[0], (OcrFormField{OcrFormField::Type::checkBox, QRectF(5, 767, 10, 10)}));
    EXPECT_EQ(fields[1], (OcrFormField{OcrFormField::Type::inputLine, QRectF(5, 786, 100, 1)}));
    EXPECT_EQ(fields[2], (OcrFormField{OcrFormField::Type::inputLine, QRectF(5, 781, 100, 1)}));
}

TEST(OcrZoneReader, XmlThatDoesNotParseGivesNothing)
{
    // Empty input, plain text and unclosed elements each give empty lists from both readers,
    // including the last case, which breaks off after a word was opened.
    for (const QByteArray &bad : {QByteArray(), QByteArray("not xml"), QByteArray("<page><zones><textZone><ln><wd>x</ln>")}) {
        EXPECT_TRUE(OcrZoneReader(kLetter, 1).collectStringsAndRects(bad).isEmpty()) << bad.constData();
        EXPECT_TRUE(OcrZoneReader(kLetter, 1).collectFormFields(bad).isEmpty()) << bad.constData();
    }
}

} // namespace
