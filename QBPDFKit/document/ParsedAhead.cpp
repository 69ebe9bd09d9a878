#include "document/ParsedAhead.h"
#include "document/QBPDFDocumentDetail.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include "objects/ObjectLock.h"
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include "support/LogScope.h"
#include "objects/StorelessReferences.h"
#include "support/ParallelChunks.h"

#include <algorithm>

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
    // Any lookup parses the dictionary; its entries as a whole would be a copy of them.
    if (const auto dictionary = std::dynamic_pointer_cast<QBPDFObjectDictionary>(target))
        dictionary->object(QStringLiteral("Type"));
}
}

void ParsedAhead::dictionaries(const QBPDFArrayList &references)
{
    if (references.size() < kMinimum || ObjectLock::anyHeldByCurrentThread())
        return;
    // What the parses log goes to the document's diagnostics, as it would from the serial pass;
    // the threads take both scopes over from this one.
    const auto withDocument = std::find_if(references.cbegin(), references.cend(),
                                           [](const QBPDFObjectPtr &reference) { return reference && reference->document(); });
    const std::shared_ptr<QBPDFDocument> document = withDocument == references.cend() ? nullptr : (*withDocument)->document();
    const LogScope scope(document ? qbpdf::documentDetail(*document).diagnosticsSink() : nullptr);
    const StorelessReferences storeless;
    ParallelChunks::run(references.size(), kPerChunk, [&references](qsizetype begin, qsizetype end) {
        for (qsizetype k = begin; k < end; ++k)
            parse(references.at(k));
    });
}

}
