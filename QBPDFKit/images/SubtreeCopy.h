#pragma once

#include <QBPDFKit/objects/QBPDFObjectTypes.h>

#include <memory>

class QBPDFObjectReference;

namespace qbpdf {

// Copies an object with everything below it into a document's store, every copied indirect
// object under a new number of that document.
class SubtreeCopy
{
public:
    // A reference to the stored copy; none when the object cannot be duplicated (a cycle).
    static std::shared_ptr<QBPDFObjectReference> intoDocument(const QBPDFObjectPtr &object,
                                                              const std::shared_ptr<QBPDFDocument> &document);
};

} // namespace qbpdf
