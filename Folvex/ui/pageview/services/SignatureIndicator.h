#pragma once

#include <QColor>
#include <QIcon>
#include <QToolButton>
#include <memory>

class QBPDFDigitalSignature;
class SignatureStatus;
class TrustedCertificates;

// The signature indicator of the page view's scroll area, in the trailing bottom corner of its
// content: shown with the signatures' summary as its tool tip while the document holds
// signatures, its triangle coloured by their validity. A click on a signature whose signer is
// trusted shows its report; otherwise it shows the certificate's fingerprint and asks whether
// to trust that certificate, and trusting it validates the signatures again. Main thread.
class SignatureIndicator : public QToolButton
{
    Q_OBJECT
public:
    SignatureIndicator(SignatureStatus &status, TrustedCertificates &trusted, QWidget *parent = nullptr);

    // The click on one signature. True when the signer is trusted afterwards (a newly trusted
    // signer shows so once the signatures have been validated again).
    bool signatureClicked(QBPDFDigitalSignature &signature);
    // The colour of its corner triangle: green when every signature is valid and trusted,
    // yellow when every one is valid but some signer is not trusted, red when one is invalid.
    QColor backgroundColor() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();
    bool allValid() const;
    bool allValidAndTrusted() const;
    // The corner triangle, faint in the signatures' colour, with the certificate badge over it.
    static QIcon triangle(const QColor &color, bool validAndTrusted);

    SignatureStatus &m_status;
    TrustedCertificates &m_trusted;
};
