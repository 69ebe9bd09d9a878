/*
 * Reads and checks CMS time-stamp tokens with OpenSSL. stampedTime first verifies the token's
 * signature, then decodes the embedded info and compares its imprint with a fresh digest of the
 * stamped bytes. authorityChains is a separate step that must follow a successful stampedTime on
 * the same token, because CMS_get0_signers yields signers only after CMS_verify has succeeded.
 * claimedTime decodes the time alone and proves nothing about it.
 */
#include "signatures/TimeStampToken.h"

namespace qbpdf {

bool TimeStampToken::isTimeStampToken(CMS_ContentInfo *cms)
{
    return cms && OBJ_obj2nid(CMS_get0_eContentType(cms)) == NID_id_smime_ct_TSTInfo;
}

TsTokenInfoPtr TimeStampToken::tokenInfo(CMS_ContentInfo *token)
{
    ASN1_OCTET_STRING **content = isTimeStampToken(token) ? CMS_get0_content(token) : nullptr;
    if (!content || !*content)
        return nullptr;
    // The decoder advances the pointer it is given, so it gets this local copy.
    const unsigned char *bytes = ASN1_STRING_get0_data(*content);
    return TsTokenInfoPtr(d2i_TS_TST_INFO(nullptr, &bytes, ASN1_STRING_length(*content)));
}

QDateTime TimeStampToken::claimedTime(CMS_ContentInfo *token)
{
    const TsTokenInfoPtr info = tokenInfo(token);
    return info ? dateFromASN1Time(TS_TST_INFO_get_time(info.get())) : QDateTime();
}

bool TimeStampToken::imprintMatches(TS_TST_INFO *info, QByteArrayView stamped)
{
    TS_MSG_IMPRINT *imprint = TS_TST_INFO_get_msg_imprint(info);
    const ASN1_OBJECT *algorithm = nullptr;
    X509_ALGOR_get0(&algorithm, nullptr, nullptr, TS_MSG_IMPRINT_get_algo(imprint));
    // The token names its own digest; one OpenSSL does not know gives null and counts as no match.
    const EVP_MD *digest = algorithm ? EVP_get_digestbyobj(algorithm) : nullptr;
    const ASN1_OCTET_STRING *expected = TS_MSG_IMPRINT_get_msg(imprint);
    unsigned char value[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!digest || !expected || EVP_Digest(stamped.data(), size_t(stamped.size()), value, &length, digest, nullptr) != 1)
        return false;
    // Lengths are compared first, so std::equal never reads past a shorter imprint: a SHA-256
    // value needs exactly 32 bytes.
    return int(length) == ASN1_STRING_length(expected) && std::equal(value, value + length, ASN1_STRING_get0_data(expected));
}

bool TimeStampToken::authorityChains(CMS_ContentInfo *token, X509_STORE *store, const QDateTime &time)
{
    // Frees only the stack; the certificates still belong to the token.
    const BorrowedCertificateStackPtr signers(CMS_get0_signers(token));
    X509 *authority = sk_X509_num(signers.get()) > 0 ? sk_X509_value(signers.get(), 0) : nullptr;
    const CertificateStackPtr carried(CMS_get1_certs(token));
    const StoreContextPtr context(X509_STORE_CTX_new());
    if (!authority || !store || !context || X509_STORE_CTX_init(context.get(), store, authority, carried.get()) != 1)
        return false;
    X509_STORE_CTX_set_purpose(context.get(), X509_PURPOSE_TIMESTAMP_SIGN);
    // Validity is judged at the given time instead of now, so an authority certificate that has
    // expired since can still chain.
    X509_STORE_CTX_set_time(context.get(), 0, time_t(time.toSecsSinceEpoch()));
    return X509_verify_cert(context.get()) == 1;
}

std::optional<QDateTime> TimeStampToken::stampedTime(CMS_ContentInfo *token, QByteArrayView stamped, QString *error)
{
    if (!isTimeStampToken(token)) {
        *error = QStringLiteral("The time stamp is not a time-stamp token");
        return std::nullopt;
    }
    // The flag skips only the signer's chain, which authorityChains judges; the signature and
    // digest are still checked.
    if (CMS_verify(token, nullptr, nullptr, nullptr, nullptr, CMS_NO_SIGNER_CERT_VERIFY | CMS_BINARY) != 1) {
        *error = QStringLiteral("The time stamp's signature does not hold: ") + openSSLErrorText();
        return std::nullopt;
    }
    const TsTokenInfoPtr info = tokenInfo(token);
    const QDateTime time = info ? dateFromASN1Time(TS_TST_INFO_get_time(info.get())) : QDateTime();
    if (!info || !time.isValid() || !imprintMatches(info.get(), stamped)) {
        *error = QStringLiteral("The time stamp does not stamp this signature");
        return std::nullopt;
    }
    return time;
}

}
