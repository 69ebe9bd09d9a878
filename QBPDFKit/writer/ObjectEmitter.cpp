#include "writer/ObjectEmitter.h"

#include "writer/QBPDFDataWriter.h"

#include <QBPDFKit/objects/QBPDFObject.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectName.h>
#include <QBPDFKit/objects/QBPDFObjectString.h>

#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;

namespace qbpdf {

namespace {
// Bodies of copied objects from this size on are handed to the sink as views of their bytes.
constexpr qsizetype kSharedBodySize = 256;

// Stand in for the set-aside string and the recorded entry while their object is serialised.
const QString kPlainStringToken = u"FolvexPlainStringPlaceholder"_s;
const QString kEntryToken = u"FolvexRecordedEntryPlaceholder"_s;

// A stand-in name in the serialised object, the text that replaces it and where to record it.
struct StandIn
{
    qsizetype at;
    QByteArray token;
    QByteArray text;
    std::optional<StringPlacement> *placement;
};

// `bytes`, written at `offset`, with each stand-in's token replaced by its text and its place
// recorded; none when a token is missing. Replaced in the order they stand, so each recorded
// offset is the final one.
std::optional<QByteArray> putBack(const QByteArray &bytes, std::vector<StandIn> standIns, quint64 offset)
{
    for (StandIn &standIn : standIns) {
        standIn.at = bytes.indexOf(standIn.token);
        if (standIn.at < 0)
            return std::nullopt;
    }
    std::sort(standIns.begin(), standIns.end(), [](const StandIn &a, const StandIn &b) { return a.at < b.at; });
    QByteArray output;
    qsizetype copied = 0;
    for (const StandIn &standIn : standIns) {
        output += QByteArrayView(bytes).sliced(copied, standIn.at - copied);
        *standIn.placement = StringPlacement{offset + quint64(output.size()), quint64(standIn.text.size())};
        output += standIn.text;
        copied = standIn.at + standIn.token.size();
    }
    output += QByteArrayView(bytes).sliced(copied);
    return output;
}
}

ObjectEmitter::ObjectEmitter(QBPDFDataWriter &sink, const QByteArray &eol)
    : m_sink(sink), m_eol(eol), m_table(eol)
{
}

void ObjectEmitter::setPlainString(PlainStringRecord &record)
{
    m_plain = &record;
    m_plainNumber = record.holder ? record.holder->objectNumber() : 0;
}

QByteArray ObjectEmitter::withPlainString(const QBPDFObjectPtr &object, quint64 offset)
{
    const auto container = std::dynamic_pointer_cast<QBPDFObject>(object);
    const QString &key = m_plain->key;
    const QString &entryKey = m_plain->entryKey;
    const QBPDFObjectPtr value = container ? container->dictionaryValue().value(key) : nullptr;
    const auto string = std::dynamic_pointer_cast<QBPDFObjectString>(value);
    if (!string)
        return object->indirectObject();
    const QBPDFObjectPtr entry = entryKey.isEmpty() ? nullptr : container->dictionaryValue().value(entryKey);
    container->setObject(key, QBPDFMakeName(kPlainStringToken));
    if (entry)
        container->setObject(entryKey, QBPDFMakeName(kEntryToken));
    const QByteArray bytes = object->indirectObject();
    container->setObject(key, string);
    if (entry)
        container->setObject(entryKey, entry);

    std::vector<StandIn> standIns = {{0, '/' + kPlainStringToken.toLatin1(), '<' + string->stringData().toHex().toUpper() + '>', &m_plain->placement}};
    if (entry)
        standIns.push_back({0, '/' + kEntryToken.toLatin1(), entry->directObject(), &m_plain->entryPlacement});
    const std::optional<QByteArray> output = putBack(bytes, std::move(standIns), offset);
    return output ? *output : object->indirectObject();
}

void ObjectEmitter::append(const QBPDFObjectPtr &object)
{
    const quint64 offset = m_sink.length();
    m_table.addObject(object->objectNumber(), object->generation(), offset, object->objectType() != QBPDFObjectTypeUnknown);
    if (m_plainNumber != 0 && object->objectNumber() == m_plainNumber) {
        m_sink.appendData(withPlainString(object, offset));
        return;
    }
    // One buffer for every object: no allocation per object once it has grown.
    m_buffer.truncate(0);
    object->appendIndirectObject(m_buffer);
    m_sink.appendData(m_buffer);
}

void ObjectEmitter::append(quint32 number, quint32 generation, bool listed, QByteArrayView serialised)
{
    m_table.addObject(number, generation, m_sink.length(), listed);
    m_sink.appendData(serialised);
}

void ObjectEmitter::append(quint32 number, quint32 generation, const SourceObject &source)
{
    m_table.addObject(number, generation, m_sink.length(), true);
    m_buffer.truncate(0);
    source.appendOpening(m_buffer, number, generation, m_eol);
    // A long body goes to the sink from the source bytes, not through the buffer: a sink that
    // keeps views of them copies it later, elsewhere. A short one costs less copied.
    if (const QByteArrayView body = source.body(); body.size() >= kSharedBodySize) {
        m_sink.appendData(m_buffer);
        m_sink.appendShared(source.bytes(), body);
        m_buffer.truncate(0);
    } else {
        m_buffer.append(body);
    }
    source.appendAfterBody(m_buffer, m_eol);
    // So does a stream's data.
    if (const QByteArrayView data = source.streamData(); !data.isEmpty()) {
        m_sink.appendData(m_buffer);
        m_sink.appendShared(source.bytes(), data);
        m_buffer.truncate(0);
    }
    source.appendTail(m_buffer, m_eol);
    m_sink.appendData(m_buffer);
}

quint64 ObjectEmitter::appendTable(CrossReferenceTable::Layout layout)
{
    const quint64 offset = m_sink.length();
    m_sink.appendData(m_table.text(layout));
    return offset;
}

}
