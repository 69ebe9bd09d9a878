#pragma once

#include "signatures/SignaturePlaceholder.h"

#include <QByteArray>
#include <QString>

namespace qbpdf {
class SigningIdentity;


// Makes detached CMS signatures (SHA-256, signing time, the signer's certificate and its
// issuers) and fills them into the placeholder a writer reserved.
class CmsSigner
{
public:
    // The DER signature over `data`; empty, with `error` set, when the key does not belong to
    // the certificate or the library fails.
    static QByteArray signatureForData(const QByteArray &data, const SigningIdentity &identity, QString *error);

    // Fills the byte range (everything but the Contents string) and the signature over it into
    // `data`. On failure `data` is left as it was and `error` says why; when the signature is
    // larger than the reservation, `neededLength` receives the length that would hold it.
    static bool signData(QByteArray &data, const SignaturePlaceholder &placeholder, const SigningIdentity &identity,
                         QString *error, qsizetype *neededLength = nullptr);

    // The bytes of the two ranges one after the other; empty when a range passes the end.
    static std::optional<QByteArray> dataFromData(QByteArrayView data, quint64 firstStart, quint64 firstLength,
                                                  quint64 secondStart, quint64 secondLength);
};

}
