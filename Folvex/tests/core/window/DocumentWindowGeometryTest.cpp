/*
 * Checks how a document window's content size and origin are worked out from plain inputs, with no
 * window opened. Each test starts from letterOn, which sets only the page size and the available
 * screen, then changes the fields it is about. Remembered values, when given, win over computed
 * ones.
 */
#include "model/document/DocumentWindowGeometry.h"

#include <gtest/gtest.h>

namespace {

using Inputs = DocumentWindowGeometry::Inputs;

Inputs letterOn(const QRectF &screen)
{
    Inputs inputs;
    inputs.documentSize = QSizeF(612, 792);
    inputs.mainScreenAvailable = screen;
    return inputs;
}

TEST(DocumentWindowGeometryTest, ContentSizeFollowsThePreferences)
{
    const QRectF screen(0, 23, 1440, 877);
    struct Case
    {
        const char *name;
        qint64 windowHeight, defaultZoom, viewingScaleFactor;
        float printScale;
        QSizeF expected;
    };
    // The factor passes through float as in the expected result: rounding can shift the width by
    // up to about 4e-5, more than the 1e-6 tolerance allows.
    const double fitHeight = double(float(877.0 / 792));
    for (const Case &c : {
             // The 16 is added to each dimension before the screen limits it: at 150 % the page is
             // 918 by 1188, so the width is 934 but the height stops at 877. The unknown
             // windowHeight 7 gives the unscaled page, although defaultZoom 1 meant 150 % two
             // cases earlier.
             Case{"screen height", 1, 0, 1, 1, {std::min(612 * fitHeight + 16, 1440.0), 877}},
             Case{"150 % zoom, limited by the screen", 0, 1, 1, 1, {918 + 16, 877}},
             Case{"document size", 0, 2, 1, 1, {612 + 16, 792 + 16}},
             Case{"screen width", 2, 0, 1, 1, {1440, 877}},
             Case{"print scale first", 0, 0, 2, 0.5f, {306 + 16, 396 + 16}},
             Case{"unknown choice", 7, 1, 1, 1, {612 + 16, 808}},
         }) {
        Inputs inputs = letterOn(screen);
        inputs.windowHeight = c.windowHeight;
        inputs.defaultZoom = c.defaultZoom;
        inputs.viewingScaleFactor = c.viewingScaleFactor;
        inputs.printViewingScaleFactor = c.printScale;
        const QSizeF size = DocumentWindowGeometry::contentSize(inputs);
        EXPECT_NEAR(size.width(), c.expected.width(), 1e-6) << c.name;
        EXPECT_NEAR(size.height(), c.expected.height(), 1e-6) << c.name;
    }
}

TEST(DocumentWindowGeometryTest, ChromeAllowancesAndRememberedValues)
{
    // A screen this large limits nothing, so the sums show up whole: 778 wide and 838 high.
    Inputs inputs = letterOn({0, 0, 4000, 4000});
    inputs.sidebarCollapsed = false;
    inputs.sidebarWidth = 150;
    inputs.editingBarHeight = 30;
    EXPECT_EQ(DocumentWindowGeometry::contentSize(inputs), QSizeF(150 + 16 + 612, 792 + 30 + 16));

    inputs.documentSize.reset(); // no pages: the default page size
    EXPECT_EQ(DocumentWindowGeometry::contentSize(inputs), QSizeF(150 + 16 + 612, 792 + 30 + 16));

    inputs.savedContentSize = QSizeF(500, 400);
    EXPECT_EQ(DocumentWindowGeometry::contentSize(inputs), QSizeF(500, 400));
    inputs.savedContentSize = QSizeF(0, 400); // no remembered width: not remembered
    EXPECT_EQ(DocumentWindowGeometry::contentSize(inputs).width(), 150 + 16 + 612);
}

TEST(DocumentWindowGeometryTest, OriginIsTheTopLeftUnlessRemembered)
{
    Inputs inputs = letterOn({0, 25, 1440, 877});
    // The x comes from the rectangle passed in, while the y is the available area's top, 25, not
    // the rectangle's 0.
    EXPECT_EQ(DocumentWindowGeometry::origin(inputs, QRectF(1440, 0, 1920, 1080)), QPointF(1440, 25));
    EXPECT_EQ(DocumentWindowGeometry::origin(inputs, std::nullopt), QPointF(0, 25));
    inputs.startingWindowPosition = QPointF(300, 200);
    EXPECT_EQ(DocumentWindowGeometry::origin(inputs, std::nullopt), QPointF(300, 200));
}

} // namespace
