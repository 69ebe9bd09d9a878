#pragma once

#include <memory>

class QBPDFDocument;
class QBPDFObjectDictionary;

namespace qbpdf {

// The catalog and first page of a document, also of one opened with its cross-reference
// chain only (no page list): signing needs no more than that.
class DocumentCatalog
{
public:
    static std::shared_ptr<QBPDFObjectDictionary> catalog(QBPDFDocument &document);
    static std::shared_ptr<QBPDFObjectDictionary> firstPage(QBPDFDocument &document);
};

}
