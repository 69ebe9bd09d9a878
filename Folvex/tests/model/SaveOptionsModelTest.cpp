/*
 * Checks how a SaveOptionsModel turns an encryption choice and two password entries into a save
 * plan or a refusal. Each model starts either blank or from a DocumentProtection describing the
 * opened file, is given its scheme before its passwords, and is then asked for its answers. An
 * empty encryptionType in the plan leaves the document's protection alone, while 0 is a real
 * choice that drops it. The later tests vary how the file was opened, which decides what may be
 * edited and which passwords are carried over.
 */
#include "model/document/SaveOptionsModel.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Sets only the scheme and the password that opened the file; tests that need the access flags or
// the owner password add them to the returned value.
DocumentProtection protectedWith(quint32 scheme, const QString &password)
{
    DocumentProtection protection;
    protection.scheme = scheme;
    protection.documentPassword = password;
    return protection;
}

// Flattens a missing refusal to an empty string, so a table row can write {} for "accepted".
QString refusalOf(const SaveOptionsModel &model)
{
    const auto refusal = model.refusal();
    return refusal ? refusal->message : QString();
}

} // namespace

TEST(SaveOptionsModel, ThePopUpOffersAes256InItsIsoFormAndTheRareSchemesOnlyWhileChosen)
{
    // Order counts in these lists: 0, 1, 2, 6 come first and a rarer current setting is appended,
    // so 3 gives 0, 1, 2, 6, 3. Even the unknown 9999 stays visible while it is set.
    const QList<std::pair<quint32, QList<quint32>>> cases{
        {0, {0, 1, 2, 6}}, {3, {0, 1, 2, 6, 3}}, {6, {0, 1, 2, 6}}, {4, {0, 1, 2, 6, 4}}, {9999, {0, 1, 2, 6, 9999}},
    };
    for (const auto &[setting, visible] : cases) {
        SaveOptionsModel model;
        model.setEncryptionTypeSetting(setting);
        EXPECT_EQ(model.visibleSchemes(), visible) << setting;
    }
    EXPECT_EQ(SaveOptionsModel::choiceTitle(6), u"AES-256 (PDF 2.0, readers since 2008)"_s);
    EXPECT_EQ(SaveOptionsModel::choiceTitle(2), u"AES-128"_s);
    EXPECT_EQ(SaveOptionsModel::encryptionDescription(0), QString());
}

TEST(SaveOptionsModel, RefusesMismatchesFirstThenPasswordsOutsideWindows1252)
{
    struct Case
    {
        quint32 scheme;
        QString password, verification, refusal;
    };
    // The third row breaks both rules at once and expects the mismatch, which fixes the order of
    // the checks. The umlaut and the euro sign exist in Windows-1252, so those rows pass.
    const QList<Case> cases{
        {2, u"p\u00e4ssword"_s, u"p\u00e4ssword"_s, {}},
        {2, u"\u5bc6\u7801"_s, u"\u5bc6\u7801"_s, u"Password Problem"_s},
        {2, u"\u5bc6\u7801"_s, u"other"_s, u"Password Mismatch"_s},
        {2, u"one"_s, u"two"_s, u"Password Mismatch"_s},
        {2, u"\u20ac uro"_s, u"\u20ac uro"_s, {}},
        // A new scheme with no password would save the file unprotected.
        {3, {}, {}, u"Password Mismatch"_s},
        // No encryption: the fields are off and their text does not matter.
        {0, u"\u5bc6\u7801"_s, u"\u5bc6\u7801"_s, {}},
    };
    for (const Case &test : cases) {
        SaveOptionsModel model;
        model.setEncryptionTypeSetting(test.scheme);
        model.setPassword(test.password);
        model.setVerification(test.verification);
        EXPECT_EQ(refusalOf(model), test.refusal) << qPrintable(test.password);
        // A plan exists exactly when there is no refusal.
        EXPECT_EQ(model.plan().has_value(), test.refusal.isEmpty());
    }
}

TEST(SaveOptionsModel, PlansTheNewPasswordAsTheUserPasswordOnly)
{
    SaveOptionsModel model(protectedWith(2, u"A"_s));
    EXPECT_TRUE(model.passwordFieldsEnabled());
    EXPECT_EQ(model.initialPassword(), u"A"_s);
    // Unchanged: the document keeps its protection.
    EXPECT_FALSE(model.plan()->encryptionType);

    model.setPassword(u"B"_s);
    model.setVerification(u"B"_s);
    // Dereferencing is allowed here because the two entries match, so plan() holds a value.
    const SavePlan plan = *model.plan();
    EXPECT_EQ(plan.encryptionType, 2u);
    EXPECT_EQ(plan.userPassword, u"B"_s);
    EXPECT_TRUE(plan.ownerPassword.isEmpty());

    // The typed B is still in both fields; scheme 0 makes the plan ignore it and still hold a
    // value.
    model.setEncryptionTypeSetting(0);
    EXPECT_EQ(model.plan()->encryptionType, 0u);
}

TEST(SaveOptionsModel, ADocumentOpenedWithTheUserPasswordKeepsItsSecurity)
{
    DocumentProtection protection = protectedWith(3, u"user"_s);
    protection.userAccessOnly = true;
    SaveOptionsModel model(protection);
    EXPECT_FALSE(model.schemeChoiceEnabled());
    EXPECT_FALSE(model.passwordFieldsEnabled());
    // The password that opened the file is known to the model but is not put into the disabled
    // field.
    EXPECT_EQ(model.initialPassword(), QString());
    EXPECT_FALSE(model.plan()->encryptionType);
}

TEST(SaveOptionsModel, AnOwnerOnlyDocumentShowsItsSchemeWithEmptyFields)
{
    DocumentProtection protection = protectedWith(2, {});
    protection.ownerPasswordOnly = true;
    SaveOptionsModel model(protection);
    EXPECT_FALSE(model.schemeChoiceEnabled());
    EXPECT_EQ(model.encryptionTypeSetting(), 2u);
    EXPECT_TRUE(model.passwordFieldsEnabled());
    EXPECT_EQ(model.initialPassword(), QString());
    // Empty fields are accepted here, unlike for a newly chosen scheme, because nothing has been
    // changed.
    EXPECT_FALSE(model.refusal());

    // Leaving PDF for TIFF turns the password fields off, though the scheme has not changed.
    model.setFormat(SavePlan::Format::tiff);
    EXPECT_FALSE(model.passwordFieldsEnabled());
}

TEST(SaveOptionsModel, ANewSchemeForADocumentOpenedAsOwnerKeepsBothPasswordsOrAsksForTheUsers)
{
    // Opened with its owner password: the fields are the user's, and start empty.
    DocumentProtection protection = protectedWith(2, u"owner"_s);
    // An owner password equal to the one that opened the file is how this test says "opened as
    // owner".
    protection.ownerPassword = u"owner"_s;
    SaveOptionsModel kept(protection);
    EXPECT_EQ(kept.initialPassword(), QString());
    EXPECT_FALSE(kept.plan()->encryptionType);
    kept.setEncryptionTypeSetting(6);
    EXPECT_FALSE(kept.refusal());
    const SavePlan plan = *kept.plan();
    EXPECT_EQ(plan.encryptionType, 6u);
    EXPECT_EQ(plan.userPassword, QString()) << "the file's own stays";
    EXPECT_EQ(plan.ownerPassword, u"owner"_s);

    // From AES-256 no owner password gives the user's: a new scheme asks for one. The password
    // that opened the file may have been the user's too, so a password typed replaces it whole.
    protection.scheme = 6;
    SaveOptionsModel asks(protection);
    asks.setEncryptionTypeSetting(2);
    // Nothing has been typed yet, so the switch from 6 to 2 is refused until both fields hold the
    // new password.
    EXPECT_TRUE(asks.refusal());
    asks.setPassword(u"new"_s);
    asks.setVerification(u"new"_s);
    EXPECT_EQ(asks.plan()->userPassword, u"new"_s);
    EXPECT_EQ(asks.plan()->ownerPassword, QString());
}
