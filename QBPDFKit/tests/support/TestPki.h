#pragma once

#include <QString>

#include <memory>

namespace qbpdf {
class SigningIdentity;
}

// The test PKI checked in under tests/pki, made once by its make-pki.sh (which lists the files):
// a small authority with its issued certificates, and self-signed signing identities.
class TestPki
{
public:
    static QString path(const QString &name) { return QStringLiteral(FOLVEX_TEST_PKI_DIR "/") + name; }
    // Every PKCS#12 file's password.
    static QString password() { return QStringLiteral("pw"); }
    // The identity of NAME.p12: "signer" and "stranger" are both "Test Signer"
    // <signer@example.org>, with different keys.
    static std::shared_ptr<qbpdf::SigningIdentity> identity(const QString &name);
};
