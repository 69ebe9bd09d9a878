#pragma once

#include <QBPDFKit/objects/QBPDFObjectTypes.h>

#include <unordered_map>

namespace qbpdf {

// Gives the objects made in memory below a value (generated appearance streams, copied
// resources: everything reached through a reference without a number, and every stream that
// stands directly in a container) numbers of `document` and registers them there, replacing
// the links to them by numbered references. Containers are fixed in place; an object reached
// twice is registered once, so shared resources stay shared and loops end.
class ObjectRegistrar
{
public:
    explicit ObjectRegistrar(std::shared_ptr<QBPDFDocument> document) : m_document(std::move(document)) {}

    // The value to store in place of `value` (the value itself unless it had to be numbered).
    QBPDFObjectPtr registered(const QBPDFObjectPtr &value, int depth = 0);
    // A numbered reference to `object`, registering it first when it has no number here.
    QBPDFObjectPtr referenceTo(const QBPDFObjectPtr &object, int depth);

private:
    void registerEntries(const QBPDFObjectPtr &value, int depth);

    std::shared_ptr<QBPDFDocument> m_document;
    // Keyed by the objects themselves, which so stay alive: the document keeps copies, and an
    // object made later at a freed one's address must not take its number.
    std::unordered_map<QBPDFObjectPtr, quint32> m_numbers;
};

}
