#include "writer/StoredArray.h"

#include <QBPDFKit/objects/QBPDFObjectDictionary.h>

namespace qbpdf {

QBPDFArrayList storedArrayElements(const std::shared_ptr<QBPDFObjectDictionary> &dictionary, const QString &key)
{
    QBPDFObjectPtr array;
    if (dictionary)
        dictionary->forEachEntry([&](const QString &entryKey, const QBPDFObjectPtr &value) {
            if (entryKey == key)
                array = value->objectType() == QBPDFObjectTypeReference ? value->resolvedObject() : value;
        });
    return array && array->objectType() == QBPDFObjectTypeArray ? array->arrayValue() : QBPDFArrayList();
}

}
