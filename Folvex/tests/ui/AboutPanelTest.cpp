/*
 * Writes a small credits page into a temporary data folder, opens the about panel on it and checks
 * the margins of the text blocks it shows.
 */
#include "ui/dialogs/QBAboutPanel.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(QBAboutPanelTest, TheCreditsRightMarginMirrorsTheFirstParagraphsLeftOne)
{
    QTemporaryDir data;
    QFile credits(data.filePath(u"Credits.html"_s));
    ASSERT_TRUE(credits.open(QIODevice::WriteOnly));
    // The first paragraph has a left margin of 14, the second has none and the third a right
    // margin of 40. All three must end up with 14 on both sides.
    credits.write(R"(<p style="margin-left:14px">Folvex</p><p>Thanks</p><p style="margin-right:40px">More</p>)");
    credits.close();

    QBAboutPanel panel(data.path());
    const QTextDocument *text = panel.credits()->document();
    ASSERT_EQ(text->blockCount(), 3);
    for (QTextBlock block = text->begin(); block.isValid(); block = block.next()) {
        EXPECT_EQ(block.blockFormat().leftMargin(), 14) << qPrintable(block.text());
        EXPECT_EQ(block.blockFormat().rightMargin(), 14) << qPrintable(block.text());
    }
}

} // namespace
