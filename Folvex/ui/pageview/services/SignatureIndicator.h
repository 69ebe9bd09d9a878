#pragma once

#include <QToolButton>
#include <memory>

class QBPDFDigitalSignature;
class SignatureStatus;
class TrustedCertificates;

// The signature indicator of the page view's scroll area: shown with the signatures' summary as
// its tool tip while the document holds signatures. A click on a signature whose signer is
// trusted shows its report; otherwise it shows the certificate's fingerprint and asks whether
// to trust that certificate, and trusting it validates the signatures again. Main thread.
class SignatureIndicator : public QToolButton
{
    Q_OBJECT
public:
    SignatureIndicator(SignatureStatus &status, TrustedCertificates &trusted, QWidget *parent = nullptr);

    // The click on one signature. True when the signer is trusted afterwards.
    bool signatureClicked(QBPDFDigitalSignature &signature);

private:
    SignatureStatus &m_status;
    TrustedCertificates &m_trusted;
};
