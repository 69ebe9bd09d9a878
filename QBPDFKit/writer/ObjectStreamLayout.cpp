/*
 * Rewrites a document in memory with its objects packed into compressed object streams and a
 * cross-reference stream in place of a table. One pass over the sorted objects writes streams and
 * later generations at once and sets the rest aside; these are then packed in groups, and the
 * cross-reference stream comes last because it needs the place of everything before it. Two
 * members carry the state: the output, whose size is the current file offset, and the rows,
 * indexed by object number. The public entry builds this layout beside the ordinary save and
 * returns the smaller.
 */
#include "writer/ObjectStreamLayout.h"

#include <QBPDFKit/writer/CompactRewrite.h>

#include "document/QBPDFDocumentDetail.h"
#include "xref/CrossReferenceTable.h"
#include "xref/QBPDFTrailer.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectDirectInteger.h>
#include <QBPDFKit/objects/QBPDFObjectName.h>
#include <QBPDFKit/objects/QBPDFObjectStream.h>
#include <QBPDFKit/syntax/QBPDFUtilities.h>

#include <algorithm>
#include <zlib.h>

using namespace Qt::StringLiterals;

namespace qbpdf {

namespace {

// Where a number's object is: at an offset of the file, or at an index of an object stream.
struct Row
{
    // The values go into the file as the first field of a cross-reference row, so they are fixed
    // by the PDF format.
    enum Kind : quint8 { Free = 0, InFile = 1, Packed = 2 } kind = Free;
    quint64 field2 = 0; // offset, or the object stream's number
    quint16 field3 = 0; // generation, or the index in the object stream
};

// Containers of the layout the document was read from. Their offsets and indexes do not hold in
// the new output, which gets its own.
bool isLayoutStream(const QBPDFObjectProtocol &object)
{
    if (object.objectType() != QBPDFObjectTypeStream)
        return false;
    const QString type = QBPDFStringValueOf(object.dictionaryValue().value(u"Type"_s));
    return type == u"ObjStm"_s || type == u"XRef"_s;
}

// A null object can be left out because PDF reads a reference to an unlisted or free object as
// null.
bool isWritten(const QBPDFObjectProtocol &object)
{
    const QBPDFObjectType type = object.objectType();
    return type != QBPDFObjectTypeNull && type != QBPDFObjectTypeReference && type != QBPDFObjectTypeUnknown
        && !isLayoutStream(object);
}

// PDF allows no stream inside an object stream, and a packed object's row has no room for a
// generation: its third field holds the index.
bool isPackable(const QBPDFObjectProtocol &object)
{
    return object.objectType() != QBPDFObjectTypeStream && object.generation() == 0;
}

bool isDelimiter(char c)
{
    return QByteArrayView("()<>[]{}/%").contains(c);
}

bool isWhiteSpace(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0';
}

// The object's text without the white space and comments no reader needs: only the one space
// that parts two tokens neither of which is a delimiter stays. Strings keep every byte. A
// comment counts as white space: kept without its line end, it would swallow what follows.
QByteArray tightText(QByteArrayView text)
{
    QByteArray out;
    out.reserve(text.size());
    // Depth of nested parentheses: a string may hold balanced pairs, so it ends where the depth
    // returns to 0. For example, "<< /A 1 /B (x y) >>" becomes "<</A 1/B(x y)>>".
    int parentheses = 0;
    bool hex = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (parentheses > 0 || hex) {
            out += c;
            // Inside a hex string the first ">" ends it. In a literal string a backslash takes the
            // next byte along uncounted, so "\)" does not close the string.
            if (hex)
                hex = c != '>';
            else if (c == '\\' && i + 1 < text.size())
                out += text[++i];
            else
                parentheses += c == '(' ? 1 : c == ')' ? -1 : 0;
            continue;
        }
        // Stops before the line end, which the white space loop below then takes. "1 %x\n2" thus
        // comes out as "1 2".
        if (c == '%') {
            while (i + 1 < text.size() && text[i + 1] != '\n' && text[i + 1] != '\r')
                ++i;
        }
        if (c == '%' || isWhiteSpace(c)) {
            while (i + 1 < text.size() && isWhiteSpace(text[i + 1]))
                ++i;
            // White space at the start or end of the text leaves nothing behind, as there is no
            // token on one side.
            if (!out.isEmpty() && !isDelimiter(out.back()) && i + 1 < text.size() && !isDelimiter(text[i + 1]))
                out += ' ';
            continue;
        }
        out += c;
        // "<<" is copied as a pair; otherwise its second "<" would be taken for the start of a hex
        // string.
        if (c == '(')
            parentheses = 1;
        else if (c == '<' && i + 1 < text.size() && text[i + 1] == '<')
            out += text[++i];
        else if (c == '<')
            hex = true;
    }
    return out;
}

// A stream object with the dictionary's entries, compressed as tightly as zlib can: these
// streams are written to make the file small. False, with nothing appended, when zlib fails.
bool appendStream(QByteArray &output, quint32 number, QBPDFDictionaryMap entries, const QByteArray &plain)
{
    // compressBound gives the worst case, so one call has room enough; the unused end is cut off
    // afterwards.
    QByteArray stored(qsizetype(compressBound(uLong(plain.size()))), Qt::Uninitialized);
    uLongf storedLength = uLongf(stored.size());
    if (compress2(reinterpret_cast<Bytef *>(stored.data()), &storedLength, reinterpret_cast<const Bytef *>(plain.constData()),
                  uLong(plain.size()), Z_BEST_COMPRESSION) != Z_OK)
        return false;
    stored.truncate(qsizetype(storedLength));
    entries.insert(u"Filter"_s, QBPDFMakeName(u"FlateDecode"_s));
    entries.insert(u"Length"_s, QBPDFMakeDirectInteger(stored.size()));
    output += QByteArray::number(number) + " 0 obj\n" + tightText(QBPDFMakeDictionary(entries)->directObject()) + "\nstream\n";
    output += stored;
    output += "\nendstream\nendobj\n";
    return true;
}

// Bytes a big-endian field needs for the value, at least one.
int fieldWidth(quint64 value)
{
    // 255 needs 1 byte, 256 needs 2. The limit of 8 also keeps the shift below the 64 bits of the
    // value.
    int width = 1;
    while (width < 8 && (value >> (8 * width)) != 0)
        ++width;
    return width;
}

void appendField(QByteArray &rows, quint64 value, int width)
{
    // Highest byte first: 300 in a width of 2 gives 0x01 0x2C. Bytes above the width are dropped,
    // so the width must fit the value.
    for (int shift = 8 * (width - 1); shift >= 0; shift -= 8)
        rows += char((value >> shift) & 0xFF);
}

// Serves a single write: the output and the rows grow from call to call and are never reset.
class Writer
{
public:
    explicit Writer(QBPDFDocument &document) : m_document(document) {}

    QByteArray write()
    {
        const auto trailer = QBPDFDocumentPrivate::of(m_document).trailer();
        const auto trailerDictionary = trailer ? trailer->trailerDictionary() : nullptr;
        if (!trailerDictionary || !trailerDictionary->object(u"Root"_s))
            return {};
        writeHeader();
        QBPDFArrayList packable;
        for (const QBPDFObjectPtr &object : m_document.allObjectsSorted(true, true)) {
            if (!object || object->objectNumber() == 0 || object->objectNumber() > CrossReferenceTable::kMaxObjectNumber
                || !isWritten(*object))
                continue;
            if (isPackable(*object)) {
                packable.append(object);
                continue;
            }
            // The row must be set before the object is appended, while the output's size is still
            // the object's offset.
            rowFor(object->objectNumber()) = {Row::InFile, quint64(m_output.size()), quint16(object->generation())};
            appendIndirectObject(*object);
        }
        quint32 next = std::max<quint32>(m_document.objectCount(), quint32(m_rows.size()));
        // 250 objects make streams of 100, 100 and 50; with none to pack, no object stream is
        // written. The number left in `next` goes to the cross-reference stream.
        for (qsizetype first = 0; first < packable.size(); first += ObjectStreamLayout::kObjectsPerStream) {
            if (!writeObjectStream(next++, packable.mid(first, ObjectStreamLayout::kObjectsPerStream)))
                return {};
        }
        if (!writeCrossReferenceStream(next, trailerDictionary->dictionaryValue()))
            return {};
        return m_output;
    }

private:
    void writeHeader()
    {
        // Object streams and cross-reference streams came with PDF 1.5, so 1.4 is raised to 1.5
        // while 1.7 and 2.0 stay.
        const bool older = std::pair(m_document.majorVersion(), m_document.minorVersion()) < std::pair(quint64(1), quint64(5));
        const QByteArray version = older ? "1.5"_ba
                                         : QByteArray::number(m_document.majorVersion()) + '.' + QByteArray::number(m_document.minorVersion());
        // The comment of bytes above 127 tells transfer tools that the file is binary.
        m_output += "%PDF-" + version + "\n%\xE2\xE3\xCF\xD3\n";
    }

    // Streams with their stored bytes, under tight dictionaries.
    void appendIndirectObject(const QBPDFObjectProtocol &object)
    {
        m_output += QByteArray::number(object.objectNumber()) + ' ' + QByteArray::number(object.generation()) + " obj\n";
        if (const auto stream = object.asStream()) {
            const QByteArray stored = stream->storedBytes();
            QBPDFDictionaryMap entries = stream->dictionaryValue();
            // Length is set from the bytes actually written, whatever the dictionary said.
            entries.insert(u"Length"_s, QBPDFMakeDirectInteger(stored.size()));
            m_output += tightText(QBPDFMakeDictionary(entries)->directObject()) + "\nstream\n" + stored + "\nendstream";
        } else {
            m_output += tightText(object.directObject());
        }
        m_output += "\nendobj\n";
    }

    Row &rowFor(quint32 number)
    {
        // Numbers skipped over get default rows and are so listed as free. The returned reference
        // is good until the next call that grows the list.
        if (number >= quint32(m_rows.size()))
            m_rows.resize(number + 1);
        return m_rows[number];
    }

    bool writeObjectStream(quint32 number, const QBPDFArrayList &objects)
    {
        QByteArray offsets;
        QByteArray bodies;
        for (qsizetype index = 0; index < objects.size(); ++index) {
            const QBPDFObjectPtr &object = objects.at(index);
            rowFor(object->objectNumber()) = {Row::Packed, number, quint16(index)};
            // Offsets count from First, the end of this list of pairs. Objects 4 and 7, the first
            // with an 8-byte body and its line end, give "4 0 7 9 " and a First of 8.
            offsets += QByteArray::number(object->objectNumber()) + ' ' + QByteArray::number(bodies.size()) + ' ';
            bodies += tightText(object->directObject());
            // Parts the bodies, so that two numbers in a row do not run together.
            bodies += '\n';
        }
        rowFor(number) = {Row::InFile, quint64(m_output.size()), 0};
        const QBPDFDictionaryMap entries = {{u"Type"_s, QBPDFMakeName(u"ObjStm"_s)},
                                            {u"N"_s, QBPDFMakeDirectInteger(objects.size())},
                                            {u"First"_s, QBPDFMakeDirectInteger(offsets.size())}};
        return appendStream(m_output, number, entries, offsets + bodies);
    }

    bool writeCrossReferenceStream(quint32 number, QBPDFDictionaryMap entries)
    {
        // The stream lists itself, so its row has to exist before the widest value, the rows and
        // Size are worked out.
        rowFor(number) = {Row::InFile, quint64(m_output.size()), 0};
        // One width serves both offsets and object stream numbers. A largest value of 70000 needs
        // 3 bytes, making each row 1 + 3 + 2 = 6 bytes.
        const quint64 widest = std::ranges::max(m_rows, {}, &Row::field2).field2;
        const int width2 = fieldWidth(widest);
        QByteArray rows;
        rows.reserve(m_rows.size() * (3 + width2));
        for (const Row &row : m_rows) {
            appendField(rows, row.kind, 1);
            appendField(rows, row.field2, width2);
            appendField(rows, row.field3, 2);
        }
        // The trailer's other entries, Root among them, carry over. Removing comes first so that
        // it cannot take out the entries set below.
        for (const QString &key : CrossReferenceTable::sectionKeys())
            entries.remove(key);
        entries.insert(u"Type"_s, QBPDFMakeName(u"XRef"_s));
        entries.insert(u"Size"_s, QBPDFMakeDirectInteger(m_rows.size()));
        entries.insert(u"W"_s, QBPDFMakeArray({QBPDFMakeDirectInteger(1), QBPDFMakeDirectInteger(width2), QBPDFMakeDirectInteger(2)}));
        // Taken before the append, so it equals the offset in the stream's own row.
        const quint64 startxref = m_output.size();
        if (!appendStream(m_output, number, entries, rows))
            return false;
        m_output += "startxref\n" + QByteArray::number(startxref) + "\n%%EOF\n";
        return true;
    }

    QBPDFDocument &m_document;
    QByteArray m_output;
    // Object 0 heads the list of free objects, by convention with generation 65535.
    QList<Row> m_rows{Row{Row::Free, 0, 0xFFFF}};
};

} // namespace

QByteArray ObjectStreamLayout::write(QBPDFDocument &document)
{
    return Writer(document).write();
}

QByteArray compactRewrite(QBPDFDocument &document)
{
    // Also the fallback: it is returned for an encrypted document, when packing yields nothing,
    // and when the packed form is not strictly smaller.
    QByteArray plain = document.dataRepresentationForUpdatedDocument();
    if (plain.isEmpty() || document.isEncrypted())
        return plain;
    QByteArray packed = ObjectStreamLayout::write(document);
    return !packed.isEmpty() && packed.size() < plain.size() ? packed : plain;
}

} // namespace qbpdf
