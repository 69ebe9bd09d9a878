/*
 * Builds tooltips from the fields' /TU texts and checks their places in the view and when a set-up
 * counts as new.
 */
#include "model/ModelFixtures.h"

#include "model/document/RZPDFDocument.h"
#include "model/page/RZPDFPage.h"
#include "services/pageview/AnnotationToolTips.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(AnnotationToolTips, VisiblePagesGiveTheirAnnotationsTipsInViewCoordinates)
{
    const auto document = ModelFixtures::opened(ModelFixtures::pagesWithFields(
        {{ModelFixtures::textField("name", "/TU (Your full name)"), ModelFixtures::textField("plain")},
         {ModelFixtures::textField("city", "/TU (Where you live)")}}));
    // Pages stacked 800 points apart.
    const auto viewRect = [&document](const RZPDFPage &page) {
        return QRectF(0, page.pdfPage() == document->pageAtIndex(0)->pdfPage() ? 0 : 800, 612, 792);
    };
    AnnotationToolTips tips;
    ASSERT_TRUE(tips.setupToolTips(document->pages(), viewRect, false));
    // Three fields give two tips, because "plain" has no /TU.
    ASSERT_EQ(tips.toolTips().size(), 2);
    EXPECT_EQ(tips.toolTips().at(0).text, u"Your full name"_s);
    EXPECT_EQ(tips.toolTips().at(0).rect, QRectF(10, 10, 80, 20));
    EXPECT_EQ(tips.toolTips().at(1).text, u"Where you live"_s);
    // The second page starts at 800, so the field's 10 becomes 810.
    EXPECT_EQ(tips.toolTips().at(1).rect, QRectF(10, 810, 80, 20));

    // The same pages again are turned down unless the last argument forces a rebuild; a different
    // list of pages is taken without forcing.
    EXPECT_FALSE(tips.setupToolTips(document->pages(), viewRect, false));
    EXPECT_TRUE(tips.setupToolTips(document->pages(), viewRect, true));
    EXPECT_TRUE(tips.setupToolTips({document->pageAtIndex(1)}, viewRect, false));
    EXPECT_EQ(tips.toolTips().size(), 1);
}
