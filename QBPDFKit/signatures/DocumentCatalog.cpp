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
    const auto root = catalog(document);
    QBPDFObjectPtr node = root ? root->object(QStringLiteral("Pages")) : nullptr;
    for (int depth = 0; node && depth < kMaxTreeDepth; ++depth) {
        const auto dictionary = node->asDictionary();
        const QBPDFObjectPtr kids = dictionary ? dictionary->object(QStringLiteral("Kids")) : nullptr;
        const auto array = kids ? kids->asArray() : nullptr;
        if (dictionary && !array)
            return dictionary->objectNumber() != 0 ? dictionary : nullptr;
        node = array && array->count() > 0 ? array->object(0) : nullptr;
    }
    return nullptr;
}

}
