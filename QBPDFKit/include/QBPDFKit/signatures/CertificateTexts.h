#pragma once

#include <QBPDFKit/support/QBPDFKitExport.h>

#include <QByteArray>
#include <QString>

// The short texts shown for certificates, from their DER bytes.
namespace qbpdf {

// The first e-mail address of the certificate (subject e-mail, then alternative names); empty
// when it has none.
QBPDFKIT_EXPORT QString EmailOfCertificate(const QByteArray &certificateDER);
// The common name of a DER X.509 name (its first 79 bytes at most, as UTF-8); empty without one.
QBPDFKIT_EXPORT QString CommonNameFromNameData(const QByteArray &nameDER);
// "Name (e-mail, …)" for a self-issued certificate (issuer common name missing or equal to the
// subject's ignoring case), else "Name (Issuer name)".
QBPDFKIT_EXPORT QString DescriptionOfCertificate(const QByteArray &certificateDER);

}
