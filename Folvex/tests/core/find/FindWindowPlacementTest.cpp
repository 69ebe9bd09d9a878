/*
 * Checks where the find window's frame is put for a given document window, screen and content
 * size.
 */
#include "services/find/FindWindowPlacement.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(FindWindowPlacementTest, CentresOnTheDocumentWithinTheScreenAndCapsTheContent)
{
    const QRectF screen(0, 0, 1280, 900);
    struct Case
    {
        const char *name;
        QRectF document;
        QRectF screen;
        QSizeF find;
        QRectF expected;
    };
    // Centring gives x = 100 + (800 - 400) / 2 = 300 in the first case. In the last it gives 1300
    // + (200 - 400) / 2 = 1200, which is left of the screen, so x becomes 1280. A height of 320 is
    // cut to 200 while the top stays put.
    for (const Case &c : {
             Case{"centred", {100, 100, 800, 600}, screen, {400, 150}, {300, 150, 400, 150}},
             Case{"taller content shrinks from the bottom", {100, 100, 800, 600}, screen, {400, 320}, {300, 150, 400, 200}},
             Case{"exactly the cap stays", {100, 100, 800, 600}, screen, {400, 200}, {300, 150, 400, 200}},
             Case{"never left of the screen", {-300, 40, 400, 600}, screen, {400, 100}, {0, 90, 400, 100}},
             Case{"a screen to the right", {1300, 0, 200, 600}, {1280, 0, 1024, 768}, {400, 100}, {1280, 50, 400, 100}},
         })
        EXPECT_EQ(FindWindowPlacement::frame(c.document, c.screen, c.find, c.find.height()), c.expected) << c.name;
}
