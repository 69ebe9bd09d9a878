#include "document/ParsedAhead.h"
#include "document/QBPDFDocumentDetail.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/objects/ObjectLock.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include "support/LogScope.h"
#include "objects/StorelessReferences.h"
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
    // What the parse logs goes to the document's diagnostics, as it would from the serial pass.
    const std::shared_ptr<QBPDFDocument> document = reference->document();
    const LogScope scope(document ? qbpdf::documentDetail(*document).diagnosticsSink() : nullptr);
    // The reference's own target only: resolving the dictionary itself would resolve its entries.
    const QBPDFObjectPtr target = reference->resolvedObject();
    // Any lookup parses the dictionary; its entries as a whole would be a copy of them.
    if (const auto dictionary = std::dynamic_pointer_cast<QBPDFObjectDictionary>(target))
        dictionary->object(QStringLiteral("Type"));
}
}

void ParsedAhead::dictionaries(const QBPDFArrayList &references)
{
    if (references.size() < kMinimum || ObjectLock::anyHeldByCurrentThread())
        return;
    ParallelChunks::run(references.size(), kPerChunk, [&references](qsizetype begin, qsizetype end) {
        const StorelessReferences storeless;
        for (qsizetype k = begin; k < end; ++k)
            parse(references.at(k));
    });
}

}
