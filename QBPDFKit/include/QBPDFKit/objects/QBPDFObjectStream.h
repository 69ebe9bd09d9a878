#pragma once

#include <QBPDFKit/support/QBPDFKitExport.h>

#include <QBPDFKit/objects/QBPDFObject.h>

#include <atomic>
#include <mutex>
#include <optional>

class QBPDFLazyData;

// A PDF stream (type code 9): a stream dictionary plus the location of the stream's bytes as
// they are stored (still filtered, and encrypted in an encrypted document).
//
// The lexer makes one when "stream" follows a dictionary; code that builds content makes one
// from filtered bytes or by deflating plain bytes. A stream read from a file shares the
// document's bytes and only records where its own lie (range()). Its decoded data is
// produced once, on first request, through the filter chain (QBPDFKit/streams/, in
// QBPDFObjectStream_Decoding.cpp). A stream read from an encrypted document is decrypted once,
// before its filters, on first use of its bytes (encryption status 1); under status 2 it is
// written encrypted with its object key. Cross-reference streams, and metadata streams of a
// document that leaves metadata in the clear, are neither.
class QBPDFKIT_EXPORT QBPDFObjectStream : public QBPDFObject
{
public:
    static const char *staticClassName() { return "QBPDFObjectStream"; }
    // Location of the stream's bytes inside rawData().
    struct Range
    {
        quint64 location = 0;
        quint64 length = 0;
        bool operator==(const Range &) const = default;
    };

    // Use streamAtOffset or the stream layer's constructors; objects live in std::shared_ptr.
    QBPDFObjectStream(const std::shared_ptr<QBPDFObjectDictionary> &dictionary, const QBPDFSharedBytes &rawData, Range range,
                      const std::shared_ptr<qbpdf::IndirectObjectHolder> &document = nullptr, quint32 objectNumber = 0,
                      quint32 generation = 0);
    // The lexer's entry: `offset` is the keyword "stream" in `data`, which holds the stream's
    // bytes after its end of line; the extent comes from Length, or from "endstream" when
    // Length is wrong (both logged).
    static std::shared_ptr<QBPDFObjectStream> streamAtOffset(quint64 offset, const std::shared_ptr<qbpdf::IndirectObjectHolder> &document,
                                                             quint32 objectNumber, quint32 generation,
                                                             const QBPDFSharedBytes &data,
                                                             const std::shared_ptr<QBPDFObjectDictionary> &dictionary);

    std::shared_ptr<QBPDFObjectDictionary> dictionary() const;
    void setDictionary(const std::shared_ptr<QBPDFObjectDictionary> &dictionary);
    QBPDFSharedBytes rawData() const;
    void setRawData(const QBPDFSharedBytes &rawData);
    // Reads its stored bytes from `fresh` when it reads them from `old`, which `fresh` begins
    // with; nothing else changes (decryption, decoded bytes). Only while the document's bytes
    // are replaced, when nothing else reads the stream.
    void replaceSourceBytes(const QBPDFSharedBytes &old, const QBPDFSharedBytes &fresh) const;
    Range range() const;
    void setRange(Range range);
    // Where the stored bytes were found in the source, without decrypting them.
    Range locatedRange() const
    {
        deflateIfPending();
        return m_range;
    }
    // The stored bytes: range() of rawData(), bounded by the buffer.
    QByteArray storedBytes() const;

    // A stream whose stored bytes are the zlib compression of `plain` (Filter FlateDecode,
    // Length set); its decoded data is `plain` without inflating again.
    static std::shared_ptr<QBPDFObjectStream> streamByDeflatingData(const QByteArray &plain,
                                                                    const std::shared_ptr<qbpdf::IndirectObjectHolder> &document = nullptr,
                                                                    quint32 objectNumber = 0, quint32 generation = 0);
    // The same, but compressed only when its stored bytes are first needed (written, copied or
    // read), on whichever thread needs them; its Length is the one writing gives. For content
    // written again on every edit, where most versions are never written out.
    static std::shared_ptr<QBPDFObjectStream> streamDeflatingLater(const QByteArray &plain,
                                                                   const std::shared_ptr<qbpdf::IndirectObjectHolder> &document,
                                                                   quint32 objectNumber, quint32 generation);
    // The decoded bytes, produced by the filter chain on the first data() and kept; replacing
    // the stored bytes discards them. Undecodable data gives empty bytes and its log line.
    // Any thread; never throws.
    std::shared_ptr<QBPDFLazyData> decodedData() const;
    // Lets the kept decoded bytes go (whoever holds them keeps theirs); the next decodedData()
    // decodes the stored bytes again. Any thread.
    void releaseDecodedData() const;
    // Whether every filter in Filter is one the engine decodes (or decoding already happened).
    bool canDecodeData() const;
    // Whether the last decoding gave nothing because a filter failed or is unknown: the empty
    // decoded data is a loss, not empty content. Known once decodedData()->data() has run.
    // Any thread.
    bool decodingFailed() const { return m_decodingFailed; }
    // Replaces the stored bytes by the whole of `bytes`; an indirect Length is replaced in the
    // store by the new length (a direct one is left: writing always writes the true length).
    void updateRawData(const QByteArray &bytes);
    // Replaces the stored bytes by `bytes`, encoded as the entries of `encoding` say (Filter,
    // DecodeParms, Length; no Filter for plain bytes): the old Filter, DecodeParms and DP go,
    // since they described the old bytes. Every other entry stays.
    // Main thread, like the edit that calls it.
    void updateEncodedData(const QByteArray &bytes, const QBPDFDictionaryMap &encoding);
    // Makes the plain bytes the stream's content, Flate-compressed (updateEncodedData), and
    // stores an indirect stream again under its number. Main thread, like the edit that calls it.
    void updateWithData(const QByteArray &data);

    QBPDFDictionaryMap dictionaryValue() const override;
    QBPDFObjectPtr object(const QString &key) const override;
    using QBPDFObject::object;
    void setObject(const QString &key, const QBPDFObjectPtr &value) override;
    using QBPDFObject::setObject;
    void setDocument(const std::shared_ptr<qbpdf::IndirectObjectHolder> &document) override;

    // The dictionary with the written Length, the document's end of line, "stream" CR LF,
    // the bytes, the end of line and "endstream".
    QByteArray directObject() const override;
    void appendDirectObject(QByteArray &output) const override;
    QBPDFObjectPtr copy() const override;

protected:
    const char *className() const override { return staticClassName(); }
    QString valueDescription() const override;

private:
    // The bytes of `range` in `bytes`, cut at their end.
    static QByteArrayView bytesInRange(const QBPDFSharedBytes &bytes, Range range);
    // The stored bytes encrypted for writing; nothing when they are written as they are.
    std::optional<QByteArray> encryptedForWriting(QByteArrayView stored) const;
    QByteArray decodeFilters() const;
    // Replaces the stored bytes by their decryption once, under the cipher's lock.
    void decryptIfNeeded() const;
    // A Flate stream of `entries` whose decoded data is `plain`, without stored bytes yet.
    static std::shared_ptr<QBPDFObjectStream> flateStream(const QByteArray &plain, QBPDFDictionaryMap entries,
                                                          const std::shared_ptr<qbpdf::IndirectObjectHolder> &document,
                                                          quint32 objectNumber, quint32 generation);
    // Compresses the bytes streamDeflatingLater left, once, under its own lock.
    void deflateIfPending() const;
    // Cross-reference streams are never encrypted, metadata streams when the document leaves
    // its metadata plain, streams whose own crypt filter is Identity never.
    bool exemptFromEncryption(bool metadataLeftPlain) const;

    std::shared_ptr<QBPDFObjectDictionary> m_dictionary;
    mutable QBPDFSharedBytes m_rawData;
    mutable Range m_range;
    mutable std::atomic<bool> m_decrypted{true};
    mutable std::mutex m_decodedDataMutex;
    mutable std::shared_ptr<QBPDFLazyData> m_decodedData;
    mutable std::atomic<bool> m_decodingFailed{false};
    mutable std::atomic<bool> m_deflatePending{false};
    mutable std::mutex m_deflateMutex;
    mutable QByteArray m_plainToDeflate;
};

// A direct stream of `dictionary` (bound to no document) over already filtered bytes.
QBPDFKIT_EXPORT std::shared_ptr<QBPDFObjectStream> QBPDFMakeStream(const QBPDFDictionaryMap &dictionary, const QByteArray &rawData,
                                                   QBPDFObjectStream::Range range);
// The same, bound to the document under a number and generation (the caller registers it).
QBPDFKIT_EXPORT std::shared_ptr<QBPDFObjectStream> QBPDFMakeStreamWithID(const QBPDFDictionaryMap &dictionary, const QByteArray &rawData,
                                                         QBPDFObjectStream::Range range,
                                                         const std::shared_ptr<qbpdf::IndirectObjectHolder> &document,
                                                         quint32 objectNumber, quint32 generation);
QBPDFKIT_EXPORT std::shared_ptr<QBPDFObjectStream> QBPDFMakeStreamByDeflating(const QByteArray &plain);
QBPDFKIT_EXPORT std::shared_ptr<QBPDFObjectStream> QBPDFMakeStreamByDeflatingWithID(const QByteArray &plain,
                                                                    const std::shared_ptr<qbpdf::IndirectObjectHolder> &document,
                                                                    quint32 objectNumber, quint32 generation);
