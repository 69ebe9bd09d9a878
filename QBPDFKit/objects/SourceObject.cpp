#include "objects/SourceObject.h"

#include "support/FileBytes.h"

#include "objects/IndirectObjectHolder.h"
#include "objects/ObjectStreamText.h"
#include <QBPDFKit/objects/ObjectContainer.h>
#include <QBPDFKit/objects/QBPDFObjectReference.h>
#include <QBPDFKit/syntax/QBPDFUtilities.h>

#include <string>

namespace qbpdf {

namespace {

// Deeper nesting is left to the parser and its own limits.
constexpr size_t kMaxDepth = 256;

// What the top-level dictionary says of its stream: the Length entry and the Type name.
struct TopLevelEntries
{
    std::optional<qint64> length;
    std::optional<SourceObject::Identity> lengthReference;
    QByteArrayView type;
};

// A sign, digits and at most one point, with a digit somewhere: what every reader takes alike.
bool isPlainNumber(QByteArrayView token)
{
    qsizetype position = !token.isEmpty() && (token.front() == '+' || token.front() == '-') ? 1 : 0;
    bool digits = false;
    bool point = false;
    for (; position < token.size(); ++position) {
        const char byte = token[position];
        if (isDigit(byte))
            digits = true;
        else if (byte == '.' && !point)
            point = true;
        else
            return false;
    }
    return digits;
}

// Walks one value of PDF syntax token by token without building it, noting the references in
// it and the entries of its top-level dictionary a rewrite needs. Strict: false for anything
// but plain syntax.
class ValueScanner
{
public:
    ValueScanner(QByteArrayView data, qsizetype position, std::vector<SourceObject::Identity> *references)
        : m_data(data), m_position(position), m_references(references)
    {
    }

    bool scanValue();
    qsizetype position() const { return m_position; }
    const TopLevelEntries &topLevel() const { return m_topLevel; }
    // The single top-level value was the keyword null.
    bool wasNull() const { return m_null; }

private:
    enum class Key { Other, Length, Type };

    bool atEnd() const { return m_position >= m_data.size(); }
    char current() const { return m_data[m_position]; }
    void skipSpace() { m_position = skipWhitespaceAndComments(m_data, m_position); }
    bool expectingKey() const { return !m_stack.empty() && m_stack.back() == 'k'; }
    // A value (or a key) is complete: a dictionary alternates between keys and values.
    void completed();
    bool scanToken();
    bool scanLiteralString();
    bool scanHexString();
    QByteArrayView scanRegularRun();
    bool scanNumberOrReference();
    bool scanKeyword();
    bool open(char kind);
    bool close(char kind);

    QByteArrayView m_data;
    qsizetype m_position;
    std::vector<SourceObject::Identity> *m_references;
    // 'a' array, 'k' dictionary awaiting a key, 'v' dictionary awaiting a value.
    std::string m_stack;
    bool m_done = false;
    bool m_null = false;
    Key m_pendingKey = Key::Other;
    TopLevelEntries m_topLevel;
};

void ValueScanner::completed()
{
    if (m_stack.empty())
        m_done = true;
    else if (m_stack.back() == 'v')
        m_stack.back() = 'k';
    else if (m_stack.back() == 'k')
        m_stack.back() = 'v';
}

bool ValueScanner::open(char kind)
{
    if (expectingKey() || m_stack.size() >= kMaxDepth)
        return false;
    m_stack.push_back(kind);
    return true;
}

bool ValueScanner::close(char kind)
{
    // A dictionary closes after a value, never between a key and its value.
    if (m_stack.empty() || m_stack.back() != kind)
        return false;
    m_stack.pop_back();
    m_pendingKey = Key::Other;
    completed();
    return true;
}

bool ValueScanner::scanLiteralString()
{
    int depth = 0;
    for (; m_position < m_data.size(); ++m_position) {
        const char byte = m_data[m_position];
        if (byte == '\\')
            ++m_position;
        else if (byte == '(')
            ++depth;
        else if (byte == ')' && --depth == 0) {
            ++m_position;
            return true;
        }
    }
    return false;
}

bool ValueScanner::scanHexString()
{
    for (++m_position; m_position < m_data.size(); ++m_position) {
        const char byte = m_data[m_position];
        if (byte == '>') {
            ++m_position;
            return true;
        }
        if (!QBPDFIsHexChar(byte) && !QBPDFIsWhitespace(byte))
            return false;
    }
    return false;
}

QByteArrayView ValueScanner::scanRegularRun()
{
    const qsizetype start = m_position;
    while (m_position < m_data.size() && QBPDFIsRegularOrNum(m_data[m_position]))
        ++m_position;
    return m_data.sliced(start, m_position - start);
}

bool ValueScanner::scanNumberOrReference()
{
    if (expectingKey())
        return false;
    const QByteArrayView token = scanRegularRun();
    if (!isPlainNumber(token))
        return false;
    const bool unsignedInteger = isDigit(token.front()) && !token.contains('.');
    const bool topLevelEntry = m_stack.size() == 1 && m_pendingKey == Key::Length;
    if (unsignedInteger) {
        // N G R: two unsigned integers and the keyword, as the parser reads a reference.
        qsizetype position = skipWhitespace(m_data, m_position);
        qsizetype consumed = 0;
        const qsizetype generationStart = position;
        while (position < m_data.size() && isDigit(m_data[position]))
            ++position;
        const qsizetype afterGeneration = position;
        position = skipWhitespace(m_data, position);
        const bool reference = afterGeneration > generationStart && position < m_data.size() && m_data[position] == 'R'
                               && (position + 1 == m_data.size() || QBPDFIsWhitespaceOrDelimiter(m_data[position + 1]));
        if (reference) {
            const quint64 objectNumber = readUnsignedDecimal(token, &consumed);
            const quint64 generation = readUnsignedDecimal(m_data.sliced(generationStart), &consumed);
            // The parser reads object 0 as null, and numbers beyond 32 bits name nothing.
            if (objectNumber == 0 || objectNumber > 0xFFFFFFFFu || generation > 0xFFFFFFFFu || m_stack.empty())
                return false;
            const SourceObject::Identity identity{quint32(objectNumber), quint32(generation)};
            if (m_references)
                m_references->push_back(identity);
            if (topLevelEntry)
                m_topLevel.lengthReference = identity;
            m_position = position + 1;
            completed();
            return true;
        }
        if (topLevelEntry)
            m_topLevel.length = qint64(readUnsignedDecimal(token, &consumed));
    }
    completed();
    return true;
}

bool ValueScanner::scanKeyword()
{
    if (expectingKey())
        return false;
    const QByteArrayView keyword = scanRegularRun();
    if (keyword == "null")
        m_null = m_stack.empty();
    else if (keyword != "true" && keyword != "false")
        return false;
    completed();
    return true;
}

bool ValueScanner::scanToken()
{
    const char byte = current();
    switch (byte) {
    case '/': {
        ++m_position;
        const QByteArrayView name = scanRegularRun();
        if (expectingKey()) {
            const bool topLevel = m_stack.size() == 1;
            m_pendingKey = !topLevel ? Key::Other : name == "Length" ? Key::Length : name == "Type" ? Key::Type : Key::Other;
        } else if (m_stack.size() == 1 && m_pendingKey == Key::Type) {
            m_topLevel.type = name;
        }
        completed();
        return true;
    }
    case '(':
        if (expectingKey() || !scanLiteralString())
            return false;
        completed();
        return true;
    case '<':
        if (m_position + 1 < m_data.size() && m_data[m_position + 1] == '<') {
            m_position += 2;
            return open('k');
        }
        if (expectingKey() || !scanHexString())
            return false;
        completed();
        return true;
    case '>':
        if (m_position + 1 >= m_data.size() || m_data[m_position + 1] != '>')
            return false;
        m_position += 2;
        return close('k');
    case '[':
        ++m_position;
        return open('a');
    case ']':
        ++m_position;
        return close('a');
    default:
        if (QBPDFIsNumChar(byte))
            return scanNumberOrReference();
        if (QBPDFIsRegular(byte))
            return scanKeyword();
        return false;
    }
}

bool ValueScanner::scanValue()
{
    while (!m_done) {
        skipSpace();
        if (atEnd())
            return false;
        const bool keyExpected = expectingKey();
        if (!scanToken())
            return false;
        // Only the value right after a top-level key is that key's.
        if (!keyExpected && m_stack.size() == 1 && m_stack.back() == 'k')
            m_pendingKey = Key::Other;
    }
    return true;
}

// Where the data of a stream whose "stream" keyword is at `keyword` starts, when its line end
// is the usual one.
std::optional<qsizetype> streamDataStart(QByteArrayView data, qsizetype keyword)
{
    qsizetype position = keyword + 6;
    while (position < data.size() && (data[position] == ' ' || data[position] == '\t'))
        ++position;
    if (position < data.size() && data[position] == '\n')
        return position + 1;
    if (position + 1 < data.size() && data[position] == '\r' && data[position + 1] == '\n')
        return position + 2;
    return std::nullopt;
}

// Whether "endstream" follows `length` bytes of data from `start`.
bool lengthFits(QByteArrayView data, qsizetype start, qint64 length)
{
    if (length < 0 || length > data.size() - start)
        return false;
    return hasKeywordAt(data, skipWhitespace(data, start + qsizetype(length)), "endstream");
}

// The integer the object names, for an indirect stream length.
std::optional<qint64> integerObject(const std::shared_ptr<IndirectObjectHolder> &holder, SourceObject::Identity identity)
{
    const QBPDFObjectPtr object = holder ? holder->objectWithNumber(identity.first, identity.second, true) : nullptr;
    if (!object || object->objectType() != QBPDFObjectTypeInteger)
        return std::nullopt;
    return object->longLongValue();
}

}

std::optional<SourceObject> SourceObject::scan(const QBPDFSharedBytes &source, quint64 offset, bool inObjectStream,
                                               const std::shared_ptr<IndirectObjectHolder> &holder,
                                               std::vector<Identity> *references)
{
    const QBPDFSharedBytes data = ObjectStreamText::bytesOf(source);
    if (!data || offset >= quint64(data->size()))
        return std::nullopt;
    // The text is scanned where it lies: a file read on demand is read whole first, or the scan
    // would run over bytes not read yet into the text of another object.
    FileBytes::loadAll(data);
    const QByteArrayView bytes(*data);
    const size_t referencesBefore = references ? references->size() : 0;
    const auto refuse = [&]() -> std::optional<SourceObject> {
        if (references)
            references->resize(referencesBefore);
        return std::nullopt;
    };
    const qsizetype bodyStart = skipWhitespaceAndComments(bytes, qsizetype(offset));
    ValueScanner scanner(bytes, bodyStart, references);
    if (!scanner.scanValue())
        return refuse();
    SourceObject object;
    object.m_data = data;
    object.m_bodyStart = bodyStart;
    object.m_bodyEnd = scanner.position();
    object.m_null = scanner.wasNull();
    if (inObjectStream)
        return object;
    const qsizetype keyword = skipWhitespaceAndComments(bytes, scanner.position());
    if (!hasKeywordAt(bytes, keyword, "stream"))
        return object;
    const TopLevelEntries &entries = scanner.topLevel();
    std::optional<qint64> length = entries.length;
    if (entries.lengthReference)
        length = integerObject(holder, *entries.lengthReference);
    const std::optional<qsizetype> start = bytes[bodyStart] == '<' ? streamDataStart(bytes, keyword) : std::nullopt;
    if (!length || !start || !lengthFits(bytes, *start, *length))
        return refuse();
    object.m_streamStart = *start;
    object.m_streamLength = qsizetype(*length);
    object.m_layoutStream = entries.type == "ObjStm" || entries.type == "XRef";
    return object;
}

std::optional<SourceObject> SourceObject::ofUnparsedEntry(const QBPDFObjectPtr &entry, std::vector<Identity> *references)
{
    if (!entry || entry->objectType() != QBPDFObjectTypeReference)
        return std::nullopt;
    const auto reference = std::static_pointer_cast<QBPDFObjectReference>(entry);
    // One whose parse failed is left to the parser.
    if (reference->flags() & ObjectFlagResolving)
        return std::nullopt;
    // An entry not resolved yet knows where its text is; a resolved one forgets it.
    if (const quint64 offset = reference->offset(); offset != 0)
        if (const QBPDFSharedBytes data = reference->objectData())
            return scan(data, offset, reference->flags() & ObjectFlagFromObjectStream, reference->holder(), references);
    // A dictionary or array resolved but never read still has its text, and nothing changed it.
    const auto container = std::dynamic_pointer_cast<ObjectContainer>(reference->resolvedObject());
    if (!container || container->isParsed() || container->isInline())
        return std::nullopt;
    const QBPDFSharedBytes data = container->objectData();
    return data ? scan(data, container->offset(), false, reference->holder(), references) : std::nullopt;
}

void SourceObject::appendIndirectObject(QByteArray &output, quint32 number, quint32 generation, QByteArrayView eol) const
{
    appendHead(output, number, generation, eol);
    output.append(streamData());
    appendTail(output, eol);
}

void SourceObject::appendHead(QByteArray &output, quint32 number, quint32 generation, QByteArrayView eol) const
{
    appendOpening(output, number, generation, eol);
    output.append(body());
    appendAfterBody(output, eol);
}

void SourceObject::appendOpening(QByteArray &output, quint32 number, quint32 generation, QByteArrayView eol) const
{
    output += integerBytes(number);
    output += ' ';
    output += integerBytes(generation);
    output += " obj";
    output.append(eol);
}

QByteArrayView SourceObject::body() const
{
    return QByteArrayView(*m_data).sliced(m_bodyStart, m_bodyEnd - m_bodyStart);
}

void SourceObject::appendAfterBody(QByteArray &output, QByteArrayView eol) const
{
    output.append(eol);
    if (m_streamStart >= 0)
        output += "stream\r\n";
}

QByteArrayView SourceObject::streamData() const
{
    return m_streamStart >= 0 ? QByteArrayView(*m_data).sliced(m_streamStart, m_streamLength) : QByteArrayView();
}

void SourceObject::appendTail(QByteArray &output, QByteArrayView eol) const
{
    if (m_streamStart >= 0) {
        output.append(eol);
        output += "endstream";
        output.append(eol);
    }
    output += "endobj";
    output.append(eol);
}

}
