/*
 * Checks how a set of permission bits turns into yes or no answers, and that changing one
 * permission leaves the other bits alone. A table pairs each mask with its query and setter
 * through member pointers, so the tests loop over it instead of repeating themselves. Results are
 * compared as strings of eight digits whose positions follow the table, so reordering the table
 * means rewriting the expected strings.
 */
#include <QBPDFKit/security/QBPDFPermissions.h>

#include <gtest/gtest.h>

#include <QByteArray>
#include <array>

namespace {

using P = QBPDFPermissions;

struct Permission
{
    const char *name;
    quint32 mask;
    bool (P::*query)() const;
    void (P::*setter)(bool);
};

// In the order of the answer strings below.
constexpr std::array<Permission, 8> kPermissions{{
    {"print", P::kPrintMask, &P::canPrint, &P::setCanPrint},
    {"modify", P::kModifyMask, &P::canModify, &P::setCanModify},
    {"copy", P::kCopyMask, &P::canCopy, &P::setCanCopy},
    {"annotate", P::kAnnotateMask, &P::canModifyAnnotations, &P::setCanModifyAnnotations},
    {"fill forms", P::kFillFormMask, &P::canFillForm, &P::setCanFillForm},
    {"extract", P::kExtractMask, &P::canExtract, &P::setCanExtract},
    {"assemble", P::kAssembleMask, &P::canAssembleDocument, &P::setCanAssembleDocument},
    {"print high", P::kPrintFullResolutionMask, &P::canPrintFullResolution, &P::setCanPrintFullResolution},
}};

// Every bit but the eight permissions' own: nothing is permitted.
constexpr quint32 kNothing = P::kAllPermissions & ~quint32(4 | 8 | 16 | 32 | 256 | 512 | 1024 | 2048);

// Asks the queries in table order and writes '1' for yes, so "10100000" means that print and copy
// are allowed and the rest refused.
QByteArray answers(const P &permissions)
{
    QByteArray out;
    for (const Permission &permission : kPermissions)
        out += (permissions.*permission.query)() ? '1' : '0';
    return out;
}

} // namespace

TEST(QBPDFPermissions, EachSetterTurnsItsOwnBitOnAndOff)
{
    for (const Permission &permission : kPermissions) {
        SCOPED_TRACE(permission.name);
        // Starting from no permissions shows a setter that turns on too much; the full set below
        // shows one that clears too much.
        P permissions(kNothing);
        (permissions.*permission.setter)(true);
        EXPECT_EQ(permissions.bits(), kNothing | permission.mask);
        EXPECT_TRUE((permissions.*permission.query)());
        (permissions.*permission.setter)(false);
        EXPECT_EQ(permissions, P(kNothing));

        P everything;
        (everything.*permission.setter)(false);
        EXPECT_EQ(everything.bits(), P::kAllPermissions & ~permission.mask);
    }
}

// A single bit can answer for several permissions. With revision 2 false, the modify bit gives
// "01011010": modify, annotate, fill forms and assemble.
TEST(QBPDFPermissions, EachBitAloneAnswersForThePermissionsItCovers)
{
    // Answers: print, modify, copy, annotate, fill forms, extract, assemble, print high.
    const struct
    {
        quint32 mask;
        const char *revision3;
        const char *revision2; // no bits 9 to 12: four permissions follow older bits
    } cases[] = {
        {P::kPrintMask, "10000000", "10000001"},
        {P::kModifyMask, "01011010", "01011010"},
        {P::kCopyMask, "00100000", "00100100"},
        {P::kAnnotateMask, "00011000", "00011000"},
        {P::kFillFormMask, "00001000", "00000000"},
        {P::kExtractMask, "00000100", "00000000"},
        {P::kAssembleMask, "00000010", "00000000"},
        {P::kPrintFullResolutionMask, "00000001", "00000000"},
        {0, "00000000", "00000000"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mask);
        EXPECT_EQ(answers(P(kNothing | c.mask)), QByteArray(c.revision3));
        // The second argument selects the revision 2 reading, where the copy bit also answers for
        // extract ("00100100") and the fill forms bit alone grants nothing.
        EXPECT_EQ(answers(P(kNothing | c.mask, true)), QByteArray(c.revision2));
    }
    EXPECT_EQ(answers(P()), "11111111");
    EXPECT_EQ(P().bits(), P::kAllPermissions);
}

TEST(QBPDFPermissions, WithheldPermissionsAnswerNoButKeepTheirBits)
{
    const quint32 changes = P::kModifyMask | P::kAnnotateMask | P::kFillFormMask | P::kAssembleMask;
    for (const bool revision2 : {false, true}) {
        SCOPED_TRACE(revision2);
        P permissions = P(P::kAllPermissions, revision2).withheld(changes);
        EXPECT_EQ(answers(permissions), "10100101");
        EXPECT_EQ(permissions.bits(), P::kAllPermissions);
        // The bits are equal here, so equality must also take the withheld permissions into
        // account.
        EXPECT_NE(permissions, P(P::kAllPermissions, revision2));
        // Setters still change the bits, which the withheld permissions do not follow.
        permissions.setCanPrint(false);
        // The modify bit was already set, so the print bit is the only one that differs below, and
        // canModify still answers no.
        permissions.setCanModify(true);
        EXPECT_EQ(permissions.bits(), P::kAllPermissions & ~P::kPrintMask);
        EXPECT_FALSE(permissions.canModify());
        EXPECT_FALSE(permissions.canPrint());
    }
    // Withholding the modify bit alone leaves the permissions with bits of their own.
    EXPECT_EQ(answers(P().withheld(P::kModifyMask)), "10111111");
}
