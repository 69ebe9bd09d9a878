/*
 * Puts an object back into its document's store under its own number and generation, unless the
 * store already answers with that same object.
 */
#include "writer/StoreAdoption.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/objects/QBPDFObject.h>

namespace qbpdf {

void adoptIntoStore(const std::shared_ptr<QBPDFDocument> &document, const QBPDFObjectPtr &object)
{
    // Number 0 marks an object without an entry of its own.
    if (!object || object->objectNumber() == 0 || object->document() != document)
        return;
    if (document->objectWithNumber(object->objectNumber(), object->generation(), true) != object)
        document->setObject(object, object->objectNumber(), object->generation());
}

}
