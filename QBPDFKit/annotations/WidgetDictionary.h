#pragma once

#include <QBPDFKit/objects/QBPDFObjectTypes.h>

namespace qbpdf {

// Whether the annotation dictionary's "Subtype" is "Widget", its #xx escapes decoded.
bool isWidgetDictionary(const std::shared_ptr<QBPDFObjectDictionary> &dictionary);

}
