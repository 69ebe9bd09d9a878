/*
 * Walks object graphs with an explicit stack and swaps the references in them for references to
 * replacement objects. The walk takes a container from the stack, decides for each entry whether
 * it is kept, dropped or replaced, and queues the containers found on the way. Replacements are
 * entered in the table, which later walks and the separate re-pointing pass look up. The visited
 * map and the table belong to the caller, so several walks can share them.
 */
#include "objects/ObjectTranslation.h"

#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectNull.h>
#include <QBPDFKit/objects/QBPDFObjectReference.h>
#include "objects/ContainerEdit.h"

namespace {

using Key = std::tuple<const void *, quint32, quint32>;

// Direct objects (number 0) and objects without a document get no key, so a table lookup finds
// nothing for them.
std::optional<Key> keyOf(const QBPDFObjectPtr &object)
{
    const auto document = object ? object->holder() : nullptr;
    if (!document || object->objectNumber() == 0)
        return std::nullopt;
    return Key{document.get(), object->generation(), object->objectNumber()};
}

bool isContainer(const QBPDFObjectPtr &object)
{
    const QBPDFObjectType type = object ? object->objectType() : QBPDFObjectTypeUnknown;
    return type == QBPDFObjectTypeArray || type == QBPDFObjectTypeDictionary || type == QBPDFObjectTypeStream;
}

bool isPageDictionary(const QBPDFObjectPtr &object)
{
    const auto dictionary = object ? object->asDictionary() : nullptr;
    return dictionary && QBPDFStringValueOf(dictionary->type()) == u"Page";
}

// What becomes of one container entry.
struct Outcome
{
    enum Kind { Keep, Drop, Replace } kind = Keep;
    QBPDFObjectPtr replacement;
};

class Walk
{
public:
    Walk(qbpdf::ObjectTranslation::Table &table, qbpdf::ObjectTranslation::Visited &visited,
         const qbpdf::ObjectTranslation::SkipEntry &skip, const qbpdf::ObjectTranslation::Handler &handler)
        : m_table(table), m_visited(visited), m_skip(skip), m_handler(handler)
    {
    }

    // A root reference is judged like any other, so its target can land in the result. A direct
    // root container is only walked and not listed, and any other root gives an empty list, not
    // nullopt.
    std::optional<QBPDFArrayList> run(const QBPDFObjectPtr &object)
    {
        if (object && object->objectType() == QBPDFObjectTypeReference) {
            if (reference(object).kind == Outcome::Drop)
                return std::nullopt;
        } else if (isContainer(object)) {
            m_pending.append(object);
        }
        while (!m_pending.isEmpty())
            container(m_pending.takeLast());
        return m_result;
    }

private:
    void container(const QBPDFObjectPtr &object)
    {
        qbpdf::ContainerEdit edit(object);
        if (object->objectType() == QBPDFObjectTypeArray) {
            const QBPDFArrayList elements = object->arrayValue();
            for (qsizetype index = 0; index < elements.size(); ++index) {
                const Outcome outcome = entry(QVariant(index), elements.at(index));
                // A dropped element becomes null so that the others keep their index: dropping B
                // from [A B C] leaves C at index 2, where this loop and the edit expect it.
                if (outcome.kind != Outcome::Keep)
                    edit.setElement(index, outcome.kind == Outcome::Drop ? QBPDFMakeNull() : outcome.replacement);
            }
        } else {
            const QBPDFDictionaryMap entries = object->dictionaryValue();
            for (auto it = entries.begin(); it != entries.end(); ++it) {
                const Outcome outcome = entry(QVariant(it.key()), it.value());
                if (outcome.kind != Outcome::Keep)
                    edit.setEntry(it.key(), outcome.kind == Outcome::Drop ? nullptr : outcome.replacement);
            }
        }
        edit.apply();
    }

    Outcome entry(const QVariant &key, const QBPDFObjectPtr &value)
    {
        if (!value)
            return {};
        bool remove = false;
        // Asked before anything else, so a skipped reference is neither followed nor shown to the
        // handler, even when its target has a translation.
        if (m_skip && m_skip(key, value->resolvedObject(), remove))
            return remove ? Outcome{Outcome::Drop, nullptr} : Outcome{};
        if (value->objectType() == QBPDFObjectTypeReference)
            return reference(value);
        // A numbered object placed directly, already translated.
        if (!m_table.translation(value) && isContainer(value))
            m_pending.append(value);
        return {};
    }

    // Looks for a replacement in the visited map, then in the table, and asks the handler last.
    // For a cycle 5 -> 6 -> 5 with copies 12 and 13, the walk of 12 re-points its entry from 6 to
    // 13, and the walk of 13 finds 5 visited and re-points to 12 without queueing it again.
    Outcome reference(const QBPDFObjectPtr &reference)
    {
        const QBPDFObjectPtr target = reference->resolvedObject();
        // A target that is itself a replacement needs no further translation; without this check
        // the handler could copy the copy.
        if (!target || target == reference || m_table.isAdded(target))
            return {};
        const auto visited = m_visited.find(target.get());
        const bool wasVisited = visited != m_visited.end();
        QBPDFObjectPtr replacement = wasVisited ? visited->second.second : nullptr;
        if (!replacement)
            replacement = m_table.translation(target);
        // Settled before the handler runs, so only a page found through the visited map or the
        // table stops the walk; a page copy the handler has just made is still walked.
        const bool stopsAtPage = replacement && isPageDictionary(replacement);
        if (!replacement && m_handler && !wasVisited) {
            replacement = m_handler(target);
            // Returns before the target is recorded as visited. Recorded without a replacement, it
            // would be kept at the next reference instead of dropped there too.
            if (replacement == target)
                return {Outcome::Drop, nullptr};
            if (replacement)
                m_table.enter(target, replacement);
        }
        const QBPDFObjectPtr kept = replacement ? replacement : target;
        if (!wasVisited && !stopsAtPage) {
            m_result.append(kept);
            // The map is keyed by address, and the stored pointer keeps the target alive so that
            // no other object can take that address meanwhile.
            m_visited.emplace(target.get(), std::pair{target, replacement});
            // The replacement is walked in place of the original, so the edits go to the copy's
            // entries.
            if (isContainer(kept))
                m_pending.append(kept);
        }
        if (kept == target)
            return {};
        return {Outcome::Replace, QBPDFMakeReference(kept)};
    }

    qbpdf::ObjectTranslation::Table &m_table;
    qbpdf::ObjectTranslation::Visited &m_visited;
    const qbpdf::ObjectTranslation::SkipEntry &m_skip;
    const qbpdf::ObjectTranslation::Handler &m_handler;
    QBPDFArrayList m_pending;
    QBPDFArrayList m_result;
};

}

QBPDFObjectPtr qbpdf::ObjectTranslation::Table::translation(const QBPDFObjectPtr &original) const
{
    const auto key = keyOf(original);
    const auto found = key ? m_translations.find(*key) : m_translations.end();
    return found != m_translations.end() ? found->second : nullptr;
}

void qbpdf::ObjectTranslation::Table::enter(const QBPDFObjectPtr &original, const QBPDFObjectPtr &replacement)
{
    if (const auto key = keyOf(original))
        m_translations[*key] = replacement;
    // Marked even when the original has no key, so the walk still recognises the replacement as
    // new.
    m_added.insert(replacement.get());
}

std::optional<QBPDFArrayList> qbpdf::ObjectTranslation::subobjects(const QBPDFObjectPtr &object, Table &table, Visited &visited,
                                                                 const SkipEntry &skip, const Handler &handler)
{
    return Walk(table, visited, skip, handler).run(object);
}

// References are re-pointed but not entered, so only directly nested containers are visited and no
// visited map is needed. A reference passed as the root is left alone.
void qbpdf::ObjectTranslation::fixReferences(const QBPDFObjectPtr &object, const Table &table)
{
    QBPDFArrayList pending{object};
    // Returns the new reference, or null when the entry stays as it is; a nested container is
    // queued on the way.
    const auto fixed = [&table, &pending](const QBPDFObjectPtr &value) -> QBPDFObjectPtr {
        if (!value || value->objectType() != QBPDFObjectTypeReference) {
            if (isContainer(value))
                pending.append(value);
            return nullptr;
        }
        const QBPDFObjectPtr target = value->resolvedObject();
        const QBPDFObjectPtr translated = target && target != value ? table.translation(target) : nullptr;
        return translated && translated != target ? QBPDFMakeReference(translated) : nullptr;
    };
    while (!pending.isEmpty()) {
        const QBPDFObjectPtr current = pending.takeLast();
        if (!isContainer(current))
            continue;
        qbpdf::ContainerEdit edit(current);
        if (current->objectType() == QBPDFObjectTypeArray) {
            const QBPDFArrayList elements = current->arrayValue();
            for (qsizetype index = 0; index < elements.size(); ++index) {
                if (const QBPDFObjectPtr replacement = fixed(elements.at(index)))
                    edit.setElement(index, replacement);
            }
        } else {
            const QBPDFDictionaryMap entries = current->dictionaryValue();
            for (auto it = entries.begin(); it != entries.end(); ++it) {
                if (const QBPDFObjectPtr replacement = fixed(it.value()))
                    edit.setEntry(it.key(), replacement);
            }
        }
        edit.apply();
    }
}
