/*
 * Walks the object graph from given roots and gathers each object number once. With source copying
 * on, an object whose text can be had is kept as that text and searched for references; others are
 * kept as objects and their entries visited, where targets that are not the document's own and
 * streams held directly are registered and the entries re-pointed. A worklist carries the walk
 * instead of recursion, and one table of flags by number, shared by both routes and by successive
 * roots, stops cycles and duplicates. The two results are fetched separately, each sorted by
 * number.
 */
#include "writer/ObjectCollection.h"
#include "document/QBPDFDocumentDetail.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/objects/ObjectContainer.h>
#include <QBPDFKit/objects/QBPDFObject.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectStream.h>
#include <QBPDFKit/objects/QBPDFObjectReference.h>

#include <algorithm>

namespace qbpdf {

namespace {

// Other kinds hold no references, so they are collected without a visit. The object must not be
// null.
bool isContainer(const QBPDFObjectPtr &object)
{
    const QBPDFObjectType type = object->objectType();
    return type == QBPDFObjectTypeArray || type == QBPDFObjectTypeDictionary || type == QBPDFObjectTypeStream;
}

}

// Flags are indexed by number from 0, hence one more than the count: 100 objects give flags 0 to
// 100. This is a starting size, which claim() enlarges.
ObjectCollection::ObjectCollection(std::shared_ptr<QBPDFDocument> document, bool copySources)
    : m_document(std::move(document)),
      m_registrar(m_document),
      m_copySources(copySources),
      m_scans(m_document),
      m_collected(m_document->objectCount() + 1, false)
{
    // At most one source for each object: room for all at once, so a long list is never moved.
    if (m_copySources)
        m_sources.reserve(m_document->objectCount());
}

bool ObjectCollection::claim(quint32 number)
{
    // Doubling keeps repeated growth cheap, and number + 1 covers a far jump: with 101 flags,
    // number 101 makes 202 of them, number 500 makes 501.
    if (number >= m_collected.size())
        m_collected.resize(std::max<size_t>(number + 1, m_collected.size() * 2), false);
    if (m_collected[number])
        return false;
    m_collected[number] = true;
    return true;
}

// True at the first sight of a number. Callers queue an object only then, which ends the walk
// where a page names its parent and the parent its pages.
bool ObjectCollection::take(const QBPDFObjectPtr &object)
{
    if (!claim(object->objectNumber()))
        return false;
    m_objects.append(object);
    return true;
}

std::optional<SourceObject> ObjectCollection::sourceOf(SourceObject::Identity identity,
                                                       std::vector<SourceObject::Identity> &references)
{
    const size_t known = references.size();
    // An object nobody asked for is copied without an entry in the store for it.
    std::optional<SourceObject> source = m_scans.source(identity, &references);
    // The old file's layout streams are parsed to be recognised and left out.
    if (source && source->isLayoutStream()) {
        // The scan has already added this stream's references; cutting back to the former length
        // drops them and keeps those of earlier objects still waiting.
        references.resize(known);
        return std::nullopt;
    }
    return source;
}

bool ObjectCollection::takeSource(const QBPDFObjectPtr &reference, QBPDFArrayList &pending)
{
    // True means nothing is left to do for the reference, its number being collected now or
    // before; false sends the caller to the parsed object.
    const quint32 number = reference->objectNumber();
    if (!m_copySources || number == 0 || reference->document() != m_document)
        return false;
    if (contains(number))
        return true;
    std::vector<SourceObject::Identity> references;
    std::optional<SourceObject> source = sourceOf({number, reference->generation()}, references);
    if (!source)
        return false;
    // Claimed before its references are followed, so text that leads back to this object does not
    // take it twice.
    claim(number);
    m_sources.push_back({number, reference->generation(), std::move(*source)});
    // What the text refers to: more sources, or objects parsed already (or to be parsed).
    while (!references.empty()) {
        // The list grows while it is emptied, so a long chain of objects costs entries here and no
        // stack depth. The order is free, as takeSources() sorts.
        const SourceObject::Identity identity = references.back();
        references.pop_back();
        if (contains(identity.first))
            continue;
        if (std::optional<SourceObject> next = sourceOf(identity, references)) {
            claim(identity.first);
            m_sources.push_back({identity.first, identity.second, std::move(*next)});
        } else {
            // A reference by number reaches the document's own object: nothing to re-point.
            takeTarget(QBPDFMakeReferenceWithID(qbpdf::objectHolder(m_document), identity.first, identity.second), pending);
        }
    }
    return true;
}

QBPDFObjectPtr ObjectCollection::takeTarget(const QBPDFObjectPtr &reference, QBPDFArrayList &pending)
{
    // Stays null when the reference can remain as it is. A replacement is returned even if its
    // target was taken before, since every container naming that target needs re-pointing.
    QBPDFObjectPtr replacement;
    const QBPDFObjectPtr target = ownTarget(reference, replacement);
    if (target && take(target) && isContainer(target))
        pending.append(target);
    return replacement;
}

QBPDFObjectPtr ObjectCollection::visitReference(const QBPDFObjectPtr &reference, QBPDFArrayList &pending)
{
    // Copied objects keep their numbers, so the reference needs no replacement.
    if (takeSource(reference, pending))
        return nullptr;
    return takeTarget(reference, pending);
}

QBPDFObjectPtr ObjectCollection::ownTarget(const QBPDFObjectPtr &reference, QBPDFObjectPtr &replacement)
{
    const QBPDFObjectPtr target = reference->resolvedObject();
    // A reference to nothing stays as it is: readers take it for null.
    if (!target || target == reference)
        return nullptr;
    if (target->objectNumber() != 0 && target->document() == m_document)
        return target;
    // The target has no number here or belongs to another document; the container must name the
    // registered object instead, or the output would refer to a number that means something else.
    replacement = m_registrar.referenceTo(target, 0);
    return replacement ? replacement->resolvedObject() : nullptr;
}

bool ObjectCollection::takeTextReferences(const QBPDFObjectPtr &container, QBPDFArrayList &pending)
{
    const auto waiting = std::dynamic_pointer_cast<const ObjectContainer>(container);
    const std::shared_ptr<IndirectObjectHolder> holder = qbpdf::objectHolder(m_document);
    // Numbers in a text count within its own holder: "12 0 R" from another document means another
    // object.
    if (!waiting || waiting->holder() != holder)
        return false;
    std::vector<SourceObject::Identity> references;
    // No references to be had from the text: the caller queues the container and visits its
    // entries.
    if (!waiting->appendTextReferences(references))
        return false;
    // Its text lies in the document's own bytes: each reference reaches the document's own
    // object, so there is nothing to re-point, as for the references of a source.
    for (const auto &[number, generation] : references)
        visitReference(QBPDFMakeReferenceWithID(holder, number, generation), pending);
    return true;
}

void ObjectCollection::visitEntries(const QBPDFObjectPtr &container, QBPDFArrayList &pending)
{
    const auto object = std::dynamic_pointer_cast<QBPDFObject>(container);
    if (!object)
        return;
    const auto visit = [&](const QBPDFObjectPtr &value, const auto &replace) {
        if (!value)
            return;
        if (value->objectType() == QBPDFObjectTypeReference) {
            if (const QBPDFObjectPtr replacement = visitReference(value, pending))
                replace(replacement);
        } else if (value->objectType() == QBPDFObjectTypeStream && value->objectNumber() == 0) {
            // A stream cannot stand inside a container: it becomes an object of its own.
            const QBPDFObjectPtr reference = m_registrar.registered(value);
            // The registered stream is reached through this reference from now on, and is queued
            // because its dictionary may hold references too.
            replace(reference);
            if (const QBPDFObjectPtr target = reference->resolvedObject(); target && take(target))
                pending.append(target);
        } else if (isContainer(value) && value->objectNumber() == 0 && !takeTextReferences(value, pending)) {
            // A direct container has no number to claim. It is queued for what it refers to and is
            // not collected itself, being written inside its owner.
            pending.append(value);
        }
    };
    if (object->objectType() == QBPDFObjectTypeArray) {
        // The loop runs over its own copy of the list, so replacing an element in the array does
        // not disturb it.
        const QBPDFArrayList elements = object->arrayValue();
        for (qsizetype i = 0; i < elements.size(); ++i)
            visit(elements[i], [&](const QBPDFObjectPtr &replacement) { object->setObject(i, replacement); });
        return;
    }
    // A stream's references stand in its dictionary; its bytes are not searched.
    const auto dictionary = object->objectType() == QBPDFObjectTypeStream
                                ? std::static_pointer_cast<QBPDFObjectStream>(object)->dictionary()
                                : std::dynamic_pointer_cast<QBPDFObjectDictionary>(object);
    if (!dictionary)
        return;
    dictionary->forEachEntry([&](const QString &key, const QBPDFObjectPtr &value) {
        visit(value, [&](const QBPDFObjectPtr &replacement) { object->setObject(key, replacement); });
    });
}

void ObjectCollection::collectFrom(const QBPDFObjectPtr &root)
{
    if (!root)
        return;
    QBPDFArrayList pending;
    if (root->objectType() == QBPDFObjectTypeReference) {
        QBPDFObjectPtr replacement;
        if (const QBPDFObjectPtr target = ownTarget(root, replacement); target && take(target) && isContainer(target))
            pending.append(target);
    } else if (root->objectNumber() == 0 || root->document() != m_document) {
        // Such a root, for instance a dictionary made on the spot, is walked for what it reaches
        // but is not among the collected objects.
        pending.append(root);
    } else if (take(root) && isContainer(root)) {
        pending.append(root);
    }
    // Each visit may append to the list it was taken from; the walk ends when no new container
    // turns up.
    while (!pending.isEmpty())
        visitEntries(pending.takeLast(), pending);
}

std::vector<ObjectCollection::Source> ObjectCollection::takeSources()
{
    // The sources are handed over, not copied: a second call gives an empty list unless more were
    // collected in between.
    std::vector<Source> sorted = std::move(m_sources);
    m_sources.clear();
    std::sort(sorted.begin(), sorted.end(), [](const Source &a, const Source &b) { return a.number < b.number; });
    return sorted;
}

QBPDFArrayList ObjectCollection::objects() const
{
    QBPDFArrayList sorted = m_objects;
    // A copy is sorted, so collecting may go on afterwards. Numbers are unique through claim(),
    // which leaves no ties for the sort to order.
    std::sort(sorted.begin(), sorted.end(),
              [](const QBPDFObjectPtr &a, const QBPDFObjectPtr &b) { return a->objectNumber() < b->objectNumber(); });
    return sorted;
}

}
