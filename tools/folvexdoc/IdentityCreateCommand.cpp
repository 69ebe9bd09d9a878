/*
 * Makes a signing identity in a store folder and prints the SHA-256 of its certificate, the files
 * that came into the folder and the certificate as PEM text. The options are taken out of the
 * argument list first, so that whatever remains can be refused as a stray positional argument. The
 * new files are found by listing the folder before and after the store has run.
 */
#include "DocCommand.h"

#include <QBPDFKit/signatures/IdentityStore.h>
#include <QBPDFKit/signatures/KeychainPasswordStore.h>
#include <QBPDFKit/signatures/MemoryPasswordStore.h>
#include <QBPDFKit/signatures/SigningIdentity.h>
#include <QCryptographicHash>
#include <QDBusConnection>
#include <QDir>

using namespace Qt::StringLiterals;

namespace {

// Cuts the Base64 text into lines of 64 characters: 100 bytes encode to 136 characters, which
// gives lines of 64, 64 and 8. The END line carries no line break of its own.
QString pem(const QByteArray &der)
{
    QString text = u"-----BEGIN CERTIFICATE-----\n"_s;
    const QByteArray base64 = der.toBase64();
    for (qsizetype at = 0; at < base64.size(); at += 64)
        text += QString::fromLatin1(base64.mid(at, 64)) + u'\n';
    return text + u"-----END CERTIFICATE-----"_s;
}

// The identity the window's New Identity… makes, kept in the store's folder; its password goes
// to the secret service, or stays in memory when there is no session bus to reach one.
int runIdentityCreate(QStringList arguments, const OpenAnswers &)
{
    const QString name = DocArgs::takeOption(arguments, u"--name"_s);
    const QString email = DocArgs::takeOption(arguments, u"--email"_s);
    const QString folder = DocArgs::takeOption(arguments, u"--store"_s);
    DocArgs::expectPositional(arguments, 0);
    if (name.isEmpty() || email.isEmpty() || folder.isEmpty())
        throw DocUsageError{u"identity-create needs --name N --email E --store DIR"_s};
    qbpdf::KeychainPasswordStore keychain(u"Folvex"_s);
    qbpdf::MemoryPasswordStore memory;
    // The cast is needed because the two stores are different classes, and a conditional
    // expression does not find their common base by itself. Both objects live until the function
    // returns, so the reference stays valid whichever is picked.
    qbpdf::PasswordStore &passwords = QDBusConnection::sessionBus().isConnected()
                                          ? static_cast<qbpdf::PasswordStore &>(keychain)
                                          : memory;
    // Has to be read before createIdentity, or the new files would be in this list too and none
    // would be printed.
    const QStringList before = QDir(folder).entryList(QDir::Files);
    QString error;
    const auto identity = qbpdf::IdentityStore(folder, passwords).createIdentity(name, email, &error);
    if (!identity)
        throw DocFailure{error};
    const QByteArray der = identity->certificateData();
    writeLine(u"created "_s + QString::fromLatin1(QCryptographicHash::hash(der, QCryptographicHash::Sha256).toHex()));
    for (const QString &file : QDir(folder).entryList(QDir::Files)) {
        // Compares names alone, so a file rewritten under its old name is not listed.
        if (!before.contains(file))
            writeLine(u"file "_s + QDir(folder).filePath(file));
    }
    writeLine(pem(der));
    return 0;
}

const DocCommand identityCreateCommand("identity-create", "identity-create --name N --email E --store DIR",
                                       "makes a self-signed signing identity as New Identity… does", runIdentityCreate);

} // namespace
