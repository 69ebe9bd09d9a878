#pragma once

#include <QByteArray>
#include <QDialog>

class QBPDFDigitalSignature;
class QLabel;
class QPushButton;
class TrustedCertificates;

// A signature's signer certificate: subject, issuer, validity, SHA-256 fingerprint and the
// validation report, with a button that trusts or stops trusting exactly this certificate.
// A certificate that cannot be read shows as such and cannot be trusted. Main thread.
class CertificateDialog : public QDialog
{
    Q_OBJECT
public:
    CertificateDialog(const QBPDFDigitalSignature &signature, TrustedCertificates &trusted, QWidget *parent = nullptr);

    QString subjectText() const;
    QString issuerText() const;
    QString validityText() const;
    QString fingerprintText() const;
    // Trusts the certificate, or stops trusting it; false when the store cannot be written.
    bool setTrusted(bool trusted);

signals:
    void trustChanged();

private:
    void updateTrustButton();

    QByteArray m_certificate;
    TrustedCertificates &m_trusted;
    QLabel *m_subject;
    QLabel *m_issuer;
    QLabel *m_validity;
    QLabel *m_fingerprint;
    QPushButton *m_trustButton;
};
