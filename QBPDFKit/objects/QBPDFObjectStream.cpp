#include "objects/QBPDFObjectStream.h"

#include "objects/QBPDFObjectDictionary.h"
#include "parser/QBPDFUtilities.h"
#include "platform/QBPDFLog.h"

QBPDFObjectStream::QBPDFObjectStream(const std::shared_ptr<QBPDFObjectDictionary> &dictionary, const QBPDFSharedBytes &rawData,
                                     Range range, const std::shared_ptr<QBPDFDocument> &document, quint32 objectNumber,
                                     quint32 generation)
    : QBPDFObject(QBPDFObjectTypeStream, document, objectNumber, generation),
      m_dictionary(dictionary),
      m_rawData(rawData),
      m_range(range)
{
}

namespace {

// Index of the first stream byte after the keyword line (LF, CR LF, or a lone CR, logged).
qsizetype streamDataStart(QByteArrayView data, qsizetype position)
{
    while (position < data.size() && QBPDFIsWhitespace(data[position])) {
        if (data[position] == '\n')
            return position + 1;
        if (data[position] == '\r') {
            if (position + 1 < data.size() && data[position + 1] == '\n')
                return position + 2;
            QBPDFLog(QStringLiteral("CR alone not allowed after 'stream' (3.2.7 in PDFReference 1.4)"));
            return position + 1;
        }
        ++position;
    }
    return position;
}

}

std::shared_ptr<QBPDFObjectStream> QBPDFObjectStream::streamAtOffset(quint64 offset, const std::shared_ptr<QBPDFDocument> &document,
                                                                     quint32 objectNumber, quint32 generation,
                                                                     const QBPDFSharedBytes &data,
                                                                     const std::shared_ptr<QBPDFObjectDictionary> &dictionary)
{
    const QByteArrayView bytes(*data);
    const qsizetype start = streamDataStart(bytes, qsizetype(offset) + 6);
    const QBPDFObjectPtr lengthObject = dictionary->object(QStringLiteral("Length"));
    const qint64 length = lengthObject && lengthObject->objectType() == QBPDFObjectTypeInteger ? lengthObject->longLongValue() : 0;
    Range range{quint64(start), quint64(std::max<qint64>(length, 0))};
    qsizetype keyword = start;
    if (length >= 0 && length < bytes.size() - start)
        keyword = QBPDFSkipWhitespace(bytes, start + qsizetype(length));
    else
        QBPDFLog(QStringLiteral("Invalid stream length: %1").arg(length));
    if (!QBPDFHasKeywordAt(bytes, keyword, "endstream")) {
        QBPDFLog(QStringLiteral("endstream expected but not found"));
        const qsizetype found = start + 2 <= bytes.size() ? bytes.indexOf("endstream", start + 1) : -1;
        if (found > start)
            range.length = quint64(found - start - 1);
    }
    auto stream = std::make_shared<QBPDFObjectStream>(dictionary, data, range, document, objectNumber, generation);
    dictionary->setContainer(stream);
    return stream;
}

std::shared_ptr<QBPDFObjectDictionary> QBPDFObjectStream::dictionary() const
{
    return m_dictionary;
}

void QBPDFObjectStream::setDictionary(const std::shared_ptr<QBPDFObjectDictionary> &dictionary)
{
    m_dictionary = dictionary;
    if (m_dictionary)
        m_dictionary->setContainer(selfObject());
}

QBPDFSharedBytes QBPDFObjectStream::rawData() const
{
    return m_rawData;
}

void QBPDFObjectStream::setRawData(const QBPDFSharedBytes &rawData)
{
    m_rawData = rawData;
}

QBPDFObjectStream::Range QBPDFObjectStream::range() const
{
    return m_range;
}

void QBPDFObjectStream::setRange(Range range)
{
    m_range = range;
}

QByteArray QBPDFObjectStream::storedBytes() const
{
    if (!m_rawData || m_range.location >= quint64(m_rawData->size()))
        return {};
    const quint64 available = quint64(m_rawData->size()) - m_range.location;
    return m_rawData->mid(qsizetype(m_range.location), qsizetype(std::min(m_range.length, available)));
}

QBPDFDictionaryMap QBPDFObjectStream::dictionaryValue() const
{
    return m_dictionary ? m_dictionary->dictionaryValue() : QBPDFDictionaryMap();
}

QBPDFObjectPtr QBPDFObjectStream::object(const QString &key) const
{
    return m_dictionary ? m_dictionary->object(key) : nullptr;
}

void QBPDFObjectStream::setObject(const QString &key, const QBPDFObjectPtr &value)
{
    if (m_dictionary)
        m_dictionary->setObject(key, value);
}

void QBPDFObjectStream::setDocument(const std::shared_ptr<QBPDFDocument> &document)
{
    QBPDFObject::setDocument(document);
    if (m_dictionary)
        m_dictionary->setDocument(document);
}

QByteArray QBPDFObjectStream::directObject() const
{
    const QByteArray eol = endOfLine();
    QByteArray bytes = m_dictionary ? m_dictionary->directObject() : QByteArrayLiteral("<< >>");
    bytes += eol;
    bytes += "stream";
    bytes += eol;
    bytes += storedBytes();
    bytes += eol;
    bytes += "endstream";
    return bytes;
}

QBPDFObjectPtr QBPDFObjectStream::copy() const
{
    auto dictionary = m_dictionary ? std::static_pointer_cast<QBPDFObjectDictionary>(m_dictionary->copy()) : nullptr;
    if (dictionary)
        dictionary->setFlags(m_dictionary->flags());
    auto duplicate = std::make_shared<QBPDFObjectStream>(dictionary, m_rawData, m_range, document());
    copyBaseInto(*duplicate);
    if (dictionary)
        dictionary->setContainer(duplicate);
    return duplicate;
}

QString QBPDFObjectStream::valueDescription() const
{
    return m_dictionary ? m_dictionary->description() : QString();
}
