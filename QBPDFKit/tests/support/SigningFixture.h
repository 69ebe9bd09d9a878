#pragma once

#include "support/TestPki.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <optional>

// A self-signed identity of the test PKI ("signer"), a temporary folder, and helpers to sign
// and verify through qbpdftool and to take a signed file apart.
class SigningFixture
{
public:
    QString identityPath() const { return TestPki::path(QStringLiteral("signer.p12")); }
    QString password() const { return TestPki::password(); }
    QString path(const QString &name) const { return m_folder.filePath(name); }

    // qbpdftool sign with this identity (and `extra` arguments); the signed bytes, or empty.
    QByteArray sign(const QByteArray &pdf, const QStringList &extra = {}, QByteArray *output = nullptr) const;
    // qbpdftool verify's lines for the file, standard output and error together.
    static QStringList verify(const QByteArray &pdf, const QStringList &extra = {});
    // The head line of each signature: "FIELD VERDICT COVERAGE".
    static QStringList verdicts(const QStringList &verifyLines);

    // The bytes the newest signature covers and its Contents bytes (the DER signature and its zero padding).
    struct Parts
    {
        QByteArray signedBytes;
        QByteArray signature;
    };
    static std::optional<Parts> newestSignature(const QByteArray &pdf);

    // pdfsig's findings on the file (opened with `password` when given).
    static QByteArray pdfsigReport(const QByteArray &pdf, const QString &password = {});
    // openssl's verdict on the newest detached signature over its signed bytes, and its print-out.
    QByteArray opensslCheck(const QByteArray &pdf) const;
    // The file encrypted by qpdf under the user password "user" (AES-256 unless qpdf's key
    // options say otherwise); empty without qpdf.
    static QByteArray encrypted(const QByteArray &pdf, const QStringList &keyOptions = {QStringLiteral("256")});

private:
    QTemporaryDir m_folder;
};
