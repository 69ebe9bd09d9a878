#pragma once

#include "signatures/DocumentSecurityStore.h"
#include "signatures/OpenSSLHandles.h"

#include <QBPDFKit/signatures/QBPDFDigitalSignature.h>

namespace qbpdf {

// One validation run over a signature and the file bytes it belongs to: byte range, digest,
// signer, signing time (verified time stamps only), chain to the settings' anchors, revocation
// from embedded and (when allowed) fetched data, and the verdicts on the signature.
class SignatureValidator
{
public:
    SignatureValidator(QBPDFDigitalSignature &signature, const QByteArray &file, const SignatureValidationSettings &settings);
    // True when the run reached its end (the signature's `validated`).
    bool run();

private:
    bool runSteps();
    void beginValidation();
    void checkByteRange();
    bool verifyDigest(const QByteArray &signedData);
    bool findSigner();
    void addStoredCertificates();
    void processSigningTime();
    StorePtr anchorStore() const;
    bool buildChain();
    void checkRevocation();
    void addError(const QString &text) { m_signature.m_errorStrings.append(text); }

    QBPDFDigitalSignature &m_signature;
    const QByteArray &m_file;
    const SignatureValidationSettings &m_settings;
    // The signature's bytes as the file holds them.
    QByteArray m_contents;
    CmsPtr m_cms;
    StorePtr m_store;
    CMS_SignerInfo *m_signerInfo = nullptr;
    X509 *m_signer = nullptr;
    // Certificates the signature carries, then those the document keeps for it.
    CertificateStackPtr m_carried;
    DocumentSecurityStore::Data m_stored;
    CertificateStackPtr m_chain;
    bool m_chainTrusted = false;
};

}
