/*
 * Flattens a name tree into a list of pairs, or into a map built from that list. The walk uses its
 * own stack instead of recursion: a node with kids puts its kids there plus a marker holding its
 * own pairs, and a node without kids is read at once. One set of entered nodes is shared by the
 * whole walk, which is what ends loops.
 */
#include "document/NameTree.h"

#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectReference.h>
#include <QBPDFKit/objects/QBPDFObjectString.h>
#include "support/Log.h"
#include "support/NestingGuard.h"

#include <set>

namespace qbpdf {

namespace {

// A node to enter, or the /Names beside the kids of a node entered before.
struct PendingNode
{
    std::shared_ptr<QBPDFObjectDictionary> node;
    int depth;
    QBPDFDictionaryMap namesBesideKids;
};

QBPDFObjectPtr asReference(const QBPDFObjectPtr &value)
{
    // A null value stays null, so callers can receive an entry without an object.
    if (!value || value->objectType() == QBPDFObjectTypeReference)
        return value;
    return QBPDFMakeReference(value);
}

void appendLeaf(const QBPDFDictionaryMap &node, QList<NameTree::Entry> &entries)
{
    const auto names = node.value(QStringLiteral("Names"));
    const auto array = names ? names->asArray() : nullptr;
    if (!array)
        return;
    const QBPDFArrayList items = array->arrayValue();
    // Steps by pairs: of five items, 0-1 and 2-3 are read and the fifth is left out.
    for (qsizetype index = 0; index + 1 < items.size(); index += 2) {
        const auto key = items.at(index) ? items.at(index)->asString() : nullptr;
        if (key)
            entries.append({key->stringValue(), asReference(items.at(index + 1))});
    }
}

}

QList<NameTree::Entry> NameTree::entries(const QBPDFObjectPtr &root)
{
    QList<Entry> entries;
    std::set<const void *> entered;
    // Kids are pushed last first, so the stack hands the nodes out in tree order.
    QList<PendingNode> pending{{root ? root->asDictionary() : nullptr, 0, {}}};
    while (!pending.isEmpty()) {
        const PendingNode current = pending.takeLast();
        // A kid that is no dictionary also arrives here, with an empty map, and adds nothing.
        if (!current.node) {
            appendLeaf(current.namesBesideKids, entries);
            continue;
        }
        if (!entered.insert(current.node.get()).second || current.depth > detail::kMaxNestingDepth) {
            logLine(QStringLiteral("Skipping name tree node %1 met again or nested too deep").arg(current.node->objectID()));
            continue;
        }
        const QBPDFDictionaryMap node = current.node->dictionaryValue();
        const auto kids = node.value(QStringLiteral("Kids"));
        if (const auto kidArray = kids ? kids->asArray() : nullptr) {
            const QBPDFArrayList kidList = kidArray->arrayValue();
            // Pairs added beside the kids (new files go into the root's own /Names) come last.
            pending.append({nullptr, current.depth, node});
            // With kids A and B the stack becomes names, B, A: A's whole subtree is read before B,
            // and the names last.
            for (auto kid = kidList.crbegin(); kid != kidList.crend(); ++kid)
                pending.append({*kid ? (*kid)->asDictionary() : nullptr, current.depth + 1, {}});
            continue;
        }
        appendLeaf(node, entries);
    }
    return entries;
}

QMap<QString, QBPDFObjectPtr> NameTree::map(const QBPDFObjectPtr &root)
{
    QMap<QString, QBPDFObjectPtr> map;
    for (const Entry &entry : entries(root)) {
        // QMap::insert would replace the earlier value, so the check is what lets the first one
        // win.
        if (!map.contains(entry.first))
            map.insert(entry.first, entry.second);
    }
    return map;
}

} // namespace qbpdf
