/*
 * Parses the text of a CMap, then uses it to split strings into codes and to turn codes into CIDs.
 * parse drives Reader token by token, collects operands for addEntry, and calls finish, which
 * sorts the ranges for the binary search in cidIn and inherits what the map leaves out. A caller
 * takes a code from codeAt and passes it to cidForCode, which falls back to the parent map and
 * then to the notdef ranges.
 */
#include "fonts/PredefinedCMap.h"
#include "support/ByteArrayOperations.h"

#include <QBPDFKit/syntax/QBPDFUtilities.h>

#include <algorithm>

namespace qbpdf {

// A token of CMap text: a hexadecimal string (its digits), a name (without its slash), a number
// or another word; strings, comments and brackets are passed over.
struct PredefinedCMap::Token
{
    enum class Kind { Hex, Name, Number, Word };
    Kind kind = Kind::Word;
    QByteArrayView text;
};

// Tokens are views into the text given here, so that text must outlive them; parse copies what it
// keeps.
class PredefinedCMap::Reader
{
public:
    explicit Reader(QByteArrayView text) : m_text(text) { }

    std::optional<Token> next()
    {
        for (;;) {
            m_position = skipWhitespace(m_text, m_position);
            if (m_position >= m_text.size())
                return std::nullopt;
            const char c = m_text[m_position];
            // "<<" is tested before "<", or a dictionary would be read as a hexadecimal string;
            // its closing ">>" passes as two plain delimiters.
            if (c == '%')
                skipPast('\n');
            else if (c == '(')
                skipPast(')');
            else if (m_text.sliced(m_position).startsWith("<<"))
                m_position += 2; // a dictionary's brackets
            else if (c == '<')
                return delimited(Token::Kind::Hex, '>');
            else if (c == '/')
                return word(Token::Kind::Name, m_position + 1);
            else if (QBPDFIsDelimiter(c))
                ++m_position;
            else
                return word(isNumber(c) ? Token::Kind::Number : Token::Kind::Word, m_position);
        }
    }

private:
    static bool isNumber(char c) { return c >= '0' && c <= '9'; }

    void skipPast(char end)
    {
        const qsizetype found = m_text.indexOf(end, m_position);
        m_position = found < 0 ? m_text.size() : found + 1;
    }

    Token delimited(Token::Kind kind, char end)
    {
        const qsizetype start = m_position + 1;
        skipPast(end);
        const qsizetype stop = std::min(m_position - 1, m_text.size());
        return {kind, m_text.sliced(start, std::max<qsizetype>(stop - start, 0))};
    }

    Token word(Token::Kind kind, qsizetype start)
    {
        m_position = start;
        while (m_position < m_text.size() && !QBPDFIsWhitespaceOrDelimiter(m_text[m_position]))
            ++m_position;
        return {kind, m_text.sliced(start, m_position - start)};
    }

    QByteArrayView m_text;
    qsizetype m_position = 0;
};

namespace {

// For <8140> the bytes are 0x81 and 0x40, the length 2 and the value 0x8140.
struct HexCode
{
    std::array<quint8, 4> bytes{};
    int length = 0;
    quint32 value = 0;
};

// The bytes of a hexadecimal token (a last odd digit counts as its high half); none for a
// token of more than four bytes or with other characters.
std::optional<HexCode> hexCode(QByteArrayView digits)
{
    HexCode code;
    int count = 0;
    for (char c : digits) {
        if (QBPDFIsWhitespace(c))
            continue;
        const int value = hexDigitValueOrInvalid(c);
        if (value < 0 || count == 8)
            return std::nullopt;
        // Counted from 0, even digits fill the high half of a byte and odd ones the low half:
        // <814> gives 0x81 0x40.
        code.bytes[size_t(count / 2)] = quint8(code.bytes[size_t(count / 2)] | (count % 2 == 0 ? value << 4 : value));
        ++count;
    }
    code.length = (count + 1) / 2;
    if (code.length == 0)
        return std::nullopt;
    for (int i = 0; i < code.length; ++i)
        code.value = code.value << 8 | code.bytes[size_t(i)];
    return code;
}

std::optional<quint32> number(QByteArrayView text)
{
    bool ok = false;
    const quint32 value = text.toUInt(&ok);
    return ok ? std::optional<quint32>(value) : std::nullopt;
}

} // namespace

std::shared_ptr<const PredefinedCMap> PredefinedCMap::parse(QByteArrayView text, const ParentLoader &loadParent)
{
    auto map = std::make_shared<PredefinedCMap>();
    static const std::pair<QByteArrayView, Section> sectionStarts[] = {
        {"begincodespacerange", Section::CodeSpace}, {"begincidrange", Section::CidRange},
        {"begincidchar", Section::CidChar},          {"beginnotdefrange", Section::NotdefRange},
        {"beginnotdefchar", Section::NotdefChar}};
    Reader reader(text);
    Section section = Section::None;
    std::vector<Token> operands;
    // An operator follows its operands, so the last two tokens are kept: "/WMode 1 def" is
    // recognised at "def", "/Name usecmap" at "usecmap".
    Token previous;
    Token beforePrevious;
    while (const std::optional<Token> token = reader.next()) {
        if (token->kind != Token::Kind::Word) {
            if (section != Section::None)
                operands.push_back(*token);
            // Code space and char entries have two operands, ranges three. Numbers ahead of a
            // begin word, such as the 100 in "100 begincidrange", arrive outside a section and are
            // not collected.
            if (operands.size() == (section == Section::CodeSpace || section == Section::CidChar || section == Section::NotdefChar ? 2u : 3u)) {
                map->addEntry(section, operands);
                operands.clear();
            }
        } else {
            // Any word closes the open section and drops an unfinished entry, so "endcidrange"
            // needs no case of its own.
            operands.clear();
            section = Section::None;
            for (const auto &[keyword, started] : sectionStarts) {
                if (token->text == keyword)
                    section = started;
            }
            if (token->text == "usecmap" && previous.kind == Token::Kind::Name && !map->m_parent && loadParent)
                map->m_parent = loadParent(QString::fromLatin1(previous.text));
            else if (token->text == "def" && beforePrevious.kind == Token::Kind::Name && beforePrevious.text == "WMode")
                map->m_ownVertical = number(previous.text).value_or(0) == 1;
        }
        beforePrevious = previous;
        previous = *token;
    }
    // Must come before the test below, as the code space may be the parent's. Notdef ranges alone
    // do not count as mapping codes.
    map->finish();
    const bool mapsCodes = map->m_parent || std::any_of(map->m_cids.begin(), map->m_cids.end(), [](const auto &ranges) { return !ranges.empty(); });
    if (map->m_codeSpace.empty() || !mapsCodes)
        return nullptr;
    return map;
}

void PredefinedCMap::addEntry(Section section, const std::vector<Token> &operands)
{
    const std::optional<HexCode> low = operands[0].kind == Token::Kind::Hex ? hexCode(operands[0].text) : std::nullopt;
    // A char entry's second operand is its CID: its code is a range of one.
    const std::optional<HexCode> high = operands[1].kind == Token::Kind::Hex ? hexCode(operands[1].text) : low;
    if (!low || !high || low->length != high->length)
        return;
    if (section == Section::CodeSpace) {
        m_codeSpace.push_back({low->length, low->bytes, high->bytes});
        return;
    }
    const std::optional<quint32> cid = operands.back().kind == Token::Kind::Number ? number(operands.back().text) : std::nullopt;
    if (!cid || high->value < low->value)
        return;
    CidRanges &ranges = section == Section::CidRange || section == Section::CidChar ? m_cids : m_notdefs;
    // One list per code length keeps a one-byte 0x20 apart from a two-byte 0x0020.
    ranges[size_t(low->length - 1)].push_back({low->value, high->value, *cid});
}

void PredefinedCMap::finish()
{
    if (m_codeSpace.empty() && m_parent)
        m_codeSpace = m_parent->m_codeSpace;
    // The map's own /WMode wins, even a 0 over a vertical parent; the parent was finished before
    // it was handed over.
    m_isVertical = m_ownVertical.value_or(m_parent && m_parent->m_isVertical);
    // The sort is stable, so of two ranges with the same start the later in the file stays last,
    // and cidIn picks that one.
    for (CidRanges *ranges : {&m_cids, &m_notdefs}) {
        for (std::vector<CidRange> &list : *ranges)
            std::stable_sort(list.begin(), list.end(), [](const CidRange &a, const CidRange &b) { return a.low < b.low; });
    }
}

// The parent is left out: PredefinedCMapStore enters each map in its cache at its own cost.
qsizetype PredefinedCMap::memoryCost() const
{
    qsizetype ranges = 0;
    for (const CidRanges *table : {&m_cids, &m_notdefs}) {
        for (const std::vector<CidRange> &list : *table)
            ranges += qsizetype(list.size());
    }
    return qsizetype(sizeof(PredefinedCMap)) + ranges * qsizetype(sizeof(CidRange)) + qsizetype(m_codeSpace.size() * sizeof(CodeSpaceRange));
}

// Each byte is held to its own bounds, not the number as a whole: <8140> to <FEFE> does not hold
// 0x8230, since 0x30 is below 0x40.
bool PredefinedCMap::CodeSpaceRange::holds(QByteArrayView bytes) const
{
    if (bytes.size() != length)
        return false;
    for (int i = 0; i < length; ++i) {
        const quint8 byte = quint8(bytes[i]);
        if (byte < low[size_t(i)] || byte > high[size_t(i)])
            return false;
    }
    return true;
}

bool PredefinedCMap::CodeSpaceRange::holds(Code code) const
{
    if (code.length != length)
        return false;
    std::array<char, 4> bytes{};
    for (int i = 0; i < length; ++i)
        bytes[size_t(i)] = char(code.value >> (8 * (length - 1 - i)));
    return holds(QByteArrayView(bytes.data(), length));
}

PredefinedCMap::Code PredefinedCMap::codeAt(QByteArrayView data, qsizetype position) const
{
    const auto codeOfLength = [&](int length) { return Code{codeNumber(data.sliced(position, length)), length}; };
    const qsizetype available = data.size() - position;
    // Shorter codes win. With the ranges <00> to <80> and <8140> to <FEFE>, byte 0x41 is a code
    // alone, while 0x81 needs its second byte.
    for (int length = 1; length <= 4 && length <= available; ++length) {
        const QByteArrayView bytes = data.sliced(position, length);
        if (std::any_of(m_codeSpace.begin(), m_codeSpace.end(), [&](const CodeSpaceRange &range) { return range.holds(bytes); }))
            return codeOfLength(length);
    }
    // No range holds the bytes here. With those ranges 0x81 0x20 is still taken as two bytes, so
    // reading goes on after both; 0xFF starts no range and takes the shortest length, 1.
    int length = 4;
    const quint8 first = quint8(data[position]);
    for (const CodeSpaceRange &range : m_codeSpace) {
        if (first >= range.low[0] && first <= range.high[0])
            length = std::min(length, range.length);
    }
    if (length == 4) {
        for (const CodeSpaceRange &range : m_codeSpace)
            length = std::min(length, range.length);
    }
    // A string may end inside a code: a final 0x81 gives length 1.
    return codeOfLength(int(std::clamp<qsizetype>(length, 1, available)));
}

bool PredefinedCMap::inCodeSpace(Code code) const
{
    return std::any_of(m_codeSpace.begin(), m_codeSpace.end(), [code](const CodeSpaceRange &range) { return range.holds(code); });
}

namespace {

// The ranges' type is private to the class, so the template deduces it. Only the last range that
// starts at or below the code is tried: with <8140> <817E> 633, code 0x8142 gives 633 + 2 = 635. A
// notdef range gives its CID unshifted.
template <typename Ranges>
std::optional<quint32> cidIn(const Ranges &ranges, PredefinedCMap::Code code, bool offsetFromLow)
{
    const auto &list = ranges[size_t(code.length - 1)];
    const auto after = std::upper_bound(list.begin(), list.end(), code.value, [](quint32 value, const auto &range) { return value < range.low; });
    if (after == list.begin())
        return std::nullopt;
    const auto &range = *std::prev(after);
    if (code.value > range.high)
        return std::nullopt;
    return offsetFromLow ? range.cid + (code.value - range.low) : range.cid;
}

} // namespace

std::optional<quint32> PredefinedCMap::mappedCid(Code code) const
{
    if (const std::optional<quint32> cid = cidIn(m_cids, code, true))
        return cid;
    return m_parent ? m_parent->mappedCid(code) : std::nullopt;
}

std::optional<quint32> PredefinedCMap::notdefCid(Code code) const
{
    if (const std::optional<quint32> cid = cidIn(m_notdefs, code, false))
        return cid;
    return m_parent ? m_parent->notdefCid(code) : std::nullopt;
}

quint32 PredefinedCMap::cidForCode(Code code) const
{
    if (code.length < 1 || code.length > 4)
        return 0;
    // The cid ranges of the whole parent chain come before any notdef range, so a parent's glyph
    // beats this map's notdef CID.
    return mappedCid(code).value_or(notdefCid(code).value_or(0));
}

quint32 PredefinedCMap::cidForCode(quint32 value) const
{
    for (int length = 1; length <= 4; ++length) {
        const Code code{value, length};
        // Shifting 32 bits by 32 is undefined, so length 4 is let through before the shift;
        // shorter lengths must have room for the value.
        if ((length == 4 || value >> (8 * length) == 0) && inCodeSpace(code))
            return cidForCode(code);
    }
    return 0;
}

} // namespace qbpdf
