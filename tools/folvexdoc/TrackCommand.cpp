/*
 * Replays a written list of mouse, keyboard and undo steps against a page view that has no screen,
 * then prints the state they leave behind. The words are parsed into Step values before the
 * document is opened; runTrack then performs them in order through one HeadlessPageView and one
 * MouseDispatch, which carry focus, selection and undo history from step to step. After the last
 * step it ends any editing, saves if asked, and reports selection, undo, text selection and, where
 * they apply, measurement, edited object, focus and zoom.
 */
#include "DocCommand.h"
#include "HeadlessPageView.h"
#include "ImprintCommandSupport.h"
#include "OpenedDocument.h"
#include "ViewCommandSupport.h"

#include "model/document/RZPDFDocument.h"
#include "model/imprints/RZPDFImprint.h"
#include "model/page/RZPDFPage.h"
#include "model/view/editing/FieldFocus.h"
#include "model/view/editing/MouseDispatch.h"
#include "model/view/editing/PointerEvent.h"
#include "model/view/style/NewObjectStyle.h"
#include "platform/UserDefaults.h"

#include <QBPDFKit/support/UndoManager.h>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// These words also act as separators: parseSteps ends a mouse step's optional words at the next
// name found here. A new step has to be added both here and in runTrack.
const QStringList kStepNames{u"press"_s, u"drag"_s, u"release"_s, u"click"_s, u"undo"_s, u"redo"_s, u"type"_s, u"tab"_s};

// One parsed step. `text` is filled for "type" alone, and the page, point, modifiers and click
// count for mouse steps alone; `page` counts from 1, with 0 left for steps that take none.
struct Step
{
    QString name;
    QString text;
    qsizetype page = 0;
    QPointF point;
    Qt::KeyboardModifiers modifiers;
    int clickCount = 1;
};

double numberArgument(const QString &text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        throw DocUsageError{u"track steps need numbers, got \"%1\""_s.arg(text)};
    return value;
}

// "press P X Y [shift] [alt] [ctrl]", "drag …", "release …", "click P X Y [COUNT]", "undo", "redo",
// "type TEXT", "tab".
QList<Step> parseSteps(const QStringList &words)
{
    QList<Step> steps;
    // The header has no increment: the body moves `i` past as many words as each step uses.
    for (qsizetype i = 0; i < words.size();) {
        Step step;
        step.name = words.at(i++);
        if (!kStepNames.contains(step.name))
            throw DocUsageError{u"track: unknown step \"%1\""_s.arg(step.name)};
        if (step.name == u"type"_s) {
            if (i >= words.size())
                throw DocUsageError{u"track: type needs TEXT"_s};
            // The word is taken whatever it is, so "type undo" types the word undo instead of
            // starting an undo step.
            step.text = words.at(i++);
        } else if (step.name != u"undo"_s && step.name != u"redo"_s && step.name != u"tab"_s) {
            // Three words must remain. For "press 1 10 20", `i` is 1 and the size 4, so 4 > 4 is
            // false and the step is accepted.
            if (i + 3 > words.size())
                throw DocUsageError{u"track: %1 needs P X Y"_s.arg(step.name)};
            // A fraction is cut off, so 1.9 means page 1. Whether the page exists is checked in
            // runTrack, since no document is open yet.
            step.page = qsizetype(numberArgument(words.at(i)));
            step.point = {numberArgument(words.at(i + 1)), numberArgument(words.at(i + 2))};
            i += 3;
            // Reads optional words up to the next step name or the end. In "click 1 10 20 2 undo"
            // the 2 becomes the click count and `i` stops at "undo".
            for (; i < words.size() && !kStepNames.contains(words.at(i)); ++i) {
                const QString &word = words.at(i);
                if (word == u"shift"_s)
                    step.modifiers |= Qt::ShiftModifier;
                else if (word == u"alt"_s)
                    step.modifiers |= Qt::AltModifier;
                else if (word == u"ctrl"_s)
                    step.modifiers |= Qt::ControlModifier;
                else if (step.name == u"click"_s)
                    step.clickCount = int(numberArgument(word));
                else
                    throw DocUsageError{u"track: unknown modifier \"%1\""_s.arg(word)};
            }
        }
        steps.append(step);
    }
    return steps;
}

// Keeps a text on one output line. Backslashes are doubled first; done last, that would also
// double the ones added for line breaks and tabs. A real line break prints as \n, while a typed
// backslash and n print as \\n.
QString escaped(QString text)
{
    return text.replace(u'\\', u"\\\\"_s).replace(u'\n', u"\\n"_s).replace(u'\t', u"\\t"_s);
}

// "P:I" of an object on its page, both from 1; empty for an object on no page.
QString placeOf(const RZPDFDocument &document, const RZPDFImprint &item)
{
    const auto page = item.page();
    if (!page)
        return {};
    const auto list = page->imprints();
    // Compares addresses, because the list holds shared pointers and the caller has a reference to
    // the object itself.
    const auto at = std::find_if(list->cbegin(), list->cend(), [&item](const auto &member) { return member.get() == &item; });
    return u"%1:%2"_s.arg(document.indexOfPage(page) + 1).arg(at - list->cbegin() + 1);
}

// Objects that are on no page are left out, so a selection made up only of those prints as "none".
void printSelection(const RZPDFDocument &document, const ObjectSelection &selection)
{
    QStringList entries;
    for (const auto &item : selection.items())
        if (const QString place = placeOf(document, *item); !place.isEmpty())
            entries.append(place);
    writeLine(entries.isEmpty() ? u"selection none"_s : u"selection "_s + entries.join(u' '));
}

// Prints two lines in each case: where the selection is, then its text. A selection is either a
// run of characters between two places or a rectangle on one page. Pages are stored from 0 and
// printed from 1, while character positions are printed as stored.
void printTextSelection(const MouseDispatch &dispatch)
{
    const TextSelection &text = dispatch.textSelection();
    if (!dispatch.hasTextSelection()) {
        writeLine(u"textsel none"_s);
        writeLine(u"text "_s);
        return;
    }
    if (text.hasStreamSelection()) {
        const auto s = text.normalized();
        writeLine(u"textsel %1 %2 %3 %4"_s.arg(s.startPage + 1).arg(s.startChar).arg(s.endPage + 1).arg(s.endChar));
    } else {
        const QRectF r = text.rectangle().rect;
        writeLine(u"textsel rect %1 %2 %3 %4 %5"_s.arg(text.rectangle().page + 1)
                      .arg(twoDecimals(r.x()), twoDecimals(r.y()), twoDecimals(r.width()), twoDecimals(r.height())));
    }
    writeLine(u"text "_s + escaped(text.selectedText()));
}

// Runs the page view's mouse tracking over a document, without a screen.
int runTrack(QStringList arguments, const OpenAnswers &answers)
{
    const QString out = DocArgs::takeOption(arguments, u"-o"_s);
    const auto tool = ImprintArgs::takeNumber(arguments, u"--tool"_s);
    const double zoom = ImprintArgs::takeNumber(arguments, u"--zoom"_s).value_or(1);
    const QString markup = DocArgs::takeOption(arguments, u"--markup"_s);
    const auto kind = TextMarkup::kindNamed(markup.isEmpty() ? u"highlight"_s : markup);
    if (!kind)
        throw DocUsageError{u"--markup is highlight, underline, strikeout or squiggly"_s};
    EditingSettings settings;
    settings.snapToGrid = DocArgs::takeFlag(arguments, u"--grid"_s);
    // The options are gone from `arguments` by now, so what remains is FILE followed by the steps.
    if (!tool || arguments.isEmpty())
        throw DocUsageError{u"track needs FILE and --tool N"_s};
    if (zoom <= 0)
        throw DocUsageError{u"--zoom needs a positive factor"_s};
    const QString file = arguments.takeFirst();
    const QList<Step> steps = parseSteps(arguments);

    const OpenedDocument opened = openDocument(file, answers);
    RZPDFDocument &document = *opened.document;
    for (const auto &page : document.pages())
        page->processEmbeddedImages();
    HeadlessPageView view(opened.document, float(zoom), settings);
    // Kept to tell at the end whether a step changed the zoom, since that line is printed only
    // then.
    const float startZoom = view.scale();
    MouseDispatch dispatch(view);
    // As in the window, a new object takes the tool's style.
    dispatch.setNewObjectStyler([](RZPDFImprint &imprint, int paletteState) {
        NewObjectStyle::apply(imprint, paletteState, UserDefaults::standard());
    });
    // The tool has to be chosen before firstField is called, because the field to focus depends on
    // it.
    dispatch.setPaletteItem(int(*tool));
    dispatch.setMarkupKind(*kind);
    // As the document is shown: the tool that fills forms focuses the first field.
    view.setImprintFocus(FieldFocus::firstField(document, dispatch));
    // A made-up clock that moves 0.1 for each mouse event, so a run gives the same timestamps
    // however fast it executes.
    double time = 0;
    for (const Step &step : steps) {
        if (step.name == u"type"_s) {
            // Typing goes to whatever has the focus at this point. If nothing accepts it the
            // command fails here, before the save, and OUT is not written.
            FieldFocus::openForTyping(view, dispatch, view.imprintFocus());
            if (!view.type(step.text))
                throw DocFailure{u"Nothing is being edited to type into."_s};
            continue;
        }
        if (step.name == u"tab"_s) {
            // Three outcomes: a field receives the focus; a value holding null means Tab left the
            // last field, so editing ends and the focus is cleared; no value leaves everything as
            // it was.
            if (const auto next = FieldFocus::afterTab(document, dispatch, view.imprintFocus()); next && *next) {
                FieldFocus::giveFocus(view, *next);
            } else if (next) {
                view.resignViews();
                view.setImprintFocus(nullptr);
            }
            continue;
        }
        if (step.name == u"undo"_s || step.name == u"redo"_s) {
            step.name == u"undo"_s ? view.undoManager().undo() : view.undoManager().redo();
            continue;
        }
        // Checked as the step is reached, so earlier steps have already acted on the document in
        // memory, but the failure comes before the save.
        if (step.page < 1 || step.page > document.pageCount())
            throw DocFailure{u"The document has no page %1."_s.arg(step.page)};
        PointerEvent event;
        // The step's point is relative to its page; the window point is derived from the view
        // point, so this order matters.
        event.viewPoint = view.viewPointOnPage(step.page - 1, step.point);
        event.windowPoint = view.windowPoint(event.viewPoint);
        event.modifiers = step.modifiers;
        event.clickCount = step.clickCount;
        event.timestamp = time += 0.1;
        // A click sends the same event down and then up, so both halves share one point and one
        // timestamp.
        if (step.name == u"press"_s || step.name == u"click"_s)
            dispatch.mouseDown(event);
        if (step.name == u"drag"_s)
            dispatch.mouseDragged(event);
        if (step.name == u"release"_s || step.name == u"click"_s)
            dispatch.mouseUp(event);
    }
    // Typing ends with the editor, as a click elsewhere ends it.
    const auto edited = view.editedImprint();
    // Comes before the save and before the state is read, so the file and the printed lines both
    // describe the view with editing finished.
    view.resignViews();
    if (!out.isEmpty())
        saveDocument(document, out);
    printSelection(document, dispatch.selection());
    const qbpdf::UndoManager &undo = view.undoManager();
    // An undo step without a name prints "-", to tell it from having nothing to undo.
    writeLine(undo.canUndo() ? u"undo "_s + (undo.undoActionName().isEmpty() ? u"-"_s : undo.undoActionName())
                             : u"undo none"_s);
    printTextSelection(dispatch);
    // A measurement may be present while another tool is chosen, so the tool is asked as well.
    if (const auto &measurement = dispatch.band().measurement(); measurement && dispatch.toolState().paletteItemMeasures())
        writeLine(u"measure "_s + twoDecimals(measurement->distance()));
    if (edited)
        writeLine(u"editing "_s + placeOf(document, *edited));
    if (const auto focus = view.imprintFocus())
        writeLine(u"focus "_s + placeOf(document, *focus));
    if (view.scale() != startZoom)
        writeLine(u"zoom "_s + zoomText(view.scale()));
    return 0;
}

const DocCommand trackCommand(
    "track",
    "track FILE [-o OUT] --tool N [--zoom Z] [--grid] [--markup KIND] STEP... (press|drag|release P X Y [shift] "
    "[alt] [ctrl], click P X Y [COUNT], undo, redo, type TEXT, tab)",
    // Text boxes and fields lay out their text when typed into, which needs fonts.
    "runs the page view's mouse tools on a document without a screen", runTrack, DocCommand::Needs::Gui);

} // namespace
