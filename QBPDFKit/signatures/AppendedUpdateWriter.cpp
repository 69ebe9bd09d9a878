/*
 * Builds the signed file's bytes in one growing buffer, whose size at each step is the file offset
 * of whatever is appended next. write collects the object texts first, then appends them in number
 * order, noting each offset in the cross-reference table just before the text goes in.
 * signatureDictionary and trailer supply the parts that do not come from existing objects. Nothing
 * is signed here: the placeholder offsets let a signer fill the reserved places later without
 * moving any byte.
 */
#include "signatures/AppendedUpdateWriter.h"
#include "document/QBPDFDocumentDetail.h"

#include "objects/ObjectCipher.h"
#include "writer/EncryptionStatusScope.h"
#include "xref/CrossReferenceTable.h"
#include "xref/QBPDFTrailer.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/objects/QBPDFObjectDate.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectDirectInteger.h>
#include <QBPDFKit/objects/QBPDFObjectProtocol.h>
#include <QBPDFKit/security/QBPDFEncryptionType.h>

#include <map>

namespace qbpdf {

namespace {

// Trailer keys that describe the previous section's own layout.
const QStringList kSectionKeys = {QStringLiteral("Prev"),   QStringLiteral("XRefStm"), QStringLiteral("Type"),
                                  QStringLiteral("W"),      QStringLiteral("Index"),   QStringLiteral("Filter"),
                                  QStringLiteral("DecodeParms"), QStringLiteral("Length")};

}

// A dictionary alone is not enough: without a file key nothing can be encrypted.
bool AppendedUpdateWriter::encrypts() const
{
    return m_document.encryptDictionary() && !m_document.encryptKey().isEmpty();
}

QByteArray AppendedUpdateWriter::signingTimeString(quint32 number) const
{
    const QByteArray text = QBPDFObjectDate::pdfStringFromDate(QDateTime::currentDateTimeUtc()).toLatin1();
    // The cipher gets the number and generation 0 under which the dictionary is written, since a
    // reader derives the key for the string from them. Hex form avoids escaping the encrypted
    // bytes.
    const QByteArray bytes = encrypts() ? qbpdf::documentDetail(m_document).objectCipher().encryptData(text, number, 0, CipheredData::string) : text;
    return '<' + bytes.toHex().toUpper() + '>';
}

QByteArray AppendedUpdateWriter::signatureDictionary(quint32 number, qsizetype contentLength, qsizetype start,
                                                     SignaturePlaceholder &placeholder) const
{
    const QByteArray eol = m_document.EOL();
    QByteArray text = QByteArray::number(number) + " 0 obj" + eol
        + "<< /Type /Sig /Filter /Adobe.PPKLite /SubFilter /adbe.pkcs7.detached /M " + signingTimeString(number)
        + " /ByteRange ";
    // `start` is where this text will begin in the file, so its length so far gives the absolute
    // offset: start 1000 with 120 bytes written gives 1120. Nothing may be inserted before this
    // point afterwards.
    placeholder.byteRangeOffset = start + text.size();
    text += SignaturePlaceholder::kByteRangeTemplate.toByteArray() + " /Contents ";
    placeholder.contentsOffset = start + text.size();
    placeholder.contentLength = contentLength;
    text += SignaturePlaceholder::contentsTemplate(contentLength) + " >>" + eol + "endobj" + eol;
    return text;
}

QByteArray AppendedUpdateWriter::trailer(quint32 highestNumber, qint64 previousSection) const
{
    const auto newestSection = qbpdf::documentDetail(m_document).trailer();
    const auto previous = newestSection ? newestSection->trailerDictionary() : nullptr;
    QBPDFDictionaryMap entries = previous ? previous->dictionaryValue() : QBPDFDictionaryMap();
    // The previous section may be a cross-reference stream, whose layout keys would be wrong in a
    // plain trailer. The remaining entries are carried over.
    for (const QString &key : kSectionKeys)
        entries.remove(key);
    const QBPDFObjectPtr size = entries.value(QStringLiteral("Size"));
    const qint64 oldSize = size ? size->asInteger().value_or(0) : 0;
    // Size is one more than the highest object number in the whole file and must not shrink: an
    // old size of 50 stays 50 when the highest number written is 20, and becomes 53 when it is 52.
    entries.insert(QStringLiteral("Size"), QBPDFMakeDirectInteger(std::max(oldSize, qint64(highestNumber) + 1)));
    entries.insert(QStringLiteral("Prev"), QBPDFMakeDirectInteger(previousSection));
    return QBPDFMakeDictionary(entries)->directObject();
}

QByteArray AppendedUpdateWriter::write(quint32 signatureNumber, qsizetype contentLength, SignaturePlaceholder &placeholder) const
{
    const QByteArray eol = m_document.EOL();
    const QBPDFSharedBytes base = m_document.dataRepresentation();
    QByteArray output = base ? *base : QByteArray();
    // The first appended object must start on a line of its own.
    if (!output.isEmpty() && !output.endsWith('\n') && !output.endsWith('\r'))
        output += eol;

    // Strings are decrypted on first read; reading them all before switching to encryption on
    // write keeps a string not yet read from being encrypted twice.
    for (const QBPDFObjectPtr &object : m_objects)
        object->indirectObject();
    // By number, as the cross-reference section lists them: generation and text.
    std::map<quint32, std::pair<quint32, QByteArray>> written;
    {
        const EncryptionStatusScope scope(m_document, encrypts() ? QBPDFEncryptionStatusEncryptOnWrite
                                                                 : m_document.encryptionStatus());
        for (const QBPDFObjectPtr &object : m_objects)
            written[object->objectNumber()] = {object->generation(), object->indirectObject()};
    }
    // Only reserves the number's place in the order. The text is made in the loop below, because
    // it needs its final offset.
    written[signatureNumber] = {0, QByteArray()};

    CrossReferenceTable table(eol);
    for (const auto &[number, entry] : written) {
        const auto &[generation, text] = entry;
        // The offset has to be taken before the text is appended.
        table.addObject(number, generation, quint64(output.size()));
        output += number == signatureNumber ? signatureDictionary(number, contentLength, output.size(), placeholder) : text;
    }
    // Taken before the table is appended, so it points at the table's first byte.
    const qint64 startxref = output.size();
    output += table.text(CrossReferenceTable::Layout::Update);
    output += "trailer" + eol + trailer(table.highestNumber(), qint64(m_document.startxref())) + eol;
    output += "startxref" + eol + QByteArray::number(startxref) + eol + "%%EOF" + eol;
    return output;
}

}
