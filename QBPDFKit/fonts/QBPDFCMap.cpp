#include "fonts/QBPDFCMap.h"

#include "fonts/PredefinedCMap.h"
#include "fonts/PredefinedCMapStore.h"

#include <QBPDFKit/objects/QBPDFObjectStream.h>
#include <QBPDFKit/syntax/QBPDFUtilities.h>
#include <QBPDFKit/support/QBPDFException.h>
#include "support/Log.h"
#include "syntax/StringOperations.h"
#include "resources/QBPDFBundle.h"
#include <QBPDFKit/codecs/QBPDFLazyData.h>

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <algorithm>
#include <mutex>

namespace {

// bfchar slots exist for codes 0 to 65535.
constexpr uint32_t largestBfCharCode = 0xFFFF;

// The UTF-16BE units U+0009 U+000D U+0020 U+00A0 and U+002D U+00AD U+2010: maps that list every
// blank (or every hyphen) for one code mean a plain blank (or hyphen).
constexpr QByteArrayView fixWhitespaceData("\x00\x09\x00\x0D\x00\x20\x00\xA0", 8);
constexpr QByteArrayView fixHyphenData("\x00\x2D\x00\xAD\x20\x10", 6);

QByteArray unitBytes(uint32_t unit)
{
    const char bytes[2] = {char((unit >> 8) & 0xFF), char(unit & 0xFF)};
    return QByteArray(bytes, 2);
}

// A range's leading units and its counted last unit. Counted past the end of the low units, a
// surrogate pair's high unit is left alone: U+FFFD stands for it, as other readers show it.
QByteArray countedUnits(QByteArray units, char16_t last)
{
    const qsizetype size = units.size();
    const auto previous = size >= 2 ? char16_t(quint8(units[size - 2]) << 8 | quint8(units[size - 1])) : char16_t(0);
    if (QChar::isHighSurrogate(previous) && !QChar::isLowSurrogate(last))
        units.replace(size - 2, 2, unitBytes(0xFFFD));
    return units + unitBytes(last);
}

QByteArray fixedUp(const QByteArray &units)
{
    if (units == fixWhitespaceData)
        return unitBytes(0x20);
    if (units == fixHyphenData)
        return unitBytes(0x2D);
    return units;
}

// One token of CMap text. Line breaks mean nothing in it: a whole map may stand on one line.
struct Token
{
    enum class Kind { End, Hex, ArrayOpen, ArrayClose, Name, Word, Other };
    Kind kind = Kind::End;
    // A hexadecimal string's digits (blanks left out), a name without its "/", or the word.
    QByteArray text;

    bool isWord(QByteArrayView word) const { return kind == Kind::Word && text == word; }
    bool isNumber() const
    {
        return kind == Kind::Word && !text.isEmpty()
            && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    }
};

bool isDelimiter(char c)
{
    return QByteArrayView("()<>[]{}/%").contains(c);
}

// Splits CMap text into the tokens of PDF syntax. Strings in parentheses, dictionaries and
// procedure braces come out as Other tokens, which the sections never need.
class Tokenizer
{
public:
    explicit Tokenizer(QByteArrayView text) : m_text(text) {}

    Token next()
    {
        skipBlanksAndComments();
        if (m_pos >= m_text.size())
            return {};
        const char c = m_text[m_pos++];
        switch (c) {
        case '<':
            if (m_pos < m_text.size() && m_text[m_pos] == '<') {
                ++m_pos;
                return {Token::Kind::Other, "<<"};
            }
            return hexString();
        case '[':
            return {Token::Kind::ArrayOpen, "["};
        case ']':
            return {Token::Kind::ArrayClose, "]"};
        case '(':
            skipLiteralString();
            return {Token::Kind::Other, "()"};
        case '/':
            return {Token::Kind::Name, word().toByteArray()};
        default:
            if (isDelimiter(c))
                return {Token::Kind::Other, QByteArray(1, c)};
            --m_pos;
            return {Token::Kind::Word, word().toByteArray()};
        }
    }

private:
    void skipBlanksAndComments()
    {
        while (m_pos < m_text.size()) {
            if (m_text[m_pos] == '%') {
                while (m_pos < m_text.size() && m_text[m_pos] != '\n' && m_text[m_pos] != '\r')
                    ++m_pos;
            } else if (QBPDFIsWhitespace(m_text[m_pos])) {
                ++m_pos;
            } else {
                return;
            }
        }
    }

    QByteArrayView word()
    {
        const qsizetype start = m_pos;
        while (m_pos < m_text.size() && !QBPDFIsWhitespace(m_text[m_pos]) && !isDelimiter(m_text[m_pos]))
            ++m_pos;
        return m_text.sliced(start, m_pos - start);
    }

    // After "<": the digits up to ">". A string cut off by the end of the text is no token; one
    // holding other characters is an Other token.
    Token hexString()
    {
        Token token{Token::Kind::Hex, {}};
        for (; m_pos < m_text.size(); ++m_pos) {
            const char c = m_text[m_pos];
            if (c == '>') {
                ++m_pos;
                return token;
            }
            if (QBPDFIsWhitespace(c))
                continue;
            if (qbpdf::hexDigitValueOrInvalid(c) < 0)
                token.kind = Token::Kind::Other;
            token.text.append(c);
        }
        return {};
    }

    void skipLiteralString()
    {
        for (int depth = 1; m_pos < m_text.size() && depth > 0; ++m_pos) {
            const char c = m_text[m_pos];
            if (c == '\\')
                ++m_pos;
            else if (c == '(')
                ++depth;
            else if (c == ')')
                --depth;
        }
    }

    QByteArrayView m_text;
    qsizetype m_pos = 0;
};

// The value of a code: all the digits of a hexadecimal string, or a decimal number; the low
// 32 bits count.
uint32_t codeValue(const Token &token)
{
    uint32_t value = 0;
    for (char digit : token.text)
        value = token.kind == Token::Kind::Hex ? value * 16 + uint32_t(qbpdf::hexDigitValueOrInvalid(digit))
                                               : value * 10 + uint32_t(digit - '0');
    return value;
}

bool isCode(const Token &token)
{
    return token.kind == Token::Kind::Hex || token.isNumber();
}

// A code written with more than two digits, or above 255, is a two-byte code.
bool looksTwoByte(const Token &code)
{
    return code.kind == Token::Kind::Hex ? code.text.size() > 2 : codeValue(code) > 0xFF;
}

// A destination string's UTF-16 units, big-endian: four digits each, and a shorter last group
// (<41>) its own unit.
QByteArray destinationUnits(const Token &token)
{
    QByteArray units;
    for (qsizetype start = 0; start < token.text.size(); start += 4) {
        uint32_t unit = 0;
        for (char digit : token.text.sliced(start, std::min<qsizetype>(4, token.text.size() - start)))
            unit = unit * 16 + uint32_t(qbpdf::hexDigitValueOrInvalid(digit));
        units.append(unitBytes(unit));
    }
    return units;
}

std::mutex predefinedTextsMutex;
QHash<QString, QByteArray> predefinedTexts; // never emptied: each text is read once per process

// The text of a predefined map, read from the resources on first use; nullopt when missing.
std::optional<QByteArray> predefinedText(const QString &name)
{
    std::lock_guard<std::mutex> guard(predefinedTextsMutex);
    const auto cached = predefinedTexts.constFind(name);
    if (cached != predefinedTexts.constEnd())
        return *cached;
    // A name the resources do not have (any name a file gives) has no path: QFile would warn.
    const QString path = qbpdf::resourcePath(name, QString());
    if (path.isEmpty())
        return std::nullopt;
    QFile resource(path);
    if (!resource.open(QIODevice::ReadOnly))
        return std::nullopt;
    return *predefinedTexts.insert(name, resource.readAll());
}

} // namespace

// Reads the bfchar and bfrange sections of CMap text token by token, each up to its closing
// word; everything outside them is passed over.
class QBPDFCMap::TokenParser
{
public:
    TokenParser(QBPDFCMap &map, QByteArrayView text) : m_map(map), m_tokens(text) {}

    void run()
    {
        Token previous;
        for (Token token = m_tokens.next(); token.kind != Token::Kind::End; token = m_tokens.next()) {
            if (token.isWord("beginbfchar")) {
                if (previous.isNumber())
                    m_map.reserveBfChars(previous.text.left(9).toLongLong());
                readBfChars();
            } else if (token.isWord("beginbfrange")) {
                readBfRanges();
            }
            previous = std::move(token);
        }
    }

private:
    // The next token of a section: none at the end of the text, where an entry cut off is
    // dropped, and none at a word other than a number, which is the section's closing word or,
    // where that is missing, whatever follows the section.
    std::optional<Token> nextInSection()
    {
        Token token = m_tokens.next();
        if (token.kind == Token::Kind::End || (token.kind == Token::Kind::Word && !token.isNumber()))
            return std::nullopt;
        return token;
    }

    void readBfChars()
    {
        for (;;) {
            const std::optional<Token> source = nextInSection();
            const std::optional<Token> destination = source ? nextInSection() : std::nullopt;
            if (!destination)
                return;
            if (isCode(*source))
                addBfChar(*source, *destination);
        }
    }

    void addBfChar(const Token &source, const Token &destination)
    {
        if (destination.kind == Token::Kind::Name) {
            qbpdf::logLine(QStringLiteral("dstCode is named character; ignoring"));
            return;
        }
        if (destination.isNumber()) {
            qbpdf::logLine(QStringLiteral("dstCode is unexpectedly decimal; ignoring"));
            return;
        }
        if (destination.kind != Token::Kind::Hex) {
            qbpdf::logLine(QStringLiteral("dstCode is not a hexadecimal string; ignoring"));
            return;
        }
        const uint32_t code = codeValue(source);
        const QByteArray units = fixedUp(destinationUnits(destination));
        // Four-digit codes below 256 that map to single Latin-1 letters (<0041> <0041>) leave
        // a map one-byte; any other entry with a wide code makes it two-byte.
        const bool singleLatin1Unit = units.size() == 2 && units[0] == '\0';
        if (looksTwoByte(source) && !(singleLatin1Unit && code < 256))
            m_map.m_isTwoByte = true;
        m_map.setBfChar(code, units);
    }

    void readBfRanges()
    {
        for (;;) {
            const std::optional<Token> low = nextInSection();
            const std::optional<Token> high = low ? nextInSection() : std::nullopt;
            const std::optional<Token> destination = high ? nextInSection() : std::nullopt;
            if (!destination)
                return;
            if (!isCode(*low) || !isCode(*high))
                throw qbpdf::FolvexParseFailure(QStringLiteral("Failed to parse a range in a CMap beginbfrange operator."));
            addBfRange(*low, *high, *destination);
        }
    }

    void addBfRange(const Token &low, const Token &high, const Token &destination)
    {
        if (looksTwoByte(low) || looksTwoByte(high))
            m_map.m_isTwoByte = true;
        QBRangeWithObject range;
        range.location = codeValue(low);
        const uint32_t last = codeValue(high);
        range.length = last >= range.location ? last - range.location + 1 : 0;
        if (destination.kind == Token::Kind::Hex && destination.text.isEmpty())
            return;
        if (destination.kind == Token::Kind::Hex) {
            // A destination of several units ("fi" for a ligature, a surrogate pair) counts up
            // in its last one.
            const QByteArray units = destinationUnits(destination);
            range.leadingUnits = units.first(units.size() - 2);
            range.unicharValue = char16_t(quint8(units.at(units.size() - 2)) << 8 | quint8(units.back()));
        } else if (destination.kind == Token::Kind::ArrayOpen) {
            std::optional<QList<QByteArray>> strings = readReplacementList(range.length);
            if (!strings)
                return;
            range.object = std::move(strings);
        } else {
            throw qbpdf::FolvexParseFailure(QStringLiteral("Failed to parse a range in a CMap beginbfrange operator."));
        }
        m_map.m_bfRanges.push_back(std::move(range));
    }

    // The strings of "[<…> <…> …]" up to its "]"; nullopt when the text ends first.
    std::optional<QList<QByteArray>> readReplacementList(uint64_t expected)
    {
        QList<QByteArray> strings;
        for (Token token = m_tokens.next(); token.kind != Token::Kind::End; token = m_tokens.next()) {
            if (token.kind == Token::Kind::ArrayClose)
                return strings;
            if (token.kind != Token::Kind::Hex)
                continue;
            if (uint64_t(strings.size()) >= expected)
                throw qbpdf::FolvexParseFailure(QStringLiteral("Encountered more replacements than were expected for a range in a CMap beginbfrange operator."));
            strings.append(destinationUnits(token));
        }
        return std::nullopt;
    }

    QBPDFCMap &m_map;
    Tokenizer m_tokens;
};

std::shared_ptr<QBPDFCMap> QBPDFCMap::cmapWithData(QByteArrayView text)
{
    auto map = std::make_shared<QBPDFCMap>();
    map->processCMapString(text);
    return map;
}

std::shared_ptr<QBPDFCMap> QBPDFCMap::cmapWithStream(const std::shared_ptr<QBPDFObjectStream> &stream)
{
    return cmapWithData(stream->decodedData()->data());
}

std::shared_ptr<QBPDFCMap> QBPDFCMap::cmapWithRegistry(const QString &registry, const QString &ordering)
{
    auto map = std::make_shared<QBPDFCMap>();
    // The names come from the file: only plain resource names are looked up.
    static const QRegularExpression plainName(QStringLiteral("^[A-Za-z0-9_]+$"));
    if (!plainName.match(registry).hasMatch() || !plainName.match(ordering).hasMatch())
        return map;
    if (const std::optional<QByteArray> text = predefinedText(QStringLiteral("%1-%2-UCS2").arg(registry, ordering)))
        map->processCMapString(*text);
    return map;
}

std::shared_ptr<QBPDFCMap> QBPDFCMap::cmapWithPredefinedCMap(const QString &name, const QString &collection)
{
    const auto encoding = qbpdf::PredefinedCMapStore::shared().encoding(name, collection);
    if (!encoding)
        return nullptr;
    auto map = std::make_shared<QBPDFCMap>();
    map->m_isTwoByte = true;
    map->m_predefined = encoding->cmap;
    map->m_cidUnicodes = encoding->unicodes;
    return map;
}

int QBPDFCMap::codeLengthAt(QByteArrayView data, qsizetype position) const
{
    return m_predefined ? m_predefined->codeAt(data, position).length : 2;
}

uint32_t QBPDFCMap::cidForCode(uint32_t code) const
{
    return m_predefined ? m_predefined->cidForCode(code) : code;
}

bool QBPDFCMap::isVertical() const
{
    return m_predefined && m_predefined->isVertical();
}

void QBPDFCMap::processCMapString(QByteArrayView text)
{
    if (text.isEmpty())
        return;
    TokenParser(*this, text).run();
    indexRanges();
}

// Character maps of CJK fonts hold thousands of ranges; when no two of them overlap (the usual
// case) a code is found by binary search instead of a walk over all of them. Overlapping ranges
// keep the walk, so the first range in file order still wins.
void QBPDFCMap::indexRanges()
{
    m_rangesByLocation.resize(m_bfRanges.size());
    for (size_t i = 0; i < m_bfRanges.size(); ++i)
        m_rangesByLocation[i] = i;
    std::sort(m_rangesByLocation.begin(), m_rangesByLocation.end(),
              [this](size_t a, size_t b) { return m_bfRanges[a].location < m_bfRanges[b].location; });
    for (size_t i = 1; i < m_rangesByLocation.size(); ++i) {
        const QBRangeWithObject &previous = m_bfRanges[m_rangesByLocation[i - 1]];
        if (m_bfRanges[m_rangesByLocation[i]].location - previous.location < previous.length) {
            m_rangesByLocation.clear();
            return;
        }
    }
}

const QBPDFCMap::QBRangeWithObject *QBPDFCMap::rangeHolding(uint32_t code) const
{
    const auto holds = [code](const QBRangeWithObject &range) {
        return code >= range.location && code - range.location < range.length;
    };
    if (m_rangesByLocation.empty()) {
        const auto found = std::find_if(m_bfRanges.begin(), m_bfRanges.end(), holds);
        return found == m_bfRanges.end() ? nullptr : &*found;
    }
    const auto after = std::upper_bound(m_rangesByLocation.begin(), m_rangesByLocation.end(), code,
                                        [this](uint32_t value, size_t index) { return value < m_bfRanges[index].location; });
    if (after == m_rangesByLocation.begin())
        return nullptr;
    const QBRangeWithObject &range = m_bfRanges[*std::prev(after)];
    return holds(range) ? &range : nullptr;
}

void QBPDFCMap::reserveBfChars(qint64 count)
{
    if (m_bfChars.empty() && count > 0)
        m_bfChars.reserve(size_t(std::min<qint64>(count, largestBfCharCode + 1)));
}

void QBPDFCMap::setBfChar(uint32_t code, const QByteArray &units)
{
    if (code > largestBfCharCode)
        return;
    if (m_bfChars.size() <= code)
        m_bfChars.resize(code + 1);
    m_bfChars[code] = units;
}

std::optional<QByteArray> QBPDFCMap::lookup(uint32_t code) const
{
    if (m_predefined) {
        // A CID the collection gives no character shows no text.
        const uint32_t cid = m_predefined->cidForCode(code);
        const char32_t unicode = cid < m_cidUnicodes->size() ? (*m_cidUnicodes)[cid] : 0;
        if (unicode == 0)
            return QByteArray();
        const QString text = QString::fromUcs4(&unicode, 1);
        QByteArray units;
        for (const QChar unit : text)
            units.append(unitBytes(unit.unicode()));
        return units;
    }
    if (code < m_bfChars.size() && m_bfChars[code])
        return m_bfChars[code];
    const QBRangeWithObject *range = rangeHolding(code);
    if (!range)
        return std::nullopt;
    const uint64_t offset = code - range->location;
    if (!range->object)
        return countedUnits(range->leadingUnits, char16_t(range->unicharValue + offset));
    if (offset < uint64_t(range->object->size()))
        return range->object->at(qsizetype(offset));
    return std::nullopt;
}

QByteArray QBPDFCMap::stringDataForGlyph(uint32_t code) const
{
    return lookup(code).value_or(unitBytes(code));
}
