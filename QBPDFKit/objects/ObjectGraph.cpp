/*
 * Walks the objects reachable from a starting one, either to duplicate them or to mark them as
 * reached. Duplication recurses with a depth limit and records numbered objects in a map, first as
 * in progress and then with their finished duplicate, which detects cycles and lets shared objects
 * be reused. Marking keeps its own stack instead and relies on the marks to stop at objects
 * already reached.
 */
#include "objects/ObjectGraph.h"

#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectReference.h>
#include <QBPDFKit/objects/QBPDFObjectStream.h>
#include <QBPDFKit/support/QBPDFException.h>
#include "support/Log.h"
#include "objects/QBPDFDocMarks.h"
#include "support/NestingGuard.h"

namespace {

using Key = std::tuple<const void *, quint32, quint32>;

// Identifies a numbered object of a document; the document's address keeps equal numbers from
// different documents apart. Direct values have no key, so they are copied anew wherever they
// occur.
std::optional<Key> keyOf(const QBPDFObjectPtr &object)
{
    const auto document = object ? object->document() : nullptr;
    if (!document || object->objectNumber() == 0)
        return std::nullopt;
    return Key{document.get(), object->generation(), object->objectNumber()};
}

// The finished duplicate the map holds for the value, when there is one.
QBPDFObjectPtr existingDuplicate(const QBPDFObjectPtr &value, const qbpdf::ObjectGraph::Duplicates &duplicates)
{
    const auto key = keyOf(value);
    const auto found = key ? duplicates.find(*key) : duplicates.end();
    return found != duplicates.end() && !found->second.inProgress ? found->second.object : nullptr;
}

bool isInProgress(const QBPDFObjectPtr &value, const qbpdf::ObjectGraph::Duplicates &duplicates)
{
    const auto key = keyOf(value);
    const auto found = key ? duplicates.find(*key) : duplicates.end();
    return found != duplicates.end() && found->second.inProgress;
}

// Returns the new duplicate first, followed by those made below it. An empty list means nothing
// new was made: the value is null, was duplicated before, or is a reference that leads to nothing.
// Callers tell these apart with existingDuplicate.
QBPDFArrayList duplicateAtDepth(const QBPDFObjectPtr &object, qbpdf::ObjectGraph::Duplicates &duplicates, int depth);

QBPDFDictionaryMap duplicateEntries(const QBPDFDictionaryMap &entries, qbpdf::ObjectGraph::Duplicates &duplicates,
                                    QBPDFArrayList &result, int depth)
{
    QBPDFDictionaryMap copied;
    // An entry that yields neither a new nor an earlier duplicate is left out, so the copy can
    // have fewer keys than the original.
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        const QBPDFArrayList list = duplicateAtDepth(it.value(), duplicates, depth);
        if (!list.isEmpty()) {
            result.append(list);
            copied.insert(it.key(), list.first());
        } else if (const auto existing = existingDuplicate(it.value(), duplicates)) {
            copied.insert(it.key(), existing);
        }
    }
    return copied;
}

// Each level below a container or reference is one deeper; a chain of references deeper than
// the limit is damage, like a cycle.
QBPDFArrayList duplicateAtDepth(const QBPDFObjectPtr &object, qbpdf::ObjectGraph::Duplicates &duplicates, int depth)
{
    QBPDFArrayList result;
    if (!object)
        return result;
    qbpdf::detail::checkNestingDepth(depth);
    const QBPDFObjectType type = object->objectType();
    const auto key = keyOf(object);
    if (key) {
        // An entry still in progress belongs to an object further up this same descent. If object
        // 5 leads to 6 and 6 refers back to 5, the walk throws here on the second arrival at 5.
        const auto found = duplicates.find(*key);
        if (found != duplicates.end() && found->second.inProgress)
            throw qbpdf::FolvexParseFailure(QStringLiteral("Circular reference to object %1 was detected").arg(object->description()));
        if (found != duplicates.end())
            return result; // the caller takes the duplicate made before
        // A reference carries the number of the object it points to and so shares its key. Marked
        // here, it would make its own target look circular one level down.
        if (type != QBPDFObjectTypeReference)
            duplicates[*key] = qbpdf::ObjectGraph::Duplicate{nullptr, true};
    }

    QBPDFObjectPtr duplicate;
    switch (type) {
    case QBPDFObjectTypeReference: {
        // A reference that resolves to nothing or to itself leaves `duplicate` null, and the
        // result stays empty.
        const QBPDFObjectPtr target = object->resolvedObject();
        const QBPDFArrayList list = target && target != object ? duplicateAtDepth(target, duplicates, depth + 1) : QBPDFArrayList();
        if (!list.isEmpty()) {
            result.append(list);
            duplicate = QBPDFMakeReference(list.first());
        }
        break;
    }
    case QBPDFObjectTypeDictionary:
        duplicate = QBPDFMakeDictionary(duplicateEntries(object->dictionaryValue(), duplicates, result, depth + 1));
        break;
    case QBPDFObjectTypeStream: {
        const auto stream = std::static_pointer_cast<QBPDFObjectStream>(object);
        const QBPDFSharedBytes raw = stream->rawData();
        // The raw bytes are passed on as stored together with the stream's range; a stream without
        // raw data gets an empty array.
        duplicate = QBPDFMakeStream(duplicateEntries(stream->dictionaryValue(), duplicates, result, depth + 1), raw ? *raw : QByteArray(),
                                    stream->range());
        break;
    }
    case QBPDFObjectTypeArray: {
        QBPDFArrayList elements;
        // Unlike a dictionary entry, an element cannot quietly be left out, because those after it
        // would move to other indexes. One that gives no duplicate therefore fails the whole
        // array.
        for (const QBPDFObjectPtr &element : object->arrayValue()) {
            const QBPDFArrayList list = duplicateAtDepth(element, duplicates, depth + 1);
            if (!list.isEmpty()) {
                result.append(list);
                elements.append(list.first());
            } else if (const auto existing = existingDuplicate(element, duplicates)) {
                elements.append(existing);
            } else if (!isInProgress(element, duplicates)) {
                throw qbpdf::FolvexParseFailure(QStringLiteral("Array element %1 could not be duplicated").arg(element ? element->description() : QString()));
            }
        }
        duplicate = QBPDFMakeArray(elements);
        break;
    }
    default:
        duplicate = object->copy();
        break;
    }
    if (duplicate) {
        // Put in front because callers take first() as the duplicate of what they passed in. An
        // array of an integer and a dictionary with one name gives array, integer, dictionary,
        // name.
        result.prepend(duplicate);
        // For a reference this replaces the entry its target has just made under the same key, so
        // a later reference to that object reuses the new reference.
        if (key)
            duplicates[*key] = qbpdf::ObjectGraph::Duplicate{duplicate, false};
    }
    return result;
}

}

// Starts with an empty map and turns a NamedException into a log line and an empty list, so no
// part of a failed duplicate is returned.
QBPDFArrayList qbpdf::ObjectGraph::duplicateSubtreeFor(const QBPDFObjectPtr &object)
{
    Duplicates duplicates;
    try {
        return duplicateSubtreeFor(object, duplicates);
    } catch (const qbpdf::NamedException &exception) {
        qbpdf::logLine(QStringLiteral("Error encountered while attempting to duplicate subtree of object %1: %2")
                     .arg(object ? object->description() : QString(), exception.reason()));
    }
    return {};
}

QBPDFArrayList qbpdf::ObjectGraph::duplicateSubtreeFor(const QBPDFObjectPtr &object, Duplicates &duplicates)
{
    // Lets exceptions through. The caller's map can carry duplicates from one call to the next, so
    // shared objects are made once; after a throw it may still hold entries in progress, which a
    // further call would take for cycles.
    return duplicateAtDepth(object, duplicates, 0);
}

// Marks go by object number alone, without generation or document. A container passed as `start`
// is not marked by being the start, only if a reference leads back to it.
void qbpdf::ObjectGraph::markSubobjects(const QBPDFObjectPtr &start, QBPDFDocMarks &marks)
{
    // Direct values have number 0 and cannot be marked, so they always pass.
    const auto unmarked = [&marks](const QBPDFObjectPtr &value) {
        return value && (value->objectNumber() == 0 || marks.isMark0ForObjectNumber(value->objectNumber()));
    };
    QBPDFArrayList pending{start};
    while (!pending.isEmpty()) {
        const QBPDFObjectPtr object = pending.takeLast();
        if (!object)
            continue;
        switch (object->objectType()) {
        case QBPDFObjectTypeArray:
            for (const QBPDFObjectPtr &element : object->arrayValue())
                if (unmarked(element))
                    pending.append(element);
            break;
        case QBPDFObjectTypeDictionary:
        case QBPDFObjectTypeStream: {
            const QBPDFDictionaryMap entries = object->dictionaryValue();
            // An entry flagged ObjectFlagNoMark is not followed from here, though its object can
            // still be reached another way.
            for (auto it = entries.begin(); it != entries.end(); ++it)
                if (it.value() && !(it.value()->flags() & qbpdf::ObjectFlagNoMark) && unmarked(it.value()))
                    pending.append(it.value());
            break;
        }
        case QBPDFObjectTypeReference: {
            const QBPDFObjectPtr target = object->resolvedObject();
            if (target && target != object && target->objectNumber() != 0 && target->document()
                && marks.isMark0ForObjectNumber(target->objectNumber())) {
                // Marked before it is queued, so a cycle ends: when A and B refer to each other,
                // the second reference to B finds it marked and is dropped. Targets of other types
                // are marked but not queued, as they have nothing below them to visit.
                marks.mark1ForObjectNumber(target->objectNumber());
                if (target->objectType() == QBPDFObjectTypeArray || target->objectType() == QBPDFObjectTypeDictionary
                    || target->objectType() == QBPDFObjectTypeStream)
                    pending.append(target);
            }
            break;
        }
        default:
            // Reached by values without subobjects; those with a number of their own are marked
            // directly.
            if (object->document() && object->objectNumber() != 0 && marks.isMark0ForObjectNumber(object->objectNumber()))
                marks.mark1ForObjectNumber(object->objectNumber());
            break;
        }
    }
}
