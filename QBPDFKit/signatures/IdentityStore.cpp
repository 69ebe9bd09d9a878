/*
 * Keeps signing identities as PKCS#12 files in one folder, with each file's random password held
 * apart in a password store. The file name and the password's key both come from the SHA-256
 * digest of the certificate's DER, so the certificate alone leads to both halves. An identity can
 * be read back only while both halves are there.
 */
#include <QBPDFKit/signatures/IdentityStore.h>

#include <QBPDFKit/signatures/PasswordStore.h>
#include <QBPDFKit/signatures/SigningIdentity.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

#include <openssl/rand.h>

namespace qbpdf {

namespace {

constexpr int kPasswordBytes = 32;

// Base64 turns the 32 random bytes into 44 ASCII characters, which pass through QString unchanged.
// The result is empty when the generator fails, and then no identity is stored.
std::optional<QString> randomPassword()
{
    unsigned char bytes[kPasswordBytes];
    if (RAND_bytes(bytes, kPasswordBytes) != 1)
        return std::nullopt;
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(bytes), kPasswordBytes).toBase64());
}

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

}

QString IdentityStore::defaultFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/identities");
}

QString IdentityStore::keyFor(const QByteArray &certificateDER)
{
    return QString::fromLatin1(QCryptographicHash::hash(certificateDER, QCryptographicHash::Sha256).toHex());
}

QString IdentityStore::pathFor(const QString &key) const
{
    return QDir(m_folder).filePath(key + QStringLiteral(".p12"));
}

std::shared_ptr<SigningIdentity> IdentityStore::createIdentity(const QString &name, const QString &email, QString *error)
{
    auto identity = SigningIdentity::CreateIdentityForNameAndEmail(name, email, error);
    const std::optional<QString> password = identity ? randomPassword() : std::nullopt;
    if (!password)
        return nullptr;
    const QString key = keyFor(identity->certificateData());
    // mkpath also succeeds on a folder that already exists, so owner-only access is set again at
    // each creation.
    if (!QDir().mkpath(m_folder)
        || !QFile::setPermissions(m_folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
        setError(error, QStringLiteral("the identities folder cannot be made"));
        return nullptr;
    }
    // QSaveFile puts the file under its final name only at commit, so a return before that leaves
    // no partial identity behind.
    QSaveFile file(pathFor(key));
    const QByteArray data = identity->pkcs12Data(*password);
    // Permissions are narrowed before the first byte of the private key is written.
    if (data.isEmpty() || !file.open(QIODevice::WriteOnly)
        || !file.setPermissions(QFile::ReadOwner | QFile::WriteOwner) || file.write(data) != data.size()) {
        setError(error, QStringLiteral("the identity file cannot be written"));
        return nullptr;
    }
    // The password goes first: a file without its password is useless, a password without its file harmless.
    if (!m_passwords.writePassword(key, *password)) {
        file.cancelWriting();
        setError(error, QStringLiteral("the identity's password cannot be kept in the secret store"));
        return nullptr;
    }
    if (!file.commit()) {
        // Takes back the password written just above, since its file never came into place.
        m_passwords.deletePassword(key);
        setError(error, QStringLiteral("the identity file cannot be written"));
        return nullptr;
    }
    return identity;
}

QList<std::shared_ptr<SigningIdentity>> IdentityStore::identities() const
{
    QList<std::shared_ptr<SigningIdentity>> found;
    const QDir folder(m_folder);
    for (const QString &name : folder.entryList({QStringLiteral("*.p12")}, QDir::Files, QDir::Name)) {
        // Dropping the four characters of ".p12" undoes pathFor and gives back the key.
        const QString key = name.chopped(4);
        QFile file(folder.filePath(name));
        const std::optional<QString> password = m_passwords.readPassword(key);
        if (!password || !file.open(QIODevice::ReadOnly))
            continue;
        if (auto identity = SigningIdentity::identityFromPKCS12(file.readAll(), *password))
            found.append(identity);
    }
    return found;
}

std::shared_ptr<SigningIdentity> IdentityStore::identityForCertificate(const QByteArray &certificateDER) const
{
    const QString key = keyFor(certificateDER);
    QFile file(pathFor(key));
    const std::optional<QString> password = m_passwords.readPassword(key);
    if (!password || !file.open(QIODevice::ReadOnly))
        return nullptr;
    auto identity = SigningIdentity::identityFromPKCS12(file.readAll(), *password);
    // The file name doesn't prove the content, so the opened identity must really hold the
    // requested certificate.
    return identity && identity->hasCertificate(certificateDER) ? identity : nullptr;
}

bool IdentityStore::removeIdentity(const QByteArray &certificateDER)
{
    const QString key = keyFor(certificateDER);
    // The result speaks of the file alone; the password is deleted even when the file was already
    // gone.
    const bool removed = QFile::remove(pathFor(key));
    m_passwords.deletePassword(key);
    return removed;
}

}
