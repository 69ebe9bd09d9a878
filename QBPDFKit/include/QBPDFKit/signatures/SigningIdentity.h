#pragma once

#include <QBPDFKit/support/QBPDFKitExport.h>

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

namespace qbpdf {
class CmsSigner;
}

namespace qbpdf {
// A signing identity: a certificate with its private key and the issuer certificates that came
// with it. It lives in memory only; it is kept on disk as an encrypted PKCS#12 file.
class QBPDFKIT_EXPORT SigningIdentity
{
public:
    ~SigningIdentity();
    SigningIdentity(const SigningIdentity &) = delete;
    SigningIdentity &operator=(const SigningIdentity &) = delete;

    // A new self-signed identity: RSA 2048, a random serial number, SHA-256, valid for 730 days,
    // subject C=US, CN=name and (when given) the e-mail address. None, with `error` set, when
    // the name is empty or the e-mail address is not ASCII.
    static std::shared_ptr<SigningIdentity> CreateIdentityForNameAndEmail(const QString &name, const QString &email,
                                                                             QString *error = nullptr);
    // The identity of a PKCS#12 file; none, with `error` set, for a wrong password, a file
    // without key or certificate, or a key that does not belong to the certificate.
    static std::shared_ptr<SigningIdentity> identityFromPKCS12(const QByteArray &data, const QString &password,
                                                                   QString *error = nullptr);
    // The identity as a PKCS#12 file whose key and certificates are encrypted with AES-256
    // under `password` (which must not be empty).
    QByteArray pkcs12Data(const QString &password) const;

    // DER of the certificate, and of the issuer certificates nearest first.
    QByteArray certificateData() const;
    QList<QByteArray> issuerChain() const;
    // The same certificate, compared as a whole (never by issuer and serial number alone).
    bool hasCertificate(const QByteArray &der) const { return der == certificateData(); }

private:
    friend class qbpdf::CmsSigner;
    struct Keys;
    explicit SigningIdentity(std::unique_ptr<Keys> keys);
    std::unique_ptr<Keys> m_keys;
};
} // namespace qbpdf
