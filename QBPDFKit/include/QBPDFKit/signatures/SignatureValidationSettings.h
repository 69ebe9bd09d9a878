#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace qbpdf {

// What a validation may trust and fetch. Nothing is fetched from the network unless
// `fetchRevocationOnline` allows it.
struct SignatureValidationSettings
{
    // DER certificates trusted as anchors of the chain (besides those of `anchorFolder`).
    QList<QByteArray> anchorCertificates;
    // A folder of anchor certificates, one DER or PEM certificate per ".cer" or ".pem" file.
    QString anchorFolder;
    // Certificates of the user's own identities: a signer whose certificate is one of these, as
    // a whole, is trusted.
    QList<QByteArray> identityCertificates;
    // Revocation lists and OCSP answers may be fetched over http(s) from the addresses the
    // certificates name, each within `networkTimeoutSeconds` and at most `maxDownloadBytes`.
    bool fetchRevocationOnline = false;
    int networkTimeoutSeconds = 5;
    qint64 maxDownloadBytes = 4 * 1024 * 1024;
};

}
