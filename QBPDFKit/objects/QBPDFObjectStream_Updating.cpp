/*
 * Replaces a stream's content: the new data is deflated into a temporary stream, whose stored
 * bytes and dictionary entries this stream then takes over.
 */
#include "objects/IndirectObjectHolder.h"
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectStream.h>

void QBPDFObjectStream::updateEncodedData(const QByteArray &bytes, const QBPDFDictionaryMap &encoding)
{
    if (const auto entries = dictionary()) {
        entries->addEntriesFromDictionary({}, {QStringLiteral("Filter"), QStringLiteral("DecodeParms"), QStringLiteral("DP")});
        entries->addEntriesFromDictionary(encoding);
    }
    updateRawData(bytes);
}

void QBPDFObjectStream::updateWithData(const QByteArray &data)
{
    const auto owner = holder();
    const auto deflated = streamByDeflatingData(data, owner, objectNumber(), generation());
    updateEncodedData(deflated->storedBytes(), deflated->dictionary()->dictionaryValue());
    // Only a numbered stream with a holder is set there again; a direct one has no number to be
    // stored under.
    if (owner && objectNumber() != 0)
        owner->setObject(selfObject(), objectNumber(), generation());
}
