#pragma once

#include "annotations/ObjectRegistrar.h"

#include <QBPDFKit/objects/QBPDFObjectTypes.h>

#include <vector>

namespace qbpdf {

// Everything a save writes: the numbered objects of the document reached from the roots it is
// given (the catalog, the information dictionary), each once. Objects reached that have no
// number in the document (made in memory, or of another document) are numbered in the
// document first and the links to them re-pointed, so the output never refers to an object it
// does not contain. Iterative: any depth, and cycles end. One save, one thread.
class ObjectCollection
{
public:
    explicit ObjectCollection(std::shared_ptr<QBPDFDocument> document);

    // Collects `root` (when it is a numbered object of the document) and all it reaches.
    void collectFrom(const QBPDFObjectPtr &root);
    // A value to store in a container: the value itself, or a numbered reference to it when it
    // had to be numbered in the document.
    QBPDFObjectPtr numbered(const QBPDFObjectPtr &value) { return m_registrar.registered(value); }
    // The collected objects by ascending number.
    QBPDFArrayList objects() const;
    bool contains(quint32 number) const { return number < m_collected.size() && m_collected[number]; }

private:
    // Takes a numbered object of the document; true when it was not collected before.
    bool take(const QBPDFObjectPtr &object);
    // The reference's target as a numbered object of the document (numbered now when it was not).
    QBPDFObjectPtr ownTarget(const QBPDFObjectPtr &reference, QBPDFObjectPtr &replacement);
    void visitEntries(const QBPDFObjectPtr &container, QBPDFArrayList &pending);

    std::shared_ptr<QBPDFDocument> m_document;
    ObjectRegistrar m_registrar;
    std::vector<bool> m_collected;
    QBPDFArrayList m_objects;
};

}
