#include <QBPDFKit/document/QBPDFDocument.h>

#include <QBPDFKit/objects/ObjectLock.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/syntax/QBPDFUtilities.h>
#include "support/NestingGuard.h"
#include "support/ParallelChunks.h"
#include "xref/CrossReferenceChain.h"

#include <set>
#include <unordered_set>
#include <vector>

namespace {
// Trees of fewer pages, and levels of fewer kids, are read one object after another by the walk.
constexpr qsizetype kPrefetchMinimum = 64;
// Kids parsed by one thread at a time: large enough to keep the handing out cheap.
constexpr qsizetype kKidsPerChunk = 64;

// The object a reference points at, parsed but with its own entries left as they are (a
// container's resolvedObject() resolves every entry).
QBPDFObjectPtr parsedTarget(const QBPDFObjectPtr &object)
{
    return object && object->objectType() == QBPDFObjectTypeReference ? object->resolvedObject() : object;
}

// The kids of a page tree node, not resolved.
QBPDFArrayList unresolvedKids(const QBPDFObjectPtr &node)
{
    if (!node || node->objectType() != QBPDFObjectTypeDictionary)
        return {};
    const QBPDFObjectPtr kids = parsedTarget(node->dictionaryValue().value(QStringLiteral("Kids")));
    return kids && kids->objectType() == QBPDFObjectTypeArray ? kids->arrayValue() : QBPDFArrayList();
}

bool isPagesNode(const QBPDFObjectPtr &object)
{
    if (!object || object->objectType() != QBPDFObjectTypeDictionary)
        return false;
    const QBPDFObjectPtr type = parsedTarget(object->dictionaryValue().value(QStringLiteral("Type")));
    return type && type->objectType() == QBPDFObjectTypeName && type->stringValue() == u"Pages";
}
}

// The page walk then finds every node of a large tree parsed: level by level, the object
// streams holding a level's kids are decoded on a few threads at once, read (their objects
// registered) in the kids' order on this thread, and the kids parsed on a few threads at once.
void QBPDFDocument::prefetchPageTree(const QBPDFObjectPtr &pages)
{
    const QBPDFObjectPtr count = pages && pages->objectType() == QBPDFObjectTypeDictionary
                                     ? parsedTarget(pages->dictionaryValue().value(QStringLiteral("Count"))) : nullptr;
    if (!count || count->objectType() != QBPDFObjectTypeInteger || count->longLongValue() < kPrefetchMinimum)
        return;
    std::set<const void *> visited{pages.get()};
    QBPDFArrayList level = unresolvedKids(pages);
    for (int depth = 0; !level.isEmpty() && depth < qbpdf::detail::kMaxNestingDepth; ++depth) {
        prefetchKids(level);
        QBPDFArrayList next;
        for (const QBPDFObjectPtr &kid : std::as_const(level)) {
            const QBPDFObjectPtr node = parsedTarget(kid);
            if (isPagesNode(node) && visited.insert(node.get()).second)
                next.append(unresolvedKids(node));
        }
        level = next;
    }
}

void QBPDFDocument::prefetchKids(const QBPDFArrayList &kids)
{
    // Kids in object streams only: those in the file are parsed from windows of the file that
    // parallel reading would only make contend.
    QBPDFArrayList packed;
    std::vector<quint32> streams;
    std::unordered_set<quint32> seen;
    for (const QBPDFObjectPtr &kid : kids) {
        if (!kid || kid->objectType() != QBPDFObjectTypeReference)
            continue;
        const auto stream = m_crossReference->objectStreamHolding(kid->objectNumber(), kid->generation());
        if (!stream)
            continue;
        packed.append(kid);
        if (seen.insert(*stream).second)
            streams.push_back(*stream);
    }
    // The threads resolve objects: with an object lock held here, one could wait for it forever.
    if (packed.size() < kPrefetchMinimum || qbpdf::ObjectLock::anyHeldByCurrentThread())
        return;
    m_crossReference->decodeObjectStreams(*this, streams);
    for (quint32 stream : streams)
        readObjectStream(stream);
    qbpdf::ParallelChunks::run(packed.size(), kKidsPerChunk, [&packed](qsizetype begin, qsizetype end) {
        for (qsizetype k = begin; k < end; ++k)
            parsedTarget(packed.at(k));
    });
}
