/*
 * Looks up an object's unread text in the object store, to scan it into a SourceObject or just to
 * tell whether there is any.
 */
#include <QBPDFKit/document/QBPDFDocument.h>
#include "document/QBPDFDocumentDetail.h"

#include "objects/ObjectStore.h"
#include "objects/SourceObject.h"

std::optional<qbpdf::SourceObject> qbpdf::QBPDFDocumentPrivate::unreadObjectSource(quint32 objectNumber, quint32 generation,
                                                                                   std::vector<std::pair<quint32, quint32>> *references)
{
    const std::optional<qbpdf::ObjectStore::UnreadText> text = m_store->unreadText(objectNumber, generation);
    // Without unread text nothing is scanned, and `references` stays as the caller passed it.
    if (!text)
        return std::nullopt;
    return qbpdf::SourceObject::scan(text->data, text->offset, text->flags & qbpdf::ObjectFlagFromObjectStream,
                                     holder(), references);
}

bool qbpdf::QBPDFDocumentPrivate::isUnreadObject(quint32 objectNumber, quint32 generation) const
{
    // True means there is text to scan, not that scanning it succeeds.
    return m_store->unreadText(objectNumber, generation).has_value();
}
