/*
 * Finds a document's catalog and first page dictionary, asking the document's loaded objects first
 * and falling back to the trailer and the page tree. The page lookup starts from the catalog
 * lookup, so both work when no page list was built. Both give null when the structure is absent or
 * of another type.
 */
#include "signatures/DocumentCatalog.h"
#include "document/QBPDFDocumentDetail.h"

#include "xref/QBPDFTrailer.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectName.h>
#include <QBPDFKit/page/QBPDFPage.h>

namespace qbpdf {

namespace {

// Deeper page trees are damaged or hostile.
constexpr int kMaxTreeDepth = 64;

}

std::shared_ptr<QBPDFObjectDictionary> DocumentCatalog::catalog(QBPDFDocument &document)
{
    if (const auto root = document.rootObject())
        return root;
    const auto trailer = qbpdf::documentDetail(document).trailer();
    const auto dictionary = trailer ? trailer->trailerDictionary() : nullptr;
    const QBPDFObjectPtr root = dictionary ? dictionary->object(QStringLiteral("Root")) : nullptr;
    return root ? root->asDictionary() : nullptr;
}

std::shared_ptr<QBPDFObjectDictionary> DocumentCatalog::firstPage(QBPDFDocument &document)
{
    if (document.pageCount() > 0)
        return document.pageAtIndex(0)->pageDictionary();
    // Down the first kid of each node only: resolving a node's entries would read every page
    // its Kids list.
    const auto root = catalog(document);
    QBPDFObjectPtr node = root ? root->storedObject(QStringLiteral("Pages")) : nullptr;
    for (int depth = 0; node && depth < kMaxTreeDepth; ++depth) {
        // Kids are usually stored as references; only the one node followed at this level is
        // resolved.
        if (node->objectType() == QBPDFObjectTypeReference)
            node = node->resolvedObject();
        if (!node || node->objectType() != QBPDFObjectTypeDictionary)
            return nullptr;
        const auto dictionary = std::static_pointer_cast<QBPDFObjectDictionary>(node);
        const QBPDFObjectPtr kids = QBPDFDocumentPrivate::storedKids(dictionary);
        // A node without a Kids array is taken as the page itself, but only when it has an object
        // number of its own.
        if (!kids || kids->objectType() != QBPDFObjectTypeArray)
            return dictionary->objectNumber() != 0 ? dictionary : nullptr;
        const QBPDFArrayList list = kids->arrayValue();
        // An empty Kids list makes node null, which ends the loop and returns null.
        node = list.isEmpty() ? nullptr : list.first();
    }
    return nullptr;
}

}
