#include "document/ParsedAhead.h"

#include <QBPDFKit/objects/ObjectLock.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include "support/ParallelChunks.h"

namespace qbpdf {

namespace {
// Fewer references are parsed one after another by the serial pass.
constexpr qsizetype kMinimum = 64;
// References parsed by one thread at a time: large enough to keep the handing out cheap.
constexpr qsizetype kPerChunk = 32;

void parse(const QBPDFObjectPtr &reference)
{
    if (!reference || reference->objectType() != QBPDFObjectTypeReference)
        return;
    // The reference's own target only: resolving the dictionary itself would resolve its entries.
    const QBPDFObjectPtr target = reference->resolvedObject();
    if (target && target->objectType() == QBPDFObjectTypeDictionary)
        target->dictionaryValue();
}
}

void ParsedAhead::dictionaries(const QBPDFArrayList &references)
{
    if (references.size() < kMinimum || ObjectLock::anyHeldByCurrentThread())
        return;
    ParallelChunks::run(references.size(), kPerChunk, [&references](qsizetype begin, qsizetype end) {
        for (qsizetype k = begin; k < end; ++k)
            parse(references.at(k));
    });
}

}
