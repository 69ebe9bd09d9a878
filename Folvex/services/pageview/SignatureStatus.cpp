/*
 * Validates a document's signatures and passes the outcome to the document and the indicator. A
 * request reads the signatures and starts a timer; its timeout gathers the input on the main
 * thread, a pool thread validates a separate copy, and the future watcher brings the result back
 * to validated(). validateNow takes the same steps in one blocking call, without timer or signals.
 * Both routes share validationRequest, validation and learn, so a rule changed there applies to
 * both.
 */
#include "services/pageview/SignatureStatus.h"

#include "model/document/RZPDFDocument.h"
#include "services/pageview/TrustedCertificates.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/signatures/QBPDFDigitalSignature.h>
#include <QBPDFKit/signatures/SignatureFields.h>
#include <QBPDFKit/signatures/SignatureValidationSettings.h>

#include <QFileInfo>
#include <QPromise>
#include <QThreadPool>

namespace {

// The signed bytes are the file's: a copy of the document read from it (from the bytes the
// document was read from when it has no file) holds the signatures to validate.
std::shared_ptr<QBPDFDocument> copyOf(const QString &path, const std::shared_ptr<const QByteArray> &bytes,
                                      const std::optional<QString> &password)
{
    std::shared_ptr<QBPDFDocument> copy;
    if (QFileInfo(path).isFile())
        copy = QBPDFDocument::initWithURL(path);
    else if (bytes)
        copy = QBPDFDocument::initWithData(*bytes);
    // Without a password a locked copy is returned still locked.
    if (copy && copy->isLocked() && password)
        copy->unlockWithPassword(*password);
    return copy;
}

bool holdsSignedField(const std::shared_ptr<QBPDFDocument> &pdfDocument)
{
    const auto fields = qbpdf::signatureFields(pdfDocument);
    return std::any_of(fields.cbegin(), fields.cend(), [](const auto &field) { return field.signature != nullptr; });
}

bool anyValid(const QList<std::shared_ptr<QBPDFDigitalSignature>> &signatures)
{
    return std::any_of(signatures.cbegin(), signatures.cend(),
                       [](const auto &signature) { return signature->signatureValid(); });
}

} // namespace

SignatureStatus::SignatureStatus(const std::weak_ptr<RZPDFDocument> &document, const TrustedCertificates &trusted,
                                 QObject *parent)
    : QObject(parent), m_document(document), m_trusted(trusted)
{
    // Starting a running timer again resets its interval, so requests at 0 and 300 ms lead to one
    // run at 800 ms.
    m_pending.setSingleShot(true);
    m_pending.setInterval(kDelayMilliseconds);
    connect(&m_pending, &QTimer::timeout, this, &SignatureStatus::processDigitalSignatures);
    connect(&m_validation, &QFutureWatcherBase::finished, this, &SignatureStatus::validated);
}

QList<std::shared_ptr<QBPDFDigitalSignature>> SignatureStatus::signaturesOf(const RZPDFDocument &document)
{
    const auto pdfDocument = document.pdfDocument();
    // The form's fields are checked first, which spares unsigned documents the search through
    // their pages.
    if (!pdfDocument || !holdsSignedField(pdfDocument))
        return {};
    return pdfDocument->digitalSignatures();
}

void SignatureStatus::updateForDigitalSignatures()
{
    const auto document = m_document.lock();
    m_signatures = document ? signaturesOf(*document) : QList<std::shared_ptr<QBPDFDigitalSignature>>();
    if (!m_signatures.isEmpty()) {
        // The timeout works on the list read just now, not on a new reading.
        m_pending.start();
        return;
    }
    // A document read again without its signatures no longer keeps what they withheld: at once.
    m_pending.stop();
    // With an empty list this starts no worker: the document is told that nothing is valid and the
    // indicator hides.
    processDigitalSignatures();
}

void SignatureStatus::validateNow(RZPDFDocument &document, const QList<QByteArray> &trusted)
{
    if (const auto request = validationRequest(document, signaturesOf(document)))
        learn(document, validation(*request, trusted));
}

std::optional<SignatureStatus::Request> SignatureStatus::validationRequest(
    RZPDFDocument &document, const QList<std::shared_ptr<QBPDFDigitalSignature>> &signatures)
{
    const auto pdfDocument = document.pdfDocument();
    if (pdfDocument && !document.fileURL().isEmpty())
        pdfDocument->setFileURL(document.fileURL());
    // True for an empty list as well, so no signatures and placeholders alone take the same way
    // out.
    const bool allEmpty = std::all_of(signatures.cbegin(), signatures.cend(),
                                      [](const auto &signature) { return signature->isEmpty(); });
    if (!pdfDocument || allEmpty) {
        learn(document, Validation());
        return std::nullopt;
    }
    // Everything the worker needs is collected here, so that it never touches the RZPDFDocument,
    // which belongs to the main thread.
    return Request{document.fileURL(), pdfDocument->dataRepresentation(), document.documentPassword()};
}

void SignatureStatus::processDigitalSignatures()
{
    const auto document = m_document.lock();
    const auto request = document ? validationRequest(*document, m_signatures) : std::nullopt;
    if (!request) {
        // Watching an empty future drops the answer of a validation still running, which could
        // otherwise show the indicator again after it was hidden.
        m_validation.setFuture(QFuture<Validation>());
        emit indicatorHidden();
        return;
    }
    // The list is taken on the main thread and captured by value, so the worker does not reach
    // into m_trusted.
    const QList<QByteArray> trusted = m_trusted.certificates();
    // QPromise can only be moved, while the pool's function must be copyable, so the lambda shares
    // the promise through a pointer.
    auto promise = std::make_shared<QPromise<Validation>>();
    // Setting the new future makes the watcher let go of the previous one. An older run still
    // finishes on its thread, but its result no longer reaches validated().
    m_validation.setFuture(promise->future());
    promise->start();
    QThreadPool::globalInstance()->start([promise, request = *request, trusted] {
        promise->addResult(validation(request, trusted));
        promise->finish();
    });
}

SignatureStatus::Validation SignatureStatus::validation(const Request &request, const QList<QByteArray> &trusted)
{
    Validation validation;
    validation.signatures = validatedSignatures(request.path, request.bytes, request.password, trusted);
    validation.valid = anyValid(validation.signatures);
    return validation;
}

void SignatureStatus::learn(RZPDFDocument &document, const Validation &validation)
{
    document.setHasValidDigitalSignatures(validation.valid);
    // The flag covers the document as a whole, the hash tells the signatures apart; both come from
    // one validation and replace what the document had learned before.
    document.setSignatureValidity(validityByObject(validation.signatures));
}

QList<std::shared_ptr<QBPDFDigitalSignature>> SignatureStatus::validatedSignatures(
    const QString &path, const std::shared_ptr<const QByteArray> &bytes, const std::optional<QString> &password,
    const QList<QByteArray> &trusted)
{
    QList<std::shared_ptr<QBPDFDigitalSignature>> signatures;
    const auto copy = copyOf(path, bytes, password);
    // An unreadable copy yields an empty list, which counts as not valid and later hides the
    // indicator.
    if (!copy)
        return signatures;
    qbpdf::SignatureValidationSettings settings;
    settings.identityCertificates = trusted;
    for (const auto &signature : copy->digitalSignatures()) {
        if (signature->isEmpty())
            continue;
        // The callback has nothing to do, since the outcome is read from the signature itself
        // through signatureValid().
        signature->validateWithCallback([](QBPDFDigitalSignature &) {}, settings);
        signatures.append(signature);
    }
    return signatures;
}

QHash<quint32, bool> SignatureStatus::validityByObject(const QList<std::shared_ptr<QBPDFDigitalSignature>> &signatures)
{
    QHash<quint32, bool> validity;
    // Object number 0 names no numbered object in a PDF, so such a dictionary could not be matched
    // between copy and document and is left out.
    for (const auto &signature : signatures)
        if (const auto dictionary = signature->pdfDictionary(); dictionary && dictionary->objectNumber() != 0)
            validity.insert(dictionary->objectNumber(), signature->signatureValid());
    return validity;
}

void SignatureStatus::validated()
{
    const auto document = m_document.lock();
    // The document may have gone while the worker ran, and an empty future also reports that it
    // finished; result() needs a result to be there.
    if (!document || m_validation.future().resultCount() == 0)
        return;
    const Validation validation = m_validation.result();
    learn(*document, validation);
    if (validation.signatures.isEmpty()) {
        emit indicatorHidden();
        return;
    }
    // From here on digitalSignatures() hands out the copy's validated signatures instead of the
    // document's own, placeholders no longer among them.
    m_signatures = validation.signatures;
    emit indicatorShown(toolTip(m_signatures));
}

QString SignatureStatus::toolTip(const QList<std::shared_ptr<QBPDFDigitalSignature>> &signatures)
{
    QString text;
    // Two signatures give the counting line and two descriptions; a single one gives its
    // description alone.
    if (signatures.size() > 1)
        text = tr("This document contains %1 signatures\n\n").arg(signatures.size());
    for (const auto &signature : signatures)
        text += signature->description() + QStringLiteral("\n\n");
    return text;
}

#include "moc_SignatureStatus.cpp"
