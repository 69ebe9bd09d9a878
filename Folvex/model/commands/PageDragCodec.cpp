/*
 * Turns a page drag into a CBOR map with four string keys and back. encode writes the payload
 * unchecked, so one that breaks the rules is only refused when decode reads it. decode works from
 * the outer shape inward (parse, field types, process, page count, then each index) and returns
 * nothing at the first mismatch.
 */
#include "model/commands/PageDragCodec.h"

#include <QCborArray>
#include <QCborMap>
#include <QCborValue>
#include <QCoreApplication>

namespace {

const QString kToken = QStringLiteral("token");
const QString kProcess = QStringLiteral("process");
const QString kDocument = QStringLiteral("document");
const QString kPages = QStringLiteral("pages");

} // namespace

QByteArray PageDragCodec::encode(const Payload &payload)
{
    QCborArray pages;
    for (const qint64 index : payload.indexes)
        pages.append(index);
    QCborMap map;
    map.insert(kToken, payload.token);
    map.insert(kProcess, payload.processId);
    map.insert(kDocument, payload.documentId);
    map.insert(kPages, pages);
    return QCborValue(map).toCbor();
}

std::optional<PageDragCodec::Payload> PageDragCodec::decode(const QByteArray &data)
{
    QCborParserError error;
    const QCborValue value = QCborValue::fromCbor(data, &error);
    if (error.error != QCborError::NoError || !value.isMap())
        return std::nullopt;
    const QCborMap map = value.toMap();
    const QCborValue token = map.value(kToken);
    const QCborValue process = map.value(kProcess);
    const QCborValue document = map.value(kDocument);
    const QCborValue pages = map.value(kPages);
    if (!token.isByteArray() || !process.isInteger() || !document.isString() || !pages.isArray())
        return std::nullopt;
    if (process.toInteger() != QCoreApplication::applicationPid())
        return std::nullopt;
    const QCborArray array = pages.toArray();
    // The count is bounded before any index is copied; a drag of no pages is refused too.
    if (array.isEmpty() || array.size() > maximumPages)
        return std::nullopt;
    Payload payload{token.toByteArray(), process.toInteger(), document.toString(), {}};
    for (const QCborValue &page : array) {
        const qint64 index = page.toInteger(-1);
        // Strictly increasing order also rules out duplicates: 2, 5, 5 is refused at the second 5.
        // An entry that is no integer is refused as well.
        if (!page.isInteger() || index < 0 || (!payload.indexes.isEmpty() && index <= payload.indexes.last()))
            return std::nullopt;
        payload.indexes.append(index);
    }
    return payload;
}
