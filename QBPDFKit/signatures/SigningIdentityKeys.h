#pragma once

#include <QBPDFKit/signatures/QBPDFSigningIdentity.h>

#include "signatures/OpenSSLHandles.h"

// What an identity holds: its certificate, the matching private key, and issuer certificates.
struct QBPDFSigningIdentity::Keys
{
    qbpdf::X509Ptr certificate;
    qbpdf::KeyPtr privateKey;
    qbpdf::CertificateStackPtr issuers;
};
