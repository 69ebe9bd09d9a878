#include "objects/IndirectObjectHolder.h"
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectStream.h>

void QBPDFObjectStream::updateWithData(const QByteArray &data)
{
    const auto owner = holder();
    const auto deflated = streamByDeflatingData(data, owner, objectNumber(), generation());
    updateRawData(deflated->storedBytes());
    if (const auto entries = dictionary())
        entries->addEntriesFromDictionary(deflated->dictionary()->dictionaryValue());
    if (owner && objectNumber() != 0)
        owner->setObject(selfObject(), objectNumber(), generation());
}
