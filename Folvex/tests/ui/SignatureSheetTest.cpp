/*
 * Opens one signing sheet three times over a list of identities that changes in between: none,
 * then two, then one. After each opening it checks what the pop-up button offers and whether Sign
 * is enabled.
 */
#include "ui/signing/SignatureSheet.h"

#include <QBPDFKit/signatures/SigningIdentity.h>

#include <QComboBox>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// Sign is offered only with an identity chosen; a lone identity is the choice, and the list is
// read again each time the sheet opens.
TEST(SignatureSheet, SignNeedsAChosenIdentity)
{
    QList<std::shared_ptr<qbpdf::SigningIdentity>> identities;
    // The list is captured by reference, so later changes reach the sheet when it asks again. The
    // list is declared first and therefore outlives the sheet.
    SignatureSheet sheet([&identities] { return identities; });
    sheet.show();
    EXPECT_EQ(sheet.identitiesPopUpButton()->count(), 0);
    EXPECT_FALSE(sheet.signButton()->isEnabled());
    sheet.hide();

    identities.append(qbpdf::SigningIdentity::CreateIdentityForNameAndEmail(u"Ann Lee"_s, u"ann@example.org"_s));
    identities.append(qbpdf::SigningIdentity::CreateIdentityForNameAndEmail(u"Ben Ode"_s, u"ben@example.org"_s));
    sheet.show();
    EXPECT_EQ(sheet.identitiesPopUpButton()->count(), 2);
    EXPECT_EQ(sheet.identitiesPopUpButton()->itemText(0), u"Ann Lee (ann@example.org)"_s);
    EXPECT_FALSE(sheet.signButton()->isEnabled());
    sheet.identitiesPopUpButton()->setCurrentIndex(1);
    // QComboBox emits activated() for a user's choice but not for setCurrentIndex(), so the test
    // emits it itself.
    Q_EMIT sheet.identitiesPopUpButton()->activated(1);
    EXPECT_TRUE(sheet.signButton()->isEnabled());
    sheet.hide();

    // This removes Ben, who was the chosen one. The sheet must now choose Ann by itself, which the
    // certificate comparison confirms.
    identities.removeLast();
    sheet.show();
    EXPECT_EQ(sheet.identitiesPopUpButton()->currentIndex(), 0);
    EXPECT_TRUE(sheet.signButton()->isEnabled());
    EXPECT_TRUE(sheet.choice().selectedIdentity()->hasCertificate(identities.first()->certificateData()));
}
