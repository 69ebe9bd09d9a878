/*
 * Prints each named destination of a document with the page it leads to. Every destination is
 * resolved by the document before pageOf takes the first element of its array as the page
 * reference; the order by name comes from iterating the QMap.
 */
#include "ToolCommand.h"
#include "ToolDocument.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include <QBPDFKit/page/QBPDFPage.h>

namespace {

// The page number (from 1) of the document's page that an explicit destination names, or "-".
QByteArray pageOf(const QBPDFDocument &document, const QBPDFObjectPtr &destination)
{
    // A null destination, one that is no array and an empty array all end as an empty list, and so
    // as "-" instead of an error.
    const auto array = destination ? destination->asArray() : nullptr;
    const QBPDFArrayList elements = array ? array->arrayValue() : QBPDFArrayList();
    const auto page = elements.isEmpty() ? nullptr : document.pageForReference(elements.first());
    return page ? QByteArray::number(page->pageNumber() + 1) : QByteArrayLiteral("-");
}

// Named destinations sorted by name: "PAGE NAME".
int runDests(const QStringList &arguments)
{
    ToolArgs::expectPositional(arguments, 1);
    const auto document = openedDocument(arguments.first());
    QByteArray output;
    const QMap<QString, QBPDFObjectPtr> destinations = document->destinations();
    for (auto it = destinations.begin(); it != destinations.end(); ++it)
        output += pageOf(*document, document->resolveDestination(it.value())) + ' ' + it.key().toUtf8() + '\n';
    writeStdout(output);
    return 0;
}

const ToolCommand destsCommand("dests", "dests FILE", runDests, ToolCommand::Needs::PdfOnly);

}
