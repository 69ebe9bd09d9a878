#pragma once

#include <QByteArray>
#include <QFutureWatcher>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <memory>
#include <optional>

class QBPDFDigitalSignature;
class RZPDFDocument;
class TrustedCertificates;

// The page view's signature indicator, without its widget: 0.5 s after the view is set up or
// the document saved (requests in between collapse into one), the document's signatures are
// validated against its file, the document learns whether one of them is valid (valid ones
// take away the permissions to change it), and the indicator shows with a tool tip that
// describes them all, or hides when every signature field is an unsigned placeholder. Signers
// whose certificates the user trusts count as trusted.
//
// Validation hashes the whole file and checks certificates, so it runs on a worker thread, on
// signatures read from a copy of the document of its own; the newest run's answer wins. Main
// thread.
class SignatureStatus : public QObject
{
    Q_OBJECT
public:
    static constexpr int kDelayMilliseconds = 500;

    SignatureStatus(const std::weak_ptr<RZPDFDocument> &document, const TrustedCertificates &trusted,
                    QObject *parent = nullptr);

    // Reads the document's signatures and, when there is one, schedules their processing; when
    // there is none (a revert read a file without them), what valid ones took away comes back
    // and the indicator hides.
    void updateForDigitalSignatures();
    // The same without the indicator, at once and blocking: the document learns what its valid
    // signatures take away (nothing without any), signers in `trusted` counting as trusted.
    static void validateNow(RZPDFDocument &document, const QList<QByteArray> &trusted);
    // Hides the indicator at once when every signature is a placeholder; otherwise starts the
    // validation, whose end shows the indicator.
    void processDigitalSignatures();
    // The signatures last read; validated ones once the indicator has been shown.
    QList<std::shared_ptr<QBPDFDigitalSignature>> digitalSignatures() const { return m_signatures; }

    // "This document contains N signatures" above more than one, then every signature's
    // description, each followed by a blank line.
    static QString toolTip(const QList<std::shared_ptr<QBPDFDigitalSignature>> &signatures);

    // The signed signatures of a copy of the document read from `path` (else from `bytes`),
    // each validated, signers in `trusted` counting as trusted. Unsigned signature fields are
    // left out: they have nothing to validate and would read as invalid. Blocks; any thread.
    static QList<std::shared_ptr<QBPDFDigitalSignature>> validatedSignatures(
        const QString &path, const std::shared_ptr<const QByteArray> &bytes, const std::optional<QString> &password,
        const QList<QByteArray> &trusted);
    // Whether each of the validated `signatures` is valid, by its dictionary's object number
    // (the same in the document as in the copy read from its file).
    static QHash<quint32, bool> validityByObject(const QList<std::shared_ptr<QBPDFDigitalSignature>> &signatures);

signals:
    void indicatorShown(const QString &toolTip);
    void indicatorHidden();

private:
    struct Validation
    {
        QList<std::shared_ptr<QBPDFDigitalSignature>> signatures;
        bool valid = false;
    };
    // The document's signatures, placeholders among them. Signatures are the values of
    // signature fields, so only a form whose field tree holds a signed one is searched page
    // by page: a long document without one is not read for them.
    static QList<std::shared_ptr<QBPDFDigitalSignature>> signaturesOf(const RZPDFDocument &document);
    // What a validation reads: the document's file, else the bytes it was read from.
    struct Request
    {
        QString path;
        std::shared_ptr<const QByteArray> bytes;
        std::optional<QString> password;
    };
    // The steps before validating, the same whether the validation then runs on a worker
    // thread or at once: the engine's document learns its file, and when there is nothing to
    // validate (no signatures, or only placeholders) the document learns that none withholds
    // anything and there is no request.
    static std::optional<Request> validationRequest(RZPDFDocument &document,
                                                    const QList<std::shared_ptr<QBPDFDigitalSignature>> &signatures);
    // The validated signed signatures of the request's file (else its bytes) and whether one is valid.
    static Validation validation(const Request &request, const QList<QByteArray> &trusted);
    // What the validation tells the document: valid signatures withhold saving in place.
    static void learn(RZPDFDocument &document, const Validation &validation);
    void validated();

    std::weak_ptr<RZPDFDocument> m_document;
    const TrustedCertificates &m_trusted;
    QList<std::shared_ptr<QBPDFDigitalSignature>> m_signatures;
    QTimer m_pending;
    QFutureWatcher<Validation> m_validation;
};
