#pragma once

#include <QBPDFKit/support/QBPDFKitExport.h>

#include <QList>
#include <QString>

#include <memory>

namespace qbpdf {
class SigningIdentity;


class PasswordStore;

// The user's signing identities: each an encrypted PKCS#12 file in a folder of the user's data
// (readable by the user only), its password random and kept in the password store alone.
class QBPDFKIT_EXPORT IdentityStore
{
public:
    IdentityStore(const QString &folder, PasswordStore &passwords) : m_folder(folder), m_passwords(passwords) {}
    // "identities" in the application's data folder.
    static QString defaultFolder();

    // A new self-made identity, kept; none, with `error` set, when it cannot be made or kept
    // (nothing is left behind then).
    std::shared_ptr<SigningIdentity> createIdentity(const QString &name, const QString &email, QString *error = nullptr);
    // Every identity whose file and password can be read.
    QList<std::shared_ptr<SigningIdentity>> identities() const;
    // The identity whose certificate is `certificateDER` as a whole; none.
    std::shared_ptr<SigningIdentity> identityForCertificate(const QByteArray &certificateDER) const;
    bool removeIdentity(const QByteArray &certificateDER);

private:
    // The key of an identity: the SHA-256 of its certificate, in hexadecimal.
    static QString keyFor(const QByteArray &certificateDER);
    QString pathFor(const QString &key) const;

    QString m_folder;
    PasswordStore &m_passwords;
};

}
