#include "DocCommand.h"
#include "ImprintCommandSupport.h"
#include "OpenedDocument.h"

#include "model/document/RZPDFDocument.h"
#include "model/imprints/RZPDFProxyImageImprint.h"
#include "model/page/RZPDFPage.h"

#include <QBPDFKit/support/UndoManager.h>

namespace {

// Removes a page object and saves; a proxy takes its image out of the page content. With
// --undo the object is put back as undo would, before saving.
int runDelete(QStringList arguments, const OpenAnswers &answers)
{
    const QString out = DocArgs::takeOption(arguments, QStringLiteral("-o"));
    const qsizetype pageNumber = DocArgs::takePageNumber(arguments);
    const auto index = ImprintArgs::takeNumber(arguments, QStringLiteral("--index"));
    const bool undo = DocArgs::takeFlag(arguments, QStringLiteral("--undo"));
    DocArgs::expectPositional(arguments, 1);
    if (out.isEmpty() || pageNumber == 0 || !index)
        throw DocUsageError{QStringLiteral("delete needs -o OUT, --page N and --index I")};
    const OpenedDocument opened = openDocument(arguments.first(), answers);
    const auto page = ImprintArgs::page(*opened.document, pageNumber);
    const auto imprint = ImprintArgs::imprint(*page, qsizetype(*index));
    const auto proxy = std::dynamic_pointer_cast<RZPDFProxyImageImprint>(imprint);
    if (proxy && !proxy->canRemoveFromContent())
        throw DocFailure{QStringLiteral("The image cannot be taken out of the page content.")};
    opened.document->undoManager().removeAllActions();
    page->removeImprint(imprint);
    if (undo) {
        // A proxy's image comes back into the content by the document's undo.
        opened.document->undoManager().undo();
        page->insertImprint(imprint, qsizetype(*index) - 1);
    }
    saveDocument(*opened.document, out);
    return 0;
}

const DocCommand deleteCommand("delete", "delete FILE -o OUT --page N --index I [--undo]",
                               "removes a page object (a content image leaves the page content)", runDelete,
                               DocCommand::Needs::Gui);

} // namespace
