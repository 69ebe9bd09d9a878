/*
 * Prints what the editing bar would show for a given selection, tool and width, without opening a
 * window. The options become an ObjectSelection and a palette state, these give the list of
 * context commands, and the layout splits that list into placed buttons and overflow items. The
 * layout speaks in indexes into the command list, so commands and widths must keep the same order.
 */
#include "DocCommand.h"
#include "ImprintCommandSupport.h"
#include "OpenedDocument.h"

#include "model/document/RZPDFDocument.h"
#include "model/page/RZPDFPage.h"
#include "model/view/EditingBarModel.h"
#include "model/view/editing/ObjectSelection.h"
#include "model/view/editing/ToolState.h"

#include <algorithm>

namespace {

// Returns an empty list when --select is missing, which later means that nothing is selected.
QList<qsizetype> takeIndexes(QStringList &arguments)
{
    QList<qsizetype> indexes;
    const QString list = DocArgs::takeOption(arguments, QStringLiteral("--select"));
    // Empty parts are dropped and spaces trimmed, so "3,, 5" gives 3 and 5.
    for (const QString &each : list.split(u',', Qt::SkipEmptyParts)) {
        bool ok = false;
        const qsizetype index = each.trimmed().toLongLong(&ok);
        // Both "x" and "0" are refused, since objects are numbered from 1.
        if (!ok || index < 1)
            throw DocUsageError{QStringLiteral("--select needs page-object numbers from 1, separated by commas")};
        indexes.append(index);
    }
    return indexes;
}

// Keeps the output line from ending in nothing when there are no commands.
QString joinedOrDash(const QStringList &commands)
{
    return commands.isEmpty() ? QStringLiteral("-") : commands.join(u' ');
}

// The editing bar as the window shows it for a selection of page objects and a tool: the
// palette, the tool's button, the context buttons left to right and the overflow menu's items.
int runBarState(QStringList arguments, const OpenAnswers &answers)
{
    const qsizetype pageNumber = DocArgs::takePageNumber(arguments);
    const QList<qsizetype> indexes = takeIndexes(arguments);
    const std::optional<double> tool = ImprintArgs::takeNumber(arguments, QStringLiteral("--tool"));
    // Without --width the buttons get 10000 points of room.
    const double width = ImprintArgs::takeNumber(arguments, QStringLiteral("--width")).value_or(10000);
    DocArgs::expectPositional(arguments, 1);
    if (pageNumber == 0)
        throw DocUsageError{QStringLiteral("bar-state needs --page N")};
    if (width < 0)
        throw DocUsageError{QStringLiteral("--width needs a width of 0 or more")};

    const OpenedDocument opened = openDocument(arguments.first(), answers);
    const auto page = ImprintArgs::page(*opened.document, pageNumber);
    ObjectSelection::Items items;
    for (const qsizetype index : indexes)
        items.append(ImprintArgs::imprint(*page, index));
    ObjectSelection selection;
    selection.selectNoChange(items);

    EditingBarModel bar;
    // A fraction is cut off, so 3.7 selects tool 3. Without --tool the bar keeps the state it was
    // constructed with.
    if (tool)
        bar.toolChanged(ToolState::toolStateFromPaletteState(int(*tool)), int(*tool));
    // Depends on the palette state, so the tool has to be set before this.
    const QStringList commands = EditingBarModel::contextCommands(bar.paletteState(), selection);
    QList<double> widths;
    for (const QString &command : commands)
        widths.append(EditingBarModel::nominalWidth(command));
    // Takes one width per command, in command order, and returns indexes that are looked up in
    // commands below.
    const EditingBarModel::Layout layout = EditingBarModel::layoutContextButtons(widths, width);
    // Placed from the right end leftwards: read left to right they come in reverse.
    QStringList placed;
    for (const qsizetype index : layout.placed)
        placed.prepend(commands[index]);
    // Overflow items keep the order the layout gives them, unlike the placed buttons.
    QStringList overflow;
    for (const qsizetype index : layout.overflow)
        overflow.append(commands[index]);

    writeLine(QStringLiteral("palette ") + EditingBarModel::paletteName(bar.shownPalette()));
    writeLine(QStringLiteral("selected %1").arg(bar.paletteState()));
    writeLine(QStringLiteral("context ") + joinedOrDash(placed));
    writeLine(QStringLiteral("overflow ") + joinedOrDash(overflow));
    return 0;
}

const DocCommand barStateCommand("bar-state", "bar-state FILE --page N [--select I,...] [--tool T] [--width W]",
                                 "the editing bar for a selection and tool: palette, tool, context buttons, overflow "
                                 "(W: the context buttons' room in points)",
                                 runBarState);

} // namespace
