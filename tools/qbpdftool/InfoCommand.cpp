/*
 * Opens a document and prints its basic properties as one "key: value" line each, among them how
 * much repair the opening took. The values are read from the opened document, so they describe it
 * as the engine holds it after opening.
 */
#include "ToolCommand.h"
#include "ToolDocument.h"

#include <QBPDFKit/document/QBPDFDocument.h>

namespace {

QString lineEndName(const QByteArray &eol)
{
    // Whatever is neither CRLF nor CR is reported as LF, an empty marker included.
    return eol == "\r\n" ? QStringLiteral("CRLF") : eol == "\r" ? QStringLiteral("CR") : QStringLiteral("LF");
}

// "key: value" lines describing the opened document; "rewrites" counts the whole-file
// rewrites that opening made (page-tree flattening, decryption for the rendering copy).
int runInfo(const QStringList &arguments)
{
    ToolArgs::expectPositional(arguments, 1);
    const auto document = openedDocument(arguments.first());
    // The second try is tested first, so a document with both flags set counts as attempt 3.
    // Attempt 1 is printed as "no", the others as their number: "repaired: 2" or "repaired: 3".
    const int attempt = document->secondTry() ? 3 : document->repairTry() ? 2 : 1;
    writeLine(QStringLiteral("pages: %1").arg(document->pages().size()));
    writeLine(QStringLiteral("version: %1").arg(document->pdfVersion()));
    writeLine(QStringLiteral("encrypted: %1").arg(document->isEncrypted() ? u"yes" : u"no"));
    writeLine(QStringLiteral("repaired: %1").arg(attempt == 1 ? QStringLiteral("no") : QString::number(attempt)));
    writeLine(QStringLiteral("objects: %1").arg(document->objectEntryCount()));
    writeLine(QStringLiteral("eol: %1").arg(lineEndName(document->EOL())));
    writeLine(QStringLiteral("rewrites: %1").arg(document->wholeFileRewrites()));
    return 0;
}

const ToolCommand infoCommand("info", "info FILE", runInfo, ToolCommand::Needs::PdfOnly);

}
