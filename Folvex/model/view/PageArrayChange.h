#pragma once

#include <QList>
#include <functional>
#include <memory>

class RZPageSelection;
class RZPDFDocument;
class RZPDFPage;

// Replacing a document's whole page array (inserting, deleting, moving, cropping or replacing
// pages) as one undoable step of the document's undo manager. The step keeps the array as it
// was, each page that left the document replaced by a copy of it (its own engine page with its
// page objects, form fields under their names and the outline items that pointed at it), so
// undoing brings the pages back intact; undoing records the opposite step in turn.
//
// Only pages that leave the document are copied: pages that stay are the same objects in both
// arrays. The copies are kept alive by the undo and redo steps alone, so the memory a run of
// page edits holds goes when those steps go. Main thread.
class PageArrayChange
{
public:
    using Pages = QList<std::shared_ptr<RZPDFPage>>;
    using Selection = std::shared_ptr<const RZPageSelection>;

    // The page view's side: its page selection, read before a change so the step can restore
    // it, and shown after every install (none: no selection, the first page in view).
    struct View
    {
        std::function<Selection()> pageSelection;
        std::function<void(const Selection &selection)> showSelection;
    };

    // Installs `pages` and registers the step that puts the current array back. The step holds
    // the view weakly: undoing after the view went still restores the pages.
    static void setPages(RZPDFDocument &document, const Pages &pages, const Selection &selection,
                         const std::shared_ptr<View> &view = nullptr);
    // Registers the step that puts `before` back, for a change of the page array already made
    // in another way (an insertion into the engine document, say).
    static void registerUndo(RZPDFDocument &document, const Pages &before, const Selection &selection = nullptr,
                             const std::shared_ptr<View> &view = nullptr);
    // Installs `pages` without undo.
    static void setPagesNoUndo(RZPDFDocument &document, const Pages &pages, const Selection &selection,
                               const std::shared_ptr<View> &view = nullptr);

private:
    // `before` with every page that is not among `after` replaced by a copy.
    static Pages recordedPages(const Pages &before, const Pages &after);
};
