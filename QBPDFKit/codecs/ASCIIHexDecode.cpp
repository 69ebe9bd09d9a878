/*
 * Turns hexadecimal text into bytes, holding the first digit of each pair until the second
 * arrives. Bad input never fails the call: what was decoded so far is returned, and at most one
 * fault is logged.
 */
#include "codecs/ASCIIHexDecode.h"

#include "support/Log.h"

namespace {
bool isWhiteSpace(char byte)
{
    switch (byte) {
    case '\0': case '\t': case '\n': case '\f': case '\r': case ' ':
        return true;
    default:
        return false;
    }
}

int digitValue(char byte)
{
    if (byte >= '0' && byte <= '9')
        return byte - '0';
    if (byte >= 'a' && byte <= 'f')
        return byte - 'a' + 10;
    if (byte >= 'A' && byte <= 'F')
        return byte - 'A' + 10;
    return -1;
}
}

QByteArray qbpdf::asciiHexDecode(QByteArrayView input)
{
    QByteArray output;
    output.reserve(input.size() / 2);
    // -1 marks that no digit is waiting, since 0 is itself a valid high digit.
    int high = -1;
    bool ended = false;
    QString fault;
    for (const char byte : input) {
        if (isWhiteSpace(byte))
            continue;
        if (byte == '>') {
            ended = true;
            break;
        }
        const int value = digitValue(byte);
        if (value < 0) {
            fault = QStringLiteral("ASCIIHexDecode: invalid character %1; decoding stops there.").arg(quint8(byte));
            // Counts as an end, so that the missing '>' message does not replace this one.
            ended = true;
            break;
        }
        if (high < 0) {
            high = value;
            continue;
        }
        output.append(char(high << 4 | value));
        high = -1;
    }
    if (high >= 0) {
        // "4A7>" gives 0x4A, then 0x70 here.
        output.append(char(high << 4));
        if (fault.isEmpty())
            fault = QStringLiteral("ASCIIHexDecode: odd number of digits; the last one is read as if a 0 followed it.");
    }
    // Takes the place of an odd-digit fault.
    if (!ended)
        fault = QStringLiteral("ASCIIHexDecode: the data ends without '>'.");
    if (!fault.isEmpty())
        qbpdf::logLine(fault);
    return output;
}
