/*
 * Edits object graphs reachable from given roots. The removal walk and the replacement walk each
 * pop objects from their own pending list, gather the changes to one container in a ContainerEdit,
 * apply them, and push what is to be walked next. They recognise visited objects differently:
 * removal by number and generation through Entered, replacement by address. Replacement matches
 * references by the target they resolve to, through ReplacementLookup; replaceReference does no
 * walk and compares within a single container.
 */
#include "objects/ReferenceWalks.h"

#include <QBPDFKit/objects/QBPDFObject.h>
#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include <QBPDFKit/objects/QBPDFObjectReference.h>
#include "objects/ContainerEdit.h"

#include <set>
#include <unordered_map>

namespace {

bool leadsUpTheTree(const QString &key)
{
    return key == u"P" || key == u"Parent" || key == u"Popup";
}

// Null counts as no container. Neither does a reference count as one, so it has to be resolved
// before the test.
bool isContainer(const QBPDFObjectPtr &object)
{
    const QBPDFObjectType type = object ? object->objectType() : QBPDFObjectTypeUnknown;
    return type == QBPDFObjectTypeArray || type == QBPDFObjectTypeDictionary || type == QBPDFObjectTypeStream;
}

std::shared_ptr<QBPDFObject> asObject(const QBPDFObjectPtr &object)
{
    return std::dynamic_pointer_cast<QBPDFObject>(object);
}

// The indirect objects met so far, by number and generation.
class Entered
{
public:
    // False when the object was entered before; numbered non-references are entered now.
    bool enter(const QBPDFObjectPtr &object)
    {
        const quint32 number = object->objectNumber();
        // Direct objects share the number 0 and cannot be told apart by it, so they pass each
        // time.
        if (number == 0)
            return true;
        const std::pair key{number, object->generation()};
        if (m_entered.contains(key))
            return false;
        // A reference carries its target's number; recording it would make the target look visited
        // when it is popped next. So reference 7 0 passes unrecorded, target 7 0 is recorded, and
        // a later reference 7 0 is refused.
        if (object->objectType() != QBPDFObjectTypeReference)
            m_entered.insert(key);
        return true;
    }

private:
    std::set<std::pair<quint32, quint32>> m_entered;
};

// The replacement for references resolving to the same target, by the target's identity.
class ReplacementLookup
{
public:
    explicit ReplacementLookup(const qbpdf::ReferenceWalks::Replacements &replacements)
    {
        // Pairs with a missing key, target or replacement are skipped. For two keys with the same
        // target the first wins, as emplace does not overwrite.
        for (const auto &[key, replacement] : replacements) {
            const QBPDFObjectPtr target = key ? key->resolvedObject() : nullptr;
            if (target && replacement)
                m_byTarget.emplace(target.get(), std::pair{target, replacement});
        }
    }
    // The different reference `value` is to become, or nothing.
    QBPDFObjectPtr replacementFor(const QBPDFObjectPtr &value) const
    {
        if (!value || value->objectType() != QBPDFObjectTypeReference)
            return nullptr;
        const QBPDFObjectPtr target = value->resolvedObject();
        const auto found = target ? m_byTarget.find(target.get()) : m_byTarget.end();
        if (found == m_byTarget.end())
            return nullptr;
        // A replacement equal to the reference counts as none, so the walk follows that reference
        // instead. Otherwise each place gets a copy of its own.
        const auto replacement = asObject(found->second.second);
        return replacement && !replacement->isEqual(value) ? replacement->copy() : nullptr;
    }

private:
    // The stored target keeps its object alive, so the address used as key cannot pass to another
    // object.
    std::unordered_map<const void *, std::pair<QBPDFObjectPtr, QBPDFObjectPtr>> m_byTarget;
};

}

void qbpdf::ReferenceWalks::removeReferencesToObjectsPassing(const QBPDFObjectPtr &root, const EntryTest &test)
{
    Entered entered;
    QBPDFArrayList pending{root};
    while (!pending.isEmpty()) {
        const QBPDFObjectPtr object = pending.takeLast();
        if (!object || !entered.enter(object))
            continue;
        switch (object->objectType()) {
        case QBPDFObjectTypeReference: {
            const QBPDFObjectPtr target = object->resolvedObject();
            if (target && target != object)
                pending.append(target);
            break;
        }
        case QBPDFObjectTypeArray:
            for (const QBPDFObjectPtr &element : object->arrayValue())
                pending.append(element);
            break;
        case QBPDFObjectTypeDictionary:
        case QBPDFObjectTypeStream: {
            qbpdf::ContainerEdit edit(object);
            const QBPDFDictionaryMap entries = object->dictionaryValue();
            for (auto it = entries.begin(); it != entries.end(); ++it) {
                if (!it.value())
                    continue;
                // A removed entry is not pushed, so what it led to is walked only if another path
                // reaches it.
                if (test(it.key(), it.value()))
                    edit.setEntry(it.key(), nullptr);
                else if (!leadsUpTheTree(it.key()))
                    pending.append(it.value());
            }
            edit.apply();
            break;
        }
        default:
            break;
        }
    }
}

QSet<quint32> qbpdf::ReferenceWalks::replaceReferencesWith(const QBPDFObjectPtr &root, const Replacements &replacements)
{
    return replaceReferencesWith(QBPDFArrayList{root}, replacements);
}

QSet<quint32> qbpdf::ReferenceWalks::replaceReferencesWith(const QBPDFArrayList &roots, const Replacements &replacements)
{
    const ReplacementLookup lookup(replacements);
    QSet<quint32> replaced;
    // Addresses identify direct containers as well, which have no number.
    std::set<const void *> entered;
    QBPDFArrayList pending = roots;
    while (!pending.isEmpty()) {
        QBPDFObjectPtr object = pending.takeLast();
        // References are resolved here, both for roots and for those pushed by `visit`, so the
        // walk enters the target.
        if (object && object->objectType() == QBPDFObjectTypeReference)
            object = object->resolvedObject();
        if (!isContainer(object) || !entered.insert(object.get()).second)
            continue;
        qbpdf::ContainerEdit edit(object);
        // Direct containers are walked too: references inside a page's direct /Resources or
        // /Annots are as much below it as those in indirect ones.
        const auto visit = [&](const QBPDFObjectPtr &value, const auto &store) {
            if (!value || value->objectType() != QBPDFObjectTypeReference) {
                if (isContainer(value))
                    pending.append(value);
                return;
            }
            if (const QBPDFObjectPtr replacement = lookup.replacementFor(value)) {
                store(replacement);
                // Records the number of the old reference: with 5 0 pointed to 9 0, 5 goes into
                // the set.
                replaced.insert(value->objectNumber());
            } else {
                pending.append(value);
            }
        };
        if (object->objectType() == QBPDFObjectTypeArray) {
            const QBPDFArrayList elements = object->arrayValue();
            // Elements are exchanged one for one, so an index into this list fits the array being
            // edited.
            for (qsizetype index = 0; index < elements.size(); ++index)
                visit(elements.at(index), [&](const QBPDFObjectPtr &value) { edit.setElement(index, value); });
        } else {
            const QBPDFDictionaryMap entries = object->dictionaryValue();
            // No key is passed over, unlike in the removal walk: P and Parent are followed too,
            // and `entered` ends the cycles they make.
            for (auto it = entries.begin(); it != entries.end(); ++it)
                visit(it.value(), [&](const QBPDFObjectPtr &value) { edit.setEntry(it.key(), value); });
        }
        edit.apply();
    }
    return replaced;
}

// Changes each equal entry of the holding container, not only `reference` itself; a stream as
// container is left unchanged.
void qbpdf::ReferenceWalks::replaceReference(const QBPDFObjectPtr &reference, const QBPDFObjectPtr &replacement)
{
    const auto self = asObject(reference);
    const auto container = self ? self->parentContainer() : nullptr;
    if (!container)
        return;
    if (container->objectType() == QBPDFObjectTypeArray) {
        QBPDFArrayList elements = container->arrayValue();
        for (QBPDFObjectPtr &element : elements) {
            if (element && self->isEqual(element))
                element = replacement;
        }
        std::static_pointer_cast<QBPDFObjectArray>(container)->setArrayValue(elements);
        return;
    }
    if (container->objectType() != QBPDFObjectTypeDictionary)
        return;
    // Iterates over a local map, since setObject changes the container during the loop.
    const QBPDFDictionaryMap entries = container->dictionaryValue();
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        if (it.value() && it.value()->objectType() == QBPDFObjectTypeReference && self->isEqual(it.value()))
            container->setObject(it.key(), replacement);
    }
}

void QBPDFObject::removeReferencesToObjectsPassing(const std::function<bool(const QString &, const QBPDFObjectPtr &)> &test)
{
    qbpdf::ReferenceWalks::removeReferencesToObjectsPassing(selfObject(), test);
}
