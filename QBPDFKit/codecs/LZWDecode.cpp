/*
 * Expands LZW data with codes of 9 to 12 bits by rebuilding the encoder's string table as the
 * codes arrive. CodeReader cuts the input into codes, StringTable holds the strings and tells the
 * width of the next code, and lzwDecode() runs the loop between them. The width must be asked for
 * before each read, because the code before may have added an entry. Damage ends the loop, but the
 * output so far still goes to the limit's settled().
 */
#include "codecs/LZWDecode.h"

#include "support/Log.h"

#include <algorithm>
#include <array>
#include <memory>

namespace {
constexpr int kClearTable = 256;
constexpr int kEndOfData = 257;
constexpr int kFirstFreeCode = 258;
constexpr int kTableSize = 4096;
constexpr int kShortestCode = 9;
constexpr int kLongestCode = 12;

// Reads codes most significant bit first.
class CodeReader
{
public:
    explicit CodeReader(QByteArrayView input) : m_input(input) {}

    // The next code of `width` bits, or -1 when fewer bits are left.
    int next(int width)
    {
        while (m_bitCount < width) {
            if (m_position >= m_input.size())
                return -1;
            m_bits = (m_bits << 8) | quint8(m_input[m_position++]);
            m_bitCount += 8;
        }
        m_bitCount -= width;
        // With width 9, the bytes 0x80 0x0B give 256 and leave 7 bits for the next call. At most
        // 19 bits are ever pending, so the shifts push only used bits out of the 32.
        return int((m_bits >> m_bitCount) & ((1u << width) - 1));
    }

private:
    QByteArrayView m_input;
    qsizetype m_position = 0;
    quint32 m_bits = 0;
    int m_bitCount = 0;
};

// The string table: each entry is an earlier entry plus one byte, so a string is written out
// back to front by walking its prefixes.
class StringTable
{
public:
    StringTable()
    {
        // Prefix -1 marks a single byte and ends the walk in append().
        for (int code = 0; code < kClearTable; ++code)
            m_entries[code] = {-1, quint8(code), quint8(code), 1};
    }

    // Old entries stay in place: knows() hides them until add() overwrites them.
    void clear() { m_next = kFirstFreeCode; }
    int next() const { return m_next; }
    bool knows(int code) const { return code < m_next && code != kClearTable && code != kEndOfData; }
    quint8 firstByte(int code) const { return m_entries[code].first; }

    void add(int prefix, quint8 last)
    {
        // A full table stays as it is, and codes keep 12 bits until a clear code.
        if (m_next >= kTableSize)
            return;
        m_entries[m_next] = {prefix, last, m_entries[prefix].first, m_entries[prefix].length + 1};
        ++m_next;
    }

    void append(int code, QByteArray &output) const
    {
        const qsizetype start = output.size();
        output.resize(start + m_entries[code].length);
        // Taken after the resize, which may move the buffer.
        char *write = output.data() + output.size();
        for (int current = code; current >= 0; current = m_entries[current].prefix)
            *--write = char(m_entries[current].last);
        Q_ASSERT(write == output.data() + start);
    }

    // The width of the next code: one bit more once the table, plus the early change, fills the
    // current width.
    int codeWidth(bool earlyChange) const
    {
        // With the early change, width 10 begins when the next free code is 511; without it, at
        // 512.
        const int reach = m_next + (earlyChange ? 1 : 0);
        int width = kShortestCode;
        while (width < kLongestCode && reach >= (1 << width))
            ++width;
        return width;
    }

private:
    struct Entry
    {
        int prefix;
        quint8 last;
        quint8 first;
        int length;
    };
    std::array<Entry, kTableSize> m_entries{};
    int m_next = kFirstFreeCode;
};
}

std::optional<QByteArray> qbpdf::lzwDecode(QByteArrayView input, bool earlyChange, InflationLimit limit)
{
    const auto table = std::make_unique<StringTable>();
    CodeReader reader(input);
    QByteArray output;
    output.reserve(std::min(input.size() * 3, limit.cap() + 1));
    int previous = -1;
    QString fault;
    // A string is appended whole, so the output can pass the cap by more than one byte.
    while (output.size() <= limit.cap()) {
        const int code = reader.next(table->codeWidth(earlyChange));
        if (code < 0) {
            fault = QStringLiteral("LZWDecode: the code stream ends without its end marker.");
            break;
        }
        if (code == kEndOfData)
            break;
        if (code == kClearTable) {
            table->clear();
            previous = -1;
            continue;
        }
        if (previous < 0) {
            // The first code after a clear has no predecessor to extend, so it must be a plain
            // byte and adds no entry.
            if (code >= kClearTable) {
                fault = QStringLiteral("LZWDecode: invalid code %1.").arg(code);
                break;
            }
            table->append(code, output);
            previous = code;
            continue;
        }
        if (table->knows(code)) {
            table->append(code, output);
            table->add(previous, table->firstByte(code));
        } else if (code == table->next() && table->next() < kTableSize) {
            // The code being defined right now: the previous string plus its own first byte.
            table->add(previous, table->firstByte(previous));
            // Codes 256, 65, 258 come here: 258 is defined as "AA" and then written, giving "AAA"
            // in all. The entry must be added before append() reads it.
            table->append(code, output);
        } else {
            fault = QStringLiteral("LZWDecode: invalid code %1.").arg(code);
            break;
        }
        previous = code;
    }
    if (!fault.isEmpty())
        qbpdf::logLine(fault);
    return limit.settled(std::move(output), QLatin1StringView("LZWDecode"));
}
