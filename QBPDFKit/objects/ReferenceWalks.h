#pragma once

#include <QBPDFKit/objects/QBPDFObjectTypes.h>

#include <QList>
#include <QSet>
#include <functional>
#include <utility>

namespace qbpdf {
// Walks that remove or re-point references below an object, changing the containers in
// place. Both enter every indirect object once, so cycles (a page and its parent node, an
// annotation and its page) end; they keep their own stack, so deep graphs cannot exhaust the
// thread's. They take the locks of the objects they read and must not run while another thread
// edits the same objects.
class ReferenceWalks
{
public:
    // Answers whether the dictionary entry (key, value as stored) is to be removed.
    using EntryTest = std::function<bool(const QString &key, const QBPDFObjectPtr &value)>;
    // Pairs (reference, replacement); a key matches the references that resolve to its target.
    using Replacements = QList<std::pair<QBPDFObjectPtr, QBPDFObjectPtr>>;

    // Removes every dictionary entry below `root` that `test` picks. The test sees every entry
    // reached, those keyed P, Parent and Popup too, but the walk does not descend through them:
    // they point back up the tree.
    static void removeReferencesToObjectsPassing(const QBPDFObjectPtr &root, const EntryTest &test);
    // Replaces the references below `root` that `replacements` maps to a different reference;
    // the object numbers of the references replaced. A replaced reference is not followed.
    static QSet<quint32> replaceReferencesWith(const QBPDFObjectPtr &root, const Replacements &replacements);
    // The same below each of `roots` in one walk, which enters every object once in all.
    static QSet<quint32> replaceReferencesWith(const QBPDFArrayList &roots, const Replacements &replacements);
    // Puts `replacement` in place of every occurrence of `reference` in the array or
    // dictionary that holds it; nothing when it has no container.
    static void replaceReference(const QBPDFObjectPtr &reference, const QBPDFObjectPtr &replacement);
};
} // namespace qbpdf
