/*
 * Checks the rewriting of content streams whose colour space resources are left behind. Selections
 * of non-pattern spaces are dropped, and the colour operators after them become device operators
 * chosen by operand count. Names can be renamed on the way, and the lifter collects those the
 * output still uses. Strings and inline image data must pass through untouched.
 */
#include "annotations/ContentLifter.h"

#include <gtest/gtest.h>

namespace {

struct LiftCase
{
    const char *name;
    QByteArray content;
    QByteArray lifted;
};

// Pattern spaces are kept; every other colour space is dropped.
qbpdf::ContentLifter lifter(QHash<QByteArray, QByteArray> renames = {})
{
    // In these tests a space counts as a pattern when its name starts with P, as PCSp does.
    return qbpdf::ContentLifter([](QByteArrayView name) { return name.startsWith("P"); }, std::move(renames));
}

}

TEST(ContentLifter, RewritesColourOperatorsTokenByToken)
{
    // Only the selecting tokens go; the white space after them stays, hence the leading and double
    // blanks in the results. One operand gives g, three rg and four K.
    const LiftCase cases[] = {
        {"fill space dropped, three operands", "/Cs1 cs 1 1 0 sc 0 0 10 10 re f", " 1 1 0 rg 0 0 10 10 re f"},
        {"stroke space dropped, string untouched", "/Cs1 CS 0 0 1 SC 5 w (CS) Tj", " 0 0 1 RG 5 w (CS) Tj"},
        {"scn by operand count", "/CSp cs 0.5 scn /CSp CS 0 0 0 1 SCN", " 0.5 g  0 0 0 1 K"},
        {"pattern space and its scn kept", "/PCSp cs /Pat9 scn 0 0 9 9 re f", "/PCSp cs /Pat9 scn 0 0 9 9 re f"},
        {"colour after a string keeps working", "(a) Tj /C cs 1 0 0 sc", "(a) Tj  1 0 0 rg"},
        {"string bytes pass through", QByteArray("/C cs 1 sc (\xC3\x28\xFF) Tj"), QByteArray(" 1 g (\xC3\x28\xFF) Tj")},
        {"names that only contain an operator are names", "/GSa gs /scn Do", "/GSa gs /scn Do"},
        {"inline image data is skipped", "BI /W 1 /H 1 /BPC 8 /CS /G ID \x01 EI /C cs 1 sc",
         "BI /W 1 /H 1 /BPC 8 /CS /G ID \x01 EI  1 g"},
    };
    for (const LiftCase &test : cases) {
        SCOPED_TRACE(test.name);
        // A fresh lifter for each case keeps colour spaces and collected names from carrying over.
        auto rewriter = lifter();
        EXPECT_EQ(rewriter.lift(test.content), test.lifted);
    }
}

TEST(ContentLifter, RenamesExactNameTokensOnly)
{
    auto rewriter = lifter({{"F1", "FVFont"}});
    EXPECT_EQ(rewriter.lift("BT /F1 12 Tf (x) Tj /F10 9 Tf (/F1) Tj ET"), "BT /FVFont 12 Tf (x) Tj /F10 9 Tf (/F1) Tj ET");
    // The renamed font is reported under its new name. F10 merely begins with F1 and stays, and
    // the /F1 inside the string is not a name.
    EXPECT_EQ(rewriter.usedNames(), (QSet<QByteArray>{"FVFont", "F10"}));
}

TEST(ContentLifter, CollectsTheNamesThatStayInUse)
{
    auto rewriter = lifter();
    rewriter.lift("/CSp cs /GSa gs /PCSp cs /Pat9 scn /Im0 Do /Sh0 sh");
    // CSp is missing because its cs was dropped, while PCSp stays with its pattern.
    EXPECT_EQ(rewriter.usedNames(), (QSet<QByteArray>{"GSa", "PCSp", "Pat9", "Im0", "Sh0"}));
}
