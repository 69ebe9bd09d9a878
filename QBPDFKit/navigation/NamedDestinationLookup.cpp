/*
 * Looks up a named destination first in the catalog's flat dictionary and then, depth first, in
 * its name tree. One visited set serves the whole tree search, so a node reached by two paths is
 * searched once.
 */
#include "navigation/NamedDestinationLookup.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>

#include <set>

using namespace Qt::StringLiterals;

namespace qbpdf {

namespace {

// Name trees of real files are a few levels deep; more is a loop or damage.
constexpr int kMaxNameTreeDepth = 32;

// Tries each kid in turn and does not consult /Limits, so a name is found even in a badly sorted
// tree, at the cost of walking all nodes for a missing name.
QBPDFObjectPtr findInNameTree(const std::shared_ptr<QBPDFObjectDictionary> &node, const QString &name,
                              std::set<const void *> &visited, int depth)
{
    if (!node || depth > kMaxNameTreeDepth || !visited.insert(node.get()).second)
        return nullptr;
    if (const auto names = node->arrayFor(u"Names"_s)) {
        const QBPDFArrayList pairs = names->arrayValue();
        // Names and values alternate. With five entries the pairs at 0 and 2 are tried, and the
        // last name, which has no value, is passed over.
        for (qsizetype index = 0; index + 1 < pairs.size(); index += 2) {
            if (pairs[index] && QBPDFStringValueOf(pairs[index]->resolvedObject()) == name)
                return pairs[index + 1];
        }
    }
    if (const auto kids = node->arrayFor(u"Kids"_s)) {
        for (const QBPDFObjectPtr &kid : kids->arrayValue()) {
            if (const QBPDFObjectPtr found = findInNameTree(kid ? kid->asDictionary() : nullptr, name, visited, depth + 1))
                return found;
        }
    }
    return nullptr;
}

}

QBPDFObjectPtr namedDestination(const QBPDFDocument &document, const QString &name)
{
    const auto catalog = document.rootObject();
    if (!catalog)
        return nullptr;
    if (const auto dests = catalog->dictionaryFor(u"Dests"_s)) {
        // A hit here wins over an entry of the same name in the tree.
        if (const QBPDFObjectPtr value = dests->object(name))
            return value;
    }
    const auto names = catalog->dictionaryFor(u"Names"_s);
    std::set<const void *> visited;
    return findInNameTree(names ? names->dictionaryFor(u"Dests"_s) : nullptr, name, visited, 0);
}

}
