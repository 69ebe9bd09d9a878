/*
 * Makes and holds the key and certificate that signatures are made with: either a new RSA key with
 * a certificate signed by that same key, or the contents of a PKCS#12 file. Both factory methods
 * report through `error`, return null on failure and hand out an identity only once its key and
 * certificate are there. The export methods rely on this and use the held objects without testing
 * them.
 */
#include <QBPDFKit/signatures/SigningIdentity.h>

#include "signatures/SigningIdentityKeys.h"

#include <openssl/rand.h>
#include <openssl/rsa.h>

using namespace qbpdf;

namespace {

constexpr long kValiditySeconds = 63072000; // 730 days
constexpr int kSerialBytes = 16;
// Key derivation rounds of the PKCS#12 encryption, and of its integrity check.
constexpr int kPkcs12Iterations = 100000;
constexpr int kPkcs12MacIterations = 2048;

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

KeyPtr newRsaKey()
{
    KeyContextPtr context(EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr));
    EVP_PKEY *key = nullptr;
    // These OpenSSL calls can fail with a negative number as well as 0, so the tests are `<= 0`; a
    // plain `!` would take -2 for success.
    if (!context || EVP_PKEY_keygen_init(context.get()) <= 0
        || EVP_PKEY_CTX_set_rsa_keygen_bits(context.get(), 2048) <= 0 || EVP_PKEY_keygen(context.get(), &key) <= 0)
        return nullptr;
    return KeyPtr(key);
}

// A positive random serial number: readers refuse repeated serials of one issuer.
bool setRandomSerial(X509 *certificate)
{
    unsigned char bytes[kSerialBytes];
    if (RAND_bytes(bytes, kSerialBytes) != 1)
        return false;
    // Clearing the top bit keeps the number positive, and setting the next one keeps the first
    // byte from being zero, so the serial has its full 16 bytes. 0xFF becomes 0x7F, and 0x80
    // becomes 0x40.
    bytes[0] &= 0x7F;
    bytes[0] |= 0x40;
    BIGNUM *number = BN_bin2bn(bytes, kSerialBytes, nullptr);
    // The integer belongs to the certificate and is filled in place, so only `number` is freed;
    // BN_free accepts null.
    const bool set = number && BN_to_ASN1_INTEGER(number, X509_get_serialNumber(certificate));
    BN_free(number);
    return set;
}

bool addExtension(X509 *certificate, int nid, const char *value)
{
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    // Issuer and subject are the same certificate because it signs itself. The "hash" value is
    // computed from the subject's public key, so the key must be set before that extension is
    // added.
    X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
    X509_EXTENSION *extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    if (!extension)
        return false;
    // X509_add_ext stores a copy, so the extension made here is freed whether or not adding it
    // worked.
    const bool added = X509_add_ext(certificate, extension, -1) == 1;
    X509_EXTENSION_free(extension);
    return added;
}

bool setSubject(X509 *certificate, const QByteArray &name, const QByteArray &email)
{
    // This is the certificate's own name object, so entries added to it need no setting back.
    X509_NAME *subject = X509_get_subject_name(certificate);
    const auto add = [subject](const char *field, int type, const QByteArray &value) {
        return X509_NAME_add_entry_by_txt(subject, field, type, reinterpret_cast<const unsigned char *>(value.constData()),
                                          int(value.size()), -1, 0) == 1;
    };
    if (!add("C", MBSTRING_ASC, "US") || !add("CN", MBSTRING_UTF8, name))
        return false;
    if (!email.isEmpty() && !add("emailAddress", MBSTRING_ASC, email))
        return false;
    // The issuer is a copy of the subject, taken after all entries are in; made earlier, it would
    // lack those added later and the two names would differ.
    return X509_set_issuer_name(certificate, subject) == 1;
}

X509Ptr selfSignedCertificate(EVP_PKEY *key, const QByteArray &name, const QByteArray &email)
{
    X509Ptr certificate(X509_new());
    // The first failing step ends the chain. Versions count from 0, so 2 means version 3, which
    // extensions require. Signing must stay last: it covers the fields set before it, and a later
    // change would make the signature wrong.
    if (!certificate || X509_set_version(certificate.get(), 2) != 1 || !setRandomSerial(certificate.get())
        || !X509_gmtime_adj(X509_getm_notBefore(certificate.get()), 0)
        || !X509_gmtime_adj(X509_getm_notAfter(certificate.get()), kValiditySeconds)
        || X509_set_pubkey(certificate.get(), key) != 1 || !setSubject(certificate.get(), name, email)
        || !addExtension(certificate.get(), NID_key_usage, "critical,keyCertSign,digitalSignature,nonRepudiation")
        || !addExtension(certificate.get(), NID_subject_key_identifier, "hash")
        || X509_sign(certificate.get(), key, EVP_sha256()) <= 0)
        return nullptr;
    return certificate;
}

}

qbpdf::SigningIdentity::SigningIdentity(std::unique_ptr<Keys> keys) : m_keys(std::move(keys)) {}

qbpdf::SigningIdentity::~SigningIdentity() = default;

std::shared_ptr<qbpdf::SigningIdentity> qbpdf::SigningIdentity::CreateIdentityForNameAndEmail(const QString &name,
                                                                                       const QString &email, QString *error)
{
    return unlessLibraryFails(error, [&]() -> std::shared_ptr<qbpdf::SigningIdentity> {
        // The address goes into the certificate as ASCII text. An empty one passes this test, and
        // setSubject then leaves the entry out.
        const bool asciiEmail = std::all_of(email.begin(), email.end(), [](QChar c) { return c.unicode() < 0x80; });
        if (name.trimmed().isEmpty() || !asciiEmail) {
            setError(error, name.trimmed().isEmpty() ? QStringLiteral("the identity needs a name")
                                                     : QStringLiteral("the e-mail address must be plain ASCII"));
            return nullptr;
        }
        auto keys = std::make_unique<Keys>();
        keys->privateKey = newRsaKey();
        if (keys->privateKey)
            keys->certificate = selfSignedCertificate(keys->privateKey.get(), name.toUtf8(), email.toLatin1());
        // Without a key no certificate is attempted, so this one test catches both failures.
        if (!keys->certificate) {
            setError(error, QStringLiteral("the certificate could not be made: ") + openSSLErrorText());
            return nullptr;
        }
        // A certificate that signs itself has no issuers to carry, so the stack is empty.
        keys->issuers.reset(sk_X509_new_null());
        return std::shared_ptr<qbpdf::SigningIdentity>(new qbpdf::SigningIdentity(std::move(keys)));
    });
}

std::shared_ptr<qbpdf::SigningIdentity> qbpdf::SigningIdentity::identityFromPKCS12(const QByteArray &data,
                                                                             const QString &password, QString *error)
{
    return unlessLibraryFails(error, [&]() -> std::shared_ptr<qbpdf::SigningIdentity> {
        const BioPtr input = memoryReader(data);
        const Pkcs12Ptr pkcs12(d2i_PKCS12_bio(input.get(), nullptr));
        EVP_PKEY *key = nullptr;
        X509 *certificate = nullptr;
        STACK_OF(X509) *issuers = nullptr;
        if (!pkcs12 || PKCS12_parse(pkcs12.get(), password.toUtf8().constData(), &key, &certificate, &issuers) != 1) {
            setError(error, QStringLiteral("the identity file cannot be read with this password"));
            // OpenSSL keeps its errors queued per thread; left there, they could turn up in the
            // text of a later, unrelated failure.
            ERR_clear_error();
            return nullptr;
        }
        // PKCS12_parse leaves its three results to the caller. Keys takes them over before they
        // are checked, so the early return below frees them.
        auto keys = std::make_unique<Keys>();
        keys->privateKey.reset(key);
        keys->certificate.reset(certificate);
        keys->issuers.reset(issuers ? issuers : sk_X509_new_null());
        // Parsing can succeed for a file without a key or a certificate, so both are tested, and
        // then that they form a pair. The raw pointers stay valid because Keys owns the objects.
        if (!key || !certificate || X509_check_private_key(certificate, key) != 1) {
            setError(error, QStringLiteral("the identity file holds no key that belongs to its certificate"));
            ERR_clear_error();
            return nullptr;
        }
        return std::shared_ptr<qbpdf::SigningIdentity>(new qbpdf::SigningIdentity(std::move(keys)));
    });
}

QByteArray qbpdf::SigningIdentity::pkcs12Data(const QString &password) const
{
    // An empty password gives empty data, so the private key is not exported under one.
    if (password.isEmpty())
        return {};
    // Kept in a variable because PKCS12_create_ex reads the password through a pointer into these
    // bytes.
    const QByteArray secret = password.toUtf8();
    const Pkcs12Ptr pkcs12(PKCS12_create_ex(secret.constData(), nullptr, m_keys->privateKey.get(), m_keys->certificate.get(),
                                            m_keys->issuers.get(), NID_aes_256_cbc, NID_aes_256_cbc, kPkcs12Iterations,
                                            kPkcs12MacIterations, 0, nullptr, nullptr));
    if (!pkcs12)
        return {};
    // With a null pointer passed in, i2d_PKCS12 allocates the buffer itself. The bytes are copied
    // out, and the buffer must go back through OPENSSL_free.
    unsigned char *der = nullptr;
    const int length = i2d_PKCS12(pkcs12.get(), &der);
    if (length <= 0)
        return {};
    QByteArray bytes(reinterpret_cast<const char *>(der), length);
    OPENSSL_free(der);
    return bytes;
}

QByteArray qbpdf::SigningIdentity::certificateData() const
{
    return certificateDER(m_keys->certificate.get());
}

QList<QByteArray> qbpdf::SigningIdentity::issuerChain() const
{
    // Holds the further certificates of a PKCS#12 file, without the signer's own, which
    // certificateData gives.
    return certificatesDER(m_keys->issuers.get());
}
