/*
 * Tests an annotation dictionary's subtype. The entry is resolved before its type is checked, and
 * a null dictionary, a missing entry or a non-name gives false.
 */
#include "annotations/WidgetDictionary.h"

#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectName.h>

namespace qbpdf {

bool isWidgetDictionary(const std::shared_ptr<QBPDFObjectDictionary> &dictionary)
{
    const QBPDFObjectPtr subtype = dictionary ? dictionary->object(QStringLiteral("Subtype")) : nullptr;
    const auto name = std::dynamic_pointer_cast<QBPDFObjectName>(subtype ? subtype->resolvedObject() : nullptr);
    return name && name->decodedStringValue() == u"Widget";
}

}
