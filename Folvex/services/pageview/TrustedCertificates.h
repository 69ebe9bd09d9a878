#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The signer certificates the user chose to trust, one by one after seeing each one's
// fingerprint: our own store, a folder of DER files named by their SHA-256 fingerprints. A
// trusted certificate makes signatures by exactly that certificate trusted; it vouches for no
// other certificate. Main thread.
class TrustedCertificates
{
public:
    // The store in the user's data folder.
    static QString defaultFolder();
    explicit TrustedCertificates(QString folder = defaultFolder());

    // "AB:CD:…": the SHA-256 digest of the DER bytes, as shown before trusting.
    static QString fingerprint(const QByteArray &certificate);
    bool isTrusted(const QByteArray &certificate) const;
    // False when the store cannot be written.
    bool trust(const QByteArray &certificate);
    bool distrust(const QByteArray &certificate);
    QList<QByteArray> certificates() const;

private:
    QString pathOf(const QByteArray &certificate) const;

    QString m_folder;
};
