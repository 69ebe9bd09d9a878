/*
 * Converts between a stream's stored bytes and its decoded content. For decoding, the dictionary's
 * filters and parameters become a list of steps that FilterChain applies, and the result sits
 * behind one shared lazy object. For building, plain bytes are compressed with Flate either at
 * once or when the stored bytes are first needed, with the plain bytes serving as decoded content
 * from the start. The lazy object is guarded by m_decodedDataMutex and the postponed compression
 * by m_deflateMutex.
 */
#include <QBPDFKit/objects/QBPDFObjectStream.h>

#include "objects/IndirectObjectHolder.h"
#include "objects/ObjectCipher.h"
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectInteger.h>
#include <QBPDFKit/objects/QBPDFObjectName.h>
#include <QBPDFKit/objects/QBPDFObjectReference.h>
#include "codecs/FilterChain.h"
#include "objects/StreamInflationLimit.h"
#include <QBPDFKit/codecs/QBPDFLazyData.h>
#include "codecs/QBPDFZlib.h"
#include <QBPDFKit/objects/QBPDFObjectArray.h>

namespace {
const QString kFilter = QStringLiteral("Filter");

// Entries that are absent take the values PDF lays down, and without a dictionary the struct's own
// defaults apply. With only Predictor 12 and Columns 4 given, Colors is 1 and BitsPerComponent 8,
// so a row has 4 × 1 × 8 = 32 bits, or 4 bytes.
qbpdf::DecodeParameters decodeParameters(const QBPDFObjectPtr &value)
{
    qbpdf::DecodeParameters parameters;
    const auto entries = value ? value->asDictionary() : nullptr;
    if (!entries)
        return parameters;
    parameters.predictor = entries->integerFor(QStringLiteral("Predictor")).value_or(0);
    parameters.columns = entries->integerFor(QStringLiteral("Columns")).value_or(1);
    parameters.colors = entries->integerFor(QStringLiteral("Colors")).value_or(1);
    parameters.bitsPerComponent = entries->integerFor(QStringLiteral("BitsPerComponent")).value_or(8);
    parameters.earlyChange = entries->integerFor(QStringLiteral("EarlyChange")).value_or(1);
    // Name belongs to the Crypt filter; leftPlainByCryptFilter reads it.
    if (const auto cryptFilter = entries->nameFor(QStringLiteral("Name")))
        parameters.cryptFilter = cryptFilter->stringValue().toLatin1();
    return parameters;
}

// Lets a single filter and an array of filters be handled alike: one name becomes a list of one,
// an array gives its elements, null gives an empty list.
QList<QBPDFObjectPtr> asList(const QBPDFObjectPtr &value)
{
    const QBPDFObjectPtr resolved = value ? value->resolvedObject() : nullptr;
    if (!resolved)
        return {};
    if (resolved->objectType() == QBPDFObjectTypeArray)
        return resolved->arrayValue();
    return {resolved};
}

// The Filter entry as steps. One parameter dictionary (DecodeParms, or its inline-image
// abbreviation DP) applies to every filter; an array of them pairs each filter with its own.
QList<qbpdf::FilterStep> filterSteps(const std::shared_ptr<QBPDFObjectDictionary> &dictionary)
{
    QList<qbpdf::FilterStep> steps;
    if (!dictionary)
        return steps;
    QBPDFObjectPtr parameters = dictionary->object(QStringLiteral("DecodeParms"));
    if (!parameters)
        parameters = dictionary->object(QStringLiteral("DP"));
    const QBPDFObjectPtr resolvedParameters = parameters ? parameters->resolvedObject() : nullptr;
    const auto perFilterArray = resolvedParameters ? resolvedParameters->asArray() : nullptr;
    const QList<QBPDFObjectPtr> perFilterParameters = perFilterArray ? perFilterArray->arrayValue() : QList<QBPDFObjectPtr>();
    const QList<QBPDFObjectPtr> names = asList(dictionary->object(kFilter));
    for (qsizetype i = 0; i < names.size(); ++i) {
        // An element that is not a name still makes a step, with an empty name, so the later
        // filters stay paired with their own parameters.
        const auto name = names[i] ? names[i]->asName() : nullptr;
        const QByteArray text = name ? name->stringValue().toLatin1() : QByteArray();
        // value(i) gives null past the end, so an array shorter than the filter list is allowed.
        // For the filters [ASCII85Decode FlateDecode] with the parameters [null, Predictor 12],
        // step 0 gets the defaults and step 1 the predictor.
        steps.append({text, decodeParameters(perFilterArray ? perFilterParameters.value(i) : resolvedParameters)});
    }
    return steps;
}
}

// The Crypt filter named Identity passes data through unchanged, so exemptFromEncryption keeps
// such a stream out of both encryption and decryption.
bool qbpdf::leftPlainByCryptFilter(const std::shared_ptr<QBPDFObjectDictionary> &dictionary)
{
    // A Crypt filter stands first in the chain; the security handler decrypts before the chain runs.
    const QList<qbpdf::FilterStep> steps = filterSteps(dictionary);
    return !steps.isEmpty() && steps.first().name == "Crypt" && steps.first().parameters.cryptFilter == "Identity";
}

// Cuts the range to what the buffer holds: with 100 bytes, {90, 50} yields the last 10 and {100,
// 5} yields nothing. Comparing the length with the bytes available avoids the sum of location and
// length, which could overflow. The result is a view, so the caller must keep the buffer alive
// while using it.
QByteArrayView QBPDFObjectStream::bytesInRange(const QBPDFSharedBytes &bytes, Range range)
{
    if (!bytes || range.location >= quint64(bytes->size()))
        return {};
    const quint64 available = quint64(bytes->size()) - range.location;
    return QByteArrayView(*bytes).sliced(qsizetype(range.location), qsizetype(std::min(range.length, available)));
}

// No value means that the stored bytes are to be written as they are. The object's number and
// generation go to the cipher, so they must be the ones the stream is written under.
std::optional<QByteArray> QBPDFObjectStream::encryptedForWriting(QByteArrayView stored) const
{
    const auto store = holder();
    if (!store || !store->objectCipher().encryptsOnWrite() || exemptFromEncryption(store->objectCipher().leavesMetadataPlain()))
        return std::nullopt;
    return store->objectCipher().encryptData(stored, objectNumber(), generation(), qbpdf::cipheredKindOfStream(m_dictionary));
}

// Generator behind decodedData. A failed decode gives empty bytes; m_decodingFailed tells that
// apart from a stream that is really empty, and each run sets it anew.
QByteArray QBPDFObjectStream::decodeFilters() const
{
    const qbpdf::InflationLimit limit = m_dictionary ? qbpdf::inflationLimitFor(*m_dictionary) : qbpdf::InflationLimit{};
    decryptIfNeeded();
    const QBPDFSharedBytes raw = m_rawData; // kept alive while the filters read it
    std::optional<QByteArray> decoded = qbpdf::FilterChain::decode(bytesInRange(raw, m_range), filterSteps(m_dictionary), limit);
    m_decodingFailed = !decoded;
    return decoded.value_or(QByteArray());
}

// Hands the same lazy object to all callers until it is released or the raw data is replaced. Here
// decodeFilters is only wrapped as its generator.
std::shared_ptr<QBPDFLazyData> QBPDFObjectStream::decodedData() const
{
    std::lock_guard guard(m_decodedDataMutex);
    if (!m_decodedData) {
        // The stream owns the lazy data, so a strong pointer in the generator would make a cycle
        // and neither would be freed. If the stream is gone by the time the data is wanted, the
        // result is empty.
        std::weak_ptr<const QBPDFObjectStream> weakSelf =
            std::static_pointer_cast<const QBPDFObjectStream>(selfObject());
        m_decodedData = QBPDFLazyData::lazyDataWithGenerator([weakSelf] {
            const auto stream = weakSelf.lock();
            return stream ? stream->decodeFilters() : QByteArray();
        });
    }
    return m_decodedData;
}

// Gives up the stream's share only; whoever already holds the lazy object keeps it. The next
// decodedData call starts again from the stored bytes, which works for a postponed compression
// too, as decodeFilters completes it first.
void QBPDFObjectStream::releaseDecodedData() const
{
    std::lock_guard guard(m_decodedDataMutex);
    m_decodedData.reset();
}

bool QBPDFObjectStream::canDecodeData() const
{
    {
        std::lock_guard guard(m_decodedDataMutex);
        if (m_decodedData)
            return true;
    }
    // Asked after m_decodedDataMutex is released, because filterSteps resolves references in the
    // dictionary.
    return qbpdf::FilterChain::canDecode(filterSteps(m_dictionary));
}

// Replaces the bytes and the range together. If Length is a reference such as 8 0 R and the new
// data has 300 bytes, object 8 0 of the document becomes 300. A direct Length is not touched,
// since appendDirectObject writes the actual size anyway.
void QBPDFObjectStream::updateRawData(const QByteArray &bytes)
{
    setRawData(std::make_shared<const QByteArray>(bytes));
    setRange({0, quint64(bytes.size())});
    // Read from the map so that an indirect Length shows up as the reference, whose number is
    // needed below.
    const QBPDFObjectPtr length = m_dictionary ? m_dictionary->dictionaryValue().value(QStringLiteral("Length")) : nullptr;
    const auto document = holder();
    if (!document || !length || length->objectType() != QBPDFObjectTypeReference || length->objectNumber() == 0)
        return;
    document->setObject(QBPDFMakeIntegerWithID(bytes.size(), document, length->objectNumber(), length->generation()),
                        length->objectNumber(), length->generation());
}

// Compresses first, because the compressed size goes into the dictionary as Length.
std::shared_ptr<QBPDFObjectStream> QBPDFObjectStream::streamByDeflatingData(const QByteArray &plain,
                                                                            const std::shared_ptr<qbpdf::IndirectObjectHolder> &document,
                                                                            quint32 objectNumber, quint32 generation)
{
    const QByteArray compressed = qbpdf::deflateData(plain);
    auto stream = flateStream(plain, {{QStringLiteral("Length"), QBPDFMakeInteger(compressed.size())}}, document,
                              objectNumber, generation);
    // Set directly: setRawData would throw away the decoded data that flateStream has just filled
    // in.
    stream->m_rawData = std::make_shared<const QByteArray>(compressed);
    stream->m_range = {0, quint64(compressed.size())};
    return stream;
}

// Puts off the compression until the stored bytes are asked for. Until then the dictionary has no
// Length and the stream has no raw bytes, but decodedData already answers with the plain ones.
std::shared_ptr<QBPDFObjectStream> QBPDFObjectStream::streamDeflatingLater(const QByteArray &plain,
                                                                           const std::shared_ptr<qbpdf::IndirectObjectHolder> &document,
                                                                           quint32 objectNumber, quint32 generation)
{
    auto stream = flateStream(plain, {}, document, objectNumber, generation);
    stream->m_plainToDeflate = plain;
    stream->m_deflatePending = true;
    return stream;
}

// Performs the compression postponed by streamDeflatingLater. The first test spares finished
// streams the lock; the second catches a thread that waited while another did the work, which
// would otherwise compress the cleared, empty input.
void QBPDFObjectStream::deflateIfPending() const
{
    if (!m_deflatePending.load(std::memory_order_acquire))
        return;
    std::lock_guard guard(m_deflateMutex);
    if (!m_deflatePending.load(std::memory_order_relaxed))
        return;
    const QByteArray compressed = qbpdf::deflateData(m_plainToDeflate);
    m_rawData = std::make_shared<const QByteArray>(compressed);
    m_range = {0, quint64(compressed.size())};
    m_plainToDeflate.clear();
    // Cleared last with release order, so a thread that finds it false also sees the finished
    // buffer and range.
    m_deflatePending.store(false, std::memory_order_release);
}

// Common start of both Flate builders. The stream returned has no raw bytes, so the caller must
// either set them or mark the compression as pending. The plain bytes are stored as decoded
// content, so reading them back needs no inflating.
std::shared_ptr<QBPDFObjectStream> QBPDFObjectStream::flateStream(const QByteArray &plain, QBPDFDictionaryMap entries,
                                                                  const std::shared_ptr<qbpdf::IndirectObjectHolder> &document,
                                                                  quint32 objectNumber, quint32 generation)
{
    entries.insert(kFilter, QBPDFMakeName(QStringLiteral("FlateDecode")));
    auto dictionary = QBPDFMakeDictionaryWithDocument(entries, document);
    auto stream = std::make_shared<QBPDFObjectStream>(dictionary, nullptr, Range{}, document, objectNumber, generation);
    dictionary->setContainer(stream);
    auto decoded = std::make_shared<QBPDFLazyData>();
    decoded->setGeneratedData(plain);
    stream->m_decodedData = decoded;
    return stream;
}

// `rawData` must already be in stored form, matching any Filter in the dictionary; nothing is
// compressed here. `range` is taken as given, and bytesInRange bounds it when the bytes are read.
std::shared_ptr<QBPDFObjectStream> QBPDFMakeStreamWithID(const QBPDFDictionaryMap &dictionary, const QByteArray &rawData,
                                                         QBPDFObjectStream::Range range,
                                                         const std::shared_ptr<qbpdf::IndirectObjectHolder> &document,
                                                         quint32 objectNumber, quint32 generation)
{
    auto streamDictionary = QBPDFMakeDictionaryWithDocument(dictionary, document);
    auto stream = std::make_shared<QBPDFObjectStream>(streamDictionary, std::make_shared<const QByteArray>(rawData), range,
                                                      document, objectNumber, generation);
    streamDictionary->setContainer(stream);
    return stream;
}

// Belongs to no document and has number 0, so decryptIfNeeded and encryptedForWriting leave its
// bytes as they are.
std::shared_ptr<QBPDFObjectStream> QBPDFMakeStream(const QBPDFDictionaryMap &dictionary, const QByteArray &rawData,
                                                   QBPDFObjectStream::Range range)
{
    return QBPDFMakeStreamWithID(dictionary, rawData, range, nullptr, 0, 0);
}

std::shared_ptr<QBPDFObjectStream> QBPDFMakeStreamByDeflating(const QByteArray &plain)
{
    return QBPDFObjectStream::streamByDeflatingData(plain);
}

std::shared_ptr<QBPDFObjectStream> QBPDFMakeStreamByDeflatingWithID(const QByteArray &plain,
                                                                    const std::shared_ptr<qbpdf::IndirectObjectHolder> &document,
                                                                    quint32 objectNumber, quint32 generation)
{
    return QBPDFObjectStream::streamByDeflatingData(plain, document, objectNumber, generation);
}
