#pragma once

#include <QBPDFKit/objects/QBPDFObjectTypes.h>

#include <QString>

namespace qbpdf {

// The elements of the array under `key` of `dictionary` as they are stored (an indirect array
// resolved alone): looking the entry up resolves the array, which parses every object it
// lists. Empty when there is no such array.
QBPDFArrayList storedArrayElements(const std::shared_ptr<QBPDFObjectDictionary> &dictionary, const QString &key);

}
