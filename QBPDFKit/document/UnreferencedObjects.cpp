/*
 * Sets given objects to null when nothing leads to them. drop first has reachableNumbers walk from
 * the trailer and the page dictionaries, then goes through the document's objects and replaces
 * those that are in the given set but were not reached.
 */
#include "document/UnreferencedObjects.h"
#include "document/QBPDFDocumentDetail.h"

#include "xref/QBPDFTrailer.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectNull.h>
#include "objects/ObjectTranslation.h"
#include <QBPDFKit/page/QBPDFPage.h>

namespace qbpdf {

std::set<quint32> UnreferencedObjects::reachableNumbers()
{
    QBPDFArrayList roots;
    if (const auto trailer = qbpdf::documentDetail(m_document).trailer(); trailer && trailer->trailerDictionary())
        roots.append(trailer->trailerDictionary());
    for (const auto &page : m_document.pages()) {
        if (const auto dictionary = page->pageDictionary())
            roots.append(dictionary);
    }
    std::set<quint32> reached;
    // One table and one visited map for all roots: every object is entered once in all.
    ObjectTranslation::Table table;
    ObjectTranslation::Visited visited;
    for (const QBPDFObjectPtr &root : roots) {
        // The root's own number is entered here, apart from the objects found below it.
        reached.insert(root->objectNumber());
        const auto found = ObjectTranslation::subobjects(root, table, visited, nullptr, nullptr);
        for (const QBPDFObjectPtr &object : found.value_or(QBPDFArrayList()))
            reached.insert(object->objectNumber());
    }
    return reached;
}

void UnreferencedObjects::drop(const std::set<quint32> &numbers)
{
    if (numbers.empty())
        return;
    const std::set<quint32> reached = reachableNumbers();
    // shared_from_this throws unless a shared_ptr owns the document.
    const auto holder = qbpdf::objectHolder(m_document.shared_from_this());
    for (const QBPDFObjectPtr &entry : m_document.allObjectsSorted(false, false)) {
        const quint32 number = entry ? entry->objectNumber() : 0;
        // With numbers {5, 8} and 5 reached, only 8 becomes null. The null takes over the entry's
        // number and generation, so it replaces that very entry.
        if (numbers.contains(number) && !reached.contains(number))
            m_document.setObject(QBPDFMakeNullWithID(holder, number, entry->generation()), number, entry->generation());
    }
}

} // namespace qbpdf
