/*
 * Turns one page and registers the opposite turn as its undo step.
 */
#include "model/view/PageRotation.h"

#include "model/document/RZPDFDocument.h"
#include "model/page/RZPDFPage.h"

#include <QBPDFKit/support/UndoManager.h>

#include <QCoreApplication>

bool PageRotation::rotatePage(RZPDFDocument &document, qint64 index, qint64 degrees)
{
    if (!document.permissions().canAssembleDocument() || index < 0 || index >= document.pageCount())
        return false;
    document.setDocumentEdited(true);
    qbpdf::UndoManager &undo = document.undoManager();
    // The weak pointer keeps the undo history from holding the document alive. Undoing a turn of
    // 90 calls rotatePage with -90, which registers 90 in turn.
    undo.registerUndo([weak = document.weak_from_this(), index, degrees] {
        if (const auto owner = weak.lock())
            rotatePage(*owner, index, -degrees);
    });
    undo.setActionName(QCoreApplication::translate("PageRotation", "Rotate"));
    document.pageAtIndex(index)->rotatePage(degrees);
    return true;
}
