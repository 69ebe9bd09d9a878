/*
 * Checks how a page is fitted onto paper and how the print choices are stored. Each layout test
 * builds a PrintSheetLayout from page size, paper size, scale and options, then maps points or
 * rectangles through its transforms and compares them with figures worked out by hand. Page and
 * paper sizes are in points, with y growing upwards. The last test saves options to a temporary
 * preferences file and reads them back.
 */
#include "model/export/PrintOptions.h"
#include "model/export/PrintSheetLayout.h"
#include "platform/UserDefaults.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

constexpr QSizeF letter(612, 792);
constexpr QSizeF a4(595, 842);

PrintOptions options(bool fit, bool turn, bool notes = false)
{
    PrintOptions chosen;
    chosen.reduceToFit = fit;
    chosen.orientationAdjust = turn;
    chosen.notes = notes;
    return chosen;
}

// Where the page's corners land on the sheet.
QRectF placed(const PrintSheetLayout &layout, QSizeF paper)
{
    // mapRect gives the upright rectangle around the mapped corners, so a turned 792 x 612 box
    // looks the same as an unturned 612 x 792 one. That is why the cases check isTurned as well.
    return layout.pageBoxToSheet(paper).mapRect(QRectF(QPointF(0, 0), layout.pageBox()));
}

} // namespace

TEST(PrintSheetLayout, PlacesPagesAsThePrintOptionsAsk)
{
    struct Case
    {
        const char *name;
        QSizeF page;
        QSizeF paper;
        double scale;
        PrintOptions options;
        QRectF expected;
        bool turned;
    };
    // Where reduction applies, the smaller of paper width / box width and paper height / box
    // height wins, and the space left over is split evenly. A 792 x 612 page kept upright on
    // letter gets 612 / 792 = 0.7727, so it is 472.91 high and starts at (792 - 472.91) / 2 =
    // 159.55. With notes on a4, 842 / 1188 = 0.7088 is below 595 / 612, so the height decides.
    const Case cases[] = {
        {"same size fills the sheet", letter, letter, 1, options(true, true), {0, 0, 612, 792}, false},
        {"smaller page is centred", {306, 396}, letter, 1, options(true, true), {153, 198, 306, 396}, false},
        {"landscape page turns on portrait paper", {792, 612}, letter, 1, options(true, true), {0, 0, 612, 792}, true},
        {"no turn without orientation adjustment, reduced to the width", {792, 612}, letter, 1, options(true, false),
         {0, 159.55, 612, 472.91}, false},
        {"wider page reduced by paper width / page width", {1224, 792}, letter, 1, options(true, false),
         {0, 198, 612, 396}, false},
        {"taller page reduced further by the height", {612, 1584}, letter, 1, options(true, true), {153, 0, 306, 792},
         false},
        {"without reduction the page overflows", {1224, 792}, letter, 1, options(false, false), {-306, 0, 1224, 792},
         false},
        {"half scale", letter, letter, 0.5, options(true, true), {153, 198, 306, 396}, false},
        {"letter with notes on a4: box 612 x 1188, reduced", letter, a4, 1, options(true, true, true),
         {(595 - 612 * 842.0 / 1188) / 2, 0, 612 * 842.0 / 1188, 842}, false},
    };
    for (const Case &c : cases) {
        const PrintSheetLayout layout(c.page, c.paper, c.scale, c.options);
        const QRectF result = placed(layout, c.paper);
        EXPECT_EQ(layout.isTurned(), c.turned) << c.name;
        // The tolerance covers expected figures written with two decimals, such as 159.55.
        EXPECT_NEAR(result.x(), c.expected.x(), 0.05) << c.name;
        EXPECT_NEAR(result.y(), c.expected.y(), 0.05) << c.name;
        EXPECT_NEAR(result.width(), c.expected.width(), 0.05) << c.name;
        EXPECT_NEAR(result.height(), c.expected.height(), 0.05) << c.name;
    }
}

TEST(PrintSheetLayout, NotesTakeTheLowerThirdOfThePageBox)
{
    const PrintSheetLayout layout(letter, a4, 1, options(false, false, true));
    // The notes add half the page height: 792 + 396 = 1188. With reduction off the sheet takes the
    // box's size, since 612 x 1188 exceeds a4 both ways.
    EXPECT_EQ(layout.pageBox(), QSizeF(612, 1188));
    EXPECT_EQ(layout.notesArea(), QRectF(0, 0, 612, 396));
    EXPECT_EQ(layout.sheetSize(), QSizeF(612, 1188));
    // The page's top edge is the box's top; its bottom meets the notes.
    const QTransform toBox = layout.pageToSheet(a4) * layout.pageBoxToSheet(a4).inverted();
    // A QTransform product applies its left factor first, so toBox goes from page to sheet and
    // back into the box. The net effect is a shift of 396 upwards.
    EXPECT_EQ(toBox.map(QPointF(0, 792)), QPointF(0, 1188));
    EXPECT_EQ(toBox.map(QPointF(0, 0)), QPointF(0, 396));
}

TEST(PrintSheetLayout, TurnsPagesAQuarterCounterClockwise)
{
    const PrintSheetLayout layout({792, 612}, letter, 1, options(true, true));
    ASSERT_EQ(layout.rotation(), 90);
    EXPECT_EQ(layout.sheetSize(), letter);
    // The page's top edge goes to the sheet's left side: its top-left corner to the lower left.
    const QPointF topLeft = layout.pageToSheet(letter).map(QPointF(0, 612));
    // The turn takes (x, y) to (612 - y, x), so (0, 612) ends at the origin.
    EXPECT_NEAR(topLeft.x(), 0, 1e-9);
    EXPECT_NEAR(topLeft.y(), 0, 1e-9);
    // The page view's sheet grows to hold what the paper cannot.
    EXPECT_EQ(PrintSheetLayout({792, 612}, letter, 1, options(false, false)).sheetSize(), QSizeF(792, 792));
}

TEST(PrintSheetLayout, TrueSizeFactorFallsBackToOneWithoutAPhysicalSize)
{
    EXPECT_FLOAT_EQ(PrintSheetLayout::printViewingScaleFactor({1440, 900}, {0, 0}), 1);
    EXPECT_FLOAT_EQ(PrintSheetLayout::printViewingScaleFactor({}, {300, 200}), 1);
    // 72 points on 25.4 mm both ways: one screen point shows one real point.
    EXPECT_NEAR(PrintSheetLayout::printViewingScaleFactor({720, 360}, {254, 127}), 1, 1e-6);
    // 1440 points over 254 mm, or 10 inches, are 144 per inch, and 144 / 72 = 2.
    EXPECT_NEAR(PrintSheetLayout::printViewingScaleFactor({1440, 720}, {254, 127}), 2, 1e-6);
}

TEST(PrintOptions, DefaultsThenTheUsersLastChoices)
{
    // Declared before defaults and so destroyed after it: the folder outlives the object that uses
    // a file in it.
    QTemporaryDir folder;
    UserDefaults defaults(folder.filePath(u"prefs.ini"_s));
    const PrintOptions fresh = PrintOptions::fromUserDefaults(defaults);
    EXPECT_EQ(fresh, PrintOptions());
    EXPECT_TRUE(fresh.reduceToFit && fresh.orientationAdjust);
    EXPECT_FALSE(fresh.annotationsSummary || fresh.annotationsSummaryOnly || fresh.comments || fresh.notes
                 || fresh.imprintsOnly);

    PrintOptions chosen;
    chosen.reduceToFit = false;
    chosen.annotationsSummaryOnly = true;
    chosen.notes = true;
    chosen.saveToUserDefaults(defaults);
    // The literal keys pin the stored names; renaming one would lose choices already saved under
    // it.
    EXPECT_FALSE(defaults.boolForKey(u"PrintReduceToFit"_s));
    EXPECT_TRUE(defaults.boolForKey(u"PrintNotes"_s));
    EXPECT_EQ(PrintOptions::fromUserDefaults(defaults), chosen);
    // The summary alone is asked for only together with the summary.
    EXPECT_FALSE(chosen.printsSummaryOnly());
}
