/*
 * Runs one resource compactor over the dictionaries of all pages together, then drops the replaced
 * objects that nothing reaches any more. The result lists all replaced numbers, including any
 * still reached and so kept.
 */
#include <QBPDFKit/document/ResourceCompaction.h>

#include "document/UnreferencedObjects.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/page/QBPDFPage.h>
#include <QBPDFKit/page/QBPDFResourceCompactor.h>

namespace qbpdf {

std::set<quint32> compactResources(QBPDFDocument &document)
{
    QBPDFArrayList dictionaries;
    for (const auto &page : document.pages()) {
        if (const auto dictionary = page->pageDictionary())
            dictionaries.append(dictionary);
    }
    const std::set<quint32> replaced = QBPDFResourceCompactor(dictionaries).compactResources();
    UnreferencedObjects(document).drop(replaced);
    return replaced;
}

} // namespace qbpdf
