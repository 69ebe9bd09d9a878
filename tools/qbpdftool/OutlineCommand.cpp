/*
 * Lists a document's outline as text, one line per item with its nesting depth, target page and
 * title. The tree is walked recursively into one buffer, which is written out at the end.
 */
#include "ToolCommand.h"
#include "ToolDocument.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/navigation/QBPDFDestination.h>
#include <QBPDFKit/navigation/QBPDFOutline.h>
#include <QBPDFKit/page/QBPDFPage.h>

namespace {

// The page number (from 1) that the item leads to in its own document, or "-".
QByteArray pageOf(const QBPDFOutline &item)
{
    const auto destination = item.destination();
    // An item without a destination, with a destination of another type or with no page behind it
    // gives "-".
    const auto page = destination && destination->type() == QBPDFDestinationTypePage ? destination->page() : nullptr;
    return page ? QByteArray::number(page->pageNumber() + 1) : QByteArrayLiteral("-");
}

void writeItems(const QBPDFOutline &parent, int depth, QByteArray &output)
{
    for (const auto &child : parent.children()) {
        // The item's line comes before those of its children, so a reader can rebuild the tree
        // from the depths: 0, 1, 1, 0 is an item with two children, then a sibling.
        output += QByteArray::number(depth) + ' ' + pageOf(*child) + ' ' + child->title().toUtf8() + '\n';
        writeItems(*child, depth + 1, output);
    }
}

// The outline depth first: "DEPTH PAGE TITLE".
int runOutline(const QStringList &arguments)
{
    ToolArgs::expectPositional(arguments, 1);
    const auto document = openedDocument(arguments.first());
    QByteArray output;
    // The root itself gets no line; its children start at depth 0.
    writeItems(*document->outlineRoot(), 0, output);
    writeStdout(output);
    return 0;
}

const ToolCommand outlineCommand("outline", "outline FILE", runOutline, ToolCommand::Needs::PdfOnly);

}
