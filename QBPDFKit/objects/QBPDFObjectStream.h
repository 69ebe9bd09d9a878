#pragma once

#include "objects/QBPDFObject.h"

// A PDF stream (type code 9): a stream dictionary plus the location of the stream's bytes as
// they are stored (still filtered, and encrypted in an encrypted document).
//
// This class is the object model's side of streams: the lexer makes one when "stream"
// follows a dictionary, and it can write itself back with its stored bytes. Decoding
// (filters, decryption, lazy decoded data) and building streams from plain bytes belong to
// the stream layer in QBPDFKit/streams/, which extends this class. The seam for it:
// dictionary(), rawData() (the whole buffer) with range(), and setRawData()/setRange().
class QBPDFObjectStream : public QBPDFObject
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
                      const std::shared_ptr<QBPDFDocument> &document = nullptr, quint32 objectNumber = 0,
                      quint32 generation = 0);
    // The lexer's entry: `offset` is the keyword "stream" in `data`, which holds the stream's
    // bytes after its end of line; the extent comes from Length, or from "endstream" when
    // Length is wrong (both logged).
    static std::shared_ptr<QBPDFObjectStream> streamAtOffset(quint64 offset, const std::shared_ptr<QBPDFDocument> &document,
                                                             quint32 objectNumber, quint32 generation,
                                                             const QBPDFSharedBytes &data,
                                                             const std::shared_ptr<QBPDFObjectDictionary> &dictionary);

    std::shared_ptr<QBPDFObjectDictionary> dictionary() const;
    void setDictionary(const std::shared_ptr<QBPDFObjectDictionary> &dictionary);
    QBPDFSharedBytes rawData() const;
    void setRawData(const QBPDFSharedBytes &rawData);
    Range range() const;
    void setRange(Range range);
    // The stored bytes: range() of rawData(), bounded by the buffer.
    QByteArray storedBytes() const;

    QBPDFDictionaryMap dictionaryValue() const override;
    QBPDFObjectPtr object(const QString &key) const override;
    using QBPDFObject::object;
    void setObject(const QString &key, const QBPDFObjectPtr &value) override;
    using QBPDFObject::setObject;
    void setDocument(const std::shared_ptr<QBPDFDocument> &document) override;

    // The dictionary, "stream", the stored bytes and "endstream", lines ended with the
    // document's end of line.
    QByteArray directObject() const override;
    QBPDFObjectPtr copy() const override;

protected:
    const char *className() const override { return staticClassName(); }
    QString valueDescription() const override;

private:
    std::shared_ptr<QBPDFObjectDictionary> m_dictionary;
    QBPDFSharedBytes m_rawData;
    Range m_range;
};
