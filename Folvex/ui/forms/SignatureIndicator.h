#pragma once

#include "model/forms/SignatureSummary.h"

#include <QWidget>
#include <memory>

class QBPDFDigitalSignature;
class QMenu;
class SignatureStatus;
class TrustedCertificates;

// The signature badge in the top right corner of the page view's scroll area: a 60 × 60
// square whose upper right triangle is coloured by the signatures' validity, with a
// certificate icon, shown while the document holds signed signatures. A click shows the one
// signature's certificate, or a menu of them when there are several; trusting a certificate
// there validates the signatures again. Main thread.
class SignatureIndicator : public QWidget
{
    Q_OBJECT
public:
    SignatureIndicator(SignatureStatus &status, TrustedCertificates &trusted, QWidget *parent = nullptr);

    const SignatureSummary &summary() const { return m_summary; }
    // The menu a click shows with two signatures or more.
    std::unique_ptr<QMenu> signaturesMenu();
    // Shows the signature's certificate.
    void signatureClicked(const std::shared_ptr<QBPDFDigitalSignature> &signature);

signals:
    // A certificate dialog is up (for tests and the window's checks).
    void certificateShown(QWidget *dialog);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void showSignatures(const QString &toolTip);
    void place();
    QList<std::shared_ptr<QBPDFDigitalSignature>> signedSignatures() const;

    SignatureStatus &m_status;
    TrustedCertificates &m_trusted;
    SignatureSummary m_summary;
};
