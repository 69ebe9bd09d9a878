/*
 * Signs a finished file in place, without changing its length. signData checks the reserved
 * places, writes the byte range numbers into a copy, joins the bytes on both sides of the Contents
 * string with dataFromData and has signatureForData sign them. The numbers lie inside the signed
 * bytes, so they must be written before signing, while the signature itself goes into the gap that
 * is left out.
 */
#include "signatures/CmsSigner.h"

#include "signatures/SigningIdentityKeys.h"

#include <charconv>
#include <optional>

namespace qbpdf {

namespace {

// The byte ranges cannot describe files of 10^11 bytes or more.
constexpr qsizetype kLargestFile = 99999999999;

// The bounds are tested first, so that the later reads of the template and the brackets stay
// inside the data. contentsEnd() lies just past the closing bracket.
bool placeholderFits(const QByteArray &data, const SignaturePlaceholder &placeholder)
{
    const qsizetype rangeEnd = placeholder.byteRangeOffset + SignaturePlaceholder::kByteRangeTemplate.size();
    return placeholder.byteRangeOffset >= 0 && rangeEnd <= placeholder.contentsOffset
        && placeholder.contentLength > 0 && placeholder.contentsEnd() <= data.size()
        && QByteArrayView(data).sliced(placeholder.byteRangeOffset, SignaturePlaceholder::kByteRangeTemplate.size())
               == SignaturePlaceholder::kByteRangeTemplate
        && data.at(placeholder.contentsOffset) == '<' && data.at(placeholder.contentsEnd() - 1) == '>';
}

// Unused places are filled with spaces, so the field keeps its width and no later offset moves:
// 1234 takes the last four places. to_chars adds no terminating zero, so the buffer needs only the
// field's width.
void writeRightAligned(QByteArray &data, qsizetype offset, qsizetype value)
{
    char digits[SignaturePlaceholder::kNumberWidth];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    const qsizetype length = result.ptr - digits;
    char *field = data.data() + offset;
    std::fill(field, field + SignaturePlaceholder::kNumberWidth - length, ' ');
    std::copy(digits, result.ptr, field + SignaturePlaceholder::kNumberWidth - length);
}

// The issuers of the certificate among `candidates`, nearest first, each one that issued the
// one below it and whose key verifies its signature, up to a self-signed one or the first gap.
CertificateStackPtr issuerChain(X509 *certificate, STACK_OF(X509) *candidates)
{
    CertificateStackPtr chain(sk_X509_new_null());
    X509 *current = certificate;
    // The depth limit ends the walk even when certificates issued each other in a circle.
    for (int depth = 0; depth < sk_X509_num(candidates) && X509_check_issued(current, current) != X509_V_OK; ++depth) {
        X509 *issuer = nullptr;
        for (int index = 0; index < sk_X509_num(candidates) && !issuer; ++index) {
            X509 *candidate = sk_X509_value(candidates, index);
            // Names alone can match several candidates, for example an issuer renewed with another
            // key, so the signature is verified too. X509_verify can also return a negative value,
            // hence the comparison with 1.
            if (X509_check_issued(candidate, current) == X509_V_OK && X509_verify(current, X509_get0_pubkey(candidate)) == 1)
                issuer = candidate;
        }
        if (!issuer)
            break;
        // The chain needs a reference of its own, since the candidate still belongs to the other
        // stack.
        X509_up_ref(issuer);
        sk_X509_push(chain.get(), issuer);
        current = issuer;
    }
    // Candidates that did not verify leave entries in OpenSSL's error queue, which would otherwise
    // turn up in a later error text.
    ERR_clear_error();
    return chain;
}

}

QByteArray CmsSigner::signatureForData(const QByteArray &data, const SigningIdentity &identity, QString *error)
{
    const SigningIdentity::Keys &keys = *identity.m_keys;
    if (X509_check_private_key(keys.certificate.get(), keys.privateKey.get()) != 1) {
        *error = QStringLiteral("the private key does not belong to the signing certificate");
        ERR_clear_error();
        return {};
    }
    // CMS_PARTIAL leaves the structure open until the signer is added with SHA-256; CMS_final then
    // hashes the content and signs. CMS_BINARY keeps line ends as they are, without which the hash
    // would not match the file's bytes. CMS_DETACHED leaves the content out of the result.
    constexpr unsigned kFlags = CMS_DETACHED | CMS_BINARY | CMS_NOSMIMECAP | CMS_PARTIAL;
    const CertificateStackPtr issuers = issuerChain(keys.certificate.get(), keys.issuers.get());
    const CmsPtr cms(CMS_sign(nullptr, nullptr, issuers.get(), nullptr, kFlags));
    const BioPtr content = memoryReader(data);
    if (!cms || !CMS_add1_signer(cms.get(), keys.certificate.get(), keys.privateKey.get(), EVP_sha256(), kFlags & ~CMS_PARTIAL)
        || CMS_final(cms.get(), content.get(), nullptr, kFlags & ~CMS_PARTIAL) != 1) {
        *error = QStringLiteral("NO SIGNATURE: ") + openSSLErrorText();
        return {};
    }
    unsigned char *der = nullptr;
    // With a null `der` OpenSSL allocates the buffer, which is freed once its bytes are copied.
    const int length = i2d_CMS_ContentInfo(cms.get(), &der);
    if (length <= 0) {
        *error = QStringLiteral("NO SIGNATURE: ") + openSSLErrorText();
        return {};
    }
    QByteArray signature(reinterpret_cast<const char *>(der), length);
    OPENSSL_free(der);
    return signature;
}

bool CmsSigner::signData(QByteArray &data, const SignaturePlaceholder &placeholder, const SigningIdentity &identity,
                         QString *error, qsizetype *neededLength)
{
    if (data.size() > kLargestFile) {
        *error = QStringLiteral("the file is too large for a signature's byte range");
        return false;
    }
    if (!placeholderFits(data, placeholder)) {
        *error = QStringLiteral("the signature placeholder is not where the writer recorded it");
        return false;
    }
    // Filled in a copy, so that a failure leaves the caller's bytes as they were.
    QByteArray filled = data;
    const qsizetype gapStart = placeholder.contentsOffset;
    const qsizetype gapEnd = placeholder.contentsEnd();
    // Length of the first range, start of the second and length of the second. With a gap from
    // 2000 to 6002 in a file of 10000 bytes these are 2000, 6002 and 3998.
    const qsizetype values[3] = {gapStart, gapEnd, data.size() - gapEnd};
    for (int index = 0; index < 3; ++index)
        writeRightAligned(filled, placeholder.byteRangeOffset + SignaturePlaceholder::kNumberOffsets[index], values[index]);
    // Taken from `filled`, which already holds the final numbers. The ranges fit because
    // placeholderFits has checked the gap against the data's size.
    const QByteArray signedData = *dataFromData(filled, 0, quint64(gapStart), quint64(gapEnd), quint64(values[2]));
    const QByteArray signature = signatureForData(signedData, identity, error);
    if (signature.isEmpty())
        return false;
    // Both sizes count signature bytes, not hex digits. The caller can use the needed length to
    // reserve a larger place and write the file again.
    if (signature.size() > placeholder.contentLength) {
        if (neededLength)
            *neededLength = signature.size();
        *error = QStringLiteral("the signature (%1 bytes) is larger than its reserved place (%2 bytes)")
                     .arg(signature.size())
                     .arg(placeholder.contentLength);
        return false;
    }
    const QByteArray hex = signature.toHex().toUpper();
    // Starts after the opening bracket. A shorter signature leaves the rest of the reserved digits
    // as they were.
    std::copy(hex.begin(), hex.end(), filled.begin() + gapStart + 1);
    data = std::move(filled);
    return true;
}

std::optional<QByteArray> CmsSigner::dataFromData(QByteArrayView data, quint64 firstStart, quint64 firstLength,
                                                  quint64 secondStart, quint64 secondLength)
{
    const quint64 size = quint64(data.size());
    // Comparing with the space left avoids a sum that could overflow: with 100 bytes, start 90 and
    // length 20 fail because only 10 remain. The start is tested first, so the subtraction cannot
    // wrap.
    if (firstStart > size || firstLength > size - firstStart || secondStart > size || secondLength > size - secondStart)
        return std::nullopt;
    QByteArray bytes;
    bytes.reserve(qsizetype(firstLength + secondLength));
    bytes.append(data.sliced(qsizetype(firstStart), qsizetype(firstLength)));
    bytes.append(data.sliced(qsizetype(secondStart), qsizetype(secondLength)));
    return bytes;
}

}
