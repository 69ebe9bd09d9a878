/*
 * Digests, AES in CBC mode and random bytes come from OpenSSL, while RC4 is worked out here. Both
 * AES directions run through one routine that neither adds nor removes padding. A failing OpenSSL
 * call or a wrong AES key or vector size throws, so no partly filled buffer is returned.
 */
#include "security/Crypto.h"

#include <QBPDFKit/support/QBPDFException.h>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <array>
#include <memory>
#include <numeric>
#include <utility>

namespace {

QByteArray digest(const EVP_MD *method, QByteArrayView data)
{
    QByteArray out(EVP_MD_get_size(method), Qt::Uninitialized);
    unsigned int length = 0;
    if (!EVP_Digest(data.data(), size_t(data.size()), reinterpret_cast<unsigned char *>(out.data()), &length, method, nullptr))
        throw qbpdf::FolvexLogicError(QStringLiteral("Digest failed"));
    return out;
}

const EVP_CIPHER *aesCipher(QByteArrayView key)
{
    if (key.size() == 16)
        return EVP_aes_128_cbc();
    if (key.size() == 32)
        return EVP_aes_256_cbc();
    throw qbpdf::FolvexLogicError(QStringLiteral("AES key of %1 bytes").arg(key.size()));
}

QByteArray aesCBC(bool encrypt, QByteArrayView key, QByteArrayView vector, QByteArrayView data)
{
    if (vector.size() != 16)
        throw qbpdf::FolvexLogicError(QStringLiteral("AES vector of %1 bytes").arg(vector.size()));
    const std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    // Only whole blocks are processed and a trailing part is dropped, when encrypting too: 37
    // bytes in give 32 out. Padding is therefore the caller's concern.
    const qsizetype length = data.size() - data.size() % 16;
    QByteArray out(length, Qt::Uninitialized);
    int written = 0;
    const auto *keyBytes = reinterpret_cast<const unsigned char *>(key.data());
    const auto *vectorBytes = reinterpret_cast<const unsigned char *>(vector.data());
    // The cipher is set before padding is turned off on the context. Without padding the update
    // hands out every block at once, so no final call is needed and the count written must equal
    // the length. Empty data skips the update, but its key size is still checked.
    const bool ok = context
        && EVP_CipherInit_ex(context.get(), aesCipher(key), nullptr, keyBytes, vectorBytes, encrypt ? 1 : 0)
        && EVP_CIPHER_CTX_set_padding(context.get(), 0)
        && (length == 0
            || EVP_CipherUpdate(context.get(), reinterpret_cast<unsigned char *>(out.data()), &written,
                                reinterpret_cast<const unsigned char *>(data.data()), int(length)));
    if (!ok || written != length)
        throw qbpdf::FolvexLogicError(QStringLiteral("AES failed"));
    return out;
}

} // namespace

QByteArray qbpdf::md5(QByteArrayView data) { return digest(EVP_md5(), data); }
QByteArray qbpdf::sha256(QByteArrayView data) { return digest(EVP_sha256(), data); }
QByteArray qbpdf::sha384(QByteArrayView data) { return digest(EVP_sha384(), data); }
QByteArray qbpdf::sha512(QByteArrayView data) { return digest(EVP_sha512(), data); }

QByteArray qbpdf::rc4(QByteArrayView key, QByteArrayView data)
{
    // An empty key leaves the data unchanged, and would otherwise make the remainder below divide
    // by zero.
    if (key.isEmpty())
        return data.toByteArray();
    std::array<quint8, 256> state;
    std::iota(state.begin(), state.end(), 0);
    const qsizetype keyLength = std::min<qsizetype>(key.size(), 256);
    quint8 j = 0;
    for (int i = 0; i < 256; ++i) {
        // The key repeats until all 256 steps are done: with 5 bytes, step 7 uses byte 2. The cast
        // keeps the sum within the table.
        j = quint8(j + state[i] + quint8(key[i % keyLength]));
        std::swap(state[i], state[j]);
    }
    QByteArray out(data.size(), Qt::Uninitialized);
    quint8 i = 0;
    j = 0;
    for (qsizetype n = 0; n < data.size(); ++n) {
        // Incremented before use, so the stream starts from entry 1; the 8-bit type wraps from 255
        // to 0.
        ++i;
        j = quint8(j + state[i]);
        std::swap(state[i], state[j]);
        // The index wraps as well: 200 + 100 picks entry 44. Being an XOR, the same call with the
        // same key both encrypts and decrypts.
        out[n] = char(quint8(data[n]) ^ state[quint8(state[i] + state[j])]);
    }
    return out;
}

QByteArray qbpdf::aesEncryptCBC(QByteArrayView key, QByteArrayView initializationVector, QByteArrayView data)
{
    return aesCBC(true, key, initializationVector, data);
}

QByteArray qbpdf::aesDecryptCBC(QByteArrayView key, QByteArrayView initializationVector, QByteArrayView data)
{
    return aesCBC(false, key, initializationVector, data);
}

QByteArray qbpdf::randomBytes(qsizetype count)
{
    QByteArray out(count, Qt::Uninitialized);
    // Checked because the buffer starts uninitialized and must not be returned unfilled.
    if (count > 0 && RAND_bytes(reinterpret_cast<unsigned char *>(out.data()), int(count)) != 1)
        throw qbpdf::FolvexLogicError(QStringLiteral("No random bytes available"));
    return out;
}

QByteArray QBPDFAESInitializationVector()
{
    // Sixteen bytes is the one vector length the AES routine accepts.
    return qbpdf::randomBytes(16);
}
