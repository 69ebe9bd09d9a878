#pragma once

#include <QtGlobal>

#include <set>

class QBPDFDocument;

namespace qbpdf {

// Drops objects that nothing uses any more, such as the copies a merge of identical resources
// left behind: of the numbers given, those that neither the trailer nor the page list reaches
// are replaced by null in the store, so no save writes them. Calling thread; nothing else may
// edit the document meanwhile.
class UnreferencedObjects
{
public:
    explicit UnreferencedObjects(QBPDFDocument &document) : m_document(document) {}

    void drop(const std::set<quint32> &numbers);

private:
    std::set<quint32> reachableNumbers();

    QBPDFDocument &m_document;
};

} // namespace qbpdf
