/*
 * Holds the two fixed context menus as flat lists of rows and gives each row its shown text.
 * Nesting is expressed by order alone: the items after a submenu row belong to it until the next
 * end row, so moving or dropping an end row changes which menu the following items land in. Each
 * item's action names a command of CommandValidation, which decides whether it is enabled and
 * shown; the rows hold no such state of their own.
 */
#include "model/view/ContextMenuRows.h"

#include <QCoreApplication>

using namespace Qt::StringLiterals;

namespace {

using Kind = ContextMenuRow::Kind;

// Keeps the pointers, not copies, so pass string literals or other text that outlives the row.
ContextMenuRow item(const char *key, const char *title, const char *action, const char *marker = "")
{
    return {Kind::item, key, title, action, marker};
}

// Submenus share one action name, which has no row in the command table; the marker is what tells
// them apart when their visibility is decided.
ContextMenuRow submenu(const char *key, const char *title, const char *marker)
{
    return {Kind::submenu, key, title, "contextSubmenu:", marker};
}

const ContextMenuRow kSeparator{Kind::separator};
const ContextMenuRow kEnd{Kind::end};

} // namespace

QString ContextMenuRow::localizedTitle() const
{
    const QString translated = QCoreApplication::translate("Localizable", titleKey);
    // translate returns its source text when it finds nothing, so getting the key back means that
    // it has no translation. "FolvexContextMenuCut" coming back unchanged leads to "Cut", itself
    // looked up in the ContextMenuRows context.
    return translated == QLatin1StringView(titleKey) ? QCoreApplication::translate("ContextMenuRows", title)
                                                     : translated;
}

QString ContextMenuRow::line() const
{
    switch (kind) {
    case Kind::separator:
        return u"-"_s;
    case Kind::end:
        return u"<"_s;
    case Kind::submenu:
        return u">"_s + QLatin1StringView(titleKey);
    // Leaves the switch for the return below; without a default case, a compiler can warn when a
    // new kind is not handled.
    case Kind::item:
        break;
    }
    return QLatin1StringView(action) + u' ' + QLatin1StringView(titleKey);
}

// The lists are built once and shared, so the returned reference stays valid. With two pictures
// selected in a modifiable document, the Image submenu keeps its two "images" rows, resample and
// deskew, while the rows marked "image" hide, as their commands need a single image.
const QList<ContextMenuRow> &ContextMenuRows::rows(bool child)
{
    // Services is left out: there is no Services menu here.
    static const QList<ContextMenuRow> main{
        item("FolvexContextMenuCut", QT_TRANSLATE_NOOP("ContextMenuRows", "Cut"), "cut:"),
        item("FolvexContextMenuCopy", QT_TRANSLATE_NOOP("ContextMenuRows", "Copy"), "copy:"),
        item("FolvexContextMenuPaste", QT_TRANSLATE_NOOP("ContextMenuRows", "Paste"), "paste:"),
        item("FolvexContextMenuDelete", QT_TRANSLATE_NOOP("ContextMenuRows", "Delete"), "delete:"),
        kSeparator,
        item("FolvexContextMenuEditNote", QT_TRANSLATE_NOOP("ContextMenuRows", "Edit Note"), "editNote:"),
        item("FolvexContextMenuDeleteNote", QT_TRANSLATE_NOOP("ContextMenuRows", "Delete Note"), "deleteNote:"),
        kSeparator,
        item("FolvexContextMenuNewFromSelection", QT_TRANSLATE_NOOP("ContextMenuRows", "New from Selection"),
             "newFromSelection:"),
        item("FolvexContextMenuNewLinkFromSelection", QT_TRANSLATE_NOOP("ContextMenuRows", "New Link from Selection"),
             "addLinkFromSelection:"),
        kSeparator,
        item("FolvexContextMenuInsertImage", QT_TRANSLATE_NOOP("ContextMenuRows", "Insert Image…"), "insertImage:"),
        item("FolvexContextMenuInsertBlankPage", QT_TRANSLATE_NOOP("ContextMenuRows", "Insert Blank Page"),
             "insertBlankPage:"),
        kSeparator,
        submenu("FolvexContextMenuArrange", QT_TRANSLATE_NOOP("ContextMenuRows", "Arrange"), "arrange"),
        item("FolvexContextMenuMoveForward", QT_TRANSLATE_NOOP("ContextMenuRows", "Bring Forward"), "moveForward:"),
        item("FolvexContextMenuMoveToFront", QT_TRANSLATE_NOOP("ContextMenuRows", "Bring to Front"), "moveToFront:"),
        item("FolvexContextMenuMoveBackward", QT_TRANSLATE_NOOP("ContextMenuRows", "Send Backward"), "moveBackward:"),
        item("FolvexContextMenuMoveToBack", QT_TRANSLATE_NOOP("ContextMenuRows", "Send to Back"), "moveToBack:"),
        kSeparator,
        item("FolvexContextMenuLock", QT_TRANSLATE_NOOP("ContextMenuRows", "Lock"), "lockSelection:"),
        item("FolvexContextMenuUnlockAll", QT_TRANSLATE_NOOP("ContextMenuRows", "Unlock All"), "unlockAll:"),
        kEnd,
        submenu("FolvexContextMenuHighlight", QT_TRANSLATE_NOOP("ContextMenuRows", "Highlight"), "highlight"),
        kEnd,
        submenu("FolvexContextMenuImage", QT_TRANSLATE_NOOP("ContextMenuRows", "Image"), "image"),
        item("FolvexContextMenuMakeTransparent", QT_TRANSLATE_NOOP("ContextMenuRows", "Make Transparent…"),
             "makeTransparent:", "image"),
        item("FolvexContextMenuCropImage", QT_TRANSLATE_NOOP("ContextMenuRows", "Crop Image…"), "cropImage:", "image"),
        item("FolvexContextMenuAdjustImage", QT_TRANSLATE_NOOP("ContextMenuRows", "Adjust Image…"), "adjustImage:",
             "image"),
        item("FolvexContextMenuResampleImage", QT_TRANSLATE_NOOP("ContextMenuRows", "Resample Image…"),
             "resampleImage:", "images"),
        item("FolvexContextMenuDeskewAndAdjustImage", QT_TRANSLATE_NOOP("ContextMenuRows", "Deskew and Adjust Image…"),
             "deskewAndAdjustImage:", "images"),
        item("FolvexContextMenuExpandImage", QT_TRANSLATE_NOOP("ContextMenuRows", "Expand Image…"), "expandImage:",
             "image"),
        kEnd,
        kSeparator,
        item("FolvexContextMenuRotateLeft", QT_TRANSLATE_NOOP("ContextMenuRows", "Rotate Left"), "rotateLeft:"),
        item("FolvexContextMenuRotateRight", QT_TRANSLATE_NOOP("ContextMenuRows", "Rotate Right"), "rotateRight:"),
        kSeparator,
        item("FolvexContextMenuGoToPage", QT_TRANSLATE_NOOP("ContextMenuRows", "Go to Page…"), "goToPage:"),
    };
    // The rules of these three commands don't look at `child` or at the right to modify, so the
    // second view can offer them.
    static const QList<ContextMenuRow> second{
        item("FolvexContextMenuCopy", QT_TRANSLATE_NOOP("ContextMenuRows", "Copy"), "copy:"),
        kSeparator,
        item("FolvexContextMenuNewFromSelection", QT_TRANSLATE_NOOP("ContextMenuRows", "New from Selection"),
             "newFromSelection:"),
        kSeparator,
        item("FolvexContextMenuGoToPage", QT_TRANSLATE_NOOP("ContextMenuRows", "Go to Page…"), "goToPage:"),
    };
    return child ? second : main;
}
