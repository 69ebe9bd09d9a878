/*
 * Validates one signature of a document and writes the outcome into the signature object. The
 * steps build on each other: the byte range gives the signed data and the signature bytes, these
 * give the signer, the anchors help to settle the signing time, and the chain is judged at that
 * time before its revocation states are gathered. A wrong digest or an untrusted chain is recorded
 * and the run goes on, while a signature that cannot be decoded or has no signer ends it early.
 */
#include "signatures/SignatureValidator.h"

#include "signatures/CertificateTextsOf.h"
#include "signatures/CmsSigner.h"
#include "signatures/RevocationChecker.h"
#include "signatures/TimeStampToken.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/syntax/QBPDFUtilities.h>
#include "support/Log.h"

#include <QDir>
#include <QFile>

#include <openssl/pem.h>

namespace qbpdf {

namespace {

// Anchor files larger than this hold no single certificate.
constexpr qint64 kLargestAnchor = 1024 * 1024;

X509Ptr certificateFromFile(const QByteArray &bytes)
{
    // DER is tried first, then PEM. Errors of the first attempt are dropped, so a caller that
    // reports a failure shows those of the second.
    if (X509Ptr der = certificateFromDER(bytes))
        return der;
    ERR_clear_error();
    const BioPtr input = memoryReader(bytes);
    return X509Ptr(PEM_read_bio_X509(input.get(), nullptr, nullptr, nullptr));
}

// The bytes of hexadecimal digits with whitespace between them; none when anything else is
// there or a digit is left over.
std::optional<QByteArray> bytesOfHexadecimal(QByteArrayView text)
{
    // Two digits make a byte, so half the text's length is enough, and whitespace only shortens
    // the result. `4A 4b` reserves 2 bytes and fills 0x4A and 0x4B; `4A4` ends with a digit
    // pending and gives none.
    QByteArray bytes(text.size() / 2, Qt::Uninitialized);
    char *out = bytes.data();
    int pending = -1;
    for (const char c : text) {
        if (c == ' ' || (c >= '\t' && c <= '\r'))
            continue;
        const int value = hexDigitValueOrInvalid(c);
        if (value < 0)
            return std::nullopt;
        if (pending < 0) {
            pending = value;
        } else {
            *out++ = char((pending << 4) | value);
            pending = -1;
        }
    }
    if (pending >= 0)
        return std::nullopt;
    bytes.truncate(out - bytes.constData());
    return bytes;
}

QByteArray digestOf(QByteArrayView data, const EVP_MD *digest)
{
    unsigned char value[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(data.data(), size_t(data.size()), value, &length, digest, nullptr) != 1)
        return {};
    return QByteArray(reinterpret_cast<const char *>(value), int(length));
}

// The time of a signed signing-time attribute; invalid without one.
QDateTime signingTimeAttribute(CMS_SignerInfo *signerInfo)
{
    const int position = CMS_signed_get_attr_by_NID(signerInfo, NID_pkcs9_signingTime, -1);
    X509_ATTRIBUTE *attribute = position >= 0 ? CMS_signed_get_attr(signerInfo, position) : nullptr;
    const ASN1_TYPE *value = attribute ? X509_ATTRIBUTE_get0_type(attribute, 0) : nullptr;
    // The type is checked before the union is read. Both time types are stored as the same string
    // structure, so `utctime` serves for either.
    if (!value || (value->type != V_ASN1_UTCTIME && value->type != V_ASN1_GENERALIZEDTIME))
        return {};
    return dateFromASN1Time(value->value.utctime);
}

// The time-stamp token of an unsigned attribute of the signer info; none without one.
CmsPtr timeStampAttribute(CMS_SignerInfo *signerInfo)
{
    const int position = CMS_unsigned_get_attr_by_NID(signerInfo, NID_id_smime_aa_timeStampToken, -1);
    X509_ATTRIBUTE *attribute = position >= 0 ? CMS_unsigned_get_attr(signerInfo, position) : nullptr;
    const ASN1_TYPE *value = attribute ? X509_ATTRIBUTE_get0_type(attribute, 0) : nullptr;
    if (!value || value->type != V_ASN1_SEQUENCE)
        return nullptr;
    // A sequence value holds its whole encoding, header included, so it can be decoded as it
    // stands. The decoder moves the pointer it gets, hence the local copy.
    const unsigned char *bytes = value->value.sequence->data;
    return CmsPtr(d2i_CMS_ContentInfo(nullptr, &bytes, value->value.sequence->length));
}

}

SignatureValidator::SignatureValidator(QBPDFDigitalSignature &signature, const QByteArray &file,
                                       const SignatureValidationSettings &settings)
    : m_signature(signature), m_file(file), m_settings(settings)
{
}

// Clears what an earlier run left in the signature, so a run that stops early shows no stale
// result. Emptying the error queue keeps older library errors out of the messages.
void SignatureValidator::beginValidation()
{
    QBPDFDigitalSignature &s = m_signature;
    s.m_validated = s.m_signatureValid = s.m_trusted = s.m_isLTV = false;
    s.m_hasEmbeddedTimeStamp = s.m_isOnlyTimeStamp = s.m_timeStampVerified = false;
    s.m_byteRangeSound = s.m_coversWholeDocument = false;
    s.m_signerEmail.clear();
    s.m_signerName.clear();
    s.m_issuerName.clear();
    s.m_signingTime = QDateTime();
    s.m_chain.clear();
    s.m_chainVerificationStatus.clear();
    s.m_errorStrings.clear();
    ERR_clear_error();
}

// True means that the steps ran to the end, not that the signature is good; that is read from the
// signature's own flags.
bool SignatureValidator::run()
{
    QString failure;
    const bool finished = unlessLibraryFails(&failure, [this] { return runSteps(); });
    if (!failure.isEmpty())
        addError(failure);
    return finished;
}

bool SignatureValidator::runSteps()
{
    beginValidation();
    checkByteRange();
    const QBPDFDigitalSignature &s = m_signature;
    const std::optional<QByteArray> signedData =
        s.m_hasByteRange ? CmsSigner::dataFromData(m_file, s.m_firstRange.location, s.m_firstRange.length,
                                                   s.m_secondRange.location, s.m_secondRange.length)
                         : std::nullopt;
    // Also reached when there is no byte range at all. A range that lies within the file but
    // failed checkByteRange goes on, with its error recorded and m_byteRangeSound false.
    if (!signedData) {
        addError(QStringLiteral("The byte range passes the end of the file"));
        return false;
    }
    // Decoded in place: reading through a stream would copy the signature into growing buffers.
    const auto *der = reinterpret_cast<const unsigned char *>(m_contents.constData());
    // The decoder reads one structure from the front, so zero padding left over from the reserved
    // space does not disturb it.
    m_cms.reset(d2i_CMS_ContentInfo(nullptr, &der, long(m_contents.size())));
    if (!m_cms) {
        addError(QStringLiteral("Can't create PKCS7 from signature data: %1").arg(openSSLErrorText()));
        return false;
    }
    m_carried.reset(CMS_get1_certs(m_cms.get()));
    if (!m_carried)
        m_carried.reset(sk_X509_new_null());
    if (!findSigner()) {
        addError(QStringLiteral("No signers found in signature"));
        return false;
    }
    addStoredCertificates();
    m_signature.m_signatureValid = verifyDigest(*signedData);
    // The order matters: processSigningTime needs the anchors to judge a time stamp's authority,
    // and buildChain checks the certificates at the time it settles. A failed digest does not stop
    // them, so the chain is still reported.
    m_store = anchorStore();
    processSigningTime();
    if (!buildChain()) {
        addError(QStringLiteral("Error: Signing chain couldn't be built"));
        return false;
    }
    checkRevocation();
    m_signature.m_validated = true;
    return true;
}

// Sound: starts at 0, and the gap is exactly one hexadecimal string, the value of a Contents
// key. The signature is read from there: in an encrypted file the dictionary's reading of the
// string (which is stored plain) cannot be relied on; in a plain one both must agree.
void SignatureValidator::checkByteRange()
{
    QBPDFDigitalSignature &s = m_signature;
    // The dictionary's reading stands until the gap has passed the tests below; on an early return
    // it is what gets decoded.
    m_contents = s.m_contents;
    if (!s.m_hasByteRange)
        return;
    const quint64 gapStart = s.m_firstRange.length;
    const quint64 gapEnd = s.m_secondRange.location;
    const quint64 size = quint64(m_file.size());
    // Compared by subtraction, since the sum of two large values could wrap round; `size - gapEnd`
    // is only reached once gapEnd is known to fit. For 1000 bytes with ranges 0+400 and 600+400
    // the gap runs from 400 to 600, with `<` at 400 and `>` at 599.
    const bool inside = s.m_firstRange.location == 0 && gapStart < gapEnd && gapEnd <= size
        && s.m_secondRange.length <= size - gapEnd;
    const QByteArray key = "/Contents";
    const QByteArrayView before = inside ? QByteArrayView(m_file).first(qsizetype(gapStart)).trimmed() : QByteArrayView();
    if (!inside || m_file.at(qsizetype(gapStart)) != '<' || m_file.at(qsizetype(gapEnd - 1)) != '>' || !before.endsWith(key)) {
        addError(QStringLiteral("The byte range does not leave out exactly the signature"));
        return;
    }
    // The two different end marks mean that the gap has at least 2 bytes, so the length cannot be
    // negative. In the example, 198 digits from offset 401 give up to 99 bytes.
    const std::optional<QByteArray> gapContents =
        bytesOfHexadecimal(QByteArrayView(m_file).sliced(qsizetype(gapStart + 1), qsizetype(gapEnd - gapStart - 2)));
    const auto document = s.pdfDocument();
    const bool comparable = document && !document->isEncrypted();
    if (!gapContents || (comparable && *gapContents != s.m_contents)) {
        addError(QStringLiteral("The byte range does not leave out exactly the signature"));
        return;
    }
    m_contents = *gapContents;
    s.m_byteRangeSound = true;
    // With a second range of 300 instead of 400 the range is still sound, but the last 100 bytes
    // are not signed.
    s.m_coversWholeDocument = s.m_secondRange.location + s.m_secondRange.length == size;
}

bool SignatureValidator::findSigner()
{
    STACK_OF(CMS_SignerInfo) *infos = CMS_get0_SignerInfos(m_cms.get());
    m_signerInfo = sk_CMS_SignerInfo_num(infos) > 0 ? sk_CMS_SignerInfo_value(infos, 0) : nullptr;
    if (!m_signerInfo)
        return false;
    // The match is by the identifier the signer info holds, not by position. m_signer stays a
    // borrowed pointer into m_carried, which has to outlive it.
    for (int index = 0; index < sk_X509_num(m_carried.get()) && !m_signer; ++index)
        if (CMS_SignerInfo_cert_cmp(m_signerInfo, sk_X509_value(m_carried.get(), index)) == 0)
            m_signer = sk_X509_value(m_carried.get(), index);
    if (!m_signer)
        return false;
    m_signature.m_signerEmail = emailOfCertificate(m_signer);
    m_signature.m_signerName = commonNameOf(X509_get_subject_name(m_signer));
    m_signature.m_issuerName = commonNameOf(X509_get_issuer_name(m_signer));
    return true;
}

// The signer must be among the certificates the signature itself carries; the document's kept
// ones may only complete its chain.
void SignatureValidator::addStoredCertificates()
{
    // Looked up by the signature bytes, so checkByteRange must have settled m_contents first.
    if (const auto document = m_signature.pdfDocument())
        m_stored = DocumentSecurityStore::forSignature(*document, m_contents);
    for (const QByteArray &der : std::as_const(m_stored.certificates))
        if (X509Ptr certificate = certificateFromDER(der))
            sk_X509_push(m_carried.get(), certificate.release());
    ERR_clear_error();
}

// Only the signature over the content is checked here; the chain comes later.
bool SignatureValidator::verifyDigest(const QByteArray &signedData)
{
    // Binary keeps the bytes as they are, without the line-end conversion meant for text. With the
    // signer's certificate left unverified, CMS_verify needs no store.
    constexpr unsigned kFlags = CMS_NO_SIGNER_CERT_VERIFY | CMS_BINARY;
    m_signature.m_isOnlyTimeStamp = TimeStampToken::isTimeStampToken(m_cms.get());
    const bool detached = CMS_is_detached(m_cms.get()) == 1;
    const BioPtr content = memoryReader(signedData);
    // A detached signature's content is the document itself: it is only read through, not kept.
    const BioPtr embedded(detached ? nullptr : BIO_new(BIO_s_mem()));
    if (CMS_verify(m_cms.get(), nullptr, nullptr, detached ? content.get() : nullptr, embedded.get(), kFlags) != 1) {
        addError(QStringLiteral("DIGEST ERROR: %1").arg(openSSLErrorText()));
        return false;
    }
    if (detached)
        return true;
    // The content is not the document: a digest of it (SHA-1), or a time-stamp info over it.
    if (m_signature.m_isOnlyTimeStamp) {
        QString error;
        // Up to here only the token's own content is verified; passing the signed data ties it to
        // the document.
        if (!TimeStampToken::stampedTime(m_cms.get(), signedData, &error)) {
            addError(error);
            return false;
        }
        return true;
    }
    char *bytes = nullptr;
    const long length = BIO_get_mem_data(embedded.get(), &bytes);
    if (QByteArray(bytes, int(length)) != digestOf(signedData, EVP_sha1())) {
        addError(QStringLiteral("DIGEST ERROR: the signed digest does not match the document"));
        return false;
    }
    return true;
}

// A time counts as verified only from a time-stamp token whose signature, imprint and
// authority all hold; otherwise the claimed times are reported as the computer's.
void SignatureValidator::processSigningTime()
{
    QBPDFDigitalSignature &s = m_signature;
    X509_STORE *store = m_store.get();
    QString error;
    // The signature is itself a token: verifyDigest has already checked it, so its result counts
    // here and only the authority is left to test. Without a readable time, the sources below are
    // tried.
    if (s.m_isOnlyTimeStamp) {
        s.m_signingTime = TimeStampToken::claimedTime(m_cms.get());
        s.m_hasEmbeddedTimeStamp = s.m_signingTime.isValid();
        s.m_timeStampVerified = s.m_signatureValid && TimeStampToken::authorityChains(m_cms.get(), store, s.m_signingTime);
        if (s.m_signingTime.isValid())
            return;
    }
    if (const CmsPtr token = timeStampAttribute(m_signerInfo)) {
        // The stamp is made over the signature value, not the document, and so shows that this
        // signature existed at that time.
        const ASN1_OCTET_STRING *value = CMS_SignerInfo_get0_signature(m_signerInfo);
        const QByteArrayView signatureValue(ASN1_STRING_get0_data(value), ASN1_STRING_length(value));
        const std::optional<QDateTime> time = TimeStampToken::stampedTime(token.get(), signatureValue, &error);
        if (time && TimeStampToken::authorityChains(token.get(), store, *time)) {
            s.m_signingTime = *time;
            s.m_hasEmbeddedTimeStamp = s.m_timeStampVerified = true;
            return;
        }
        addError(time ? QStringLiteral("The time stamp's authority is not trusted") : error);
        ERR_clear_error();
    }
    // In order: the signed attribute, the date from the signature dictionary, the present moment.
    // The last one makes sure that buildChain has a time to check at.
    const QDateTime claimed = signingTimeAttribute(m_signerInfo);
    s.m_signingTime = claimed.isValid() ? claimed
                    : s.m_dateFromDict.isValid() ? s.m_dateFromDict
                                                 : QDateTime::currentDateTimeUtc();
}

// Gathers the anchors from the settings, named `#1`, `#2` and so on for the log, then those from
// the folder. One that cannot be loaded is logged and skipped, so the rest still count.
StorePtr SignatureValidator::anchorStore() const
{
    StorePtr store(X509_STORE_new());
    QList<std::pair<QString, QByteArray>> anchors;
    for (qsizetype index = 0; index < m_settings.anchorCertificates.size(); ++index)
        anchors.append({QStringLiteral("#%1").arg(index + 1), m_settings.anchorCertificates[index]});
    if (!m_settings.anchorFolder.isEmpty()) {
        const QDir folder(m_settings.anchorFolder);
        for (const QString &name : folder.entryList({QStringLiteral("*.cer"), QStringLiteral("*.pem")}, QDir::Files)) {
            QFile file(folder.filePath(name));
            if (file.open(QIODevice::ReadOnly))
                anchors.append({folder.filePath(name), file.read(kLargestAnchor)});
        }
    }
    for (const auto &[name, bytes] : anchors) {
        const X509Ptr anchor = certificateFromFile(bytes);
        if (!anchor)
            logLine(QStringLiteral("Error loading anchor certificate from %1: %2").arg(name, openSSLErrorText()));
        else if (X509_STORE_add_cert(store.get(), anchor.get()) != 1)
            logLine(QStringLiteral("Couldn't add achor certificate %1").arg(name));
    }
    ERR_clear_error();
    return store;
}

bool SignatureValidator::buildChain()
{
    X509_STORE *store = m_store.get();
    QBPDFDigitalSignature &s = m_signature;
    const StoreContextPtr context(X509_STORE_CTX_new());
    if (!context || X509_STORE_CTX_init(context.get(), store, m_signer, m_carried.get()) != 1)
        return false;
    // A time-stamp authority's certificate must be fit for that use; for other signers the purpose
    // is left open.
    X509_STORE_CTX_set_purpose(context.get(), s.m_isOnlyTimeStamp ? X509_PURPOSE_TIMESTAMP_SIGN : X509_PURPOSE_ANY);
    // Validity is judged at the signing time, so a certificate that has expired since does not
    // break the chain.
    X509_STORE_CTX_set_time(context.get(), 0, time_t(s.m_signingTime.toSecsSinceEpoch()));
    m_chainTrusted = X509_verify_cert(context.get()) == 1;
    // The user's own identity, matched by its whole certificate, needs no anchor.
    const bool ownIdentity = m_settings.identityCertificates.contains(certificateDER(m_signer));
    if (!m_chainTrusted && !ownIdentity)
        addError(QStringLiteral("The signer's certificate does not chain to a trusted anchor: %1")
                     .arg(QString::fromUtf8(X509_verify_cert_error_string(X509_STORE_CTX_get_error(context.get())))));
    m_chain.reset(X509_STORE_CTX_get1_chain(context.get()));
    if (!m_chain || sk_X509_num(m_chain.get()) == 0) {
        // Without a built chain the signer stands alone.
        m_chain.reset(sk_X509_new_null());
        // m_chain frees its certificates, while m_signer belongs to m_carried, so the chain needs
        // a reference of its own.
        X509_up_ref(m_signer);
        sk_X509_push(m_chain.get(), m_signer);
    }
    ERR_clear_error();
    s.m_chain = certificatesDER(m_chain.get());
    // The signer comes first and the top last. A trusted chain of three starts as unknown,
    // unknown, trusted, as the top needs no revocation answer; the user's own identity then marks
    // all three trusted.
    s.m_chainVerificationStatus = QList<quint32>(s.m_chain.size(), QBPDFCertificateStatusUnknown);
    if (m_chainTrusted)
        s.m_chainVerificationStatus.last() = QBPDFCertificateStatusTrusted;
    if (ownIdentity)
        std::fill(s.m_chainVerificationStatus.begin(), s.m_chainVerificationStatus.end(), QBPDFCertificateStatusTrusted);
    return true;
}

// Trusted: the chain reached an anchor (or the signer is the user's identity), and every
// certificate below the top has a known state that is not revoked.
void SignatureValidator::checkRevocation()
{
    X509_STORE *store = m_store.get();
    QBPDFDigitalSignature &s = m_signature;
    // Read before the checker runs, since that changes these states. The first is trusted here
    // when buildChain recognised the user's identity, or when a trusted chain consists of the
    // signer alone.
    const bool ownIdentity = s.m_chainVerificationStatus.first() == QBPDFCertificateStatusTrusted;
    RevocationChecker checker(m_chain.get(), m_carried.get(), store, s.m_chainVerificationStatus, s.m_errorStrings);
    if (m_chainTrusted) {
        checker.checkEmbedded(m_signerInfo, s.m_signingTime);
        checker.checkStored(m_stored.ocspResponses, m_stored.revocationLists, s.m_signingTime);
    }
    const auto known = [&s] {
        return !s.m_chainVerificationStatus.contains(QBPDFCertificateStatusUnknown);
    };
    // Taken before anything is fetched, so it holds only if the kept data settles the states. When
    // a fetched answer has to settle the last unknown one, the signature can end up trusted
    // without being LTV.
    s.m_isLTV = (m_chainTrusted || ownIdentity) && known();
    if (m_chainTrusted && !known() && m_settings.fetchRevocationOnline)
        checker.checkOnline(m_settings);
    const bool revoked = s.m_chainVerificationStatus.contains(QBPDFCertificateStatusRevoked);
    if (revoked)
        addError(QStringLiteral("A certificate of the signer's chain is revoked"));
    // This speaks for the chain alone; whether the signature fits the document is in
    // m_signatureValid.
    s.m_trusted = (m_chainTrusted || ownIdentity) && known() && !revoked && !s.m_chain.isEmpty();
}

}
