/*
 * Supplies the document's identifiers from two separate places. documentID and permanentID take
 * the ID strings from the trailer at each call and leave the choice among them to
 * DocumentIdentifiers, while addIDIfNecessary fills m_documentID, which those two do not consult.
 */
#include <QBPDFKit/document/QBPDFDocument.h>
#include "document/QBPDFDocumentDetail.h"

#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectString.h>
#include "security/DocumentIdentifiers.h"
#include "xref/QBPDFTrailer.h"

namespace {

// The ID strings of the newest trailer, as its bytes.
QList<QByteArray> trailerIDStrings(const std::shared_ptr<QBPDFTrailer> &trailer)
{
    const auto dictionary = trailer ? trailer->trailerDictionary() : nullptr;
    const auto id = dictionary ? dictionary->arrayFor(QStringLiteral("ID")) : nullptr;
    QList<QByteArray> strings;
    for (const QBPDFObjectPtr &element : id ? id->arrayValue() : QBPDFArrayList()) {
        const auto string = element ? element->asString() : nullptr;
        // An element that is not a string still takes its place as empty bytes, so that positions
        // match the array: in [5 (ab)], "ab" stays at index 1.
        strings.append(string ? string->stringData() : QByteArray());
    }
    return strings;
}

}

bool QBPDFDocument::addIDIfNecessary()
{
    if (d->m_documentID)
        return false;
    const auto identifier = QBPDFMakeStringUsingData(qbpdf::DocumentIdentifiers::newIdentifier());
    // One new identifier fills both places. An ID already held is kept, and the result is then
    // false.
    d->m_documentID = QBPDFMakeArray({identifier, identifier});
    return true;
}

QString QBPDFDocument::documentID(quint8 index) const
{
    return qbpdf::DocumentIdentifiers::documentID(trailerIDStrings(d->trailer()), index);
}

std::optional<QString> QBPDFDocument::permanentID() const
{
    return qbpdf::DocumentIdentifiers::permanentID(trailerIDStrings(d->trailer()));
}
