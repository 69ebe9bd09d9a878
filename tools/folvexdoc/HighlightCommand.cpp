/*
 * Turns a text range given on the command line into a selection and marks it, or removes the
 * markup under it, then saves. The arguments are checked before the file is opened, and the
 * permission before anything changes. Both branches work through the document's undo manager,
 * whose action name is printed ahead of saving.
 */
#include "DocCommand.h"
#include "ImprintCommandSupport.h"
#include "OpenedDocument.h"

#include "model/imprints/RZPDFImprint.h"
#include "model/document/RZPDFDocument.h"
#include "model/view/editing/TextMarkup.h"
#include "model/view/editing/TextSelection.h"

#include <QBPDFKit/support/UndoManager.h>

#include <QColor>

namespace {

// Marks the text from page P1 (from 1) character C1 (from 0) to page P2 character C2 as one
// step, or removes the markup under it, and saves.
int runHighlight(QStringList arguments, const OpenAnswers &answers)
{
    const QString out = DocArgs::takeOption(arguments, QStringLiteral("-o"));
    const auto from = ImprintArgs::takePair(arguments, QStringLiteral("--from"));
    const auto to = ImprintArgs::takePair(arguments, QStringLiteral("--to"));
    const QString kindName = DocArgs::takeOption(arguments, QStringLiteral("--kind"));
    const QString colorName = DocArgs::takeOption(arguments, QStringLiteral("--color"));
    const bool remove = DocArgs::takeFlag(arguments, QStringLiteral("--remove"));
    DocArgs::expectPositional(arguments, 1);
    const auto kind = TextMarkup::kindNamed(kindName.isEmpty() ? QStringLiteral("highlight") : kindName);
    const QColor color(colorName.isEmpty() ? QStringLiteral("#ffff00") : colorName);
    // The order counts: from and to are tested for presence before they are read. Pages start at
    // 1, so page 0 is refused here and does not become index -1.
    if (out.isEmpty() || !from || !to || !kind || !color.isValid() || from->x() < 1 || to->x() < 1)
        throw DocUsageError{QStringLiteral("highlight needs -o OUT, --from PAGE CHAR and --to PAGE CHAR")};
    const OpenedDocument opened = openDocument(arguments.first(), answers);
    RZPDFDocument &document = *opened.document;
    if (!document.permissions().canModifyAnnotations())
        throw DocFailure{QStringLiteral("This document does not allow changing its annotations.")};
    TextSelection selection;
    selection.setDocument(opened.document);
    // The stream takes both pages, then both characters: "--from 1 5 --to 2 10" becomes {0, 1, 5,
    // 10}, with only the pages shifted to count from 0.
    selection.setStream({int(from->x()) - 1, int(to->x()) - 1, int(from->y()), int(to->y())});
    qbpdf::UndoManager &undo = document.undoManager();
    if (remove) {
        // Removal goes by the selection alone: --kind and --color have been checked but play no
        // part in it.
        for (const auto &[page, markup] : TextMarkup::removeMarkupUnderSelection(undo, selection, document))
            writeLine(QStringLiteral("removed %1 %2").arg(page + 1).arg(markup));
    } else {
        // The channels run from 0 to 1, so #ffff00 becomes 1, 1, 0. An alpha in the colour's name
        // is not passed on.
        const QBPDFColor markColor = QBPDFColor::colorWithRed(color.redF(), color.greenF(), color.blueF());
        for (const auto &item : TextMarkup::markSelection(undo, selection, document, *kind, markColor))
            writeLine(QStringLiteral("markup %1 %2").arg(document.pageIndexOfImprint(*item) + 1).arg(TextMarkup::subtype(*kind)));
    }
    writeLine(QStringLiteral("undo ") + undo.undoActionName());
    saveDocument(document, out);
    return 0;
}

const DocCommand highlightCommand(
    "highlight", "highlight FILE -o OUT --from PAGE CHAR --to PAGE CHAR [--kind highlight|underline|strikeout] [--color #RRGGBB] [--remove]",
    "marks text over pages with markup annotations in one step, or removes the markup under it, then saves",
    runHighlight, DocCommand::Needs::Gui);

} // namespace
