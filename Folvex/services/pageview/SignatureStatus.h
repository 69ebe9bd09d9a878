#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <memory>

class QBPDFDigitalSignature;
class RZPDFDocument;
class TrustedCertificates;

// The page view's signature indicator, without its widget: 0.5 s after the view is set up or
// the document saved (requests in between collapse into one), the document's signatures are
// validated against its file, the document learns whether one of them is valid, and the
// indicator shows with a tool tip that describes them all, or hides when every signature field
// is an unsigned placeholder. Signers whose certificates the user trusts count as trusted.
// Main thread.
class SignatureStatus : public QObject
{
    Q_OBJECT
public:
    static constexpr int kDelayMilliseconds = 500;

    SignatureStatus(const std::weak_ptr<RZPDFDocument> &document, const TrustedCertificates &trusted,
                    QObject *parent = nullptr);

    // Reads the document's signatures and, when there is one, schedules their processing.
    void updateForDigitalSignatures();
    void processDigitalSignatures();
    QList<std::shared_ptr<QBPDFDigitalSignature>> digitalSignatures() const { return m_signatures; }

    // "This document contains N signatures" above more than one, then every signature's
    // description, each followed by a blank line.
    static QString toolTip(const QList<std::shared_ptr<QBPDFDigitalSignature>> &signatures);

signals:
    void indicatorShown(const QString &toolTip);
    void indicatorHidden();

private:
    std::weak_ptr<RZPDFDocument> m_document;
    const TrustedCertificates &m_trusted;
    QList<std::shared_ptr<QBPDFDigitalSignature>> m_signatures;
    QTimer m_pending;
};
