/*
 * Works out the revocation status of a chain's certificates from data embedded in the signature,
 * data stored in the document or answers fetched online. Whatever the source, the data ends up in
 * applyOcsp or applyCrls, which write m_statuses by chain index and add failures to m_errors. OCSP
 * comes before revocation lists, and the list and online steps take up only certificates still
 * unknown, so the order of calls decides which source settles a certificate.
 */
#include "signatures/RevocationChecker.h"

#include "platform/GuiApplication.h"
#include "signatures/RevocationFetcher.h"
#include "support/Log.h"

#include <QBPDFKit/signatures/QBPDFDigitalSignature.h>

#include <QThread>

namespace qbpdf {

namespace {

// Allowed clock difference between a revocation answer and the time asked.
constexpr long kClockSkewSeconds = 300;
// Whole-validation budget for network access, well inside what a user waits for.
constexpr int kOnlineBudgetSeconds = 15;

const char *const kRevocationInfoOID = "1.2.840.113583.1.1.8";

// Network waits would freeze the interface: a GUI application's own thread never fetches.
bool onGuiThread()
{
    // The GUI check comes first, so the application instance is used only when one is reported
    // running.
    return qbpdf::guiApplicationRunning() && QThread::currentThread() == QCoreApplication::instance()->thread();
}

// The elements of the SEQUENCE OF inside an [n] EXPLICIT tag, as DER spans.
QList<QByteArrayView> explicitSequenceElements(QByteArrayView tagged)
{
    QList<QByteArrayView> elements;
    const auto *cursor = reinterpret_cast<const unsigned char *>(tagged.data());
    long length = 0;
    int tag = 0;
    int tagClass = 0;
    // Bit 0x80 in the result is the error mark. It is also set when an element claims more bytes
    // than remain, so cursor plus length can't pass the end of the input.
    if (ASN1_get_object(&cursor, &length, &tag, &tagClass, long(tagged.size())) & 0x80 || tag != V_ASN1_SEQUENCE)
        return elements;
    const unsigned char *end = cursor + length;
    while (cursor < end) {
        const unsigned char *start = cursor;
        if (ASN1_get_object(&cursor, &length, &tag, &tagClass, long(end - cursor)) & 0x80)
            break;
        cursor += length;
        // The span starts at the tag byte, because the d2i functions need an element with its
        // header. It points into the caller's bytes and is valid only as long as they are.
        elements.append(QByteArrayView(start, cursor - start));
    }
    return elements;
}

}

// The attribute's value is a SEQUENCE whose children carry context tags: revocation lists under
// [0], OCSP responses under [1], others passed over. A missing attribute or a value of another
// type gives an empty result. A malformed child ends the reading but keeps what was found before
// it.
RevocationChecker::Embedded RevocationChecker::embeddedRevocation(CMS_SignerInfo *signerInfo)
{
    Embedded embedded;
    ASN1_OBJECT *oid = OBJ_txt2obj(kRevocationInfoOID, 1);
    const int position = oid ? CMS_signed_get_attr_by_OBJ(signerInfo, oid, -1) : -1;
    // Freeing null is allowed, which covers an OID that couldn't be converted.
    ASN1_OBJECT_free(oid);
    X509_ATTRIBUTE *attribute = position >= 0 ? CMS_signed_get_attr(signerInfo, position) : nullptr;
    // A get0 result still belongs to signerInfo and must not be freed here.
    ASN1_TYPE *value = attribute ? X509_ATTRIBUTE_get0_type(attribute, 0) : nullptr;
    if (!value || value->type != V_ASN1_SEQUENCE)
        return embedded;
    const auto *cursor = value->value.sequence->data;
    const unsigned char *end = cursor + value->value.sequence->length;
    long length = 0;
    int tag = 0;
    int tagClass = 0;
    if (ASN1_get_object(&cursor, &length, &tag, &tagClass, long(end - cursor)) & 0x80)
        return embedded;
    while (cursor < end) {
        if (ASN1_get_object(&cursor, &length, &tag, &tagClass, long(end - cursor)) & 0x80)
            break;
        const QByteArrayView inner(cursor, length);
        cursor += length;
        if (tagClass != V_ASN1_CONTEXT_SPECIFIC)
            continue;
        // The helper parses with its own locals, so tag still holds the number of the enclosing
        // context tag inside this loop.
        for (const QByteArrayView element : explicitSequenceElements(inner)) {
            const auto *bytes = reinterpret_cast<const unsigned char *>(element.data());
            if (tag == 0) {
                if (X509_CRL *crl = d2i_X509_CRL(nullptr, &bytes, long(element.size())))
                    sk_X509_CRL_push(embedded.crls.get(), crl);
            } else if (tag == 1) {
                if (OCSP_RESPONSE *response = d2i_OCSP_RESPONSE(nullptr, &bytes, long(element.size())))
                    embedded.responses.push_back(OcspResponsePtr(response));
            }
        }
    }
    return embedded;
}

void RevocationChecker::checkEmbedded(CMS_SignerInfo *signerInfo, const QDateTime &signingTime)
{
    applyKept(embeddedRevocation(signerInfo), signingTime);
}

void RevocationChecker::checkStored(const QList<QByteArray> &ocspResponses, const QList<QByteArray> &revocationLists,
                                    const QDateTime &signingTime)
{
    Embedded stored;
    for (const QByteArray &der : ocspResponses) {
        const auto *bytes = reinterpret_cast<const unsigned char *>(der.constData());
        if (OCSP_RESPONSE *response = d2i_OCSP_RESPONSE(nullptr, &bytes, long(der.size())))
            stored.responses.push_back(OcspResponsePtr(response));
    }
    for (const QByteArray &der : revocationLists) {
        const auto *bytes = reinterpret_cast<const unsigned char *>(der.constData());
        if (X509_CRL *crl = d2i_X509_CRL(nullptr, &bytes, long(der.size())))
            sk_X509_CRL_push(stored.crls.get(), crl);
    }
    // Entries that don't parse are left out silently. Emptying the queue keeps their errors from
    // being reported later as the reason for an unrelated failure.
    ERR_clear_error();
    applyKept(stored, signingTime);
}

// Kept lists are checked when the newest of them was issued, if that is after the signing:
// one issued later still shows whether the certificate had been revoked by then.
void RevocationChecker::applyKept(const Embedded &kept, const QDateTime &signingTime)
{
    for (const OcspResponsePtr &response : kept.responses)
        applyOcsp(response.get(), signingTime, false);
    // OpenSSL rejects a list issued after the time of the check as not yet valid, hence the move
    // forward. With a signing on day 10 and lists issued on days 8 and 12, the check is made for
    // day 12.
    QDateTime time = signingTime;
    for (int index = 0; index < sk_X509_CRL_num(kept.crls.get()); ++index)
        time = std::max(time, dateFromASN1Time(X509_CRL_get0_lastUpdate(sk_X509_CRL_value(kept.crls.get(), index))));
    if (sk_X509_CRL_num(kept.crls.get()) > 0)
        applyCrls(kept.crls.get(), time);
}

// The response's own signature is verified once, then the checked part of the chain is looked up
// in it, since one response can answer for several certificates.
void RevocationChecker::applyOcsp(OCSP_RESPONSE *response, const QDateTime &time, bool online)
{
    const int responseStatus = OCSP_response_status(response);
    if (responseStatus != OCSP_RESPONSE_STATUS_SUCCESSFUL) {
        logLine(QStringLiteral("Bad OCSP response status: %1").arg(responseStatus));
        return;
    }
    const OcspBasicPtr basic(OCSP_response_get1_basic(response));
    // Both the duplicate and the pushes copy pointers only. The handle therefore frees just the
    // stack, and the certificates stay with m_chain and m_known.
    const BorrowedCertificateStackPtr helpers(sk_X509_dup(m_chain));
    for (int index = 0; helpers && index < sk_X509_num(m_known); ++index)
        sk_X509_push(helpers.get(), sk_X509_value(m_known, index));
    if (!basic || !helpers || OCSP_basic_verify(basic.get(), helpers.get(), m_store, 0) != 1) {
        m_errors.append(QStringLiteral("The OCSP response could not be verified: ") + openSSLErrorText());
        return;
    }
    for (int index = 0; index < lastChecked(); ++index) {
        // The issuer's name and key go into the identifier, so the loop must stop while there is
        // still a certificate at index + 1.
        const OcspCertIdPtr id(OCSP_cert_to_id(nullptr, sk_X509_value(m_chain, index), sk_X509_value(m_chain, index + 1)));
        int status = 0;
        int reason = 0;
        ASN1_GENERALIZEDTIME *revoked = nullptr;
        ASN1_GENERALIZEDTIME *thisUpdate = nullptr;
        ASN1_GENERALIZEDTIME *nextUpdate = nullptr;
        // A response that doesn't mention this certificate is no error; its status simply stays as
        // it was.
        if (!id || OCSP_resp_find_status(basic.get(), id.get(), &status, &reason, &revoked, &thisUpdate, &nextUpdate) != 1)
            continue;
        // Online answers must be current; embedded ones must not have expired before signing.
        const bool valid = online ? OCSP_check_validity(thisUpdate, nextUpdate, kClockSkewSeconds, -1) == 1
                                  : !nextUpdate || dateFromASN1Time(nextUpdate).addSecs(kClockSkewSeconds) >= time;
        // With the 300 second allowance, a kept response whose nextUpdate is 12:00:00 still counts
        // for a signing at 12:05:00 but not at 12:05:01. A kept response without nextUpdate
        // doesn't expire.
        if (!valid) {
            m_errors.append(QStringLiteral("The OCSP response is not valid at the time checked"));
            ERR_clear_error();
            continue;
        }
        // Revoked wins over good in either order: it replaces an earlier good status, and a later
        // good answer can't undo it.
        if (status == V_OCSP_CERTSTATUS_REVOKED)
            m_statuses[index] = QBPDFCertificateStatusRevoked;
        else if (status == V_OCSP_CERTSTATUS_GOOD && m_statuses[index] != QBPDFCertificateStatusRevoked)
            m_statuses[index] = QBPDFCertificateStatusGood;
    }
}

void RevocationChecker::applyCrls(STACK_OF(X509_CRL) *crls, const QDateTime &time)
{
    for (int index = 0; index < lastChecked(); ++index) {
        if (m_statuses[index] != QBPDFCertificateStatusUnknown)
            continue;
        const StoreContextPtr context(X509_STORE_CTX_new());
        const CertificateStackPtr above(sk_X509_new_null());
        for (int upper = index + 1; upper < sk_X509_num(m_chain); ++upper)
            sk_X509_push(above.get(), sk_X509_value(m_chain, upper));
        if (!context || X509_STORE_CTX_init(context.get(), m_store, sk_X509_value(m_chain, index), above.get()) != 1) {
            logLine(QStringLiteral("Couldn't create X509_STORE_CTX"));
            return;
        }
        X509_STORE_CTX_set0_crls(context.get(), crls);
        // The certificate under test may be an issuer and not a signer, so no particular use is
        // demanded of it.
        X509_STORE_CTX_set_purpose(context.get(), X509_PURPOSE_ANY);
        // This flag alone makes OpenSSL look up only the first certificate of the path. That is
        // why each certificate gets a context of its own, with itself in first place.
        X509_STORE_CTX_set_flags(context.get(), X509_V_FLAG_CRL_CHECK);
        // Validity periods and lists are judged at the given time, not at the present one.
        X509_STORE_CTX_set_time(context.get(), 0, time_t(time.toSecsSinceEpoch()));
        const int result = X509_verify_cert(context.get());
        const int error = X509_STORE_CTX_get_error(context.get());
        // Other outcomes, such as no list from the right issuer, leave the status unknown, so a
        // later step can still settle it.
        if (result == 1)
            m_statuses[index] = QBPDFCertificateStatusCRLChecked;
        else if (error == X509_V_ERR_CERT_REVOKED)
            m_statuses[index] = QBPDFCertificateStatusRevoked;
        else
            m_errors.append(QStringLiteral("Error verifying CRLs: %1, error num: %2 — %3")
                                .arg(result)
                                .arg(error)
                                .arg(QString::fromUtf8(X509_verify_cert_error_string(error))));
        // The stack stays ours: unhooking it before the context goes keeps it from being freed twice.
        X509_STORE_CTX_set0_crls(context.get(), nullptr);
        ERR_clear_error();
    }
}

void RevocationChecker::fetchOcsp(int index, const RevocationFetcher &fetcher)
{
    X509 *certificate = sk_X509_value(m_chain, index);
    STACK_OF(OPENSSL_STRING) *responders = X509_get1_ocsp(certificate);
    // Responders are asked in turn until one settles the certificate; a failed one just leads to
    // the next.
    for (int which = 0; which < sk_OPENSSL_STRING_num(responders) && m_statuses[index] == QBPDFCertificateStatusUnknown; ++which) {
        const QString url = QString::fromUtf8(sk_OPENSSL_STRING_value(responders, which));
        OCSP_REQUEST *request = OCSP_REQUEST_new();
        OCSP_CERTID *id = OCSP_cert_to_id(nullptr, certificate, sk_X509_value(m_chain, index + 1));
        unsigned char *der = nullptr;
        int length = 0;
        // Once added, the identifier belongs to the request and is freed with it. Only when adding
        // fails does it have to be freed separately.
        if (request && id && OCSP_request_add0_id(request, id))
            length = i2d_OCSP_REQUEST(request, &der);
        else
            OCSP_CERTID_free(id);
        OCSP_REQUEST_free(request);
        if (length <= 0)
            continue;
        // The encoder allocated this buffer itself, so it is copied and then released with
        // OPENSSL_free.
        const QByteArray requestBytes(reinterpret_cast<const char *>(der), length);
        OPENSSL_free(der);
        QString error;
        const std::optional<QByteArray> answer = fetcher.postOcsp(url, requestBytes, &error);
        const auto *bytes = answer ? reinterpret_cast<const unsigned char *>(answer->constData()) : nullptr;
        const OcspResponsePtr response(bytes ? d2i_OCSP_RESPONSE(nullptr, &bytes, long(answer->size())) : nullptr);
        // This goes over the checked chain, so an answer may settle other certificates too. The
        // time passed has no effect for online answers, which are compared with the current clock.
        if (response)
            applyOcsp(response.get(), QDateTime::currentDateTimeUtc(), true);
        else
            m_errors.append(QStringLiteral("Error retrieving OCSP response from %1: %2").arg(url, error));
    }
    X509_email_free(responders);
}

// Only gathers lists into the shared stack. checkOnline applies them once after its loop, so a
// list fetched for one certificate can serve another.
void RevocationChecker::fetchCrls(int index, const RevocationFetcher &fetcher, STACK_OF(X509_CRL) *crls)
{
    auto *points = static_cast<STACK_OF(DIST_POINT) *>(
        X509_get_ext_d2i(sk_X509_value(m_chain, index), NID_crl_distribution_points, nullptr, nullptr));
    // A certificate without this extension gives a null stack, whose count is -1, so the loop
    // doesn't run.
    for (int which = 0; which < sk_DIST_POINT_num(points); ++which) {
        const DIST_POINT *point = sk_DIST_POINT_value(points, which);
        // Type 0 holds full names, which can be URLs. The other form is relative to the issuer's
        // name and gives nothing to fetch.
        if (!point->distpoint || point->distpoint->type != 0)
            continue;
        const GENERAL_NAMES *names = point->distpoint->name.fullname;
        for (int name = 0; name < sk_GENERAL_NAME_num(names); ++name) {
            const GENERAL_NAME *general = sk_GENERAL_NAME_value(names, name);
            if (general->type != GEN_URI)
                continue;
            const auto *uri = general->d.uniformResourceIdentifier;
            const QString url = QString::fromUtf8(reinterpret_cast<const char *>(ASN1_STRING_get0_data(uri)), ASN1_STRING_length(uri));
            QString error;
            const std::optional<QByteArray> answer = fetcher.get(url, &error);
            const auto *bytes = answer ? reinterpret_cast<const unsigned char *>(answer->constData()) : nullptr;
            // The stack takes over the parsed list, which is later freed with it in checkOnline.
            if (X509_CRL *crl = bytes ? d2i_X509_CRL(nullptr, &bytes, long(answer->size())) : nullptr)
                sk_X509_CRL_push(crls, crl);
            else
                m_errors.append(QStringLiteral("Error retrieving CRL from %1: %2. HTTP Response: %3")
                                    .arg(url, error, answer ? QStringLiteral("not a revocation list") : QStringLiteral("none")));
        }
    }
    sk_DIST_POINT_pop_free(points, DIST_POINT_free);
}

void RevocationChecker::checkOnline(const SignatureValidationSettings &settings)
{
    if (onGuiThread()) {
        m_errors.append(QStringLiteral("Revocation data is not fetched on the GUI thread"));
        return;
    }
    // A setting of 0 becomes 1 second and 60 becomes 15. The deadline starts when the fetcher is
    // made and is shared by its requests, so a slow responder takes time from the certificates
    // after it.
    const int requestSeconds = std::clamp(settings.networkTimeoutSeconds, 1, kOnlineBudgetSeconds);
    const RevocationFetcher fetcher(settings.maxDownloadBytes, requestSeconds, QDeadlineTimer(kOnlineBudgetSeconds * 1000));
    const CrlStackPtr crls(sk_X509_CRL_new_null());
    for (int index = 0; index < lastChecked(); ++index) {
        if (m_statuses[index] != QBPDFCertificateStatusUnknown)
            continue;
        fetchOcsp(index, fetcher);
        // Asked again because the OCSP step may just have settled this certificate, which saves
        // the larger download.
        if (m_statuses[index] == QBPDFCertificateStatusUnknown)
            fetchCrls(index, fetcher, crls.get());
    }
    if (sk_X509_CRL_num(crls.get()) > 0)
        applyCrls(crls.get(), QDateTime::currentDateTimeUtc());
}

}
