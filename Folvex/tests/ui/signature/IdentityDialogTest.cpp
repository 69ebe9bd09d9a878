/*
 * Walks the identity dialog through a refused email and then a corrected one, checking when its
 * button is enabled and what ends up in the store.
 */
#include "ui/signing/IdentityDialog.h"

#include <QBPDFKit/signatures/IdentityStore.h>
#include <QBPDFKit/signatures/MemoryPasswordStore.h>
#include <QBPDFKit/signatures/SigningIdentity.h>
#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(IdentityDialogTest, CreatesOffTheMainThreadOrShowsTheRefusal)
{
    QTemporaryDir folder;
    qbpdf::MemoryPasswordStore passwords;
    qbpdf::IdentityStore store(folder.path(), passwords);
    IdentityDialog dialog([&store](const QString &name, const QString &email, QString *error) {
        return store.createIdentity(name, email, error);
    });
    dialog.show();
    EXPECT_FALSE(dialog.createButton()->isEnabled());
    dialog.nameField()->setText(u"Tëst Signer"_s);
    EXPECT_FALSE(dialog.createButton()->isEnabled());

    // The accented email is enough to enable the button, yet creating the identity fails. The
    // accented name stays for the second try and is accepted.
    dialog.emailField()->setText(u"sïgner@example.org"_s);
    ASSERT_TRUE(dialog.createButton()->isEnabled());
    QTest::mouseClick(dialog.createButton(), Qt::LeftButton);
    QMessageBox *refusal = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (refusal = dialog.findChild<QMessageBox *>()) != nullptr; }, 30000));
    EXPECT_FALSE(refusal->text().isEmpty());
    // The refusal must leave nothing behind, so the single identity at the end belongs to the
    // second try.
    EXPECT_TRUE(store.identities().isEmpty());
    refusal->accept();

    // The spy is set up before the click so that it cannot miss the signal.
    QSignalSpy accepted(&dialog, &QDialog::accepted);
    dialog.emailField()->setText(u"signer@example.org"_s);
    QTest::mouseClick(dialog.createButton(), Qt::LeftButton);
    ASSERT_TRUE(accepted.wait(60000));
    ASSERT_TRUE(dialog.identity());
    EXPECT_EQ(store.identities().size(), 1);
}

} // namespace
