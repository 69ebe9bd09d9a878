#include <QBPDFKit/page/QBPDFResourceCompactor.h>

#include "images/DictionaryLookup.h"
#include "page/HashedTreeNode.h"

#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectStream.h>
#include "objects/ReferenceWalks.h"

#include <QHash>
#include <algorithm>
#include <map>

using namespace Qt::StringLiterals;

namespace {

using qbpdf::DictionaryLookup;
using qbpdf::HashedTreeNode;
using Dictionaries = QList<std::shared_ptr<QBPDFObjectDictionary>>;
using Trees = QList<std::shared_ptr<HashedTreeNode>>;
using ReferenceKey = std::pair<quint32, quint32>;
// Gathered references per category key, each once, by ascending number so runs repeat.
using Gathered = QMap<QString, std::map<ReferenceKey, QBPDFObjectPtr>>;

const QString kFont = u"Font"_s;
const QString kColorSpace = u"ColorSpace"_s;
// Forms nest far less deep in real files; a walk stops there whatever the file says.
constexpr int kDeepestResources = 64;
// A font, its descendant, descriptor and font files are four levels: deeper objects count
// through the references their parents hold.
constexpr int kDeepestTree = 8;
constexpr int kDeepestInlineValue = 32;
// Fonts and colour spaces refer to a handful of objects; a Type 3 font's resources may reach
// many, which then count through their parents' reference text, as those beyond the depth do.
constexpr qsizetype kMostTreeNodes = 4096;
// Each pass merges one more level of identical objects; real trees need four or five.
constexpr int kMostPasses = 16;

ReferenceKey keyOf(const QBPDFObjectPtr &reference)
{
    return {reference->objectNumber(), reference->generation()};
}

bool isReference(const QBPDFObjectPtr &value)
{
    return value && value->objectType() == QBPDFObjectTypeReference;
}

bool isImageXObject(const std::shared_ptr<QBPDFObjectDictionary> &dictionary)
{
    return DictionaryLookup::name(dictionary, u"Type"_s) == u"XObject"_s
        && DictionaryLookup::name(dictionary, u"Subtype"_s) == u"Image"_s;
}

// The resource dictionaries of the pages as the merge sees them: each page's own Resources,
// its annotations' appearance resources, and at any depth the resources of the forms they
// name, with the image XObjects that state a colour space. Each dictionary is listed once
// however many paths reach it, so shared or self-using forms cost one visit.
class ResourceWalk
{
public:
    Dictionaries allResources(const Dictionaries &pages)
    {
        for (const auto &page : pages)
            performForAllResource(page);
        return m_found;
    }

private:
    void performForAllResource(const std::shared_ptr<QBPDFObjectDictionary> &page)
    {
        // Only the page's own entry: inherited resources may serve pages not given.
        performForResource(DictionaryLookup::dictionaryOf(page->dictionaryValue().value(u"Resources"_s)), 0);
        const QBPDFObjectPtr annots = page->object(u"Annots"_s);
        const auto array = annots ? annots->asArray() : nullptr;
        const QBPDFArrayList annotations = array ? array->arrayValue() : QBPDFArrayList();
        if (!std::all_of(annotations.begin(), annotations.end(), isReference))
            return;
        for (const QBPDFObjectPtr &annotation : annotations) {
            const auto dictionary = DictionaryLookup::dictionaryOf(annotation);
            const QBPDFObjectPtr appearances = dictionary ? dictionary->object(u"AP"_s) : nullptr;
            const auto kinds = appearances ? appearances->asDictionary() : nullptr;
            for (const QBPDFObjectPtr &kind : kinds ? kinds->dictionaryValue().values() : QBPDFArrayList())
                performForAppearance(kind);
            performForIcons(dictionary);
        }
    }

    // A push button's icons (normal, rollover, down) are forms of their own under /MK.
    void performForIcons(const std::shared_ptr<QBPDFObjectDictionary> &annotation)
    {
        const QBPDFObjectPtr characteristics = annotation ? annotation->object(u"MK"_s) : nullptr;
        const auto icons = DictionaryLookup::dictionaryOf(characteristics);
        if (!icons)
            return;
        for (const QString &key : {u"I"_s, u"RI"_s, u"IX"_s})
            performForForm(icons->object(key));
    }

    // An appearance is a form stream, or for check boxes and radio buttons a dictionary of
    // them by state.
    void performForAppearance(const QBPDFObjectPtr &appearance)
    {
        const QBPDFObjectPtr resolved = appearance ? appearance->resolvedObject() : nullptr;
        const auto states = resolved && !resolved->asStream() ? resolved->asDictionary() : nullptr;
        if (!states) {
            performForForm(resolved);
            return;
        }
        for (const QBPDFObjectPtr &state : states->dictionaryValue().values())
            performForForm(state);
    }

    void performForForm(const QBPDFObjectPtr &form)
    {
        const QBPDFObjectPtr resolved = form ? form->resolvedObject() : nullptr;
        const auto stream = resolved ? resolved->asStream() : nullptr;
        if (stream && stream->dictionary())
            performForResource(DictionaryLookup::dictionaryOf(stream->dictionary()->object(u"Resources"_s)), 0);
    }

    void performForResource(const std::shared_ptr<QBPDFObjectDictionary> &resources, int depth)
    {
        if (!resources || depth > kDeepestResources || !hand(resources))
            return;
        const QBPDFObjectPtr xObjects = resources->object(u"XObject"_s);
        const auto names = xObjects ? xObjects->asDictionary() : nullptr;
        if (!names)
            return;
        for (const QBPDFObjectPtr &value : names->dictionaryValue()) {
            const auto xObject = DictionaryLookup::dictionaryOf(value);
            if (!xObject)
                continue;
            if (isImageXObject(xObject) && xObject->object(kColorSpace))
                hand(xObject);
            performForResource(DictionaryLookup::dictionaryOf(xObject->object(u"Resources"_s)), depth + 1);
        }
    }

    bool hand(const std::shared_ptr<QBPDFObjectDictionary> &dictionary)
    {
        // The list keeps every dictionary alive, so no address is reused during the walk.
        if (m_handed.contains(dictionary.get()))
            return false;
        m_handed.insert(dictionary.get());
        m_found.append(dictionary);
        return true;
    }

    QSet<const QBPDFObjectDictionary *> m_handed;
    Dictionaries m_found;
};

// The references of a category dictionary, inline or behind a reference: all of its values,
// when they all are references (a device colour space given by name spoils the whole
// dictionary). One shared with pages not given may change too: a merged reference names an
// identical object, so those pages draw as before.
QBPDFArrayList compactableReferences(const std::shared_ptr<QBPDFObjectDictionary> &resources, const QString &key)
{
    const QBPDFObjectPtr value = resources->dictionaryValue().value(key);
    const QBPDFObjectPtr stored = value ? value->resolvedObject() : nullptr;
    if (!stored || stored->objectType() != QBPDFObjectTypeDictionary)
        return {};
    const QBPDFArrayList values = stored->dictionaryValue().values();
    if (values.isEmpty() || !std::all_of(values.begin(), values.end(), isReference))
        return {};
    return values;
}

Gathered extractResourcesToCompact(const Dictionaries &resources, const QStringList &keys)
{
    Gathered gathered;
    for (const auto &dictionary : resources) {
        for (const QString &key : keys) {
            for (const QBPDFObjectPtr &reference : compactableReferences(dictionary, key))
                gathered[key].emplace(keyOf(reference), reference);
        }
    }
    return gathered;
}

bool isStructural(const QBPDFObjectPtr &reference)
{
    // Pages, the page tree, the catalog and annotations are never merged, however alike.
    static const QStringList kStructuralTypes{u"Page"_s, u"Pages"_s, u"Catalog"_s, u"Annot"_s};
    return kStructuralTypes.contains(DictionaryLookup::name(DictionaryLookup::dictionaryOf(reference), u"Type"_s));
}

// The references an object holds, in the order it is written: entries by key (not those
// leading back up a tree), elements in order, inline values entered.
void collectReferences(const QBPDFObjectPtr &value, QBPDFArrayList &found, int depth)
{
    if (!value || depth > kDeepestInlineValue)
        return;
    if (isReference(value)) {
        found.append(value);
        return;
    }
    const auto stream = value->asStream();
    const QBPDFObjectPtr container = stream ? QBPDFObjectPtr(stream->dictionary()) : value;
    if (!container)
        return;
    if (container->objectType() == QBPDFObjectTypeArray) {
        for (const QBPDFObjectPtr &element : container->arrayValue())
            collectReferences(element, found, depth + 1);
    } else if (container->objectType() == QBPDFObjectTypeDictionary) {
        const QBPDFDictionaryMap entries = container->dictionaryValue();
        for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
            if (it.key() != u"Parent"_s && it.key() != u"P"_s && it.key() != u"Popup"_s)
                collectReferences(it.value(), found, depth + 1);
        }
    }
}

// The tree of a font or colour space: everything it refers to, breadth first, each object
// once, no deeper and no larger than the bounds. Identical objects give identical trees; what lies beyond
// the bound still counts through the reference text of its parent.
std::shared_ptr<HashedTreeNode> treeFor(const QBPDFObjectPtr &reference)
{
    const auto root = HashedTreeNode::make(reference);
    std::set<ReferenceKey> inTree{keyOf(reference)};
    QList<std::pair<std::shared_ptr<HashedTreeNode>, int>> pending{{root, 0}};
    for (qsizetype next = 0; next < pending.size(); ++next) {
        const auto [node, depth] = pending.at(next);
        if (depth >= kDeepestTree)
            continue;
        QBPDFArrayList references;
        collectReferences(node->reference()->resolvedObject(), references, 0);
        for (const QBPDFObjectPtr &child : references) {
            if (pending.size() >= kMostTreeNodes)
                break;
            if (isStructural(child) || !inTree.insert(keyOf(child)).second)
                continue;
            pending.append({node->add(child), depth + 1});
        }
    }
    return root;
}

// Every reference of the trees sent to the first reference met with the same tree hash,
// leaves before their parents, trees in order.
qbpdf::ReferenceWalks::Replacements findIdenticalObjects(const Trees &trees)
{
    QList<HashedTreeNode::RefAndHash> pairs;
    for (const auto &tree : trees)
        pairs.append(tree->refsAndHashes());
    QHash<qint64, QBPDFObjectPtr> kept;
    for (const auto &[reference, hash] : pairs) {
        if (!kept.contains(hash))
            kept.insert(hash, reference);
    }
    qbpdf::ReferenceWalks::Replacements map;
    map.reserve(pairs.size());
    for (const auto &[reference, hash] : pairs)
        map.append({reference, kept.value(hash)});
    return map;
}

QSet<quint32> replace(const QString &key, const qbpdf::ReferenceWalks::Replacements &map, const Dictionaries &pages)
{
    QBPDFArrayList roots;
    for (const auto &dictionary : ResourceWalk().allResources(pages)) {
        const QBPDFObjectPtr value = dictionary->object(key);
        const QBPDFObjectPtr resolved = value ? value->resolvedObject() : nullptr;
        if (!resolved)
            continue;
        if (const auto category = DictionaryLookup::dictionaryOf(resolved))
            roots.append(category);
        else if (isImageXObject(dictionary))
            roots.append(dictionary);
    }
    return qbpdf::ReferenceWalks::replaceReferencesWith(roots, map);
}

std::set<quint32> compress(const QString &key, const std::map<ReferenceKey, QBPDFObjectPtr> &references,
                           const Dictionaries &pages)
{
    std::set<quint32> total;
    for (int pass = 0; pass < kMostPasses; ++pass) {
        Trees trees;
        for (const auto &[identity, reference] : references)
            trees.append(treeFor(reference));
        const QSet<quint32> replaced = replace(key, findIdenticalObjects(trees), pages);
        if (replaced.isEmpty())
            break;
        total.insert(replaced.begin(), replaced.end());
    }
    return total;
}

} // namespace

QBPDFResourceCompactor::QBPDFResourceCompactor(const QBPDFArrayList &objects)
    : m_resourceFieldsToCollect{kFont, kColorSpace}
{
    for (const QBPDFObjectPtr &object : objects) {
        const auto dictionary = object ? object->asDictionary() : nullptr;
        if (dictionary && DictionaryLookup::name(dictionary, u"Type"_s) == u"Page"_s)
            m_pageDictionaries.append(dictionary);
    }
}

std::set<quint32> QBPDFResourceCompactor::compactResources()
{
    const Gathered gathered =
        extractResourcesToCompact(ResourceWalk().allResources(m_pageDictionaries), m_resourceFieldsToCollect);
    std::set<quint32> replaced;
    // Colour spaces first: fonts do not refer to them, Type 3 glyph resources aside.
    for (const QString &key : {kColorSpace, kFont}) {
        if (gathered.contains(key)) {
            const std::set<quint32> merged = compress(key, gathered.value(key), m_pageDictionaries);
            replaced.insert(merged.begin(), merged.end());
        }
    }
    return replaced;
}
