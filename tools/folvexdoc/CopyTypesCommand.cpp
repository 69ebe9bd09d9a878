/*
 * Copies chosen objects of a page into the shared copy buffer and lists the formats a paste could
 * ask for. HeadlessEditing supplies the page and the selection, CopyBuffer keeps the copied items,
 * and ClipboardPayload turns those items into data with the renderer it is given. The selection
 * must be set before the copy, and the copy made before the payload is built from the buffer. No
 * document is saved.
 */
#include "DocCommand.h"
#include "ImprintCommandSupport.h"
#include "OpenedDocument.h"

#include "model/commands/ClipboardPayload.h"
#include "model/view/editing/CopyBuffer.h"
#include "model/view/editing/MouseDispatch.h"
#include "HeadlessEditing.h"
#include "render/CopiedObjectsDrawing.h"

using namespace Qt::StringLiterals;

namespace {

// Copies objects of a page as the page view does and prints each type offered to other
// programs with the size of its data, drawn only as each is asked for.
int runCopyTypes(QStringList arguments, const OpenAnswers &answers)
{
    const qsizetype pageNumber = DocArgs::takePageNumber(arguments);
    const QString select = DocArgs::takeOption(arguments, u"--select"_s);
    DocArgs::expectPositional(arguments, 1);
    // A page number of 0 means that --page was not given.
    if (pageNumber == 0 || select.isEmpty())
        throw DocUsageError{u"copy-types needs --page N and --select I[,I…]"_s};
    const OpenedDocument opened = openDocument(arguments.first(), answers);
    HeadlessEditing editing(opened, pageNumber);
    editing.dispatch.selection().select(editing.objects(select));
    CopyBuffer &buffer = CopyBuffer::shared();
    if (!buffer.copyObjects(*editing.page, editing.dispatch.selection(), opened.document))
        throw DocFailure{u"None of the objects can be copied."_s};
    const ClipboardPayload payload(buffer.items(), CopiedObjectsDrawing::renderer());
    for (const QString &type : payload.formats())
        writeLine(u"%1 %2"_s.arg(type).arg(payload.data(type).size()));
    // Counts the copied items, not the formats, so it can differ from the number of lines above.
    writeLine(u"buffer %1"_s.arg(buffer.items().size()));
    return 0;
}

const DocCommand copyTypesCommand("copy-types", "copy-types FILE --page N --select I[,I…]",
                                  "lists what a copy of page objects offers other programs", runCopyTypes,
                                  DocCommand::Needs::Gui);

} // namespace
