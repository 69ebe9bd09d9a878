/*
 * Runs a list of editing steps on one page and reports their effect as text lines. parseSteps
 * turns the words into Step values before the document is opened, while the content of an argument
 * is checked when its step runs. runEdit passes each step to runStep, which works on one
 * HeadlessEditing, so the selection, the grid setting and the guides switch carry over to later
 * steps. The undo state is printed after each step, the drawing order and the selection at the
 * end.
 */
#include "DocCommand.h"
#include "HeadlessEditing.h"
#include "OpenedDocument.h"

#include "model/commands/ObjectEditCommands.h"
#include "model/document/RZPDFDocument.h"
#include "model/imprints/RZPDFImprint.h"
#include "model/page/RZPDFPage.h"
#include "model/view/editing/MouseDispatch.h"
#include "model/view/editing/SnapEngine.h"

#include <QBPDFKit/support/UndoManager.h>

#include <QColor>

#include <functional>
#include <map>

using namespace Qt::StringLiterals;

namespace {

using Items = ObjectEditCommands::Items;

// One parsed step. The name comes from one of the two lists below; the argument is empty for a
// plain step and may hold two words for a nudge, as in "left shift".
struct Step
{
    QString name;
    QString argument;
};

// The steps that take one argument.
const QStringList kWithArgument{u"select"_s, u"place-library"_s, u"place-stamp"_s, u"place-shape"_s,
                                u"color"_s, u"fill"_s, u"stroke-width"_s, u"align"_s, u"distribute"_s,
                                u"nudge"_s, u"grid"_s, u"guides"_s};
// Each name here needs an entry in the map of runStep. Without one, parseSteps would accept the
// word and runStep would pass it by without doing anything or reporting an error.
const QStringList kPlain{u"select-all"_s, u"twin"_s, u"delete"_s, u"front"_s, u"forward"_s, u"backward"_s,
                         u"back"_s, u"lock"_s, u"unlock-all"_s, u"merge"_s, u"undo"_s, u"redo"_s,
                         u"positions"_s, u"delete-note"_s, u"link-selection"_s};

// Reads the words from left to right. The word after a step with an argument is taken as that
// argument whatever it says, so "select undo" is one step and not two.
QList<Step> parseSteps(const QStringList &words)
{
    QList<Step> steps;
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QString &name = words.at(i);
        if (kPlain.contains(name)) {
            steps.append({name, {}});
        } else if (kWithArgument.contains(name)) {
            if (i + 1 >= words.size())
                throw DocUsageError{u"edit: %1 needs an argument"_s.arg(name)};
            // The increment consumes the argument, so the loop goes on at the next step name. For
            // "nudge left shift undo" the result is nudge with "left shift", then undo with an
            // empty argument.
            steps.append({name, words.at(++i)});
            // A nudge with Shift held: ten steps.
            if (name == u"nudge"_s && i + 1 < words.size() && words.at(i + 1) == u"shift"_s)
                steps.last().argument += u" shift"_s, ++i;
        } else {
            throw DocUsageError{u"edit: unknown step \"%1\""_s.arg(name)};
        }
    }
    return steps;
}

// Gives the colour for a style step, where an empty optional stands for no colour. The word "none"
// is accepted just where the caller allows it; elsewhere it is tried as a colour name and ends in
// the usage error.
std::optional<QBPDFColor> colorArgument(const QString &text, bool noneAllowed)
{
    if (noneAllowed && text == u"none"_s)
        return std::nullopt;
    const QColor color = QColor::fromString(text);
    if (!color.isValid())
        throw DocUsageError{u"edit: \"%1\" is not a colour (#rrggbb or a colour name)"_s.arg(text)};
    // The components are passed as fractions from 0 to 1, so "#ff0000" becomes 1, 0, 0 with alpha
    // 1.
    return QBPDFColor::colorWithRed(color.redF(), color.greenF(), color.blueF(), color.alphaF());
}

// Gives the places of the items in the page's drawing order, counted from 1 and joined by commas.
// They keep the order of the items passed in, and an item that is not on the page is left out.
QString indexesOf(RZPDFPage &page, const Items &items)
{
    const auto list = page.imprints();
    QStringList indexes;
    for (const auto &item : items)
        if (const qsizetype at = list->indexOf(item); at >= 0)
            indexes.append(QString::number(at + 1));
    return indexes.isEmpty() ? u"none"_s : indexes.join(u',');
}

// Looks up the first word of the argument in the caller's table, whose keys are the legal words.
// Cutting at the space lets "left shift" find "left", while the error message still quotes the
// whole argument.
template <class Choice>
Choice choiceOf(const Step &step, const std::map<QString, Choice> &choices)
{
    const auto it = choices.find(step.argument.section(u' ', 0, 0));
    if (it == choices.end())
        throw DocUsageError{u"edit: %1 cannot be \"%2\""_s.arg(step.name, step.argument)};
    return it->second;
}

// Left, right, up or down by one step (ten with Shift), named as the arrow keys name it.
void nudge(HeadlessEditing &desk, const Step &step)
{
    // The offset of a single step, with up as positive y, and the name handed to nudgeSelection
    // along with the move.
    struct Direction
    {
        float x, y;
        const char *key;
    };
    const Direction direction = choiceOf<Direction>(step, {{u"left"_s, {-1, 0, "KeyNudgeLeft"}},
                                                           {u"right"_s, {1, 0, "KeyNudgeRight"}},
                                                           {u"up"_s, {0, 1, "KeyNudgeUp"}},
                                                           {u"down"_s, {0, -1, "KeyNudgeDown"}}});
    // "right shift" therefore moves by 10 in x and 0 in y, in one call and not in ten separate
    // moves.
    const float times = step.argument.endsWith(u" shift"_s) ? 10 : 1;
    const auto outcome =
        desk.commands.nudgeSelection(direction.x * times, direction.y * times, QString::fromLatin1(direction.key));
    // A refusal prints its line here and then leaves at the next test, since it is not a move
    // either. An outcome that is neither refused nor moved prints nothing.
    if (outcome == ObjectEditCommands::Nudge::refused)
        writeLine(u"refused"_s);
    // Guides are reported after a real move and just when an earlier "guides on" step has set the
    // switch.
    if (outcome != ObjectEditCommands::Nudge::moved || !desk.flashGuides)
        return;
    // The guides the window would flash.
    const ObjectSelection &selection = desk.dispatch.selection();
    SnapEngine &snap = desk.dispatch.snap();
    snap.flashGuides(selection.items(), selection.selectionBoundsRectanglePrecise(), desk.view,
                     desk.view.firstPageInView());
    // Each direction has its own optional value, so one nudge can print two guide lines, one or
    // none.
    if (const auto vertical = snap.shownGuides().vertical)
        writeLine(u"guide v %1"_s.arg(*vertical, 0, 'f', 2));
    if (const auto horizontal = snap.shownGuides().horizontal)
        writeLine(u"guide h %1"_s.arg(*horizontal, 0, 'f', 2));
}

// Prints one line per item: its place in the drawing order from 1, then left, top, right and
// bottom of its drawn bounds. An item the page's list does not hold would show 0, because indexOf
// answers -1.
void printPositions(RZPDFPage &page, const Items &items)
{
    const auto list = page.imprints();
    for (const auto &item : items) {
        const QRectF box = item->geometry().drawnBounds();
        writeLine(u"%1 %2 %3 %4 %5"_s.arg(list->indexOf(item) + 1)
                      .arg(box.left(), 0, 'f', 2)
                      .arg(box.top(), 0, 'f', 2)
                      .arg(box.right(), 0, 'f', 2)
                      .arg(box.bottom(), 0, 'f', 2));
    }
}

// Carries out the three place steps and returns the error text, or an empty optional on success.
// After the first two tests the name can only be place-shape, so what remains is to check its
// argument.
std::optional<QString> placed(ObjectEditCommands &commands, const Step &step)
{
    if (step.name == u"place-library"_s)
        return commands.placeLibraryItem(step.argument);
    if (step.name == u"place-stamp"_s)
        return commands.placeStamp(step.argument, QString());
    if (step.argument != u"line"_s && step.argument != u"rect"_s)
        throw DocUsageError{u"edit: place-shape is line or rect"_s};
    return commands.placeShape(step.argument == u"line"_s ? ObjectEditCommands::Shape::line
                                                          : ObjectEditCommands::Shape::rectangle);
}

// Carries out one step. It relies on parseSteps having checked the name and supplied the argument,
// because a name that no branch knows falls through silently.
void runStep(const Step &step, HeadlessEditing &desk, qbpdf::UndoManager &undo)
{
    ObjectEditCommands &commands = desk.commands;
    using Arrangement = ObjectEditCommands::Arrangement;
    // The table is built anew for each step because its functions capture the references of this
    // call. Building it runs none of them; only the one looked up below is called.
    const std::map<QString, std::function<void()>> plain{
        {u"select-all"_s, [&] { commands.selectAllImprints(); }},
        {u"twin"_s, [&] { commands.duplicateSelection(); }},
        {u"delete"_s, [&] { commands.deleteSelection(); }},
        {u"front"_s, [&] { commands.arrangeSelection(Arrangement::toFront); }},
        {u"forward"_s, [&] { commands.arrangeSelection(Arrangement::forward); }},
        {u"backward"_s, [&] { commands.arrangeSelection(Arrangement::backward); }},
        {u"back"_s, [&] { commands.arrangeSelection(Arrangement::toBack); }},
        {u"lock"_s, [&] { commands.lockSelection(); }},
        {u"unlock-all"_s, [&] { commands.unlockAll(); }},
        {u"merge"_s, [&] { commands.mergeSelection(u"Merge into Page"_s); }},
        {u"undo"_s, [&] { undo.undo(); }},
        {u"redo"_s, [&] { undo.redo(); }},
        {u"positions"_s, [&] { printPositions(*desk.page, desk.dispatch.selection().items()); }},
        {u"delete-note"_s, [&] { commands.deleteNoteOfSelection(u"Delete Note"_s); }},
        {u"link-selection"_s, [&] { desk.dispatch.addLinkFromSelection(u"New Link from Selection"_s); }},
    };
    if (const auto it = plain.find(step.name); it != plain.end()) {
        it->second();
        return;
    }
    const QString &argument = step.argument;
    if (step.name == u"select"_s) {
        desk.dispatch.selection().select(desk.objects(argument));
    } else if (step.name == u"align"_s) {
        using Alignment = Arrangers::Alignment;
        // The words and the enum names cross over for centring: hcenter selects
        // Alignment::vertical and vcenter selects Alignment::horizontal. Swapping them to make the
        // names match would change what both steps do.
        commands.alignSelection(choiceOf<Alignment>(step, {{u"left"_s, Alignment::left},
                                                           {u"right"_s, Alignment::right},
                                                           {u"top"_s, Alignment::top},
                                                           {u"bottom"_s, Alignment::bottom},
                                                           {u"hcenter"_s, Alignment::vertical},
                                                           {u"vcenter"_s, Alignment::horizontal}}));
    } else if (step.name == u"distribute"_s) {
        commands.distributeSelection(
            choiceOf<Arrangers::Axis>(step, {{u"h"_s, Arrangers::Axis::horizontal}, {u"v"_s, Arrangers::Axis::vertical}}));
    } else if (step.name == u"nudge"_s) {
        nudge(desk, step);
    } else if (step.name == u"guides"_s) {
        desk.flashGuides = choiceOf<bool>(step, {{u"on"_s, true}, {u"off"_s, false}});
    } else if (step.name == u"grid"_s) {
        // The current settings are fetched, changed in one field and set again, so the other
        // editing settings keep their values.
        EditingSettings settings = desk.view.settings();
        settings.snapToGrid = choiceOf<bool>(step, {{u"on"_s, true}, {u"off"_s, false}});
        desk.view.setSettings(settings);
    } else if (step.name.startsWith(u"place-"_s)) {
        // A returned text is a refused operation and ends the run with exit 1, unlike a badly
        // written argument, which is a usage error.
        if (const auto error = placed(commands, step))
            throw DocFailure{*error};
    } else if (step.name == u"color"_s) {
        // An object's colour has to be a real colour, while the fill below may be "none" and is
        // then passed on as an empty optional.
        commands.setStyleOfSelection(StyleProperties::color(), colorArgument(argument, false));
    } else if (step.name == u"fill"_s) {
        commands.setStyleOfSelection(StyleProperties::fillColor(), colorArgument(argument, true));
    } else if (step.name == u"stroke-width"_s) {
        bool ok = false;
        const double width = argument.toDouble(&ok);
        if (!ok || !std::isfinite(width) || width < 0)
            throw DocUsageError{u"edit: stroke-width needs a width of 0 or more"_s};
        commands.setStyleOfSelection(StyleProperties::strokeWidth(), std::optional(width));
    }
}

// The page view's object commands, run headless on one page: after each step the name of the
// step on top of the undo stack, at the end the drawing order and the selection.
int runEdit(QStringList arguments, const OpenAnswers &answers)
{
    // The options have to be taken out before parseSteps sees the words, or "-o" and "--page"
    // would be reported as unknown steps.
    const QString out = DocArgs::takeOption(arguments, u"-o"_s);
    const qsizetype pageNumber = DocArgs::takePageNumber(arguments);
    if (arguments.isEmpty() || pageNumber < 1)
        throw DocUsageError{u"edit needs FILE and --page N"_s};
    const QString file = arguments.takeFirst();
    // Parsing comes before opening, so a misspelled step name fails before any document is read or
    // any edit is made.
    const QList<Step> steps = parseSteps(arguments);

    const OpenedDocument opened = openDocument(file, answers);
    RZPDFDocument &document = *opened.document;
    HeadlessEditing desk(opened, pageNumber);
    const auto &page = desk.page;
    qbpdf::UndoManager &undo = desk.view.undoManager();
    for (const Step &step : steps) {
        runStep(step, desk, undo);
        // "none" means there is nothing to undo, and "-" means there is an undo step without a
        // name. Without the dash, a nameless step would print as an empty field.
        const QString name = undo.undoActionName();
        writeLine(u"undo "_s + (!undo.canUndo() ? u"none"_s : name.isEmpty() ? u"-"_s : name));
    }
    QStringList order;
    // The numbers count from 1 in drawing order, matching those in the selection line and in the
    // output of the positions step.
    qsizetype index = 0;
    for (const auto &item : *page->imprints())
        order.append(u"%1:%2"_s.arg(++index).arg(item->className()));
    writeLine(u"order "_s + order.join(u' '));
    writeLine(u"selection "_s + indexesOf(*page, desk.dispatch.selection().items()));
    // Without -o the steps still run and print, but the result is not saved.
    if (!out.isEmpty())
        saveDocument(document, out);
    return 0;
}

const DocCommand editCommand(
    "edit",
    "edit FILE [-o OUT] --page N STEP... (select I[,I...], select-all, twin, delete, front, forward, backward, "
    "back, lock, unlock-all, merge, place-library PDF, place-stamp PDF, place-shape line|rect, color C, "
    "fill C|none, stroke-width W, align left|right|top|bottom|hcenter|vcenter, distribute h|v, "
    "nudge left|right|up|down [shift], grid on|off, guides on|off, positions, delete-note, link-selection, undo, "
    "redo)",
    "runs the page view's object commands on one page without a screen", runEdit, DocCommand::Needs::Gui);

} // namespace
