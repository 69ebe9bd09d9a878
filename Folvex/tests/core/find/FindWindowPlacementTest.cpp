#include "services/find/FindWindowPlacement.h"
#include "services/find/RZSearchController.h"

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
    for (const Case &c : {
             Case{"centred", {100, 100, 800, 600}, screen, {400, 150}, {300, 150, 400, 150}},
             Case{"taller content shrinks from the bottom", {100, 100, 800, 600}, screen, {400, 320}, {300, 150, 400, 200}},
             Case{"exactly the cap stays", {100, 100, 800, 600}, screen, {400, 200}, {300, 150, 400, 200}},
             Case{"never left of the screen", {-300, 40, 400, 600}, screen, {400, 100}, {0, 90, 400, 100}},
             Case{"a screen to the right", {1300, 0, 200, 600}, {1280, 0, 1024, 768}, {400, 100}, {1280, 50, 400, 100}},
         })
        EXPECT_EQ(FindWindowPlacement::frame(c.document, c.screen, c.find, c.find.height()), c.expected) << c.name;
}

TEST(SearchControllerTest, MatchesIgnoreCaseAndShowTheirContextOnOneLine)
{
    const QString text = u"Folvex edits PDF.\nfolvex saves\tthem; FOLVEX."_s;
    const auto matches = RZSearchController::matchesInText(text, u"folvex"_s);
    ASSERT_EQ(matches.size(), 3u);
    EXPECT_EQ(matches[0].range, (qbpdf::Range{0, 6}));
    EXPECT_EQ(matches[1].range, (qbpdf::Range{18, 6}));
    EXPECT_EQ(matches[2].range, (qbpdf::Range{37, 6}));
    EXPECT_FALSE(matches[1].context.contains(u'\n'));
    EXPECT_TRUE(matches[1].context.contains(u"PDF. folvex saves them"_s)) << matches[1].context.toStdString();
    EXPECT_TRUE(RZSearchController::matchesInText(text, {}).empty());
    EXPECT_EQ(RZSearchController::matchesInText(u"aaaa"_s, u"aa"_s).size(), 2u) << "matches do not overlap";
}
