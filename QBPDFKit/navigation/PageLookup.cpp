/*
 * Answers page lookups by reference, which the document resolves itself, and by index into its
 * page list.
 */
#include "navigation/PageLookup.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/page/QBPDFPage.h>

namespace qbpdf {

std::shared_ptr<QBPDFPage> pageForReference(const QBPDFDocument &document, const QBPDFObjectPtr &reference)
{
    return document.pageForReference(reference);
}

std::shared_ptr<QBPDFPage> pageAtIndex(const QBPDFDocument &document, qint64 index)
{
    const auto &pages = document.pages();
    // The index is signed, so a negative one such as -1 gives null like one past the end.
    return index >= 0 && index < pages.size() ? pages[index] : nullptr;
}

}
