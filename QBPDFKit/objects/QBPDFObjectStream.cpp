/*
 * Keeps a stream as a dictionary plus a range inside a shared buffer, and reads, replaces, copies
 * and writes those bytes. The bytes reach their plain stored form late: accessors such as rawData,
 * range and storedBytes first call decryptIfNeeded, which runs a postponed compression and then
 * decrypts at most once. Either step can replace buffer and range together, so a range fetched
 * earlier may not fit the buffer returned later. Writing encrypts again where the document asks
 * for it. The dictionary has the stream as its container, which ties the strings in it to the
 * stream's key.
 */
#include <QBPDFKit/objects/QBPDFObjectStream.h>

#include "objects/IndirectObjectHolder.h"
#include "objects/ObjectCipher.h"
#include "objects/ParseWindow.h"
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectInteger.h>
#include "support/Log.h"
#include "codecs/StreamLocator.h"

QBPDFObjectStream::QBPDFObjectStream(const std::shared_ptr<QBPDFObjectDictionary> &dictionary, const QBPDFSharedBytes &rawData,
                                     Range range, const std::shared_ptr<qbpdf::IndirectObjectHolder> &document, quint32 objectNumber,
                                     quint32 generation)
    : QBPDFObject(QBPDFObjectTypeStream, document, objectNumber, generation),
      m_dictionary(dictionary),
      m_rawData(rawData),
      m_range(range)
{
}

std::shared_ptr<QBPDFObjectStream> QBPDFObjectStream::streamAtOffset(quint64 offset, const std::shared_ptr<qbpdf::IndirectObjectHolder> &document,
                                                                     quint32 objectNumber, quint32 generation,
                                                                     const QBPDFSharedBytes &data,
                                                                     const std::shared_ptr<QBPDFObjectDictionary> &dictionary)
{
    const QBPDFObjectPtr lengthObject = dictionary->object(QStringLiteral("Length"));
    // A Length that is missing or not an integer counts as 0. It is only a hint for locate, whose
    // result becomes the range.
    const qint64 length = lengthObject && lengthObject->objectType() == QBPDFObjectTypeInteger ? lengthObject->longLongValue() : 0;
    const qbpdf::ByteRange located = qbpdf::StreamLocator::locate(qbpdf::ParseWindow::bytes(*data, qsizetype(offset)), qsizetype(offset), length);
    const Range range{quint64(located.location), quint64(located.length)};
    auto stream = std::make_shared<QBPDFObjectStream>(dictionary, data, range, document, objectNumber, generation);
    // With a document whose cipher still has decrypting to do, this stays false and
    // decryptIfNeeded does the work on first access.
    stream->m_decrypted = !document || document->objectCipher().pastDecryption();
    // Possible only now, because the container is passed as a shared pointer to the finished
    // stream.
    dictionary->setContainer(stream);
    return stream;
}

std::shared_ptr<QBPDFObjectDictionary> QBPDFObjectStream::dictionary() const
{
    return m_dictionary;
}

void QBPDFObjectStream::setDictionary(const std::shared_ptr<QBPDFObjectDictionary> &dictionary)
{
    noteChanged();
    m_dictionary = dictionary;
    // appendDirectObject writes the dictionary in place only when this stream is its container.
    if (m_dictionary)
        m_dictionary->setContainer(selfObject());
}

QBPDFSharedBytes QBPDFObjectStream::rawData() const
{
    decryptIfNeeded();
    return m_rawData;
}

// Takes the new bytes as final and plain: a postponed compression is cancelled, since it would
// overwrite them later, and the data decoded from the old bytes is dropped. The range is left
// alone, so the caller has to follow up with setRange when the size differs.
void QBPDFObjectStream::setRawData(const QBPDFSharedBytes &rawData)
{
    noteChanged();
    {
        std::lock_guard guard(m_deflateMutex);
        m_deflatePending = false;
        m_plainToDeflate.clear();
    }
    m_rawData = rawData;
    m_decrypted = true;
    std::lock_guard guard(m_decodedDataMutex);
    m_decodedData.reset();
    m_decodingFailed = false;
}

// Touches just those streams that still read from the old buffer; one that was decrypted or given
// new bytes has a buffer of its own. m_range is kept, so `fresh` must hold the stream at the same
// offsets.
void QBPDFObjectStream::replaceSourceBytes(const QBPDFSharedBytes &old, const QBPDFSharedBytes &fresh) const
{
    if (m_rawData == old)
        m_rawData = fresh;
}

QBPDFObjectStream::Range QBPDFObjectStream::range() const
{
    decryptIfNeeded();
    return m_range;
}

void QBPDFObjectStream::setRange(Range range)
{
    noteChanged();
    m_range = range;
}

// Returns a deep copy, so the result does not depend on the buffer staying alive.
QByteArray QBPDFObjectStream::storedBytes() const
{
    decryptIfNeeded();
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

void QBPDFObjectStream::setDocument(const std::shared_ptr<qbpdf::IndirectObjectHolder> &document)
{
    QBPDFObject::setDocument(document);
    if (m_dictionary)
        m_dictionary->setDocument(document);
}

QByteArray QBPDFObjectStream::directObject() const
{
    QByteArray bytes;
    appendDirectObject(bytes);
    return bytes;
}

void QBPDFObjectStream::appendDirectObject(QByteArray &output) const
{
    // Encryption below has to start from plain bytes; data still encrypted from reading would be
    // encrypted a second time.
    decryptIfNeeded();
    const QBPDFSharedBytes raw = m_rawData; // kept alive while it is written out
    const QByteArrayView stored = bytesInRange(raw, m_range);
    // Done before the dictionary is written, because Length must state the written size. Under
    // AES, 100 plain bytes would take 128: padded to 112, plus a 16-byte initialization vector.
    // `data` is a view, so `encrypted` has to live until the output is complete.
    const std::optional<QByteArray> encrypted = encryptedForWriting(stored);
    const QByteArrayView data = encrypted ? QByteArrayView(*encrypted) : stored;
    const QBPDFObjectPtr length = QBPDFMakeInteger(data.size());
    // The written strings of the dictionary, also those in its arrays, take this stream's key:
    // a dictionary standing in this stream is written as it is, any other as a copy that does.
    if (m_dictionary && m_dictionary->parentContainer() == selfObject()) {
        m_dictionary->appendDirectObjectWithEntry(output, QStringLiteral("Length"), length);
    } else {
        auto dictionary = m_dictionary ? std::static_pointer_cast<QBPDFObjectDictionary>(m_dictionary->copy())
                                       : QBPDFMakeDictionary({});
        dictionary->setContainer(selfObject());
        dictionary->setObject(QStringLiteral("Length"), length);
        dictionary->appendDirectObject(output);
    }
    const QByteArray eol = endOfLine();
    output.append(eol).append("stream\r\n").append(data).append(eol).append("endstream");
}

// The duplicate shares the immutable buffer but gets its own dictionary, whose container is set
// last, when the new stream exists. Decryption comes before construction because it can replace
// both the buffer and the range that are handed over.
QBPDFObjectPtr QBPDFObjectStream::copy() const
{
    auto dictionary = m_dictionary ? std::static_pointer_cast<QBPDFObjectDictionary>(m_dictionary->copy()) : nullptr;
    if (dictionary)
        dictionary->setFlags(m_dictionary->flags());
    decryptIfNeeded(); // a copy holds plain bytes
    auto duplicate = std::make_shared<QBPDFObjectStream>(dictionary, m_rawData, m_range, holder());
    copyBaseInto(*duplicate);
    {
        std::lock_guard guard(m_decodedDataMutex);
        duplicate->m_decodedData = m_decodedData; // decoded once, shared by the copies
        duplicate->m_decodingFailed = m_decodingFailed.load();
    }
    if (dictionary)
        dictionary->setContainer(duplicate);
    return duplicate;
}

namespace {

// The dictionary's own /Type name (a reference is not followed); empty without one.
QString directType(const std::shared_ptr<QBPDFObjectDictionary> &dictionary)
{
    const QBPDFObjectPtr typeObject = dictionary ? dictionary->dictionaryValue().value(QStringLiteral("Type")) : nullptr;
    return typeObject && typeObject->objectType() == QBPDFObjectTypeName ? typeObject->stringValue() : QString();
}

} // namespace

// Embedded files are told apart because PDF encryption can assign them a crypt filter of their
// own.
qbpdf::CipheredData qbpdf::cipheredKindOfStream(const std::shared_ptr<QBPDFObjectDictionary> &dictionary)
{
    return directType(dictionary) == u"EmbeddedFile" ? CipheredData::embeddedFile : CipheredData::stream;
}

// Asked both when reading and when writing, so a stream left plain in one direction is treated as
// plain in the other. A cross-reference stream is never encrypted in PDF, as it is needed to find
// the encryption dictionary.
bool QBPDFObjectStream::exemptFromEncryption(bool metadataLeftPlain) const
{
    const QString type = directType(m_dictionary);
    return type == u"XRef" || (type == u"Metadata" && metadataLeftPlain) || qbpdf::leftPlainByCryptFilter(m_dictionary);
}

// Brings the stored bytes into plain form, once. The postponed compression goes first because it
// fills the buffer. If the document does not decrypt at this point, the stream is not marked as
// done, so a later call tries again.
void QBPDFObjectStream::decryptIfNeeded() const
{
    deflateIfPending();
    if (m_decrypted.load(std::memory_order_acquire))
        return;
    const auto store = holder();
    if (!store || !store->objectCipher().decryptsOnRead())
        return;
    const qbpdf::ObjectCipher &cipher = store->objectCipher();
    // Before the cipher's lock: reading the dictionary may parse it, which no lock of the
    // document may be held for.
    const bool exempt = exemptFromEncryption(cipher.leavesMetadataPlain());
    const qbpdf::CipheredData kind = qbpdf::cipheredKindOfStream(m_dictionary);
    cipher.whileKeyKnown([&] {
        // Another thread may have finished while this one waited; decrypting twice would garble
        // the bytes.
        if (m_decrypted.load(std::memory_order_relaxed))
            return;
        if (!exempt) {
            // A failed decryption leaves an empty stream. Otherwise the plain bytes move to a
            // buffer of their own: a range {5000, 128} in the file that decrypts to 100 bytes
            // becomes {0, 100}.
            const QByteArray plain = cipher.decryptData(bytesInRange(m_rawData, m_range), objectNumber(), generation(), kind).value_or(QByteArray());
            m_rawData = std::make_shared<const QByteArray>(plain);
            m_range = {0, quint64(plain.size())};
        }
        // Stored last with release order, so a thread that reads true above also sees the new
        // buffer and range. Exempt streams are marked too and skip the work next time.
        m_decrypted.store(true, std::memory_order_release);
    });
}

QString QBPDFObjectStream::valueDescription() const
{
    return m_dictionary ? m_dictionary->description() : QString();
}
