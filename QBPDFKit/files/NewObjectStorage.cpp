/*
 * Gives unnumbered objects a place in a document: stored puts a copy under a new number, and
 * storeDirectStreams does so for a dictionary's stream values.
 */
#include "files/NewObjectStorage.h"

#include "objects/IndirectObjectHolder.h"
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectReference.h>

namespace qbpdf {

QBPDFObjectPtr NewObjectStorage::stored(const std::shared_ptr<IndirectObjectHolder> &holder, const QBPDFObjectPtr &object)
{
    // Without a holder the object comes back still unnumbered. Otherwise callers must go on with
    // the result, as the object passed in is not the stored one.
    if (!holder || !object || object->objectNumber() != 0)
        return object;
    const quint32 number = holder->reserveObjectNumber();
    const QBPDFObjectPtr copy = object->copyWithDocument(holder, number, 0);
    holder->setObject(copy, number, 0);
    return copy;
}

void NewObjectStorage::storeDirectStreams(const std::shared_ptr<IndirectObjectHolder> &holder,
                                          const std::shared_ptr<QBPDFObjectDictionary> &dictionary)
{
    // Walks a copy of the entries, since setObject changes the dictionary during the loop.
    const QBPDFDictionaryMap entries = dictionary ? dictionary->dictionaryValue() : QBPDFDictionaryMap();
    for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
        const QBPDFObjectPtr value = it.value() ? it.value()->resolvedObject() : nullptr;
        if (value && value->objectType() == QBPDFObjectTypeStream && value->objectNumber() == 0)
            dictionary->setObject(it.key(), QBPDFMakeReference(stored(holder, value)));
    }
}

}
