/*
 * Opens a document with the given answers and reports how that went, as one "name value" pair a
 * line. The type, the repair flag and the number of tries come from the opening itself, while the
 * page count and the encryption state are asked of the document afterwards.
 */
#include "DocCommand.h"
#include "OpenedDocument.h"

#include "model/document/RZPDFDocument.h"

#include <QBPDFKit/document/QBPDFDocument.h>

namespace {

QString typeName(DocumentType type)
{
    switch (type) {
    case DocumentType::image:
        return QStringLiteral("image");
    case DocumentType::word:
        return QStringLiteral("word");
    case DocumentType::pdf:
        // Leaves the switch for the return at the end, which also covers a value outside the
        // listed cases.
        break;
    }
    return QStringLiteral("pdf");
}

// Encryption is tested first, so an unencrypted document reads "none" whatever isOwner() says of
// it.
QString unlockedAs(const QBPDFDocument &document)
{
    if (!document.isEncrypted())
        return QStringLiteral("none");
    return document.isOwner() ? QStringLiteral("owner") : QStringLiteral("user");
}

int runOpen(QStringList arguments, const OpenAnswers &answers)
{
    DocArgs::expectPositional(arguments, 1);
    const OpenedDocument opened = openDocument(arguments.first(), answers);
    const auto pdfDocument = opened.document->pdfDocument();
    writeLine(QStringLiteral("pages %1").arg(opened.document->pageCount()));
    writeLine(QStringLiteral("type %1").arg(typeName(opened.type)));
    writeLine(QStringLiteral("repaired %1").arg(yesNo(opened.repaired)));
    writeLine(QStringLiteral("encrypted %1").arg(yesNo(pdfDocument->isEncrypted())));
    writeLine(QStringLiteral("unlocked %1").arg(unlockedAs(*pdfDocument)));
    writeLine(QStringLiteral("tries %1").arg(opened.tries));
    return 0;
}

const DocCommand openCommand("open", "open FILE", "opens FILE and says how", runOpen);

} // namespace
