/*
 * Puts a page view into a described state without a window and prints what the command rules make
 * of it. runValidate applies tool, selection and text selection to a HeadlessEditing, gathers the
 * outcome with layout, zoom and preferences in one CommandSnapshot, and runs each rule against
 * that snapshot. The snapshot must be complete before the first rule runs, since the rules see the
 * view only through it. A second command prints the rows of the context menu and needs no
 * document.
 */
#include "DocCommand.h"
#include "HeadlessEditing.h"
#include "OpenedDocument.h"

#include "model/document/RZPDFDocument.h"
#include "model/view/CommandValidation.h"
#include "model/view/ContextMenuRows.h"
#include "model/view/Navigation.h"
#include "model/view/PageLayout.h"
#include "model/view/PageViewDefaults.h"
#include "model/view/ZoomModel.h"
#include "model/view/tools/ToolRegistry.h"
#include "platform/UserDefaults.h"
#include "services/pageview/SignatureStatus.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// "P C P C": start page and character, end page and character (pages from 1, characters from 0).
TextSelection::Stream textSelectionArgument(const QString &text)
{
    // The four numbers arrive as one argument, so they are split here; extra spaces between them
    // do no harm.
    const QStringList words = text.split(u' ', Qt::SkipEmptyParts);
    QList<int> numbers;
    for (const QString &word : words) {
        bool ok = false;
        numbers.append(word.toInt(&ok));
        if (!ok || numbers.last() < 0)
            throw DocUsageError{u"--text-selection takes four numbers: P C P C"_s};
    }
    // The size is tested first, which keeps the two lookups after it within the list.
    if (numbers.size() != 4 || numbers[0] < 1 || numbers[2] < 1)
        throw DocUsageError{u"--text-selection takes four numbers: P C P C (pages from 1)"_s};
    // The stream takes both pages first and then both characters, unlike the argument, and counts
    // pages from 0: "2 5 3 0" becomes {1, 2, 5, 0}.
    return {numbers[0] - 1, numbers[2] - 1, numbers[1], numbers[3]};
}

// The page view's navigation and zoom for the page shown, single or facing pages.
void takeLayout(CommandSnapshot &snapshot, const std::shared_ptr<RZPDFDocument> &document, qsizetype page,
                bool facing)
{
    // The page count and view state are set before the navigation is built on this layout, because
    // whether one can page up or down depends on them. `page` counts from 0.
    PageLayout layout;
    layout.setPageCount(document->pageCount());
    layout.setViewState(facing ? qint32(ViewState::facing) : qint32(ViewState::single));
    Navigation navigation(layout, document);
    navigation.setStartingPageInView(page);
    snapshot.layout = facing ? 1 : 0;
    snapshot.facingPageOne = layout.facingPageOne();
    snapshot.pageUpOK = navigation.isPageUpOK();
    snapshot.pageDownOK = navigation.isPageDownOK();
    // A fresh model, so the two zoom answers are those for the default zoom and do not depend on
    // the document.
    const ZoomModel zoom;
    snapshot.zoomInOK = zoom.isZoomInOK();
    snapshot.zoomOutOK = zoom.isZoomOutOK();
    // These two come from the user's stored defaults, so the same arguments can give other output
    // under other settings.
    snapshot.showPageNumbers = PageViewDefaults::showPageNumbers(UserDefaults::standard());
    snapshot.snapToGuides = PageViewDefaults::snapToGuides(UserDefaults::standard());
}

// The window's command rules for a page view in a given state: one line per command, in the
// rule table's order, "ACTION enabled|disabled [checked] [TITLE]".
int runValidate(QStringList arguments, const OpenAnswers &answers)
{
    // takePageNumber gives 0 when --page is missing, which becomes page 1.
    const qsizetype pageNumber = std::max<qsizetype>(DocArgs::takePageNumber(arguments), 1);
    const QString select = DocArgs::takeOption(arguments, u"--select"_s);
    const QString tool = DocArgs::takeOption(arguments, u"--tool"_s);
    const QString text = DocArgs::takeOption(arguments, u"--text-selection"_s);
    const bool child = DocArgs::takeFlag(arguments, u"--child"_s);
    const bool facing = DocArgs::takeFlag(arguments, u"--facing"_s);
    DocArgs::expectPositional(arguments, 1);

    const OpenedDocument opened = openDocument(arguments.first(), answers);
    HeadlessEditing desk(opened, pageNumber, HeadlessEditing::ContentImages::whenChosen);
    if (!tool.isEmpty()) {
        bool ok = false;
        const int number = tool.toInt(&ok);
        // A number that parses may still belong to no tool, so it is looked up before it reaches
        // the dispatch. Without --tool the dispatch keeps the tool it started with.
        if (!ok || !ToolRegistry::find(number))
            throw DocUsageError{u"--tool takes a tool's palette number"_s};
        desk.dispatch.setPaletteItem(number);
    }
    if (!select.isEmpty())
        desk.dispatch.selection().select(desk.objects(select));
    if (!text.isEmpty())
        desk.dispatch.textSelection().setStream(textSelectionArgument(text));

    // As the window learns once its signatures are validated.
    SignatureStatus::validateNow(*opened.document, {});
    // Filled from several sources: the dispatch, the style state of the commands, the --child flag
    // and takeLayout.
    CommandSnapshot snapshot;
    snapshot.takeEditing(desk.dispatch);
    desk.commands.takeStyleState(snapshot);
    snapshot.child = child;
    // The command line counts pages from 1 and the layout from 0.
    takeLayout(snapshot, opened.document, pageNumber - 1, facing);
    const QList<QString> &names = CommandValidation::actionNames();
    // A command's id is its position in the name list, so the same index picks both its name and
    // its rule.
    for (CommandValidation::CommandId id = 0; id < names.size(); ++id) {
        // A family's line is checked when the current tool is its item.
        const CommandValidation::State state = CommandValidation::validate(id, snapshot, snapshot.paletteState);
        QString line = names.at(id) + (state.enabled ? u" enabled"_s : u" disabled"_s);
        if (state.checked)
            line += u" checked"_s;
        // The title comes last and is left out when the rule gives none, so the words before it
        // stay easy to split off.
        if (!state.title.isEmpty())
            line += u' ' + state.title;
        writeLine(line);
    }
    return 0;
}

// Takes no file, so a positional argument is an error, and the answers for opening documents go
// unused.
int runContextMenu(QStringList arguments, const OpenAnswers &)
{
    const bool child = DocArgs::takeFlag(arguments, u"--child"_s);
    DocArgs::expectPositional(arguments, 0);
    for (const ContextMenuRow &row : ContextMenuRows::rows(child))
        writeLine(row.line());
    return 0;
}

const DocCommand validateCommand(
    "validate",
    "validate FILE [--page N] [--select I,...] [--tool T] [--text-selection P C P C] [--child] [--facing]",
    "whether each menu command and toolbar button is enabled, checked and how titled, for a page view's state",
    runValidate);

const DocCommand contextMenuCommand("context-menu", "context-menu [--child]",
                                    "the page view's context menu, row by row (ACTION KEY, -, >SUBMENU, <)",
                                    runContextMenu);

} // namespace
