#pragma once

#include "signatures/OpenSSLHandles.h"

#include <QString>

// The certificate texts of CertificateTexts.h for certificates and names already decoded.
namespace qbpdf {

QString emailOfCertificate(X509 *certificate);
QString commonNameOf(const X509_NAME *name);

}
