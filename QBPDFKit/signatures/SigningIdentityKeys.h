#pragma once

#include <QBPDFKit/signatures/SigningIdentity.h>

#include "signatures/OpenSSLHandles.h"

namespace qbpdf {
// What an identity holds: its certificate, the matching private key, and issuer certificates.
struct SigningIdentity::Keys
{
    qbpdf::X509Ptr certificate;
    qbpdf::KeyPtr privateKey;
    qbpdf::CertificateStackPtr issuers;
};
} // namespace qbpdf
