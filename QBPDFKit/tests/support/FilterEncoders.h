#pragma once

#include <QByteArray>
#include <QHash>

#include <algorithm>

// Encoders for the standard filters the engine only decodes, written from ISO 32000, to make
// fixtures.

// LZW with 9- to 12-bit codes, a clear-table code first and whenever the table fills, and an
// end-of-data code last. `earlyChange` widens the codes one code early, as EarlyChange 1 says.
inline QByteArray encodeLZW(const QByteArray &data, bool earlyChange = true)
{
    QByteArray out;
    quint32 bits = 0;
    int bitCount = 0;
    QHash<QByteArray, int> table;
    int next = 258;
    const auto width = [&] {
        const int reach = next - 1 + (earlyChange ? 1 : 0);
        int w = 9;
        while (w < 12 && reach >= (1 << w))
            ++w;
        return w;
    };
    const auto put = [&](int code) {
        const int w = width();
        bits = bits << w | quint32(code);
        bitCount += w;
        while (bitCount >= 8) {
            bitCount -= 8;
            out.append(char(bits >> bitCount));
        }
        bits &= (1u << bitCount) - 1;
    };
    const auto codeOf = [&](const QByteArray &string) { return string.size() == 1 ? int(uchar(string[0])) : table.value(string); };
    put(256);
    QByteArray current;
    for (const char byte : data) {
        const QByteArray longer = current + byte;
        if (current.isEmpty() || table.contains(longer)) {
            current = longer;
            continue;
        }
        put(codeOf(current));
        table.insert(longer, next++);
        if (next >= 4095) {
            put(256);
            table.clear();
            next = 258;
        }
        current = QByteArray(1, byte);
    }
    if (!current.isEmpty()) {
        put(codeOf(current));
        ++next; // the decoder adds an entry for this code before it reads the next
    }
    put(257);
    if (bitCount > 0)
        out.append(char(bits << (8 - bitCount)));
    return out;
}

// Run-length data: runs of three or more equal bytes as repeats, the rest as literals, and the
// end-of-data byte 128.
inline QByteArray encodeRunLength(const QByteArray &data)
{
    QByteArray out;
    qsizetype i = 0;
    while (i < data.size()) {
        qsizetype run = 1;
        while (i + run < data.size() && run < 128 && data[i + run] == data[i])
            ++run;
        if (run >= 3) {
            out.append(char(257 - run)).append(data[i]);
            i += run;
            continue;
        }
        qsizetype literal = 0;
        while (i + literal < data.size() && literal < 128
               && !(i + literal + 2 < data.size() && data[i + literal] == data[i + literal + 1] && data[i + literal] == data[i + literal + 2]))
            ++literal;
        literal = std::max<qsizetype>(literal, 1);
        out.append(char(literal - 1)).append(data.sliced(i, literal));
        i += literal;
    }
    return out.append(char(128));
}

// Hexadecimal text with a line break every 32 bytes and the closing ">".
inline QByteArray encodeHex(const QByteArray &data)
{
    QByteArray out;
    for (qsizetype i = 0; i < data.size(); i += 32)
        out.append(data.sliced(i, std::min<qsizetype>(32, data.size() - i)).toHex()).append('\n');
    return out.append('>');
}
