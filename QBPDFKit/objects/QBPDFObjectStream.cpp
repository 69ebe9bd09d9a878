#include "objects/QBPDFObjectStream.h"

#include "objects/QBPDFObjectDictionary.h"
#include "objects/QBPDFObjectInteger.h"
#include "streams/QBPDFStreamLocator.h"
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

std::shared_ptr<QBPDFObjectStream> QBPDFObjectStream::streamAtOffset(quint64 offset, const std::shared_ptr<QBPDFDocument> &document,
                                                                     quint32 objectNumber, quint32 generation,
                                                                     const QBPDFSharedBytes &data,
                                                                     const std::shared_ptr<QBPDFObjectDictionary> &dictionary)
{
    const QBPDFObjectPtr lengthObject = dictionary->object(QStringLiteral("Length"));
    const qint64 length = lengthObject && lengthObject->objectType() == QBPDFObjectTypeInteger ? lengthObject->longLongValue() : 0;
    const QBPDFByteRange located = QBPDFStreamLocator::locate(*data, qsizetype(offset), length);
    const Range range{quint64(located.location), quint64(located.length)};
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
    std::lock_guard guard(m_decodedDataMutex);
    m_decodedData.reset();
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
    return bytesInRange(m_rawData, m_range).toByteArray();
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
    const QByteArray data = bytesForWriting();
    auto dictionary = m_dictionary ? std::static_pointer_cast<QBPDFObjectDictionary>(m_dictionary->copy())
                                   : QBPDFMakeDictionary({});
    dictionary->setObject(QStringLiteral("Length"), QBPDFMakeInteger(data.size()));
    const QByteArray head = dictionary->directObject();
    const QByteArray eol = endOfLine();
    constexpr QByteArrayView kStream = "stream\r\n";
    constexpr QByteArrayView kEndstream = "endstream";
    // Built in one buffer: stream data can be large.
    QByteArray bytes;
    bytes.reserve(head.size() + 2 * eol.size() + kStream.size() + data.size() + kEndstream.size());
    bytes.append(head).append(eol).append(kStream).append(data).append(eol).append(kEndstream);
    return bytes;
}

QBPDFObjectPtr QBPDFObjectStream::copy() const
{
    auto dictionary = m_dictionary ? std::static_pointer_cast<QBPDFObjectDictionary>(m_dictionary->copy()) : nullptr;
    if (dictionary)
        dictionary->setFlags(m_dictionary->flags());
    auto duplicate = std::make_shared<QBPDFObjectStream>(dictionary, m_rawData, m_range, document());
    copyBaseInto(*duplicate);
    {
        std::lock_guard guard(m_decodedDataMutex);
        duplicate->m_decodedData = m_decodedData; // decoded once, shared by the copies
    }
    if (dictionary)
        dictionary->setContainer(duplicate);
    return duplicate;
}

QString QBPDFObjectStream::valueDescription() const
{
    return m_dictionary ? m_dictionary->description() : QString();
}
