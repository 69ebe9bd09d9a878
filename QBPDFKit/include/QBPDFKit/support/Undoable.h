#pragma once

#include <QBPDFKit/support/QBPDFKitExport.h>

namespace qbpdf {
class UndoManager;

// An object that keeps its own undo manager, to which another manager forwards its undo and redo.
class QBPDFKIT_EXPORT Undoable
{
public:
    virtual ~Undoable() = default;
    virtual UndoManager &undoManager() = 0;
};
} // namespace qbpdf
