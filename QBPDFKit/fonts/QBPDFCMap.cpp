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
#include <array>
#include <limits>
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

QByteArray fixedUp(const QByteArray &units)
{
    if (units == fixWhitespaceData)
        return unitBytes(0x20);
    if (units == fixHyphenData)
        return unitBytes(0x2D);
    return units;
}

// The integer a trimmed section line starts with ("100 beginbfchar"), 0 when there is none.
qint64 leadingCount(QByteArrayView line)
{
    qint64 count = 0;
    for (char c : line) {
        if (c < '0' || c > '9')
            break;
        count = std::min<qint64>(count * 10 + (c - '0'), std::numeric_limits<int32_t>::max());
    }
    return count;
}

QByteArrayView trimmedBlanks(QByteArrayView line)
{
    while (!line.isEmpty() && (line.front() == ' ' || line.front() == '\t'))
        line = line.sliced(1);
    while (!line.isEmpty() && (line.back() == ' ' || line.back() == '\t'))
        line.chop(1);
    return line;
}

std::vector<QByteArrayView> splitLines(QByteArrayView text)
{
    const char separator = text.contains('\n') ? '\n' : '\r';
    std::vector<QByteArrayView> lines;
    qsizetype start = 0;
    while (start <= text.size()) {
        qsizetype end = text.indexOf(separator, start);
        if (end < 0)
            end = text.size();
        QByteArrayView line = text.sliced(start, end - start);
        if (separator == '\n' && line.endsWith('\r'))
            line.chop(1);
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

struct HexGroup
{
    uint16_t value = 0;
    int digits = 0;
};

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

// Reads CMap text line by line. A section trusts its count: it takes that many entries from
// the lines that follow without looking for its closing line.
class QBPDFCMap::LineParser
{
public:
    LineParser(QBPDFCMap &map, QByteArrayView text) : m_map(map), m_lines(splitLines(text)) {}

    void run()
    {
        while (nextLine()) {
            const QByteArrayView line = trimmedBlanks(m_line);
            if (line.endsWith("beginbfchar")) {
                const qint64 count = leadingCount(line);
                m_map.reserveBfChars(count);
                readSection(count, &LineParser::readBfCharEntry);
            } else if (line.endsWith("beginbfrange")) {
                readSection(leadingCount(line), &LineParser::readBfRangeEntry);
            }
        }
    }

private:
    using EntryReader = bool (LineParser::*)(bool &lineFlag);

    bool nextLine()
    {
        if (m_next >= m_lines.size())
            return false;
        m_line = m_lines[m_next++];
        m_pos = 0;
        return true;
    }

    bool atEnd() const { return m_pos >= m_line.size(); }
    char current() const { return m_line[m_pos]; }

    void skipWhitespace()
    {
        while (!atEnd() && QBPDFIsWhitespace(current()))
            ++m_pos;
    }

    // Moves onto the next `c` of the line; false when the line has none.
    bool skipTo(char c)
    {
        const qsizetype found = m_line.indexOf(c, m_pos);
        if (found < 0)
            return false;
        m_pos = found;
        return true;
    }

    // Each line taken counts as one entry, and so does every further entry read on it.
    void readSection(qint64 count, EntryReader readEntry)
    {
        for (qint64 counted = 0; counted < count && nextLine(); ++counted) {
            bool lineFlag = false;
            while ((this->*readEntry)(lineFlag) && !atEnd() && current() == '<')
                ++counted;
        }
    }

    // One group from the first digit after "<": the next four characters that are not white
    // space, or two when the third of them is ">". Leaves the position after the digits.
    std::optional<HexGroup> readGroup()
    {
        std::array<char, 4> chars{};
        qsizetype afterSecond = m_pos;
        qsizetype pos = m_pos;
        int taken = 0;
        while (taken < 4) {
            while (pos < m_line.size() && QBPDFIsWhitespace(m_line[pos]))
                ++pos;
            if (pos >= m_line.size())
                break;
            chars[taken++] = m_line[pos++];
            if (taken == 2)
                afterSecond = pos;
        }
        const int digits = (taken >= 3 && chars[2] == '>') ? 2 : 4;
        if (taken < digits)
            return std::nullopt;
        HexGroup group{0, digits};
        for (int i = 0; i < digits; ++i) {
            const int value = qbpdf::hexDigitValueOrInvalid(chars[i]);
            if (value < 0)
                return std::nullopt;
            group.value = uint16_t(group.value * 16 + value);
        }
        m_pos = digits == 2 ? afterSecond : pos;
        return group;
    }

    // A code in angle brackets at or after the position, leaving the position after its ">".
    std::optional<HexGroup> readCode()
    {
        if (!skipTo('<'))
            return std::nullopt;
        ++m_pos;
        const std::optional<HexGroup> code = readGroup();
        if (!code || !skipTo('>'))
            return std::nullopt;
        ++m_pos;
        return code;
    }

    // Groups from "<" up to ">", one 16-bit unit each, big-endian; leaves the position after ">".
    std::optional<QByteArray> readDestination()
    {
        ++m_pos;
        QByteArray units;
        for (;;) {
            skipWhitespace();
            if (atEnd())
                return std::nullopt;
            if (current() == '>') {
                ++m_pos;
                return units;
            }
            const std::optional<HexGroup> group = readGroup();
            if (!group)
                return std::nullopt;
            units.append(unitBytes(group->value));
        }
    }

    bool readBfCharEntry(bool &lineFlag)
    {
        const std::optional<HexGroup> code = readCode();
        if (!code || !skipTo('<'))
            return false;
        const std::optional<QByteArray> destination = readDestination();
        if (!destination)
            return false;
        const QByteArray units = fixedUp(*destination);
        const bool looksTwoByte = code->digits > 2 || lineFlag;
        const bool singleLatin1Unit = units.size() == 2 && units[0] == '\0';
        if (singleLatin1Unit && code->value < 256) {
            lineFlag = looksTwoByte && m_map.m_isTwoByte;
        } else if (looksTwoByte) {
            m_map.m_isTwoByte = true;
            lineFlag = true;
        } else {
            lineFlag = false;
        }
        m_map.setBfChar(code->value, units);
        return true;
    }

    bool readBfRangeEntry(bool &)
    {
        const std::optional<HexGroup> low = readCode();
        const std::optional<HexGroup> high = low ? readCode() : std::nullopt;
        if (!high)
            return false;
        if (low->digits > 2 || high->digits > 2)
            m_map.m_isTwoByte = true;
        QBRangeWithObject range;
        range.location = low->value;
        range.length = high->value >= low->value ? high->value - low->value + 1 : 0;
        skipWhitespace();
        if (atEnd())
            return false;
        if (current() == '<') {
            // A destination of several units ("ti" for a ligature) counts up in its last one.
            const std::optional<QByteArray> units = readDestination();
            if (!units || units->isEmpty())
                return false;
            range.leadingUnits = units->first(units->size() - 2);
            range.unicharValue = char16_t(quint8(units->at(units->size() - 2)) << 8 | quint8(units->back()));
        } else if (current() == '[') {
            ++m_pos;
            std::optional<QList<QByteArray>> strings = readReplacementList(range.length);
            if (!strings)
                return false;
            range.object = std::move(strings);
        } else {
            throw qbpdf::FolvexParseFailure(QStringLiteral("Failed to parse a range in a CMap beginbfrange operator."));
        }
        m_map.m_bfRanges.push_back(std::move(range));
        return true;
    }

    // The strings of "[<…> <…> …]", which may go on over the following lines; leaves the
    // position after "]". nullopt when the text ends first.
    std::optional<QList<QByteArray>> readReplacementList(uint64_t expected)
    {
        QList<QByteArray> strings;
        for (;;) {
            skipWhitespace();
            if (atEnd()) {
                if (!nextLine())
                    return std::nullopt;
                continue;
            }
            if (current() == ']') {
                ++m_pos;
                return strings;
            }
            if (current() != '<') {
                ++m_pos;
                continue;
            }
            if (uint64_t(strings.size()) >= expected)
                throw qbpdf::FolvexParseFailure(QStringLiteral("Encountered more replacements than were expected for a range in a CMap beginbfrange operator."));
            const std::optional<QByteArray> destination = readDestination();
            if (!destination)
                return std::nullopt;
            strings.append(*destination);
        }
    }

    QBPDFCMap &m_map;
    std::vector<QByteArrayView> m_lines;
    size_t m_next = 0;
    QByteArrayView m_line;
    qsizetype m_pos = 0;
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
    if (!text.contains('\n') && !text.contains('\r'))
        processCMapStringUsingRegexp(text);
    else
        LineParser(*this, text).run();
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

void QBPDFCMap::processCMapStringUsingRegexp(QByteArrayView text)
{
    static const QRegularExpression bfCharSection(QStringLiteral("(\\d+)\\s+beginbfchar\\s+((?:\\S+\\s+)*)endbfchar"));
    static const QRegularExpression bfCharEntry(QStringLiteral("(<[0-9A-Fa-f]+>|\\d+)\\s+(\\/\\S+|<[0-9A-Fa-f]*>|\\d+)\\s+"));
    static const QRegularExpression bfRangeSection(QStringLiteral("(\\d+)\\s+beginbfrange\\s+((?:\\S+\\s+)*)endbfrange"));
    static const QRegularExpression bfRangeEntry(QStringLiteral("(<[0-9A-Fa-f]+>|\\d+)\\s+(<[0-9A-Fa-f]+>|\\d+)\\s+(<[0-9A-Fa-f]+>|\\d+|\\[[^\\]]*\\])\\s+"));

    const QString string = QString::fromLatin1(text);
    for (const QRegularExpressionMatch &section : bfCharSection.globalMatch(string)) {
        reserveBfChars(section.capturedView(1).toLongLong());
        for (const QRegularExpressionMatch &entry : bfCharEntry.globalMatch(section.captured(2))) {
            const QByteArray source = entry.capturedView(1).toLatin1();
            const QString destination = entry.captured(2);
            if (destination.startsWith(u'/')) {
                qbpdf::logLine(QStringLiteral("dstCode is named character; ignoring"));
                continue;
            }
            if (!destination.startsWith(u'<')) {
                qbpdf::logLine(QStringLiteral("dstCode is unexpectedly decimal; ignoring"));
                continue;
            }
            const uint32_t code = srcOrDstValue(source);
            const QByteArray units = fixedUp(qbpdf::dataFromHexString(destination.sliced(1, destination.size() - 2)));
            if (code > 255 || units.size() > 2)
                m_isTwoByte = true;
            setBfChar(code, units);
        }
    }
    for (const QRegularExpressionMatch &section : bfRangeSection.globalMatch(string)) {
        for (const QRegularExpressionMatch &entry : bfRangeEntry.globalMatch(section.captured(2))) {
            const uint32_t low = srcOrDstValue(entry.capturedView(1).toLatin1());
            const uint32_t high = srcOrDstValue(entry.capturedView(2).toLatin1());
            if (low > 255 || high > 255)
                m_isTwoByte = true;
            QBRangeWithObject range;
            range.location = low;
            range.length = high >= low ? uint64_t(high) - low + 1 : 0;
            range.unicharValue = char16_t(srcOrDstValue(entry.capturedView(3).toLatin1()));
            m_bfRanges.push_back(std::move(range));
        }
    }
}

uint32_t QBPDFCMap::srcOrDstValue(QByteArrayView token)
{
    uint32_t value = 0; // wraps: the low 32 bits count
    if (token.startsWith('<') && token.endsWith('>') && token.size() >= 2) {
        for (char digit : token.sliced(1, token.size() - 2)) {
            const int digitValue = qbpdf::hexDigitValueOrInvalid(digit);
            if (digitValue < 0)
                return 0;
            value = value * 16 + uint32_t(digitValue);
        }
        return value;
    }
    for (char digit : token) {
        if (digit < '0' || digit > '9')
            return 0;
        value = value * 10 + uint32_t(digit - '0');
    }
    return value;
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
        return range->leadingUnits + unitBytes(uint32_t(range->unicharValue + offset));
    if (offset < uint64_t(range->object->size()))
        return range->object->at(qsizetype(offset));
    return std::nullopt;
}

QByteArray QBPDFCMap::stringDataForGlyph(uint32_t code) const
{
    return lookup(code).value_or(unitBytes(code));
}
