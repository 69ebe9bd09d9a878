#pragma once

#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/ocsp.h>
#include <openssl/pkcs12.h>
#include <openssl/ts.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <QBPDFKit/support/QBPDFException.h>

#include <QByteArray>
#include <QList>
#include <QTimeZone>
#include <QString>

#include <memory>
#include <type_traits>

namespace qbpdf {

// The result of `step`, or an empty result with the reason in `error` (when given) if the
// library fails underneath it: when it cannot be loaded, its first call throws.
template<typename Step>
std::invoke_result_t<Step> unlessLibraryFails(QString *error, Step step)
{
    try {
        return step();
    } catch (const FolvexLogicError &failure) {
        if (error)
            *error = failure.reason();
        return {};
    }
}

// Owning handles for the library's objects, each released by its own free function.
template<typename T, void (*Free)(T *)>
struct OpenSSLDeleter
{
    void operator()(T *value) const { Free(value); }
};

using BioPtr = std::unique_ptr<BIO, OpenSSLDeleter<BIO, BIO_free_all>>;
using CmsPtr = std::unique_ptr<CMS_ContentInfo, OpenSSLDeleter<CMS_ContentInfo, CMS_ContentInfo_free>>;
using KeyPtr = std::unique_ptr<EVP_PKEY, OpenSSLDeleter<EVP_PKEY, EVP_PKEY_free>>;
using X509Ptr = std::unique_ptr<X509, OpenSSLDeleter<X509, X509_free>>;
using CrlPtr = std::unique_ptr<X509_CRL, OpenSSLDeleter<X509_CRL, X509_CRL_free>>;
using StorePtr = std::unique_ptr<X509_STORE, OpenSSLDeleter<X509_STORE, X509_STORE_free>>;
using StoreContextPtr = std::unique_ptr<X509_STORE_CTX, OpenSSLDeleter<X509_STORE_CTX, X509_STORE_CTX_free>>;
using Pkcs12Ptr = std::unique_ptr<PKCS12, OpenSSLDeleter<PKCS12, PKCS12_free>>;
using OcspResponsePtr = std::unique_ptr<OCSP_RESPONSE, OpenSSLDeleter<OCSP_RESPONSE, OCSP_RESPONSE_free>>;
using OcspBasicPtr = std::unique_ptr<OCSP_BASICRESP, OpenSSLDeleter<OCSP_BASICRESP, OCSP_BASICRESP_free>>;
using OcspCertIdPtr = std::unique_ptr<OCSP_CERTID, OpenSSLDeleter<OCSP_CERTID, OCSP_CERTID_free>>;
using TsTokenInfoPtr = std::unique_ptr<TS_TST_INFO, OpenSSLDeleter<TS_TST_INFO, TS_TST_INFO_free>>;
using TsVerifyContextPtr = std::unique_ptr<TS_VERIFY_CTX, OpenSSLDeleter<TS_VERIFY_CTX, TS_VERIFY_CTX_free>>;
using KeyContextPtr = std::unique_ptr<EVP_PKEY_CTX, OpenSSLDeleter<EVP_PKEY_CTX, EVP_PKEY_CTX_free>>;

inline void freeCertificateStack(STACK_OF(X509) *stack) { sk_X509_pop_free(stack, X509_free); }
inline void freeCrlStack(STACK_OF(X509_CRL) *stack) { sk_X509_CRL_pop_free(stack, X509_CRL_free); }
using CertificateStackPtr = std::unique_ptr<STACK_OF(X509), OpenSSLDeleter<STACK_OF(X509), freeCertificateStack>>;
// A stack whose certificates belong to someone else (CMS_get0_signers).
inline void freeStackOnly(STACK_OF(X509) *stack) { sk_X509_free(stack); }
using BorrowedCertificateStackPtr = std::unique_ptr<STACK_OF(X509), OpenSSLDeleter<STACK_OF(X509), freeStackOnly>>;
using CrlStackPtr = std::unique_ptr<STACK_OF(X509_CRL), OpenSSLDeleter<STACK_OF(X509_CRL), freeCrlStack>>;

// A read-only memory stream over the bytes (they must outlive it).
inline BioPtr memoryReader(const QByteArray &bytes)
{
    return BioPtr(BIO_new_mem_buf(bytes.constData(), int(bytes.size())));
}

// The text of the library's latest error, and the queue emptied.
inline QString openSSLErrorText()
{
    const unsigned long code = ERR_peek_last_error();
    ERR_clear_error();
    if (code == 0)
        return QStringLiteral("unknown error");
    char text[256];
    ERR_error_string_n(code, text, sizeof text);
    return QString::fromUtf8(text);
}

// The DER encoding of a certificate (empty when it has none).
inline QByteArray certificateDER(X509 *certificate)
{
    unsigned char *der = nullptr;
    const int length = certificate ? i2d_X509(certificate, &der) : -1;
    if (length <= 0)
        return {};
    QByteArray bytes(reinterpret_cast<const char *>(der), length);
    OPENSSL_free(der);
    return bytes;
}

inline X509Ptr certificateFromDER(const QByteArray &der)
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(der.constData());
    return X509Ptr(d2i_X509(nullptr, &bytes, long(der.size())));
}

}

#include <QDateTime>

namespace qbpdf {

// The point in time of an ASN.1 time (UTC or generalised); invalid when it cannot be read.
inline QDateTime dateFromASN1Time(const ASN1_TIME *time)
{
    struct tm parts = {};
    if (!time || ASN1_TIME_to_tm(time, &parts) != 1)
        return {};
    return QDateTime(QDate(parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday),
                     QTime(parts.tm_hour, parts.tm_min, parts.tm_sec), Qt::UTC);
}

// The certificates of a stack as DER, in order.
inline QList<QByteArray> certificatesDER(const STACK_OF(X509) *stack)
{
    QList<QByteArray> certificates;
    for (int index = 0; index < sk_X509_num(stack); ++index)
        certificates.append(certificateDER(sk_X509_value(stack, index)));
    return certificates;
}

}
