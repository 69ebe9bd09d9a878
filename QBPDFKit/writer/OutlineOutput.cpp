#include "writer/OutlineOutput.h"
#include "document/QBPDFDocumentDetail.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/navigation/QBPDFDestination.h>
#include <QBPDFKit/navigation/QBPDFOutline.h>
#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectInteger.h>
#include <QBPDFKit/objects/QBPDFObjectName.h>
#include <QBPDFKit/objects/QBPDFObjectReal.h>
#include <QBPDFKit/objects/QBPDFObjectReference.h>
#include <QBPDFKit/objects/QBPDFObjectString.h>

#include <map>

using namespace Qt::StringLiterals;

namespace qbpdf {

namespace {
// Deeper outlines are damage or loops made by editing; their deepest items are left out.
constexpr int kMaxOutlineDepth = 256;

// The action of the item's own dictionary when it goes anywhere but to a page of this document
// (a link, a named command, a script, another file): the item model follows destinations only,
// so the action is carried as it stands. An indirect action is referred to, a direct one copied.
QBPDFObjectPtr keptAction(const std::shared_ptr<QBPDFDestination> &destination)
{
    const auto source = destination ? destination->destDict() : nullptr;
    const QBPDFObjectPtr action = source ? source->dictionaryValue().value(u"A"_s) : nullptr;
    const auto resolved = action ? action->resolvedDictionary() : nullptr;
    if (!resolved || QBPDFStringValueOf(resolved->object(u"S"_s)) == u"GoTo"_s)
        return nullptr;
    return resolved->objectNumber() != 0 ? QBPDFMakeReference(resolved) : resolved->copy();
}
}

std::shared_ptr<QBPDFObjectDictionary> OutlineOutput::newDictionary()
{
    const quint32 number = qbpdf::documentDetail(*m_document).reserveObjectNumber();
    const auto dictionary = QBPDFMakeDictionaryWithID({}, qbpdf::objectHolder(m_document), number, 0);
    m_document->setObject(dictionary, number, 0);
    return std::static_pointer_cast<QBPDFObjectDictionary>(m_document->objectWithNumber(number, 0, true));
}

std::shared_ptr<QBPDFObjectDictionary> OutlineOutput::writeOutline(const std::shared_ptr<QBPDFObjectDictionary> &outlines)
{
    const auto root = m_document->outlineRoot();
    const bool hasItems = root && root->hasChildren();
    if (!hasItems && !outlines)
        return nullptr;
    const bool reusable = outlines && outlines->objectNumber() != 0 && outlines->document() == m_document;
    const auto dictionary = reusable ? outlines : newDictionary();
    dictionary->setDictionaryValue({{u"Type"_s, QBPDFMakeName(u"Outlines"_s)}});
    m_visited.clear();
    if (hasItems)
        processOutlineChildren(root, dictionary);
    return dictionary;
}

void OutlineOutput::fillItem(const std::shared_ptr<QBPDFOutline> &item, const std::shared_ptr<QBPDFObjectDictionary> &dictionary)
{
    dictionary->setObject(u"Title"_s, QBPDFMakeString(item->title()));
    const auto destination = item->destination();
    // A page of another file is no page of this one: its action says where it goes.
    const bool local = destination && destination->type() != QBPDFDestinationTypeRemotePage && destination->page();
    if (const auto array = local ? destination->pageDestination() : nullptr)
        dictionary->setObject(u"Dest"_s, array);
    else if (const QBPDFObjectPtr action = keptAction(destination))
        dictionary->setObject(u"A"_s, action);
    if (const auto color = item->color())
        dictionary->setObject(u"C"_s, QBPDFMakeArray({QBPDFMakeReal(color->red()), QBPDFMakeReal(color->green()),
                                                       QBPDFMakeReal(color->blue())}));
    if (item->flags() != 0)
        dictionary->setObject(u"F"_s, QBPDFMakeInteger(item->flags()));
}

void OutlineOutput::processOutlineChildren(const std::shared_ptr<QBPDFOutline> &item,
                                           const std::shared_ptr<QBPDFObjectDictionary> &parent, int depth)
{
    const auto parentReference = QBPDFMakeReference(parent);
    std::shared_ptr<QBPDFObjectDictionary> previous;
    for (const auto &child : item->children()) {
        // An item reached twice (a loop made by editing) is written once.
        if (!child || m_visited.contains(child.get()))
            continue;
        m_visited.insert(child.get());
        const auto dictionary = newDictionary();
        if (child->hasChildren() && depth < kMaxOutlineDepth)
            processOutlineChildren(child, dictionary, depth + 1);
        dictionary->setObject(u"Parent"_s, parentReference);
        if (previous) {
            dictionary->setObject(u"Prev"_s, QBPDFMakeReference(previous));
            previous->setObject(u"Next"_s, QBPDFMakeReference(dictionary));
        } else {
            parent->setObject(u"First"_s, QBPDFMakeReference(dictionary));
        }
        fillItem(child, dictionary);
        previous = dictionary;
    }
    if (!previous)
        return;
    parent->setObject(u"Last"_s, QBPDFMakeReference(previous));
    // A closed item counts its descendants negatively, as readers expect of a closed item.
    const qint64 visible = item->expandedChildNodes();
    parent->setObject(u"Count"_s, QBPDFMakeInteger(item->isExpanded() || depth == 0 ? visible : -visible));
}

void OutlineOutput::sortNamesDictionary(const std::shared_ptr<QBPDFObjectDictionary> &node)
{
    const auto names = node ? node->arrayFor(u"Names"_s) : nullptr;
    if (!names)
        return;
    // Keys keep their own string objects, so their bytes are written as read.
    std::map<QString, std::pair<QBPDFObjectPtr, QBPDFObjectPtr>> sorted;
    QBPDFObjectPtr key;
    for (const QBPDFObjectPtr &element : names->arrayValue()) {
        if (!element)
            return;
        if (element->objectType() == QBPDFObjectTypeString)
            key = element;
        else if (element->objectType() == QBPDFObjectTypeReference && key)
            sorted[key->stringValue()] = {key, element};
        else
            return;
    }
    QBPDFArrayList elements;
    for (const auto &[name, entry] : sorted)
        elements << entry.first << entry.second;
    node->setObject(u"Names"_s, QBPDFMakeArray(elements));
}

void OutlineOutput::rebuildParentReferencesForFolder(const std::shared_ptr<QBPDFObjectDictionary> &folder)
{
    if (!folder)
        return;
    // Depth first without recursion, each folder once: the Child and Next links of a damaged or
    // edited tree may run in circles.
    QSet<const QBPDFObjectDictionary *> visited{folder.get()};
    QList<std::shared_ptr<QBPDFObjectDictionary>> pending{folder};
    while (!pending.isEmpty()) {
        const auto parent = pending.takeLast();
        const QBPDFObjectPtr parentReference = parent->objectNumber() != 0 ? QBPDFMakeReference(parent) : nullptr;
        for (auto child = parent->dictionaryFor(u"Child"_s); child && !visited.contains(child.get());
             child = child->dictionaryFor(u"Next"_s)) {
            visited.insert(child.get());
            if (parentReference)
                child->setObject(u"Parent"_s, parentReference);
            else
                child->addEntriesFromDictionary({}, {u"Parent"_s});
            pending.append(child);
        }
    }
}

}
