#pragma once

#include <QBPDFKit/objects/QBPDFObjectTypes.h>

namespace qbpdf {

// Makes `object`, a numbered object of `document` held by a model object (a page, an
// annotation, a field), the document's own entry under its number, so that every reference to
// that number reaches the object the save writes (after a re-read the store may hold another).
void adoptIntoStore(const std::shared_ptr<QBPDFDocument> &document, const QBPDFObjectPtr &object);

}
