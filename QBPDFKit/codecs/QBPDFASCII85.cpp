/*
 * Turns ASCII85 text into bytes in one pass, gathering base-85 digits in a 32-bit word and writing
 * four bytes after the fifth digit. Digits of an unfinished group are written only when the ~>
 * marker follows. A bad byte sets a flag instead of returning, so decoding goes on and later bad
 * bytes are logged too, though no data is returned.
 */
#include "codecs/QBPDFASCII85.h"

#include "support/Log.h"

#include <cstdio>

namespace {
constexpr int kGroupSize = 5;

bool isSkipped(char byte)
{
    switch (byte) {
    case '\0': case '\b': case '\t': case '\n': case '\f': case '\r': case ' ': case 0x7f:
        return true;
    default:
        return false;
    }
}

// Writes the top `count` bytes, high byte first; a count above 4 would make the shift negative.
void appendWord(QByteArray &output, quint32 word, int count)
{
    for (int i = 0; i < count; ++i)
        output.append(char(word >> (24 - 8 * i)));
}

// A partial group of k digits is padded with the largest digit and gives k - 1 bytes.
void appendPartialGroup(QByteArray &output, quint32 word, int digits)
{
    if (digits < 2)
        return;
    // Padding with 84 makes up for the digits that were cut off: digits 24 and 63 give 2103,
    // padded to 1292118999, whose top byte is 77, while zero padding would give 76.
    for (int i = digits; i < kGroupSize; ++i)
        word = word * 85 + 84;
    appendWord(output, word, digits - 1);
}

QString octal(unsigned char byte)
{
    // The longest text, 0377, fits with its terminator.
    char text[8];
    std::snprintf(text, sizeof text, "%#o", unsigned(byte));
    return QString::fromLatin1(text);
}
}

std::optional<QByteArray> QBPDFStreamDecode85(QByteArrayView input)
{
    QByteArray output;
    if (input.isEmpty())
        return output;
    output.reserve(input.size() * 4 / 5);
    bool failed = false;
    quint32 word = 0;
    int digits = 0;
    const char *position = input.data();
    const char *const end = position + input.size();
    while (position < end) {
        const char byte = *position++;
        if (isSkipped(byte))
            continue;
        if (byte >= '!' && byte <= 'u') {
            word = word * 85 + quint32(byte - '!');
            if (++digits == kGroupSize) {
                appendWord(output, word, 4);
                word = 0;
                digits = 0;
            }
        } else if (byte == 'z' && digits == 0) {
            // The word and digit count are 0 here and stay so, ready for the next group.
            appendWord(output, 0, 4);
        } else if (byte == 'z') {
            qbpdf::logLine(QStringLiteral("ASCII85Decode: z inside ascii85 5-tuple"));
            failed = true;
        } else if (byte == '~') {
            while (position < end && isSkipped(*position))
                ++position;
            if (position < end && *position == '>') {
                appendPartialGroup(output, word, digits);
                return failed ? std::nullopt : std::optional(output);
            }
            qbpdf::logLine(QStringLiteral("ASCII85Decode: ~ without > in ascii85 section"));
            return failed ? std::nullopt : std::optional(output);
        } else {
            qbpdf::logLine(QStringLiteral("ASCII85Decode: bad character in ascii85 region: %1").arg(octal(uchar(byte))));
            failed = true;
        }
    }
    return failed ? std::nullopt : std::optional(output);
}
