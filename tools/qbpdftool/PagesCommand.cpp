/*
 * Lists the pages of a document with the number and generation of each page's object, which are
 * the values the obj command takes. The lines are gathered in one buffer and written together.
 */
#include "ToolCommand.h"
#include "ToolDocument.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/page/QBPDFPage.h>

namespace {

// One line per page in document order: "N OBJNUM GEN", N from 1.
int runPages(const QStringList &arguments)
{
    ToolArgs::expectPositional(arguments, 1);
    const auto document = openedDocument(arguments.first());
    QByteArray output;
    for (const auto &page : document->pages()) {
        const auto dictionary = page->pageDictionary();
        // The engine counts pages from 0, the output from 1. A page without a dictionary is listed
        // with generation 0.
        output += QByteArray::number(page->pageNumber() + 1) + ' ' + QByteArray::number(page->objectNumber()) + ' '
                  + QByteArray::number(dictionary ? dictionary->generation() : 0) + '\n';
    }
    writeStdout(output);
    return 0;
}

const ToolCommand pagesCommand("pages", "pages FILE", runPages, ToolCommand::Needs::PdfOnly);

}
