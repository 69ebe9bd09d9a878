#pragma once

#include <QBPDFKit/objects/QBPDFObjectTypes.h>

#include <QByteArrayView>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace qbpdf {

// An indirect object never parsed, written out as its source bytes have it: a rewrite copies it
// through instead of building its tree and serialising that again. Only plain, well-formed
// text qualifies; anything the parser would have to repair (a wrong stream length, an odd
// dictionary, unknown keywords, a reference to object 0) is left to the parser. The bytes must
// be plain: never for encrypted text, nor for output that is encrypted. One object, one thread.
class SourceObject
{
public:
    using Identity = std::pair<quint32, quint32>;

    // Scans the object whose body starts at `offset` of `data` (after "obj", or its start inside
    // an object stream when `inObjectStream`; `data` may be the handle of its text); its references are appended to `references`
    // when given. An indirect stream length is read from `holder`'s objects. None when the
    // text must be parsed instead.
    static std::optional<SourceObject> scan(const QBPDFSharedBytes &data, quint64 offset, bool inObjectStream,
                                            const std::shared_ptr<IndirectObjectHolder> &holder,
                                            std::vector<Identity> *references);
    // The source of a store entry that was never parsed (or resolved to a dictionary or array
    // whose text was never read), scanned as above; none for any other.
    static std::optional<SourceObject> ofUnparsedEntry(const QBPDFObjectPtr &entry, std::vector<Identity> *references);

    // The keyword null: such an object needs no entry.
    bool isNull() const { return m_null; }
    // A stream of the old file's layout (an object stream, a cross-reference stream).
    bool isLayoutStream() const { return m_layoutStream; }
    // "N G obj", the body, "endobj", with `eol` after each part.
    void appendIndirectObject(QByteArray &output, quint32 number, quint32 generation, QByteArrayView eol) const;
    // The same in three parts, so that the stream's data can go out from where it lies: the
    // text before the stream's data, the data (empty for an object without a stream), the text
    // after it.
    void appendHead(QByteArray &output, quint32 number, quint32 generation, QByteArrayView eol) const;
    // The head in three parts, so that the body too can go out from where it lies: "N G obj"
    // with `eol`, the body, and what comes between the body and the stream's data.
    void appendOpening(QByteArray &output, quint32 number, quint32 generation, QByteArrayView eol) const;
    QByteArrayView body() const;
    void appendAfterBody(QByteArray &output, QByteArrayView eol) const;
    QByteArrayView streamData() const;
    // The bytes streamData() lies in.
    const QBPDFSharedBytes &bytes() const { return m_data; }
    void appendTail(QByteArray &output, QByteArrayView eol) const;

private:
    SourceObject() = default;

    QBPDFSharedBytes m_data;
    qsizetype m_bodyStart = 0;
    qsizetype m_bodyEnd = 0;
    // The stream's data, when the object is a stream.
    qsizetype m_streamStart = -1;
    qsizetype m_streamLength = 0;
    bool m_null = false;
    bool m_layoutStream = false;
};

}
