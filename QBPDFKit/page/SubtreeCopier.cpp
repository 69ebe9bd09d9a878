/*
 * Copies an object and all it refers to into another document. Direct values are rebuilt in place,
 * while indirect ones get a fresh number, are handed to the keep callback and are replaced by a
 * reference. The two kinds of copy call each other down the graph, passing a depth that limits the
 * recursion. The map from source to new number lasts as long as the copier, so an object reached
 * again, even in a later call, is copied once.
 */
#include "page/SubtreeCopier.h"

#include "support/NestingGuard.h"

#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectInteger.h>
#include <QBPDFKit/objects/QBPDFObjectNull.h>
#include <QBPDFKit/objects/QBPDFObjectReference.h>
#include <QBPDFKit/objects/QBPDFObjectStream.h>

#include <tuple>

using namespace Qt::StringLiterals;

namespace qbpdf {

SubtreeCopier::SubtreeCopier(std::shared_ptr<IndirectObjectHolder> target, NumberSource nextNumber, Keep keep)
    : m_target(std::move(target))
    , m_nextNumber(std::move(nextNumber))
    , m_keep(std::move(keep))
{
}

// Owner comes first because numbers are unique only within one holder: object 5 of two documents
// must give two keys. Comparing by ownership gives a strict order without looking at the objects.
bool SubtreeCopier::Source::operator<(const Source &other) const
{
    if (owner.owner_before(other.owner))
        return true;
    if (other.owner.owner_before(owner))
        return false;
    return std::tie(number, generation) < std::tie(other.number, other.generation);
}

QBPDFObjectPtr SubtreeCopier::copy(const QBPDFObjectPtr &value)
{
    return copy(value, 0);
}

// Copies the contents without giving the object itself a number or recording it. A reference back
// to it from below therefore gets a numbered copy of its own.
QBPDFObjectPtr SubtreeCopier::copyDirect(const QBPDFObjectPtr &object)
{
    return copyDirect(object, 0);
}

QBPDFObjectPtr SubtreeCopier::copy(const QBPDFObjectPtr &value, int depth)
{
    if (!value)
        return nullptr;
    // A numbered object passed by itself is treated like a reference to it, so both forms lead to
    // the same copy.
    const bool indirect = value->objectType() == QBPDFObjectTypeReference || (!value->isDirect() && value->objectNumber());
    return indirect ? copyIndirect(value, depth) : copyDirect(value, depth);
}

QBPDFObjectPtr SubtreeCopier::copyIndirect(const QBPDFObjectPtr &value, int depth)
{
    const QBPDFObjectPtr target = value->resolvedObject();
    // A reference that leads nowhere, or only to another reference, becomes null and uses up no
    // number.
    if (!target || target->objectType() == QBPDFObjectTypeReference)
        return QBPDFMakeNull();
    // A reference made from an object carries no number of its own: the object is its identity.
    const Source key = value->objectNumber()
        ? Source{std::shared_ptr<const void>(value->holder()), value->objectNumber(), value->generation()}
        : Source{std::shared_ptr<const void>(target), 0, 0};
    if (const auto found = m_numbers.find(key); found != m_numbers.end())
        return QBPDFMakeReferenceWithID(m_target, found->second, 0);
    const quint32 number = m_nextNumber();
    // The number must be recorded before the contents are copied. If object 3 has a Parent 2 whose
    // Kids lists 3, the second visit to 3 finds its number here and returns a reference; otherwise
    // the recursion would go round until the depth limit.
    m_numbers.emplace(key, number);
    const QBPDFObjectPtr copied = copyDirect(target, depth + 1);
    // Objects reached on the way down are handed over before the one that refers to them. Copies
    // have generation 0 whatever the source had, which the references above and below rely on.
    m_keep(copied->copyWithDocument(m_target, number, 0));
    return QBPDFMakeReferenceWithID(m_target, number, 0);
}

QBPDFObjectPtr SubtreeCopier::copyDirect(const QBPDFObjectPtr &object, int depth)
{
    // Steps through references count towards the depth as well as nesting, so a long chain of
    // objects cannot exhaust the stack. Whatever lies beyond the limit becomes null.
    if (depth > detail::kMaxNestingDepth)
        return QBPDFMakeNull();
    switch (object->objectType()) {
    case QBPDFObjectTypeReference:
        return copyDirect(object->resolvedObject() ? object->resolvedObject() : QBPDFMakeNull(), depth + 1);
    case QBPDFObjectTypeStream:
        return copyStream(static_cast<const QBPDFObjectStream &>(*object), depth);
    case QBPDFObjectTypeDictionary: {
        // The map is a local copy, so replacing its values leaves the source dictionary unchanged.
        QBPDFDictionaryMap entries = object->dictionaryValue();
        for (auto entry = entries.begin(); entry != entries.end(); ++entry)
            entry.value() = copy(entry.value(), depth + 1);
        return QBPDFMakeDictionaryWithDocument(entries, m_target);
    }
    case QBPDFObjectTypeArray: {
        QBPDFArrayList elements = object->arrayValue();
        for (QBPDFObjectPtr &element : elements)
            element = copy(element, depth + 1);
        return QBPDFMakeArrayWithDocument(elements, m_target);
    }
    default:
        return object->copy();
    }
}

QBPDFObjectPtr SubtreeCopier::copyStream(const QBPDFObjectStream &stream, int depth)
{
    QBPDFDictionaryMap entries = stream.dictionaryValue();
    // Removed before the loop, since copying an indirect Length would spend a number on an object
    // that nothing refers to.
    entries.remove(u"Length"_s);
    for (auto entry = entries.begin(); entry != entries.end(); ++entry)
        entry.value() = copy(entry.value(), depth + 1);
    // The bytes are passed on without decoding here, together with the remaining entries of the
    // stream's dictionary.
    const QByteArray bytes = stream.storedBytes();
    // The length is the bytes' own: an indirect Length of the source is not carried along.
    entries.insert(u"Length"_s, QBPDFMakeInteger(bytes.size()));
    return QBPDFMakeStream(entries, bytes, {0, quint64(bytes.size())});
}

} // namespace qbpdf
