/*
 * Runs one piece of text through the engine's object parser and prints the result in the engine's
 * own notation. A newly created document serves as the parser's host, so no input file is needed.
 */
#include "ToolCommand.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/objects/QBPDFObjectProtocol.h>
#include <QBPDFKit/support/QBPDFException.h>

namespace {

// Parses TEXT as one inline PDF object and prints it as the engine writes it back.
int runLex(const QStringList &arguments)
{
    ToolArgs::expectPositional(arguments, 1);
    const auto data = std::make_shared<const QByteArray>(arguments.first().toUtf8());
    const auto document = QBPDFDocument::create();
    QBPDFObjectPtr object;
    try {
        // Parsing starts at offset 0 of the text's UTF-8 bytes. It can fail in two ways, an
        // exception or a null object, and both end as a ToolFailure.
        object = document->objectAtOffset(0, data, QBPDFParseOptionInline, 0, 0);
    } catch (const qbpdf::NamedException &failure) {
        throw ToolFailure{failure.reason()};
    }
    if (!object)
        throw ToolFailure{QStringLiteral("no PDF object in the text")};
    writeStdout(object->directObject() + '\n');
    return 0;
}

const ToolCommand lexCommand("lex", "lex TEXT", runLex, ToolCommand::Needs::PdfOnly);

}
