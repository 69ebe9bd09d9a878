#include "writer/ObjectEmitter.h"

#include "writer/QBPDFDataWriter.h"

#include <QBPDFKit/objects/QBPDFObject.h>
#include <QBPDFKit/objects/QBPDFObjectName.h>
#include <QBPDFKit/objects/QBPDFObjectString.h>

using namespace Qt::StringLiterals;

namespace qbpdf {

namespace {
// Stands in for the set-aside string while its object is serialised.
const QString kPlainStringToken = u"FolvexPlainStringPlaceholder"_s;
}

ObjectEmitter::ObjectEmitter(QBPDFDataWriter &sink, const QByteArray &eol)
    : m_sink(sink), m_table(eol)
{
}

void ObjectEmitter::setPlainString(quint32 number, const QString &key)
{
    m_plainNumber = number;
    m_plainKey = key;
}

QByteArray ObjectEmitter::withPlainString(const QBPDFObjectPtr &object, quint64 offset)
{
    const auto container = std::dynamic_pointer_cast<QBPDFObject>(object);
    const QBPDFObjectPtr value = container ? container->dictionaryValue().value(m_plainKey) : nullptr;
    const auto string = std::dynamic_pointer_cast<QBPDFObjectString>(value);
    if (!string)
        return object->indirectObject();
    container->setObject(m_plainKey, QBPDFMakeName(kPlainStringToken));
    QByteArray bytes = object->indirectObject();
    container->setObject(m_plainKey, string);
    const QByteArray token = '/' + kPlainStringToken.toLatin1();
    const qsizetype at = bytes.indexOf(token);
    if (at < 0)
        return object->indirectObject();
    const QByteArray plain = '<' + string->stringData().toHex().toUpper() + '>';
    bytes.replace(at, token.size(), plain);
    m_placement = StringPlacement{offset + quint64(at), quint64(plain.size())};
    return bytes;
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

quint64 ObjectEmitter::appendTable(QBPDFCrossReferenceTable::Layout layout)
{
    const quint64 offset = m_sink.length();
    m_sink.appendData(m_table.text(layout));
    return offset;
}

}
