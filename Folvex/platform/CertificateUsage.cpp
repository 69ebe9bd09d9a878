#include "platform/CertificateUsage.h"

#include <QByteArrayView>

namespace CertificateUsage {

namespace {

// The certificate is read by hand, DER element by element, so that no TLS or crypto library is
// loaded just to list identities.
constexpr uchar sequence = 0x30;
constexpr uchar extensionsTag = 0xa3; // [3] EXPLICIT in TBSCertificate
constexpr uchar oidTag = 0x06;
constexpr uchar booleanTag = 0x01;
constexpr uchar octetStringTag = 0x04;
constexpr uchar bitStringTag = 0x03;
constexpr uchar digitalSignature = 0x80;
constexpr uchar nonRepudiation = 0x40;
const QByteArrayView keyUsageOid("\x55\x1d\x0f", 3);

// Takes the next element off `input`: its tag and contents. False for a damaged element.
bool takeElement(QByteArrayView &input, uchar &tag, QByteArrayView &contents)
{
    if (input.size() < 2)
        return false;
    tag = uchar(input[0]);
    const uchar first = uchar(input[1]);
    qsizetype header = 2;
    quint64 length = first;
    if (first & 0x80) {
        const int count = first & 0x7f;
        if (count == 0 || count > 4 || input.size() < 2 + count)
            return false;
        length = 0;
        for (int index = 0; index < count; ++index)
            length = length << 8 | uchar(input[2 + index]);
        header += count;
    }
    if (length > quint64(input.size() - header))
        return false;
    contents = input.sliced(header, qsizetype(length));
    input = input.sliced(header + qsizetype(length));
    return true;
}

// The contents of the single element of `input` that has `tag`; none otherwise.
std::optional<QByteArrayView> only(QByteArrayView input, uchar wanted)
{
    uchar tag = 0;
    QByteArrayView contents;
    if (!takeElement(input, tag, contents) || tag != wanted)
        return std::nullopt;
    return contents;
}

// The key-usage bits of one Extension, none when it is another extension or damaged.
std::optional<std::optional<uchar>> keyUsageOf(QByteArrayView extension)
{
    uchar tag = 0;
    QByteArrayView contents;
    if (!takeElement(extension, tag, contents) || tag != oidTag)
        return std::nullopt;
    if (contents != keyUsageOid)
        return std::optional<uchar>();
    if (!takeElement(extension, tag, contents))
        return std::nullopt;
    if (tag == booleanTag && !takeElement(extension, tag, contents))
        return std::nullopt;
    const auto bits = tag == octetStringTag ? only(contents, bitStringTag) : std::nullopt;
    if (!bits || bits->isEmpty())
        return std::nullopt;
    // The first byte counts the unused bits; no byte after it means no usage at all.
    return std::optional<uchar>(bits->size() > 1 ? uchar((*bits)[1]) : uchar(0));
}

} // namespace

bool canSign(const QByteArray &certificateDER)
{
    const auto certificate = only(certificateDER, sequence);
    const auto tbs = certificate ? only(*certificate, sequence) : std::nullopt;
    if (!tbs)
        return false;
    QByteArrayView fields = *tbs;
    uchar tag = 0;
    QByteArrayView contents;
    while (!fields.isEmpty()) {
        if (!takeElement(fields, tag, contents))
            return false;
        if (tag != extensionsTag)
            continue;
        const auto extensions = only(contents, sequence);
        if (!extensions)
            return false;
        QByteArrayView list = *extensions;
        while (!list.isEmpty()) {
            if (!takeElement(list, tag, contents) || tag != sequence)
                return false;
            const auto usage = keyUsageOf(contents);
            if (!usage)
                return false;
            if (*usage)
                return (**usage & (digitalSignature | nonRepudiation)) != 0;
        }
    }
    return true;
}

} // namespace CertificateUsage
