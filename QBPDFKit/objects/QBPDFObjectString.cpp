/*
 * Turns PDF strings from file bytes into text and back. stringAtOffset parses a literal or
 * hexadecimal string into raw bytes, which may still be encrypted; the readers stringData,
 * encoding and stringValue go through decryptIfNeeded, which swaps in the plain bytes and detects
 * the encoding afresh. Writing runs the other way: directObject takes bytesForWriting, encrypted
 * where the document asks for it, and puts them in escaped or hexadecimal form. The key depends on
 * the numbered object around the string, so a string must be decrypted before it leaves its
 * container, as copy does.
 */
#include <QBPDFKit/objects/QBPDFObjectString.h>

#include "objects/IndirectObjectHolder.h"
#include "objects/ObjectCipher.h"
#include "objects/PDFDocEncoding.h"
#include <QBPDFKit/syntax/QBPDFUtilities.h>
#include <QBPDFKit/support/QBPDFException.h>
#include "support/Log.h"

namespace {

bool isMarker(char first, char second, bool *bigEndian)
{
    if (quint8(first) == 0xFE && quint8(second) == 0xFF) {
        *bigEndian = true;
        return true;
    }
    if (quint8(first) == 0xFF && quint8(second) == 0xFE) {
        *bigEndian = false;
        return true;
    }
    return false;
}

// Reads a literal string whose '(' is at `start`; `end` receives the index after its ')'.
// `stillEncrypted`: a ')' followed by a byte that cannot follow a string is data (the bytes
// of an encrypted string are not escaped by every writer).
class LiteralReader
{
public:
    LiteralReader(QByteArrayView data, bool stillEncrypted, bool indexed)
        : m_data(data), m_stillEncrypted(stillEncrypted), m_indexed(indexed)
    {
    }

    // Collects bytes until the depth opened by the first parenthesis falls back to 0. Data that
    // runs out first is not an error: the loop ends and what was collected is returned.
    QByteArray read(qsizetype start, qsizetype *end)
    {
        if (start >= m_data.size() || m_data[start] != '(')
            throw qbpdf::FolvexParseFailure(QStringLiteral("String literal must start with '('."));
        qsizetype i = start + 1;
        m_depth = 1;
        checkMarker(i);
        while (i < m_data.size() && m_depth > 0) {
            i = step(i);
            // With the marker FF FE stored, the bytes 41 28 form one unit, U+2841: 41 makes the
            // size 3, so 28 is appended here without being interpreted. Sent through step it would
            // count as an opening parenthesis and raise the depth.
            if (m_mode == Mode::LittleEndian && m_depth > 0 && i < m_data.size() && (m_out.size() % 2) == 1
                && m_data[i] != ')' && m_data[i] != '\\')
                m_out.append(m_data[i++]); // the high byte of a little-endian code unit
        }
        *end = i;
        return m_out;
    }

private:
    enum class Mode { Bytes, BigEndian, LittleEndian };

    // Called after an opening parenthesis, nested ones included, with `i` on the byte behind it.
    // Without a match the mode stays as it was, so a UTF-16 string does not fall back to bytes at
    // an inner parenthesis.
    void checkMarker(qsizetype i)
    {
        bool bigEndian = false;
        if (!m_indexed && i + 1 < m_data.size() && m_data[i] != ')' && isMarker(m_data[i], m_data[i + 1], &bigEndian))
            m_mode = bigEndian ? Mode::BigEndian : Mode::LittleEndian;
    }

    // Whether the parenthesis at `i` is the low byte of a code unit whose other byte is 0.
    bool isTextParenthesis(qsizetype i) const
    {
        if (m_mode == Mode::BigEndian)
            return (m_out.size() % 2) == 1 && m_out.back() == '\0';
        if (m_mode == Mode::LittleEndian)
            return (m_out.size() % 2) == 0 && i + 1 < m_data.size() && m_data[i + 1] == '\0';
        return false;
    }

    // `next` is the index after the ')'. Whitespace, a delimiter, a number or `null` may follow a
    // string, as may the end of the data; before another byte the ')' is kept as content. So `)/`
    // ends the string and `)k` does not.
    bool endsEncryptedString(qsizetype next) const
    {
        if (next >= m_data.size())
            return true;
        const char c = m_data[next];
        if (QBPDFIsWhitespaceOrDelimiter(c) || QBPDFIsNumChar(c))
            return true;
        return c == 'n' && next + 3 < m_data.size() && QByteArray(m_data.data() + next + 1, 3).toLower() == "ull";
    }

    qsizetype step(qsizetype i)
    {
        const char c = m_data[i];
        switch (c) {
        case '\r':
            m_out.append('\n');
            return (i + 1 < m_data.size() && m_data[i + 1] == '\n') ? i + 2 : i + 1;
        case '(':
            m_out.append(c);
            if (!isTextParenthesis(i) && !m_stillEncrypted) {
                ++m_depth;
                checkMarker(i + 1);
            }
            return i + 1;
        case ')':
            // In big-endian text the bytes 00 29 are the character ')': after the marker FE FF and
            // the 00 the size is 3 and the last byte 0, so 29 is data. In an encrypted string the
            // byte that follows decides as well.
            if (isTextParenthesis(i) || (m_stillEncrypted && !endsEncryptedString(i + 1))) {
                m_out.append(c);
                return i + 1;
            }
            // The outermost ')' brings the depth to 0 and is not stored, inner ones are: `(a(b)c)`
            // gives `a(b)c`.
            if (--m_depth > 0)
                m_out.append(c);
            return i + 1;
        case '\\':
            return escape(i + 1);
        default:
            m_out.append(c);
            return i + 1;
        }
    }

    qsizetype escape(qsizetype i)
    {
        // \( \) \\ and any other escaped byte stand for themselves.
        if (const std::optional<quint8> byte = qbpdf::readLiteralEscape(m_data, i))
            m_out.append(char(*byte));
        return i;
    }

    QByteArrayView m_data;
    bool m_stillEncrypted;
    bool m_indexed;
    Mode m_mode = Mode::Bytes;
    int m_depth = 0;
    QByteArray m_out;
};

QByteArray readHexadecimal(QByteArrayView data, qsizetype start, qsizetype *end)
{
    if (start >= data.size() || data[start] != '<')
        throw qbpdf::FolvexParseFailure(QStringLiteral("Hex string must start with '<'."));
    const qsizetype close = data.indexOf('>', start + 1);
    if (close < 0)
        throw qbpdf::FolvexParseFailure(QStringLiteral("Hex string must end with '>'."));
    // Written through a pointer into room for every digit: signatures' strings run to many kilobytes.
    QByteArray bytes((close - start) / 2 + 1, Qt::Uninitialized);
    // The room is an upper bound: `<48 656>` gets 4 bytes, fills 3 with 48 65 60 and is cut to
    // that length at the end, which also drops the uninitialized rest.
    char *out = bytes.data();
    int pending = -1;
    for (const char c : data.sliced(start + 1, close - start - 1)) {
        if (QBPDFIsWhitespace(c))
            continue;
        if (pending < 0) {
            pending = qbpdf::hexDigitValue(c);
        } else {
            *out++ = char((pending << 4) | qbpdf::hexDigitValue(c));
            pending = -1;
        }
    }
    if (pending >= 0)
        *out++ = char(pending << 4); // an odd last digit is followed by 0
    bytes.truncate(out - bytes.constData());
    *end = close + 1;
    return bytes;
}

// The object whose key encrypts a string: the string itself when numbered, else its nearest
// numbered container, with the document of the first one that has one. None for strings
// without a numbered container (the trailer's ID) and for the Encrypt dictionary's own strings.
struct KeyOwner
{
    quint32 number = 0;
    quint32 generation = 0;
    std::shared_ptr<qbpdf::IndirectObjectHolder> document;
};

// Climbs from the string towards its outer containers until one has a number. A string in a direct
// array in dictionary 12 0 has number 0, so has the array, and the search ends with 12 and
// generation 0.
std::optional<KeyOwner> keyOwner(const QBPDFObjectString &string)
{
    KeyOwner owner{string.objectNumber(), string.generation(), string.holder()};
    std::shared_ptr<QBPDFObject> container = string.parentContainer();
    // The limit ends the climb if containers form a loop; with the number still 0 the string then
    // has no owner.
    for (int depth = 0; owner.number == 0 && container && depth < 4096; ++depth) {
        owner.number = container->objectNumber();
        owner.generation = container->generation();
        if (!owner.document)
            owner.document = container->holder();
        container = container->parentContainer();
    }
    if (owner.number == 0 || !owner.document || owner.document->objectCipher().isEncryptDictionary(owner.number))
        return std::nullopt;
    return owner;
}

// Strings read from an object stream were decrypted with the stream.
bool readFromObjectStream(const QBPDFObjectString &string)
{
    const auto outermost = string.container();
    return (string.flags() & qbpdf::ObjectFlagFromObjectStream)
        || (outermost && (outermost->flags() & qbpdf::ObjectFlagFromObjectStream));
}

// The bytes decrypted with the key of the object they belong to; nothing, logged, when they
// cannot be.
std::optional<QByteArray> decryptedBytes(const qbpdf::ObjectCipher &cipher, const QByteArray &bytes, const KeyOwner &owner)
{
    try {
        if (std::optional<QByteArray> plain = cipher.decryptData(bytes, owner.number, owner.generation, qbpdf::CipheredData::string))
            return plain;
        // An empty result is raised as an error too, so that it is logged like a failing cipher.
        throw qbpdf::FolvexLogicError(QStringLiteral("Encrypted data shorter than its initialization vector."));
    } catch (const qbpdf::NamedException &exception) {
        qbpdf::logLine(QStringLiteral("Exception while trying to decrypt string: %1").arg(exception.reason()));
    } catch (const std::exception &exception) {
        qbpdf::logLine(QStringLiteral("Exception while trying to decrypt string: %1").arg(QString::fromUtf8(exception.what())));
    }
    return std::nullopt;
}

QString decodeUTF16(QByteArrayView bytes, bool bigEndian)
{
    QString text;
    text.reserve(bytes.size() / 2);
    // Starts at 2 because the marker is not text; the bytes must begin with one. An odd last byte
    // is dropped: FE FF 00 41 42 decodes to `A`.
    for (qsizetype i = 2; i + 1 < bytes.size(); i += 2) {
        const quint8 first = quint8(bytes[i]);
        const quint8 second = quint8(bytes[i + 1]);
        text.append(QChar(char16_t(bigEndian ? (first << 8 | second) : (second << 8 | first))));
    }
    return text;
}

}

QBPDFObjectString::QBPDFObjectString(const QByteArray &bytes, bool literal, const std::shared_ptr<qbpdf::IndirectObjectHolder> &document,
                                     quint32 objectNumber, quint32 generation)
    : QBPDFObject(QBPDFObjectTypeString, document, objectNumber, generation), m_bytes(bytes), m_literal(literal)
{
}

// Without a marker m_encoding is left as it is, so whoever replaces the bytes has to reset it to
// SingleByte first.
void QBPDFObjectString::detectEncoding() const
{
    // A marker alone is the empty text, as other readers take it (writers put <FEFF> for an
    // empty field value), not two Latin-1 characters.
    bool bigEndian = true;
    if (m_bytes.size() >= 2 && isMarker(m_bytes[0], m_bytes[1], &bigEndian))
        m_encoding = bigEndian ? Encoding::UTF16BigEndian : Encoding::UTF16LittleEndian;
}

std::shared_ptr<QBPDFObjectString> QBPDFObjectString::stringAtOffset(quint64 offset, QByteArrayView data,
                                                                     const std::shared_ptr<qbpdf::IndirectObjectHolder> &document,
                                                                     quint32 objectNumber, quint32 generation,
                                                                     StringType type, bool dataOnly, bool indexed)
{
    const qsizetype start = qsizetype(offset);
    // Whatever does not start with '(' goes to the hexadecimal reader, which throws unless it
    // finds '<'.
    if (type == StringType::ByFirstByte)
        type = (start < data.size() && data[start] == '(') ? StringType::Literal : StringType::Hexadecimal;
    const bool decrypted = document ? document->objectCipher().pastDecryption() : true;
    const bool stillEncrypted = document && !decrypted && document->objectCipher().decryptsOnRead();
    qsizetype end = start;
    QByteArray bytes;
    if (type == StringType::Literal)
        bytes = LiteralReader(data, stillEncrypted, indexed).read(start, &end);
    else
        bytes = readHexadecimal(data, start, &end);
    auto string = std::make_shared<QBPDFObjectString>(bytes, type == StringType::Literal, document, objectNumber, generation);
    string->m_decrypted = decrypted;
    string->m_indexed = indexed;
    string->m_dataOnly = dataOnly || indexed;
    // directObject picks the written form by m_literal, so an indexed string is written in
    // hexadecimal even if it was read as a literal.
    if (indexed)
        string->m_literal = false;
    string->detectEncoding();
    // The length in the file, delimiters and escapes included: `(a\)b)` takes 6 bytes there but
    // holds 3.
    string->setRawLength(quint64(end - start));
    return string;
}

// Prefers one byte per character; text that PDFDocEncoding cannot hold becomes big-endian UTF-16
// behind the marker, so U+4E2D is stored as FE FF 4E 2D. Surrogate pairs pass as their two code
// units.
std::shared_ptr<QBPDFObjectString> QBPDFObjectString::stringWithText(const QString &text,
                                                                     const std::shared_ptr<qbpdf::IndirectObjectHolder> &document)
{
    if (std::optional<QByteArray> single = qbpdf::encodePDFDocEncoding(text))
        return std::make_shared<QBPDFObjectString>(*single, true, document);
    QByteArray bytes("\xFE\xFF", 2);
    bytes.reserve(2 + text.size() * 2);
    for (QChar c : text) {
        bytes.append(char(c.unicode() >> 8));
        bytes.append(char(c.unicode() & 0xFF));
    }
    auto string = std::make_shared<QBPDFObjectString>(bytes, true, document);
    string->m_encoding = Encoding::UTF16BigEndian;
    return string;
}

QByteArray QBPDFObjectString::stringData() const
{
    decryptIfNeeded();
    return m_bytes;
}

QBPDFObjectString::Encoding QBPDFObjectString::encoding() const
{
    decryptIfNeeded();
    return m_encoding;
}

// Decrypts in place at first use, even from const readers. When there is no owner or decryption
// fails, the flag stays false: the bytes remain as read and the next call tries again.
void QBPDFObjectString::decryptIfNeeded() const
{
    // Pairs with the release store below: a thread that sees true also sees the plain bytes and
    // their encoding, written before it.
    if (m_decrypted.load(std::memory_order_acquire))
        return;
    const auto store = holder();
    if (!store || !store->objectCipher().decryptsOnRead() || readFromObjectStream(*this))
        return;
    const auto owner = keyOwner(*this);
    if (!owner)
        return;
    const qbpdf::ObjectCipher &cipher = store->objectCipher();
    cipher.whileKeyKnown([&] {
        // Another thread may have finished since the first test; decrypting a second time would
        // garble the plain bytes.
        if (m_decrypted.load(std::memory_order_relaxed))
            return;
        const std::optional<QByteArray> plain = decryptedBytes(cipher, m_bytes, *owner);
        if (!plain)
            return;
        m_bytes = *plain;
        // Reset because detectEncoding sets only UTF-16 values, and the encrypted bytes may by
        // chance have begun with a marker.
        m_encoding = Encoding::SingleByte;
        detectEncoding();
        m_decrypted.store(true, std::memory_order_release);
    });
}

QByteArray QBPDFObjectString::bytesForWriting() const
{
    decryptIfNeeded();
    // A holder that does not encrypt settles it; a string without a holder is judged by the
    // document found around it.
    if (const auto store = holder(); store && !store->objectCipher().encryptsOnWrite())
        return m_bytes;
    const auto owner = keyOwner(*this);
    if (!owner || !owner->document->objectCipher().encryptsOnWrite())
        return m_bytes;
    return owner->document->objectCipher().encryptData(m_bytes, owner->number, owner->generation, qbpdf::CipheredData::string);
}

QString QBPDFObjectString::stringValue() const
{
    decryptIfNeeded();
    switch (m_encoding) {
    case Encoding::UTF16BigEndian:
        return decodeUTF16(m_bytes, true);
    case Encoding::UTF16LittleEndian:
        return decodeUTF16(m_bytes, false);
    case Encoding::SingleByte:
        break;
    }
    return qbpdf::decodePDFDocEncoding(m_bytes);
}

QByteArray QBPDFObjectString::directObject() const
{
    const QByteArray written = bytesForWriting();
    if (!m_literal) {
        static const char digits[] = "0123456789ABCDEF";
        QByteArray bytes;
        bytes.reserve(written.size() * 2 + 2);
        bytes.append('<');
        for (char c : written) {
            // The cast to quint8 prevents a negative index for bytes from 80 up where char is
            // signed.
            bytes.append(digits[quint8(c) >> 4]);
            bytes.append(digits[quint8(c) & 0xF]);
        }
        bytes.append('>');
        return bytes;
    }
    QByteArray bytes;
    bytes.reserve(written.size() + 2);
    bytes.append('(');
    // CR has to be escaped, since LiteralReader would read a bare one as LF and so alter the
    // bytes. A byte without a case here, such as E9, is written as it is.
    for (char c : written) {
        switch (c) {
        case '\b': bytes.append("\\b"); break;
        case '\t': bytes.append("\\t"); break;
        case '\n': bytes.append("\\n"); break;
        case '\f': bytes.append("\\f"); break;
        case '\r': bytes.append("\\r"); break;
        case '(': bytes.append("\\("); break;
        case ')': bytes.append("\\)"); break;
        case '\\': bytes.append("\\\\"); break;
        default: bytes.append(c);
        }
    }
    bytes.append(')');
    return bytes;
}

// Carries over state but not the bytes: `copy` must have been made with this string's m_bytes, or
// its encoding and decrypted flag would describe other content.
void QBPDFObjectString::copyStringInto(QBPDFObjectString &copy) const
{
    copyBaseInto(copy);
    copy.m_encoding = m_encoding;
    copy.m_dataOnly = m_dataOnly;
    copy.m_decrypted.store(isDecrypted());
    copy.m_indexed = m_indexed;
    copy.m_literal = m_literal;
    // An undecrypted copy loses the container that says it came from an object stream.
    if (!m_decrypted)
        if (const std::shared_ptr<QBPDFObject> outermost = container();
            outermost && (outermost->flags() & qbpdf::ObjectFlagFromObjectStream))
            copy.setFlags(copy.flags() | qbpdf::ObjectFlagFromObjectStream);
}

QBPDFObjectPtr QBPDFObjectString::copy() const
{
    decryptIfNeeded(); // a copy may lose the container whose key it needs
    auto duplicate = std::make_shared<QBPDFObjectString>(m_bytes, m_literal);
    copyStringInto(*duplicate);
    return duplicate;
}

// A literal shows its decoded text; otherwise the bytes appear as lowercase digits without angle
// brackets, unlike in directObject.
QString QBPDFObjectString::valueDescription() const
{
    return m_literal ? QStringLiteral("(%1)").arg(stringValue()) : QString::fromLatin1(stringData().toHex());
}

std::shared_ptr<QBPDFObjectString> QBPDFMakeString(const QString &text)
{
    return QBPDFObjectString::stringWithText(text);
}

std::shared_ptr<QBPDFObjectString> QBPDFMakeStringWithDocument(const QString &text, const std::shared_ptr<qbpdf::IndirectObjectHolder> &document)
{
    return QBPDFObjectString::stringWithText(text, document);
}

std::shared_ptr<QBPDFObjectString> QBPDFMakeStringUsingData(const QByteArray &bytes)
{
    // Passing false makes directObject write these bytes as hexadecimal digits.
    return std::make_shared<QBPDFObjectString>(bytes, false);
}
