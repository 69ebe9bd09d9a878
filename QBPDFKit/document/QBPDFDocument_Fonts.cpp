/*
 * Passes font lookup, adding and removal on to the registry in d->m_fonts; no font state is kept
 * in these methods themselves.
 */
#include <QBPDFKit/document/QBPDFDocument.h>
#include "document/QBPDFDocumentDetail.h"

#include "document/FontRegistry.h"

std::shared_ptr<QBPDFFont> QBPDFDocument::lookupFont(const QBPDFObjectPtr &fontDictionary) const
{
    return d->m_fonts->lookupFont(fontDictionary);
}

void QBPDFDocument::addFont(const std::shared_ptr<QBPDFFont> &font)
{
    d->m_fonts->addFont(font);
}

void QBPDFDocument::removeFonts(const QList<std::shared_ptr<QBPDFFont>> &fonts)
{
    d->m_fonts->removeFonts(fonts);
}
