/*
 * Fetches the stored entry and resolves that one object when it is a reference; a null dictionary,
 * missing key or other type yields an empty list.
 */
#include "writer/StoredArray.h"

#include <QBPDFKit/objects/QBPDFObjectDictionary.h>

namespace qbpdf {

QBPDFArrayList storedArrayElements(const std::shared_ptr<QBPDFObjectDictionary> &dictionary, const QString &key)
{
    QBPDFObjectPtr array = dictionary ? dictionary->storedObject(key) : nullptr;
    if (array && array->objectType() == QBPDFObjectTypeReference)
        array = array->resolvedObject();
    return array && array->objectType() == QBPDFObjectTypeArray ? array->arrayValue() : QBPDFArrayList();
}

}
