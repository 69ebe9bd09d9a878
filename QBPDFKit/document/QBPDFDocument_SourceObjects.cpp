#include <QBPDFKit/document/QBPDFDocument.h>

#include "objects/ObjectStore.h"
#include "objects/SourceObject.h"

std::optional<qbpdf::SourceObject> QBPDFDocument::unreadObjectSource(quint32 objectNumber, quint32 generation,
                                                                     std::vector<std::pair<quint32, quint32>> *references)
{
    const std::optional<qbpdf::ObjectStore::UnreadText> text = m_store->unreadText(objectNumber, generation);
    if (!text)
        return std::nullopt;
    return qbpdf::SourceObject::scan(text->data, text->offset, text->flags & qbpdf::ObjectFlagFromObjectStream,
                                     shared_from_this(), references);
}

bool QBPDFDocument::isUnreadObject(quint32 objectNumber, quint32 generation) const
{
    return m_store->unreadText(objectNumber, generation).has_value();
}
