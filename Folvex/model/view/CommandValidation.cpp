/*
 * Answers, for a window command, whether its item is enabled, checked and visible, by running one
 * row of a static table against a snapshot. commandNamed turns an action name into the row's
 * index; validate runs that row's rule and, for a command shared by a tool family, works out the
 * check mark from the item's tag. The rules read nothing but the snapshot, apart from the
 * localized title of the deskew command, so the snapshot must be filled first. toolActionName
 * reads the same table backwards, from palette number to action name.
 */
#include "model/view/CommandValidation.h"

#include "model/view/tools/ToolRegistry.h"
#include "platform/RZLocalizedString.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace {

using State = CommandValidation::State;
using Snap = CommandSnapshot;

State on(bool enabled)
{
    return State{enabled};
}

State checkedIf(bool enabled, bool checked)
{
    return State{enabled, checked};
}

// The commands that change page content: never in the second view of a split, nor in a
// document that forbids changes.
bool edits(const Snap &s)
{
    return !s.child && s.modifiable;
}

bool pages(const Snap &s)
{
    return s.pageCount > 0;
}

// Rotating and flipping ask for the right to assemble pages, not to modify content, and don't look
// at `child`; a document that allows assembly only can still be turned, from either view.
bool okToRotate(const Snap &s)
{
    return s.page && s.canAssemble;
}

// An image item hides rather than greys out.
State imageItem(bool enabled)
{
    return State{enabled, false, enabled};
}


// Artifacts are looked for only in short documents; longer ones always offer removal.
bool artifactsRemovable(const Snap &s, bool found)
{
    return s.pageCount > Snap::kArtifactSearchPages || found;
}

// In the second view, removal from pages is offered whatever the search found; the document-wide
// commands use artifactsRemovable directly and get no such exception.
bool removable(const Snap &s, bool found)
{
    return s.child || artifactsRemovable(s, found);
}

// One command: its name, its rule and how it relates to tools. A row has a palette number, a
// family or neither, not both. The rule is a plain function pointer, so a lambda in the table must
// capture nothing.
struct Row
{
    const char *action;
    State (*rule)(const Snap &);
    bool checkable = false;
    // The palette number of a tool's command; 0 for the others.
    int tool = 0;
    // A command shared by a family of tools (shapes, form fields), whose item's tag names its tool.
    ToolDescriptor::Family family = ToolDescriptor::Family::none;
};

// The palette number is a template argument because a rule takes only the snapshot; each tool thus
// gets its own function to point to. Without an editing page the tool doesn't show as checked,
// even if it is the current one.
template<int Tool>
State tool(const Snap &s)
{
    return checkedIf(s.page, s.page && s.paletteState == Tool);
}

// Uses one number for both the check-mark rule and the `tool` field, so validate and
// toolActionName agree on which tool the row stands for.
template<int Tool>
constexpr Row toolRow(const char *action)
{
    return {action, tool<Tool>, true, Tool};
}

constexpr Row familyRow(const char *action, ToolDescriptor::Family family)
{
    // The item's tag decides whether it is checked (validate); enabled with a page, as every tool.
    return {action, [](const Snap &s) { return on(s.page); }, true, 0, family};
}

// A number the registry doesn't know gives `none`, the same value as a tool outside the families,
// so callers must test for `none` before comparing families.
ToolDescriptor::Family familyOf(int paletteNumber)
{
    const ToolDescriptor *tool = ToolRegistry::find(paletteNumber);
    return tool ? tool->family : ToolDescriptor::Family::none;
}

// A command's id is its index here, so inserting a row shifts the ids after it. Names must be
// unique, since commandNamed would keep only the last of two equal ones. The clipboard rules test
// `typing` before edits(), which keeps cut and paste enabled for a text field even when the
// document forbids changes. An item can be checked while disabled: pagesRightToLeft set with
// layout 0 gives just that.
const Row kRows[] = {
    // Document.
    {"saveDocument:", [](const Snap &s) { return on(!s.validSignatures); }},
    {"saveDocumentAs:", [](const Snap &s) { return on(pages(s)); }},
    {"mailDocument:", [](const Snap &s) { return on(pages(s)); }},
    {"mailFlattenedDocument:", [](const Snap &s) { return on(pages(s)); }},
    {"exportDocument:", [](const Snap &s) { return on(pages(s)); }},
    {"printDocument:", [](const Snap &s) { return on(pages(s)); }},
    {"revertDocumentToSaved:", [](const Snap &s) { return on(s.hasFileURL); }},
    {"saveOptimized:", [](const Snap &s) { return on(pages(s)); }},
    // The toolbar button shares; the menu item never does.
    {"share:", [](const Snap &) { return on(false); }},
    {"enterOwnerPassword:", [](const Snap &s) { return on(s.ownerPasswordAsked); }},
    {"resetForm:", [](const Snap &s) { return on(!s.child); }},
    {"showJavaScriptConsole:", [](const Snap &) { return on(true); }},
    {"attachFiles:", [](const Snap &) { return on(true); }},
    {"doLibrary:", [](const Snap &) { return on(true); }},
    // Navigation and view.
    {"navigateBack:", [](const Snap &s) { return on(s.canNavigateBack); }},
    {"navigateForward:", [](const Snap &s) { return on(s.canNavigateForward); }},
    {"pageUp:", [](const Snap &s) { return on(s.pageUpOK); }},
    {"moveToBeginningOfDocument:", [](const Snap &s) { return on(s.pageUpOK); }},
    {"pageDown:", [](const Snap &s) { return on(s.pageDownOK); }},
    {"moveToEndOfDocument:", [](const Snap &s) { return on(s.pageDownOK); }},
    {"goToPage:", [](const Snap &s) { return on(pages(s)); }},
    {"centerSelectionInVisibleArea:", [](const Snap &s) { return on(s.objects || s.text); }},
    {"zoomIn:", [](const Snap &s) { return on(s.zoomInOK); }},
    {"zoomOut:", [](const Snap &s) { return on(s.zoomOutOK); }},
    {"zoomActualSize:", [](const Snap &) { return on(true); }},
    {"zoomToFit:", [](const Snap &s) { return checkedIf(true, s.zoomToFit == 1); }, true},
    {"zoomToWidth:", [](const Snap &s) { return checkedIf(true, s.zoomToFit == 2); }, true},
    {"setPageView:", [](const Snap &s) { return checkedIf(true, s.layout == 0); }, true},
    {"setFacingPagesView:", [](const Snap &s) { return checkedIf(true, s.layout == 1); }, true},
    {"continuousScrolling:", [](const Snap &s) { return checkedIf(true, s.continuous); }, true},
    {"pagesRightToLeft:", [](const Snap &s) { return checkedIf(s.layout == 1, s.pagesRightToLeft); }, true},
    {"setFacingPagesStartWithCover:", [](const Snap &s) { return checkedIf(s.layout == 1, !s.facingPageOne); }, true},
    {"viewPageNumbers:", [](const Snap &s) { return checkedIf(true, s.showPageNumbers); }, true},
    {"toggleShowGrid:", [](const Snap &s) { return checkedIf(true, s.viewGrid); }, true},
    {"toggleSnapToGrid:", [](const Snap &s) { return checkedIf(true, s.snapToGrid); }, true},
    // Snapping to the grid overrides the guides.
    {"toggleSnapToGuides:", [](const Snap &s) { return checkedIf(!s.snapToGrid, s.snapToGuides && !s.snapToGrid); },
     true},
    {"highlightFormFields:", [](const Snap &s) { return on(pages(s)); }},
    {"highlightLinks:", [](const Snap &s) { return on(pages(s)); }},
    {"performAltFindPanelAction:", [](const Snap &) { return on(true); }},
    // Tools.
    toolRow<ToolRegistry::edit>("toolEdit:"),
    toolRow<ToolRegistry::selectFine>("toolEditFine:"),
    toolRow<ToolRegistry::selectText>("toolSelectText:"),
    toolRow<ToolRegistry::highlighter>("toolHighlightText:"),
    toolRow<ToolRegistry::selectRect>("toolSelectRect:"),
    toolRow<ToolRegistry::measurement>("toolMeasurement:"),
    toolRow<ToolRegistry::hand>("toolHand:"),
    toolRow<ToolRegistry::textImprint>("toolText:"),
    toolRow<ToolRegistry::note>("toolNote:"),
    toolRow<ToolRegistry::freeText>("toolComment:"),
    toolRow<ToolRegistry::cloud>("toolCloud:"),
    toolRow<ToolRegistry::callout>("toolCallout:"),
    toolRow<ToolRegistry::urlLink>("toolURLLink:"),
    toolRow<ToolRegistry::fileAttachment>("toolFileAttachment:"),
    toolRow<ToolRegistry::sound>("toolSound:"),
    toolRow<ToolRegistry::scribble>("toolScribble:"),
    toolRow<ToolRegistry::polygon>("toolPolygon:"),
    familyRow("toolShapeItem:", ToolDescriptor::Family::shape),
    familyRow("toolFormItem:", ToolDescriptor::Family::formField),
    // Clipboard, selection and page objects.
    {"copy:", [](const Snap &s) { return on(s.typing || s.objects || s.text || s.rect); }},
    {"cut:", [](const Snap &s) { return on(s.typing || (edits(s) && s.objects)); }},
    {"delete:", [](const Snap &s) { return on(s.typing || (edits(s) && s.objects)); }},
    {"paste:", [](const Snap &s) { return on(s.typing || (edits(s) && s.pasteboardOffers)); }},
    {"selectAll:",
     [](const Snap &s) { return on(s.typing || (s.page && (s.textToolActive || s.editingPageHasImprints))); }},
    {"moveForward:", [](const Snap &s) { return on(edits(s) && s.objects); }},
    {"moveToFront:", [](const Snap &s) { return on(edits(s) && s.objects); }},
    {"moveBackward:", [](const Snap &s) { return on(edits(s) && s.objects); }},
    {"moveToBack:", [](const Snap &s) { return on(edits(s) && s.objects); }},
    {"lockSelection:", [](const Snap &s) { return on(edits(s) && s.objects); }},
    {"unlockAll:", [](const Snap &s) { return on(edits(s) && s.page && s.lockedItems); }},
    {"mergeImprintIntoPage:", [](const Snap &s) { return on(edits(s) && s.page && s.selectionBeyondForms); }},
    {"newFromSelection:", [](const Snap &s) { return on(s.page); }},
    {"deleteNote:", [](const Snap &s) { return on(edits(s) && s.firstIsAnnotationWithPopup); }},
    {"editNote:", [](const Snap &s) { return on(!s.child && s.firstSupportsPopups); }},
    {"addLinkFromSelection:",
     [](const Snap &s) { return on(edits(s) && (s.text || (s.hasSelection && !s.selectionContainsWidget))); }},
    {"createLinksFromURLs:", [](const Snap &) { return on(true); }},
    {"saveAttachmentAs:", [](const Snap &s) { return on(s.fileAttachments); }},
    {"openAttachment:", [](const Snap &s) { return on(s.fileAttachments); }},
    {"makeWrap:", [](const Snap &s) { return checkedIf(edits(s) && s.page && s.hasWraps, s.selectedWrap); }, true},
    {"resetTabOrder:", [](const Snap &s) { return on(edits(s) && s.page); }},
    {"insertImage:", [](const Snap &s) { return on(edits(s)); }},
    {"insertBlankPage:", [](const Snap &s) { return on(s.canAssemble); }},
    {"insertPageNumbers:", [](const Snap &s) { return on(pages(s)); }},
    {"insertLineNumbers:", [](const Snap &s) { return on(pages(s)); }},
    {"cropPageToSelection:", [](const Snap &s) { return on(edits(s) && s.rect); }},
    {"cropDocumentToSelection:", [](const Snap &s) { return on(edits(s) && s.rect); }},
    {"rotateLeft:", [](const Snap &s) { return on(okToRotate(s)); }},
    {"rotateRight:", [](const Snap &s) { return on(okToRotate(s)); }},
    {"flipHorizontal:", [](const Snap &s) { return on(okToRotate(s)); }},
    {"flipVertical:", [](const Snap &s) { return on(okToRotate(s)); }},
    {"rotateAndDeskewSelectedPages:",
     [](const Snap &s) {
         State state = on(edits(s) && s.combinedSelectedPages > 0);
         // Zero pages take the singular title as well, so the disabled item reads like the
         // one-page case; 2 or more take the plural.
         state.title = RZLocalizedString(s.combinedSelectedPages <= 1 ? "DESKEW_PAGE" : "DESKEW_PAGES");
         return state;
     }},
    {"rotateAndDeskewDocument:", [](const Snap &s) { return on(edits(s) && pages(s)); }},
    // Highlights, text correction and redaction.
    {"setHighlightColor:", [](const Snap &s) { return on(edits(s) && s.text); }},
    {"correctText:", [](const Snap &s) { return on(edits(s) && s.plainText); }},
    {"redactBlock:", [](const Snap &s) { return on(edits(s) && (s.plainText || s.rect)); }},
    {"redactErase:", [](const Snap &s) { return on(edits(s) && (s.plainText || s.rect)); }},
    // Images, watermarks, headers and footers.
    {"cropImage:", [](const Snap &s) { return imageItem(edits(s) && s.page && s.singleImage); }},
    {"adjustImage:", [](const Snap &s) { return imageItem(edits(s) && s.page && s.singleImage); }},
    {"makeTransparent:", [](const Snap &s) { return imageItem(edits(s) && s.page && s.singleImage); }},
    {"expandImage:", [](const Snap &s) { return imageItem(edits(s) && s.page && s.singleImage); }},
    {"resampleImage:", [](const Snap &s) { return imageItem(edits(s) && s.page && s.singleImageOrContainsImages); }},
    {"deskewAndAdjustImage:",
     [](const Snap &s) { return imageItem(edits(s) && s.page && s.singleImageOrContainsImages); }},
    {"convertToWatermark:",
     [](const Snap &s) { return on(edits(s) && s.page && (s.singleImage || s.singleText || s.singleStamp)); }},
    {"removeWatermark:", [](const Snap &s) { return on(removable(s, s.watermarkInSelectedPages)); }},
    {"removePageHeader:", [](const Snap &s) { return on(removable(s, s.headerInSelectedPages)); }},
    {"removePageFooter:", [](const Snap &s) { return on(removable(s, s.footerInSelectedPages)); }},
    {"removeDocumentHeader:", [](const Snap &s) { return on(artifactsRemovable(s, s.headerInDocument)); }},
    {"removeDocumentFooter:", [](const Snap &s) { return on(artifactsRemovable(s, s.footerInDocument)); }},
    // OCR and bookmarks.
    {"removeOCRLayerOnly:", [](const Snap &s) { return on(edits(s)); }},
    {"removeOCRLayerOnlyInWholeDocument:", [](const Snap &s) { return on(edits(s)); }},
    {"toggleOCRLayer:", [](const Snap &s) { return checkedIf(true, s.showsOCRLayer); }, true},
    {"addBookmark:", [](const Snap &s) { return on(s.page); }},
};

} // namespace

// Built on the first call and then shared, so the reference stays good for later use. The position
// in the list equals the command's id.
const QList<QString> &CommandValidation::actionNames()
{
    static const QList<QString> names = [] {
        QList<QString> list;
        for (const Row &row : kRows)
            list.append(QString::fromLatin1(row.action));
        return list;
    }();
    return names;
}

// Looks the name up in a hash built once from the table, so later lookups avoid scanning the rows.
// The match is exact, including case and the trailing colon: "cut:" is found, "cut" is not.
std::optional<CommandValidation::CommandId> CommandValidation::commandNamed(const QString &action)
{
    static const QHash<QString, CommandId> index = [] {
        QHash<QString, CommandId> table;
        for (CommandId id = 0; id < CommandId(std::size(kRows)); ++id)
            table.insert(QString::fromLatin1(kRows[id].action), id);
        return table;
    }();
    const auto found = index.constFind(action);
    return found == index.cend() ? std::nullopt : std::optional(*found);
}

CommandValidation::State CommandValidation::validate(CommandId command, const CommandSnapshot &snapshot, int tag)
{
    // An id outside the table gives the default State: disabled and unchecked, but still visible,
    // with the item's own title.
    if (command < 0 || command >= CommandId(std::size(kRows)))
        return {};
    const Row &row = kRows[command];
    State state = row.rule(snapshot);
    // One family row serves several items, each with its own tag. Say the palette state is 7 and
    // two items have tags 7 and 8: only the first is checked, and only if tool 7 belongs to this
    // row's family. The check mark set by the rule is overwritten.
    if (row.family != ToolDescriptor::Family::none)
        state.checked = snapshot.page && snapshot.paletteState == tag && familyOf(tag) == row.family;
    return state;
}

bool CommandValidation::isCheckable(CommandId command)
{
    return command >= 0 && command < CommandId(std::size(kRows)) && kRows[command].checkable;
}

// Decides by the marker's beginning, so "images" is treated like "image". A marker that matches
// neither, such as "arrange" or an empty one, keeps its submenu shown.
bool CommandValidation::submenuVisible(const QString &marker, const CommandSnapshot &snapshot)
{
    if (marker.startsWith(u"highlight"))
        return snapshot.text;
    // The broader of the two image conditions: the submenu is shown when the selection contains
    // images, even if the single-image commands in it are hidden.
    if (marker.startsWith(u"image"))
        return snapshot.page && snapshot.singleImageOrContainsImages;
    return true;
}

// Walks the table in order and returns the first row that names this tool or its family. The tool
// rows come before the two family rows, so a tool with a row of its own gets that one even if it
// also belongs to a family.
QString CommandValidation::toolActionName(int paletteNumber)
{
    const ToolDescriptor::Family family = familyOf(paletteNumber);
    // Both guards against empty values are needed: plain rows have tool 0 and family `none`, so
    // without them number 0, or a tool outside the families, would match the first row and return
    // "saveDocument:".
    for (const Row &row : kRows)
        if ((row.tool != 0 && row.tool == paletteNumber) ||
            (row.family != ToolDescriptor::Family::none && row.family == family))
            return QString::fromLatin1(row.action);
    return {};
}
