#pragma once

#include <QByteArray>
#include <optional>

// What a certificate's key may be used for, read from its DER bytes. Any thread.
namespace CertificateUsage {

// The key may sign documents: the certificate has no key-usage extension, or it allows
// digitalSignature or nonRepudiation. False for bytes that are no certificate.
bool canSign(const QByteArray &certificateDER);

} // namespace CertificateUsage
