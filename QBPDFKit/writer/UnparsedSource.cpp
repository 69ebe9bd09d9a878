#include "writer/UnparsedSource.h"
#include "document/QBPDFDocumentDetail.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/objects/QBPDFObjectReference.h>

namespace qbpdf {

std::optional<SourceObject> unparsedSource(QBPDFDocument &document, SourceObject::Identity identity,
                                           std::vector<SourceObject::Identity> *references)
{
    // An object nobody asked for has no entry in the store yet; one asked for may still be unread.
    std::optional<SourceObject> source = qbpdf::documentDetail(document).unreadObjectSource(identity.first, identity.second, references);
    if (!source)
        source = SourceObject::ofUnparsedEntry(qbpdf::documentDetail(document).loadedReferenceWithNumber(identity.first, identity.second), references);
    return source;
}

}
