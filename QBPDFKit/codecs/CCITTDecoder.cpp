#include "codecs/CCITTDecoder.h"

#include "codecs/CCITTFaxCodes.h"

#include <QList>
#include <optional>

namespace qbpdf {

namespace {

constexpr qint64 kMostColumns = qint64(1) << 20;
constexpr qint64 kMostPixels = qint64(1) << 32;
constexpr int kLongestRunCode = 13;

class BitReader
{
public:
    explicit BitReader(QByteArrayView data) : m_data(data) {}

    std::optional<int> bit()
    {
        if (m_position >= m_data.size() * 8)
            return std::nullopt;
        const int value = (quint8(m_data[m_position / 8]) >> (7 - m_position % 8)) & 1;
        ++m_position;
        return value;
    }
    // Skips the fill bits up to the next byte boundary.
    void align() { m_position = (m_position + 7) / 8 * 8; }
    // Skips an end-of-line code (eleven or more zeros, the fill before it included, then a one)
    // where one comes next; anything else is left to be read.
    bool skipEndOfLine()
    {
        const qint64 start = m_position;
        qint64 zeros = 0;
        while (const auto next = bit()) {
            if (*next && zeros >= 11)
                return true;
            if (*next)
                break;
            ++zeros;
        }
        m_position = start;
        return false;
    }

private:
    QByteArrayView m_data;
    qint64 m_position = 0;
};

// The run lengths of one colour by code length and value: 0 where no code is, else run + 1.
class RunCodes
{
public:
    explicit RunCodes(const CCITTFaxCodes::Table &table)
    {
        for (int length = 1; length <= kLongestRunCode; ++length)
            m_byLength[length].fill(0, 1 << length);
        for (qsizetype index = 0; index < qsizetype(table.size()); ++index) {
            const auto code = table[index];
            m_byLength[code.length][code.value] = runOf(index) + 1;
        }
    }

    // A whole run: make-up codes and the terminating code that ends it.
    std::optional<qint64> read(BitReader &reader) const
    {
        qint64 total = 0;
        for (;;) {
            const std::optional<qint64> part = readCode(reader);
            if (!part)
                return std::nullopt;
            total += *part;
            if (*part < 64)
                return total;
            if (total > kMostColumns)
                return std::nullopt;
        }
    }

private:
    static qint64 runOf(qsizetype index)
    {
        if (index < 64)
            return index;
        return index < 91 ? (index - 63) * 64 : 1792 + (index - 91) * 64;
    }

    std::optional<qint64> readCode(BitReader &reader) const
    {
        quint32 value = 0;
        for (int length = 1; length <= kLongestRunCode; ++length) {
            const auto bit = reader.bit();
            if (!bit)
                return std::nullopt;
            value = (value << 1) | quint32(*bit);
            if (const qint64 run = m_byLength[length].at(value))
                return run - 1;
        }
        return std::nullopt;
    }

    std::array<QList<qint64>, kLongestRunCode + 1> m_byLength;
};

enum class Mode { pass, horizontal, vertical, end };

struct ModeCode
{
    Mode mode;
    int offset = 0;
};

// The two-dimensional mode codes; none for anything else (extensions, broken data).
std::optional<ModeCode> readMode(BitReader &reader)
{
    // Vertical offsets by the number of zeros before the first one: 0 → V0, 2 → ±1 …
    int zeros = 0;
    for (;;) {
        const auto bit = reader.bit();
        if (!bit)
            return std::nullopt;
        if (*bit)
            break;
        if (++zeros > 11)
            return ModeCode{Mode::end};
    }
    switch (zeros) {
    case 0:
        return ModeCode{Mode::vertical, 0};
    case 1:
    case 4:
    case 5: {
        const auto bit = reader.bit();
        if (!bit)
            return std::nullopt;
        const int size = zeros == 1 ? 1 : zeros - 2;
        return ModeCode{Mode::vertical, *bit ? size : -size};
    }
    case 2:
        return ModeCode{Mode::horizontal};
    case 3:
        return ModeCode{Mode::pass};
    default:
        // Twelve bits 000000000001 are an end of line: the end-of-block mark starts with one.
        return zeros == 11 ? std::optional(ModeCode{Mode::end}) : std::nullopt;
    }
}

const RunCodes &whiteRuns()
{
    static const RunCodes runs(CCITTFaxCodes::whiteCodes());
    return runs;
}

const RunCodes &blackRuns()
{
    static const RunCodes runs(CCITTFaxCodes::blackCodes());
    return runs;
}

class Decoder
{
public:
    Decoder(QByteArrayView data, qint64 columns, const CCITTDecoder::Parameters &parameters)
        : m_reader(data), m_columns(columns), m_parameters(parameters)
    {
    }

    // The changing elements of the next row: positions where the colour flips, white first.
    std::optional<QList<qint64>> row(const QList<qint64> &reference)
    {
        // Aligned rows put their fill before an end-of-line code, so that the code ends on a
        // byte boundary; rows without one start on the boundary.
        if (!m_reader.skipEndOfLine() && m_parameters.encodedByteAlign) {
            m_reader.align();
            m_reader.skipEndOfLine();
        }
        bool twoDimensional = m_parameters.k < 0;
        if (m_parameters.k > 0) {
            // Mixed Group 3 data tags each row: 1 for one-dimensional coding.
            const auto tag = m_reader.bit();
            if (!tag)
                return std::nullopt;
            twoDimensional = *tag == 0;
        }
        return twoDimensional ? twoDimensionalRow(reference) : oneDimensionalRow();
    }

private:
    // Group 3 modified Huffman: runs alternating white and black, white first, across the row.
    std::optional<QList<qint64>> oneDimensionalRow()
    {
        QList<qint64> changes;
        qint64 x = 0;
        bool isBlack = false;
        while (x < m_columns) {
            const auto run = (isBlack ? blackRuns() : whiteRuns()).read(m_reader);
            if (!run || x + *run > m_columns)
                return std::nullopt;
            x += *run;
            changes.append(x);
            isBlack = !isBlack;
        }
        return changes;
    }

    std::optional<QList<qint64>> twoDimensionalRow(const QList<qint64> &reference)
    {
        const RunCodes &white = whiteRuns();
        const RunCodes &black = blackRuns();
        QList<qint64> changes;
        qint64 a0 = -1;
        bool isBlack = false;
        while (a0 < m_columns) {
            const auto code = readMode(m_reader);
            if (!code || code->mode == Mode::end)
                return std::nullopt;
            const auto [b1, b2] = referenceChanges(reference, a0, isBlack);
            if (code->mode == Mode::pass) {
                a0 = b2;
            } else if (code->mode == Mode::vertical) {
                const qint64 a1 = b1 + code->offset;
                if (a1 < std::max<qint64>(a0, 0) || a1 > m_columns)
                    return std::nullopt;
                changes.append(a1);
                a0 = a1;
                isBlack = !isBlack;
            } else {
                const auto first = (isBlack ? black : white).read(m_reader);
                const auto second = first ? (isBlack ? white : black).read(m_reader) : std::nullopt;
                const qint64 start = std::max<qint64>(a0, 0);
                if (!second || start + *first + *second > m_columns)
                    return std::nullopt;
                changes << start + *first << start + *first + *second;
                a0 = start + *first + *second;
            }
        }
        return changes;
    }

    // b1: the first change on the reference row right of a0 to the colour opposite a0's;
    // b2: the change after it. The row's width where there is none.
    std::pair<qint64, qint64> referenceChanges(const QList<qint64> &reference, qint64 a0, bool isBlack) const
    {
        // Changes at even indexes turn black, at odd ones white.
        for (qsizetype index = isBlack ? 1 : 0; index < reference.size(); index += 2) {
            if (reference.at(index) > a0)
                return {reference.at(index), index + 1 < reference.size() ? reference.at(index + 1) : m_columns};
        }
        return {m_columns, m_columns};
    }

    BitReader m_reader;
    qint64 m_columns;
    CCITTDecoder::Parameters m_parameters;
};

void paintRow(char *row, const QList<qint64> &changes, qint64 columns, bool blackIs1)
{
    // Set bits are white unless black is 1; runs between changes alternate, white first.
    std::fill(row, row + (columns + 7) / 8, blackIs1 ? '\0' : char(0xFF));
    for (qsizetype index = 0; index + 1 <= changes.size(); index += 2) {
        const qint64 end = index + 1 < changes.size() ? changes.at(index + 1) : columns;
        for (qint64 x = changes.at(index); x < std::min(end, columns); ++x) {
            const char mask = char(0x80 >> (x % 8));
            row[x / 8] = blackIs1 ? char(row[x / 8] | mask) : char(row[x / 8] & ~mask);
        }
    }
}

} // namespace

QByteArray CCITTDecoder::decode(QByteArrayView data, qint64 columns, qint64 rows, bool blackIs1)
{
    return decode(data, columns, rows, Parameters{-1, false, blackIs1});
}

QByteArray CCITTDecoder::decode(QByteArrayView data, qint64 columns, qint64 rows, const Parameters &parameters)
{
    if (columns < 1 || rows < 1 || columns > kMostColumns || columns > kMostPixels / rows)
        return {};
    const qint64 stride = (columns + 7) / 8;
    QByteArray output(stride * rows, Qt::Uninitialized);
    Decoder decoder(data, columns, parameters);
    QList<qint64> reference;
    for (qint64 y = 0; y < rows; ++y) {
        auto changes = decoder.row(reference);
        if (!changes)
            return {};
        paintRow(output.data() + y * stride, *changes, columns, parameters.blackIs1);
        reference = std::move(*changes);
    }
    return output;
}

} // namespace qbpdf
