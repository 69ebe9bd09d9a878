/*
 * Asks the tool's goto-check command about a generated 12-page PDF and compares its one-line
 * answer for page numbers inside the range, outside it and malformed.
 */
#include "ModelFixtures.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class FolvexDocGotoTest : public FolderTest
{
};

// The Go to Page sheet's answer for a 12-page document, through the application's open path.
TEST_F(FolvexDocGotoTest, TheSheetAcceptsOnlyPagesOfTheDocument)
{
    const QString twelve = file(u"twelve.pdf"_s, ModelFixtures::pages(12));
    for (const auto &[input, answer] : {std::pair{u"7"_s, u"accepted 7\n"_s}, std::pair{u"12"_s, u"accepted 12\n"_s},
                                        std::pair{u"13"_s, u"refused\n"_s}, std::pair{u"0"_s, u"refused\n"_s},
                                        std::pair{u"2.5"_s, u"refused\n"_s}, std::pair{u"page"_s, u"refused\n"_s}}) {
        const ToolRun run = folvexdoc({u"goto-check"_s, twelve, u"--input"_s, input});
        // A refused page number is still an answer, so the status is 0 for `13` and `page` too; a
        // document that does not exist gives 1.
        EXPECT_EQ(run.status, 0) << qPrintable(run.err);
        EXPECT_EQ(run.out, answer) << qPrintable(input);
    }
    EXPECT_EQ(folvexdoc({u"goto-check"_s, path(u"missing.pdf"_s), u"--input"_s, u"1"_s}).status, 1);
}

} // namespace
