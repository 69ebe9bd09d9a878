#pragma once

#include <QBPDFKit/support/QBPDFKitExport.h>

#include <QBPDFKit/objects/QBPDFObjectTypes.h>
#include <QBPDFKit/signatures/SignatureValidationSettings.h>

#include <QDateTime>
#include <QStringList>

#include <functional>
#include <optional>
#include <memory>

class QBPDFDocument;
class QBPDFObjectDictionary;

namespace qbpdf {
class SignatureValidator;
}

// Revocation and trust state of one certificate of a signer's chain.
enum QBPDFCertificateStatus : quint32 {
    QBPDFCertificateStatusUnknown = 0,   // revocation state not established
    QBPDFCertificateStatusRevoked = 1,   // a verified OCSP answer or revocation list says revoked
    QBPDFCertificateStatusGood = 2,      // a verified OCSP answer says good
    QBPDFCertificateStatusCRLChecked = 3,// passed a check against revocation lists
    QBPDFCertificateStatusTrusted = 4,   // an anchor, or the certificate of one of the user's identities
};

// A signature dictionary of a document ("Type" "Sig") read from a file, and what validation
// found about it. Validation runs on demand on the calling thread, which it may block while
// revocation data is fetched (when the settings allow it); call it off the GUI thread.
class QBPDFKIT_EXPORT QBPDFDigitalSignature
{
public:
    struct Range
    {
        quint64 location = 0;
        quint64 length = 0;
    };

    static std::shared_ptr<QBPDFDigitalSignature> signatureWithPDFDictionary(
        const std::shared_ptr<QBPDFObjectDictionary> &dictionary, const std::shared_ptr<QBPDFDocument> &document);
    ~QBPDFDigitalSignature();

    // Reads Contents, SubFilter, ByteRange (exactly four numbers, else left as it was) and M.
    void configureWithPDFDictionary(const std::shared_ptr<QBPDFObjectDictionary> &dictionary);

    std::shared_ptr<QBPDFObjectDictionary> pdfDictionary() const { return m_pdfDictionary; }
    std::shared_ptr<QBPDFDocument> pdfDocument() const { return m_pdfDocument.lock(); }
    void setPdfDocument(const std::shared_ptr<QBPDFDocument> &document) { m_pdfDocument = document; }
    QByteArray contents() const { return m_contents; }
    bool isEmpty() const { return m_contents.isEmpty(); }
    QString subfilter() const { return m_subfilter; }
    QDateTime dateFromDict() const { return m_dateFromDict; }
    Range firstRange() const { return m_firstRange; }
    Range secondRange() const { return m_secondRange; }
    bool hasByteRange() const { return m_hasByteRange; }

    // Results of the latest validation.
    bool validated() const { return m_validated; }
    bool signatureValid() const { return m_signatureValid; }
    bool trusted() const { return m_trusted; }
    bool isLTV() const { return m_isLTV; }
    bool hasEmbeddedTimeStamp() const { return m_hasEmbeddedTimeStamp; }
    bool isOnlyTimeStamp() const { return m_isOnlyTimeStamp; }
    // The signing time came from a time-stamp token whose signature and imprint checked out.
    bool timeStampVerified() const { return m_timeStampVerified; }
    QString signerEmail() const { return m_signerEmail; }
    QString signerName() const { return m_signerName; }
    QDateTime signingTime() const { return m_signingTime; }
    QString issuerName() const { return m_issuerName; }
    // The byte range starts at 0 and leaves out exactly this signature's Contents string.
    bool byteRangeSound() const { return m_byteRangeSound; }
    // The byte range also reaches the end of the file: nothing was appended after signing.
    bool coversWholeDocument() const { return m_coversWholeDocument; }
    // The signer's chain as DER certificates (signer first) and one status per certificate.
    QList<QByteArray> chain() const { return m_chain; }
    QList<quint32> chainVerificationStatus() const { return m_chainVerificationStatus; }
    QStringList errorStrings() const { return m_errorStrings; }

    // The document's bytes cut to the two ranges; none without a document or when a range
    // passes the end of the bytes.
    std::optional<QByteArray> dataForSignatureValidation() const;
    // Validates against the document's bytes and calls `callback` once, whatever the result;
    // false when validation could not run to its end.
    bool validateWithCallback(const std::function<void(QBPDFDigitalSignature &)> &callback,
                              const qbpdf::SignatureValidationSettings &settings = {});
    // The report: one line per finding, then the trust verdict, then the errors.
    QString description() const;

private:
    friend class qbpdf::SignatureValidator;
    QBPDFDigitalSignature() = default;
    // The document's file as stored, else its current bytes.
    std::optional<QByteArray> fileBytes() const;

    std::shared_ptr<QBPDFObjectDictionary> m_pdfDictionary;
    std::weak_ptr<QBPDFDocument> m_pdfDocument;
    QByteArray m_contents;
    QString m_subfilter;
    QDateTime m_dateFromDict;
    Range m_firstRange;
    Range m_secondRange;
    bool m_hasByteRange = false;

    bool m_validated = false;
    bool m_signatureValid = false;
    bool m_trusted = false;
    bool m_isLTV = false;
    bool m_hasEmbeddedTimeStamp = false;
    bool m_isOnlyTimeStamp = false;
    bool m_timeStampVerified = false;
    bool m_byteRangeSound = false;
    bool m_coversWholeDocument = false;
    QString m_signerEmail;
    QString m_signerName;
    QDateTime m_signingTime;
    QString m_issuerName;
    QList<QByteArray> m_chain;
    QList<quint32> m_chainVerificationStatus;
    QStringList m_errorStrings;
};
