/*
 * Makes pages by asking a paper type for PDF data at a given size, reading that data as a document
 * and wrapping its first page. pageSizeFor() supplies a fitting size, and newDocument() puts the
 * result of pageFrom() into an empty document. insertPagesAfter() works on pages however they were
 * made and records the former page list for undo.
 */
#include "model/commands/StationeryPage.h"

#include "model/document/RZPDFDocument.h"
#include "model/page/RZPDFPage.h"
#include "model/stationery/PaperType.h"
#include "model/view/PageArrayChange.h"

#include <QBPDFKit/document/QBPDFDocument.h>

#include <algorithm>

namespace StationeryPage {

// A neighbour is first brought upright, then turned if asked: 842 x 595 becomes 595 x 842, and 842
// x 595 again for landscape. An index out of range or an empty page size falls back to the
// document's default.
QSizeF pageSizeFor(const RZPDFDocument &document, bool landscape, qint64 neighbour)
{
    const auto page = neighbour >= 0 && neighbour < document.pageCount() ? document.pageAtIndex(neighbour) : nullptr;
    QSizeF size = page ? page->boundsWithoutRotation().size() : QSizeF();
    if (size.isEmpty()) {
        size = document.defaultPageSizeForCreation().size();
        return landscape ? size.transposed() : size;
    }
    // The neighbour's paper, turned the way the sheet asks.
    if (size.width() > size.height())
        size.transpose();
    return landscape ? size.transposed() : size;
}

std::shared_ptr<RZPDFPage> pageFrom(RZPDFDocument &document, const PaperType &paper, QSizeF size)
{
    const QByteArray data = paper.pdfData(size);
    if (data.isEmpty())
        return nullptr;
    const auto paperDocument = QBPDFDocument::initWithData(data);
    if (!paperDocument || paperDocument->pageCount() == 0)
        return nullptr;
    document.addExtraDocument(paperDocument);
    return RZPDFPage::pageWith(paperDocument->pageAtIndex(0), document.shared_from_this());
}

std::shared_ptr<RZPDFDocument> newDocument(const PaperType &paper, QSizeF size)
{
    auto document = RZPDFDocument::create();
    const auto page = pageFrom(*document, paper, size);
    if (!page)
        return nullptr;
    document->insertPage(page, 0);
    return document;
}

bool insertPagesAfter(RZPDFDocument &document, const QList<std::shared_ptr<RZPDFPage>> &pages, qint64 after,
                      const QString &actionName)
{
    if (!document.permissions().canAssembleDocument())
        return false;
    // Taken before the first insertion, since undo needs the list as it was.
    const auto previous = document.pages();
    // Fields of the same name would become one field: the incoming ones are renamed.
    document.renameDuplicatedFieldNamesIn(pages);
    // In a document of three pages, -1 gives index 0, 2 gives 3, and 10 is held at 3.
    qint64 index = std::clamp<qint64>(after + 1, 0, document.pageCount());
    for (const auto &page : pages)
        document.insertPage(page, index++);
    PageArrayChange::registerUndo(document, previous);
    document.undoManager().setActionName(actionName);
    document.setDocumentEdited(true);
    return true;
}

} // namespace StationeryPage
