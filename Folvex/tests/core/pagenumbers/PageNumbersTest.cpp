/*
 * Checks page numbering for headers and footers: the formatter that turns a number into text, and
 * the model behind the settings. The model starts from user defaults and keeps its number and page
 * range valid as the style or page count changes. Most choices reach the defaults only through
 * writeDefaults(), while a margin is written as soon as it is set. settings() then gathers the
 * choices, with font and colour, into one map. Each model test has its own preferences file.
 */
#include "model/pagenumbers/HeaderFooterKeys.h"
#include "model/pagenumbers/HeaderFooterModel.h"
#include "model/pagenumbers/RZPageNumberingFormatter.h"
#include "platform/UserDefaults.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(RZPageNumberingFormatter, SixStylesAndTheirEdges)
{
    struct Case
    {
        quint64 n;
        qint32 format;
        QString prefix;
        quint64 digits;
        // An unknown style gives no value at all, whereas a number that a known style cannot write
        // gives an empty string.
        std::optional<QString> text;
    };
    // Styles 1 and 2 repeat one letter: for 28, (28 - 1) / 26 = 1 means two letters, and the
    // remainder 1 picks B. For 999, 998 / 26 = 38 means 39 letters, and the remainder 10 picks k.
    // Roman numbers run from 1 to 9999, with thousands as repeated m. Style 5 puts a prefix before
    // a zero-padded number; longer numbers are not cut, and padding stops at 64 digits.
    const Case cases[] = {
        {28, 2, {}, 6, u"BB"_s},
        {14, 4, {}, 6, u"XIV"_s},
        {1994, 3, {}, 6, u"mcmxciv"_s},
        {4000, 3, {}, 6, u"mmmm"_s},
        {9999, 3, {}, 6, u"mmmmmmmmmcmxcix"_s},
        {10000, 3, {}, 6, QString()},
        {0, 3, {}, 6, QString()},
        {999, 1, {}, 6, QString(39, u'k')},
        {1, 1, {}, 6, u"a"_s},
        {27, 1, {}, 6, u"aa"_s},
        {52, 1, {}, 6, u"zz"_s},
        {53, 1, {}, 6, u"aaa"_s},
        // Letters for 0 would repeat a letter an unsigned-wrapped number of times.
        {0, 1, {}, 6, QString()},
        {42, 5, u"ABC"_s, 6, u"ABC000042"_s},
        {1234567, 5, u"ABC"_s, 6, u"ABC1234567"_s},
        {0, 5, {}, 6, u"000000"_s},
        // Not wrapped at 32 bits.
        {4294967296, 5, {}, 0, u"4294967296"_s},
        {7, 5, u"X"_s, 1000000, u"X"_s + QString(63, u'0') + u"7"_s},
        {18446744073709551615u, 0, {}, 6, u"18446744073709551615"_s},
        {5, 6, {}, 6, std::nullopt},
        {5, -1, {}, 6, std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(RZPageNumberingFormatter::formatterWithFormat(c.format, c.prefix, c.digits).stringForUnsignedInteger(c.n),
                  c.text)
            << c.n << '/' << c.format;
    EXPECT_EQ(RZPageNumberingFormatter().stringForUnsignedInteger(3), u"3"_s);
    EXPECT_EQ(RZPageNumberingFormatter().digits(), 6u);
}

namespace {

class HeaderFooterModelTest : public ::testing::Test
{
protected:
    // The folder is declared first so that its path exists when the defaults are built and
    // outlives them.
    QTemporaryDir folder;
    UserDefaults defaults{folder.filePath(u"prefs.ini"_s)};
};

} // namespace

TEST_F(HeaderFooterModelTest, StartsFromTheRegisteredDefaultsAndIgnoresStoredValuesOfTheWrongKind)
{
    // Text under the format and the enabled flag is of the wrong kind and gives way to the
    // defaults 0 and true. The starting page 0 and alignment 2 are of the right kind and are
    // taken, so a starting page of 0 is not mistaken for a missing value. They are stored before
    // the model is built because it starts from them.
    defaults.setObject(HeaderFooterKeys::format, u"roman"_s);
    defaults.setObject(HeaderFooterKeys::enabled, u"maybe"_s);
    defaults.setObject(HeaderFooterKeys::startingPage, 0);
    defaults.setObject(HeaderFooterKeys::alignment, 2);
    HeaderFooterModel model(defaults);
    EXPECT_EQ(model.position(), 1);
    EXPECT_EQ(model.alignment(), 2);
    EXPECT_EQ(model.format(), 0);
    EXPECT_TRUE(model.pageNumberingEnabled());
    EXPECT_EQ(model.digits(), 6u);
    EXPECT_EQ(model.startingPage(), 0u);
    EXPECT_EQ(model.templateString(), u"&[Page]"_s);
    EXPECT_EQ(model.headerMargin(), 18u);
    EXPECT_EQ(model.leftMargin(), 36u);
    EXPECT_EQ(model.lineLabel(), u"Footer Text"_s);
}

TEST_F(HeaderFooterModelTest, StartingNumberFollowsTheStyleLimits)
{
    HeaderFooterModel model(defaults);
    // The steps build on one another. 123456 fits style 5, is cut to 9999 by Roman and to 999 by
    // letters, and going back to decimal does not restore it.
    model.setFormat(5);
    EXPECT_TRUE(model.showBatesOptions());
    model.setStartingPage(123456);
    model.setFormat(3);
    EXPECT_FALSE(model.showBatesOptions());
    EXPECT_EQ(model.startingPage(), 9999u);
    model.setFormat(1);
    EXPECT_EQ(model.startingPage(), 999u);
    model.setFormat(0);
    EXPECT_EQ(model.startingPage(), 999u);
    model.setStartingPage(0);
    // Roman numerals have no zero, so changing to this style leaves the starting number at 1.
    model.setFormat(4);
    EXPECT_EQ(model.startingPage(), 1u);
    // An unknown style must still give a usable maximum, here 9999.
    model.setFormat(9);
    EXPECT_EQ(model.startingPageMax(), 9999u);
    model.setFormat(0);
    // Decimal numbers are capped at eight digits.
    model.setStartingPage(1000000000);
    EXPECT_EQ(model.startingPage(), 99999999u);
}

TEST_F(HeaderFooterModelTest, RangeKeepsUpWithThePageCountAndEmptiedFields)
{
    struct Case
    {
        quint64 from, to, oldCount, newCount, wantFrom, wantTo;
    };
    // A last page equal to the old count means "to the end" and follows the count, so 1-10 of 10
    // becomes 1-12 of 12. A last page short of the end stays where it is. When the count shrinks
    // both ends are pulled in, so 7-9 becomes 4-4 at four pages.
    const Case cases[] = {{1, 10, 10, 12, 1, 12}, {2, 5, 10, 12, 2, 5}, {2, 5, 12, 4, 2, 4},
                          {7, 9, 10, 4, 4, 4},    {1, 10, 10, 10, 1, 10}, {3, 10, 10, 1, 1, 1}};
    for (const Case &c : cases) {
        HeaderFooterModel model(defaults);
        model.setPageCount(c.oldCount);
        EXPECT_EQ(model.fromPageNumber(), 1u);
        EXPECT_EQ(model.toPageNumber(), c.oldCount);
        // The first page goes in before the last, because each setter keeps the range from being
        // inverted and may move or hold the other end.
        model.setFromPageNumber(c.from);
        model.setToPageNumber(c.to);
        model.setPageCount(c.newCount);
        EXPECT_EQ(model.fromPageNumber(), c.wantFrom) << c.from << '-' << c.to << " at " << c.newCount;
        EXPECT_EQ(model.toPageNumber(), c.wantTo) << c.from << '-' << c.to << " at " << c.newCount;
    }
    HeaderFooterModel model(defaults);
    model.setPageCount(10);
    model.setFromPageNumber(4);
    model.setToPageNumber(2); // inverted: kept at the first page
    EXPECT_EQ(model.toPageNumber(), 4u);
    model.setToPageNumber(8);
    // An emptied last page falls back to the first page of the range, 4, not to the page count. An
    // emptied first page falls back to 1.
    model.clearToPageNumber();
    EXPECT_EQ(model.toPageNumber(), 4u);
    model.clearFromPageNumber();
    EXPECT_EQ(model.fromPageNumber(), 1u);
    model.setFromPageNumber(6); // raises the last page with it
    EXPECT_EQ(model.toPageNumber(), 6u);
}

TEST_F(HeaderFooterModelTest, FieldStatusLabelsAndInsertFollowTheNumber)
{
    HeaderFooterModel model(defaults);
    // The right text is set once and the same model runs through the cases, so the final one also
    // shows that the text survives alignments 3 and 4, where rightText() is empty.
    model.setRightField(u"Right"_s);
    struct Case
    {
        bool enabled;
        qint32 alignment;
        bool left, centre, right;
        QString label;
        QString rightText;
    };
    // Alignments 0 to 2 put the number in the left, centre or right field, which is then
    // unavailable for text. For 3 and 4 the left field is relabelled and the right one is
    // unavailable. With numbering off, or with an unknown alignment, the three fields are free
    // again.
    const Case cases[] = {
        {false, 3, true, true, true, u"Left Text:"_s, u"Right"_s},
        {true, 0, false, true, true, u"Left Text:"_s, u"Right"_s},
        {true, 1, true, false, true, u"Left Text:"_s, u"Right"_s},
        {true, 2, true, true, false, u"Left Text:"_s, u"Right"_s},
        {true, 3, true, true, false, u"Outside Text:"_s, QString()},
        {true, 4, true, true, false, u"Inside Text:"_s, QString()},
        {true, 7, true, true, true, u"Left Text:"_s, u"Right"_s},
    };
    for (const Case &c : cases) {
        model.setPageNumberingEnabled(c.enabled);
        model.setAlignment(c.alignment);
        const auto status = model.fieldStatus();
        EXPECT_EQ(status.enabled[0], c.left) << c.alignment;
        EXPECT_EQ(status.enabled[1], c.centre) << c.alignment;
        EXPECT_EQ(status.enabled[2], c.right) << c.alignment;
        EXPECT_EQ(status.leftLabel, c.label) << c.alignment;
        EXPECT_EQ(model.rightText(), c.rightText) << c.alignment;
    }
    // The right text alone does not count while the line has none.
    model.setPageNumberingEnabled(false);
    model.setAlignment(3);
    // With numbering off, inserting depends on there being some text: "Right" is enough, clearing
    // it leaves nothing to insert, and a centre text allows it again.
    EXPECT_TRUE(model.insertEnabled());
    model.setRightField({});
    EXPECT_FALSE(model.insertEnabled());
    model.setCenterField(u"Draft"_s);
    EXPECT_TRUE(model.insertEnabled());
}

TEST_F(HeaderFooterModelTest, FieldsGoAtTheEndOrReplaceTheSelection)
{
    HeaderFooterModel model(defaults);
    model.setTemplateString(u"Page "_s);
    // The arguments are the text, the start of the selection and its length; the result is the
    // cursor position after the inserted text. Start 0 with no length counts as no selection, so
    // the field goes to the end: 5 + 7 = 12.
    EXPECT_EQ(model.insertField(u"&[Page]"_s, 0, 0), 12);
    EXPECT_EQ(model.templateString(), u"Page &[Page]"_s);
    // This replaces the seven characters of "&[Page]" with eight, so the cursor lands at 5 + 8 =
    // 13.
    EXPECT_EQ(model.insertField(u"&[Pages]"_s, 5, 7), 13);
    EXPECT_EQ(model.templateString(), u"Page &[Pages]"_s);
    // A start other than 0 is a real cursor position even with no length, so the text goes in at 4
    // and the cursor moves to 8.
    EXPECT_EQ(model.insertField(u" of "_s, 4, 0), 8);
    EXPECT_EQ(model.templateString(), u"Page of  &[Pages]"_s);
    model.setTemplateString({});
    EXPECT_EQ(model.insertField(u"&[Page]"_s, 0, 0), 7);
    EXPECT_EQ(model.templateString(), u"&[Page]"_s);
    // A selection past the end is taken as the end.
    EXPECT_EQ(model.insertField(u"!"_s, 40, 3), 8);
    EXPECT_EQ(model.templateString(), u"&[Page]!"_s);
}

TEST_F(HeaderFooterModelTest, InsertWritesTheNineKeysAndMarginsAreWrittenAtOnce)
{
    const QStringList nine = {HeaderFooterKeys::position,       HeaderFooterKeys::alignment,
                              HeaderFooterKeys::enabled,        HeaderFooterKeys::format,
                              HeaderFooterKeys::batesPrefix,    HeaderFooterKeys::batesDigits,
                              HeaderFooterKeys::startingPage,   HeaderFooterKeys::showOnFirstPage,
                              HeaderFooterKeys::templateString};
    {
        // The inner block ends this model before another reads the same defaults, so the second
        // can only know what was stored.
        HeaderFooterModel model(defaults);
        model.setPosition(0);
        // The position is set first because it picks the margin being changed: at position 0 the
        // value goes to the header margin and the footer key stays unset.
        model.setVerticalMargin(40);
        model.setFormat(5);
        model.setPrefix(u"DOC"_s);
        for (const QString &key : nine)
            EXPECT_FALSE(defaults.hasStoredValue(key)) << key.toStdString();
        EXPECT_EQ(defaults.integerForKey(HeaderFooterKeys::headerMargin), 40);
        EXPECT_FALSE(defaults.hasStoredValue(HeaderFooterKeys::footerMargin));
        model.writeDefaults();
    }
    for (const QString &key : nine)
        EXPECT_TRUE(defaults.hasStoredValue(key)) << key.toStdString();
    HeaderFooterModel again(defaults);
    EXPECT_EQ(again.position(), 0);
    EXPECT_EQ(again.verticalMargin(), 40u);
    EXPECT_EQ(again.format(), 5);
    EXPECT_EQ(again.prefix(), u"DOC"_s);
}

TEST_F(HeaderFooterModelTest, SettingsCarryTheTwentyKeys)
{
    HeaderFooterModel model(defaults);
    model.setPageCount(3);
    // With alignment 4 the left text travels under its own key, leftOtherText, and the right text
    // is sent empty although the field holds "R". The centre text is unaffected.
    model.setAlignment(4);
    model.setLeftField(u"L"_s);
    model.setCenterField(u"C"_s);
    model.setRightField(u"R"_s);
    const QVariantMap settings = model.settings(QFont(u"Helvetica"_s, 10), Qt::red);
    EXPECT_EQ(settings.size(), 20);
    EXPECT_EQ(settings.value(HeaderFooterKeys::to).toInt(), 3);
    EXPECT_EQ(settings.value(HeaderFooterKeys::leftOtherText).toString(), u"L"_s);
    EXPECT_EQ(settings.value(HeaderFooterKeys::centerText).toString(), u"C"_s);
    EXPECT_EQ(settings.value(HeaderFooterKeys::rightText).toString(), QString());
    EXPECT_EQ(settings.value(HeaderFooterKeys::color).value<QColor>(), QColor(Qt::red));
}

TEST(HeaderFooterModel, FontSampleShrinksToFitAndStopsAtOnePoint)
{
    const auto measure = [](qreal size) { return QSizeF(size * 8, size * 1.2); };
    EXPECT_EQ(HeaderFooterModel::fontSampleSize(12, 200, measure), 12);
    EXPECT_EQ(HeaderFooterModel::fontSampleSize(12, 70, measure), 8);
    EXPECT_EQ(HeaderFooterModel::fontSampleSize(72, 1000, measure), 53);
    EXPECT_EQ(HeaderFooterModel::fontSampleSize(12, 4, measure), 1);
    EXPECT_EQ(HeaderFooterModel::fontSampleSize(12.5, 4, measure), 1);
}
