/*
 * Checks that typed text becomes a page number only when it is a whole number from 1 to the page
 * count, with spaces around it ignored.
 */
#include "model/view/GotoPageNumberFormatter.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(GotoPageNumberFormatterTest, AcceptsOnlyWholePagesOfTheDocument)
{
    const GotoPageNumberFormatter twelve(12);
    struct Case
    {
        QString input;
        std::optional<qint64> expected;
    };
    // Both ends of the range count as pages: 1 and 12 pass, 0 and 13 do not. The last input is too
    // large for 32 bits and must not wrap into a page.
    for (const Case &c : {Case{u"7"_s, 7}, Case{u" 12 "_s, 12}, Case{u"1"_s, 1}, Case{u"13"_s, std::nullopt},
                          Case{u"0"_s, std::nullopt}, Case{u"-3"_s, std::nullopt}, Case{u"7.5"_s, std::nullopt},
                          Case{u"7,0"_s, std::nullopt}, Case{u"seven"_s, std::nullopt}, Case{u""_s, std::nullopt},
                          Case{u"99999999999"_s, std::nullopt}})
        EXPECT_EQ(twelve.pageNumberFor(c.input), c.expected) << c.input.toStdString();
    EXPECT_EQ(GotoPageNumberFormatter(0).pageNumberFor(u"1"_s), std::nullopt) << "a document without pages";
}
