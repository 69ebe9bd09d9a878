#include "services/pageview/SignatureStatus.h"

#include "model/document/RZPDFDocument.h"
#include "services/pageview/TrustedCertificates.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/signatures/QBPDFDigitalSignature.h>
#include <QBPDFKit/signatures/SignatureValidationSettings.h>

SignatureStatus::SignatureStatus(const std::weak_ptr<RZPDFDocument> &document, const TrustedCertificates &trusted,
                                 QObject *parent)
    : QObject(parent), m_document(document), m_trusted(trusted)
{
    m_pending.setSingleShot(true);
    m_pending.setInterval(kDelayMilliseconds);
    connect(&m_pending, &QTimer::timeout, this, &SignatureStatus::processDigitalSignatures);
}

void SignatureStatus::updateForDigitalSignatures()
{
    const auto document = m_document.lock();
    const auto pdfDocument = document ? document->pdfDocument() : nullptr;
    m_signatures = pdfDocument ? pdfDocument->digitalSignatures() : QList<std::shared_ptr<QBPDFDigitalSignature>>();
    if (!m_signatures.isEmpty())
        m_pending.start();
}

void SignatureStatus::processDigitalSignatures()
{
    const auto document = m_document.lock();
    const auto pdfDocument = document ? document->pdfDocument() : nullptr;
    if (!pdfDocument)
        return;
    const bool allEmpty = std::all_of(m_signatures.cbegin(), m_signatures.cend(),
                                      [](const auto &signature) { return signature->isEmpty(); });
    // Validation reads the signed bytes from the file the document came from.
    if (!document->fileURL().isEmpty())
        pdfDocument->setFileURL(document->fileURL());
    if (allEmpty) {
        emit indicatorHidden();
        return;
    }
    qbpdf::SignatureValidationSettings settings;
    settings.identityCertificates = m_trusted.certificates();
    bool valid = false;
    for (const auto &signature : std::as_const(m_signatures)) {
        signature->setPdfDocument(pdfDocument);
        signature->validateWithCallback([&valid](QBPDFDigitalSignature &checked) { valid = valid || checked.signatureValid(); },
                                        settings);
    }
    document->setHasValidDigitalSignatures(valid);
    emit indicatorShown(toolTip(m_signatures));
}

QString SignatureStatus::toolTip(const QList<std::shared_ptr<QBPDFDigitalSignature>> &signatures)
{
    QString text;
    if (signatures.size() > 1)
        text = tr("This document contains %1 signatures\n\n").arg(signatures.size());
    for (const auto &signature : signatures)
        text += signature->description() + QStringLiteral("\n\n");
    return text;
}

#include "moc_SignatureStatus.cpp"
