#include "DocCommand.h"
#include "OpenedDocument.h"

#include "model/commands/LinksFromText.h"
#include "model/document/RZPDFDocument.h"

namespace {

// Makes links of the web addresses and phone numbers of the text (a second time with --twice,
// which must find every one made already), then saves.
int runLinks(QStringList arguments, const OpenAnswers &answers)
{
    const QString out = DocArgs::takeOption(arguments, QStringLiteral("-o"));
    const bool twice = DocArgs::takeFlag(arguments, QStringLiteral("--twice"));
    DocArgs::expectPositional(arguments, 1);
    if (out.isEmpty())
        throw DocUsageError{QStringLiteral("links needs -o OUT")};
    const OpenedDocument opened = openDocument(arguments.first(), answers);
    for (int run = 0; run < (twice ? 2 : 1); ++run) {
        QString refusal;
        const auto made = LinksFromText::createLinks(*opened.document, &refusal);
        if (!made)
            throw DocFailure{refusal};
        for (const auto &link : *made)
            writeLine(QStringLiteral("link %1 %2").arg(link.page + 1).arg(link.uri));
    }
    saveDocument(*opened.document, out);
    return 0;
}

const DocCommand linksCommand("links", "links FILE -o OUT [--twice]",
                              "makes links of the web addresses and phone numbers of the text, then saves", runLinks,
                              DocCommand::Needs::Gui);

} // namespace
