#include "images/SubtreeCopy.h"

#include "images/DocumentStoreHost.h"

#include "objects/ObjectGraph.h"
#include <QBPDFKit/objects/QBPDFObjectReference.h>

namespace qbpdf {

namespace {

DocumentStoreHost &store()
{
    return DocumentStoreHost::installed();
}

void registerTargetsBelow(const QBPDFObjectPtr &object, const std::shared_ptr<QBPDFDocument> &document);

// A copy of a detached object registered in the document under its next number, after the
// objects it refers to (a copy shares its values, so their references already lead there).
QBPDFObjectPtr registerCopy(const QBPDFObjectPtr &object, const std::shared_ptr<QBPDFDocument> &document)
{
    registerTargetsBelow(object, document);
    const QBPDFObjectPtr copy = object->copyWithDocument(store().holder(document), store().reserveObjectNumber(*document), 0);
    store().setObject(*document, copy);
    return copy;
}

// Gives every unnumbered object that a reference below `object` leads to a number of the
// document. Duplicates made by qbpdf::ObjectGraph hold no cycles, so this ends.
void registerTargetsBelow(const QBPDFObjectPtr &object, const std::shared_ptr<QBPDFDocument> &document)
{
    switch (object->objectType()) {
    case QBPDFObjectTypeReference: {
        const QBPDFObjectPtr target = object->resolvedObject();
        if (target && target->objectNumber() == 0)
            std::static_pointer_cast<QBPDFObjectReference>(object)->setTarget(registerCopy(target, document));
        break;
    }
    case QBPDFObjectTypeDictionary:
    case QBPDFObjectTypeStream:
        for (const QBPDFObjectPtr &value : object->dictionaryValue())
            registerTargetsBelow(value, document);
        break;
    case QBPDFObjectTypeArray:
        for (const QBPDFObjectPtr &element : object->arrayValue())
            registerTargetsBelow(element, document);
        break;
    default:
        break;
    }
}

} // namespace

std::shared_ptr<QBPDFObjectReference> SubtreeCopy::intoDocument(const QBPDFObjectPtr &object,
                                                       const std::shared_ptr<QBPDFDocument> &document)
{
    const QBPDFArrayList duplicates = ObjectGraph::duplicateSubtreeFor(object);
    if (duplicates.isEmpty())
        return nullptr;
    return QBPDFMakeReference(registerCopy(duplicates.first(), document));
}

} // namespace qbpdf
