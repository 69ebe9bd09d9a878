/*
 * Checks that signing identities are kept on disk in encrypted form while their passwords go to a
 * separate PasswordStore. An identity can be loaded only with both the folder and the matching
 * password store. The tests create, reload, look up and remove identities in a temporary folder,
 * and make the password store refuse to see what is left behind.
 */
#include "support/TestPki.h"

#include <QBPDFKit/signatures/IdentityStore.h>
#include <QBPDFKit/signatures/MemoryPasswordStore.h>
#include <QBPDFKit/signatures/SigningIdentity.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A secret store that refuses every password.
class RefusingPasswordStore : public qbpdf::PasswordStore
{
public:
    bool writePassword(const QString &, const QString &) override { return false; }
    std::optional<QString> readPassword(const QString &) override { return std::nullopt; }
    bool deletePassword(const QString &) override { return false; }
};

// Gives an empty array unless the folder holds exactly one readable file, so a caller's check for
// content also checks the file count. It also expects that group and others can neither read nor
// write the file.
QByteArray onlyFileIn(const QString &folder)
{
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files);
    if (files.size() != 1)
        return {};
    QFile file(files.first().filePath());
    EXPECT_EQ(file.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther), 0);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}

// The store makes its identities itself, so these tests make keys on purpose.
TEST(IdentityStore, KeepsIdentitiesEncryptedWithTheirPasswordOnlyInTheSecretStore)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(u"identities"_qs);
    qbpdf::MemoryPasswordStore passwords;
    qbpdf::IdentityStore store(folder, passwords);
    const auto made = store.createIdentity(u"Stored Signer"_qs, u"stored@example.org"_qs);
    ASSERT_TRUE(made);

    const QByteArray file = onlyFileIn(folder);
    ASSERT_FALSE(file.isEmpty());
    // Neither the certificate's bytes nor the signer's name may appear in the file as plain bytes.
    EXPECT_FALSE(file.contains(made->certificateData()));
    EXPECT_FALSE(file.contains("Stored Signer"));

    // A second store object over the same folder and passwords has to find the identity on disk,
    // not in the first object's memory.
    const auto again = qbpdf::IdentityStore(folder, passwords).identities();
    ASSERT_EQ(again.size(), 1);
    EXPECT_TRUE(again.first()->hasCertificate(made->certificateData()));
    EXPECT_TRUE(store.identityForCertificate(made->certificateData()));
    // A certificate that was never put in this store must not match the stored identity.
    const auto other = TestPki::identity(u"stranger"_qs);
    EXPECT_FALSE(store.identityForCertificate(other->certificateData()));

    qbpdf::MemoryPasswordStore emptyStore;
    EXPECT_TRUE(qbpdf::IdentityStore(folder, emptyStore).identities().isEmpty()) << "the file alone opens nothing";

    EXPECT_TRUE(store.removeIdentity(made->certificateData()));
    EXPECT_TRUE(store.identities().isEmpty());
}

TEST(IdentityStore, SecretStoreRefusalLeavesNoFileBehind)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(u"identities"_qs);
    RefusingPasswordStore passwords;
    QString error;
    EXPECT_FALSE(qbpdf::IdentityStore(folder, passwords).createIdentity(u"Nobody"_qs, u"n@example.org"_qs, &error));
    EXPECT_FALSE(error.isEmpty());
    // The listing is also empty if the folder was never created, so either outcome passes.
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files).isEmpty());
}
