/*
 * Feeds a sequence of editing steps to the in-place editor of one text field and prints the
 * editor's answer to each change. runType keeps two pieces of state across the steps, the current
 * field and a Caret, because the editor is told which range to replace on each call. The field
 * must have the focus before its editor can be used, so giveFocus comes first both at the start
 * and after a tab. Commits print the stored value beside the text shown for it.
 */
#include "DocCommand.h"
#include "HeadlessPageView.h"
#include "OpenedDocument.h"

#include "model/document/RZPDFDocument.h"
#include "model/page/RZPDFAnnotationWidgetText.h"
#include "model/view/editing/FieldFocus.h"
#include "model/view/editing/MouseDispatch.h"
#include "services/pageview/ScriptField.h"
#include "services/scripting/ScriptRuntime.h"

using namespace Qt::StringLiterals;

namespace {

const char *const typeUsage =
    "usage: folvexdoc type FILE [-o OUT] --field NAME STEP... (keys TEXT, paste TEXT, select S E, commit, tab)";

// The line being typed into: its selection, which the next change replaces.
struct Caret
{
    // Positions count from 0. `start` is never greater than `end`, and when they are equal the
    // next change is an insertion.
    qsizetype start = 0;
    qsizetype end = 0;
};

// One line of output for a text that may hold line breaks.
QString oneLine(QString text)
{
    return text.replace(u'\n', u"\\n"_s).replace(u'\r', u"\\r"_s);
}

// Offers one change to the editor. If it is accepted, the editor returns the position after it and
// the selection collapses there; if it is refused, the caret stays as it was, so the next change
// is tried on the same range.
void replace(InPlaceEditing &editing, Caret &caret, const QString &change, const QString &refusedText)
{
    if (const auto at = editing.replaceFieldText(caret.start, caret.end, change)) {
        caret = {*at, *at};
        writeLine(u"text "_s + oneLine(editing.fieldText()));
    } else {
        writeLine(u"refused "_s + oneLine(refusedText));
    }
}

// Shows both sides of a commit: the value the field holds and the text its scripts make of it for
// display. The font size is worked out for the shown text, since that is what has to fit, and is
// printed for text widgets only.
void printCommitted(HeadlessPageView &view, const std::shared_ptr<RZPDFImprint> &field)
{
    const QString value = ScriptField::valueText(field.get());
    const QString shown = view.formScripts().shown(field, value);
    writeLine(u"value "_s + value);
    writeLine(u"shown "_s + shown);
    if (const auto *text = dynamic_cast<const RZPDFAnnotationWidgetText *>(field.get()))
        writeLine(u"font "_s + QString::number(text->fontSizeFor(shown)));
}

// Types into a text field as the page view's field editor does: each key through the field's
// length limit, lines and keystroke script; a commit through its keystroke, validate and
// format scripts; Tab to the next field.
int runType(QStringList arguments, const OpenAnswers &answers)
{
    const QString out = DocArgs::takeOption(arguments, u"-o"_s);
    const QString name = DocArgs::takeOption(arguments, u"--field"_s);
    if (name.isEmpty() || arguments.size() < 2)
        throw DocUsageError{QString::fromLatin1(typeUsage)};
    const OpenedDocument opened = openDocument(arguments.takeFirst(), answers);
    RZPDFDocument &document = *opened.document;
    // Keystrokes and commits go through the field's scripts, so without the script runtime the
    // command stops before typing anything.
    if (!ScriptRuntime::shared())
        throw DocFailure{ScriptRuntime::loadError()};
    // value(0) gives a null pointer for an empty list, where first() would need a list that is not
    // empty.
    auto field = document.widgetsNamed(name).value(0);
    if (!field)
        throw DocFailure{u"The document has no field named %1."_s.arg(name)};
    HeadlessPageView view(opened.document, 1, {});
    MouseDispatch dispatch(view);
    dispatch.setPaletteItem(3);
    FieldFocus::giveFocus(view, field);
    InPlaceEditing &editing = view.editing();
    // Focus alone does not prove that the field can be edited, so the editor is asked before its
    // text is used.
    if (!editing.isEditing(*field))
        throw DocFailure{u"The field %1 cannot be typed into."_s.arg(name)};
    // The whole text starts out selected, so the first key replaces it: with "xyz" in the field,
    // "keys ab" replaces positions 0 to 3 with "a" and then inserts "b".
    Caret caret{0, editing.fieldText().size()};
    while (!arguments.isEmpty()) {
        const QString step = arguments.takeFirst();
        // A step that lacks its words matches no branch and ends in the usage error at the bottom.
        if ((step == u"keys"_s || step == u"paste"_s) && !arguments.isEmpty()) {
            const QString text = arguments.takeFirst();
            if (step == u"paste"_s) {
                // Pasted text is offered as one change, so it is judged as a whole, while "keys"
                // offers each character by itself and may have some accepted and others refused.
                replace(editing, caret, text, text);
                continue;
            }
            for (const QChar key : text)
                replace(editing, caret, QString(key), QString(key));
        } else if (step == u"select"_s && arguments.size() >= 2) {
            const qsizetype start = DocArgs::indexFromZero(arguments.takeFirst());
            const qsizetype end = DocArgs::indexFromZero(arguments.takeFirst());
            // Ordering the ends keeps the caret's rule: "select 5 2" selects from 2 to 5.
            caret = {std::min(start, end), std::max(start, end)};
        } else if (step == u"commit"_s) {
            editing.commitField();
            // The text may differ after the commit, so its length is read again, and the whole of
            // it is selected.
            caret = {0, editing.fieldText().size()};
            printCommitted(view, field);
        } else if (step == u"tab"_s) {
            const auto next = FieldFocus::afterTab(document, dispatch, field);
            // Having no next field is an error here, whichever way afterTab reports it.
            if (!next || !*next)
                throw DocFailure{u"No field follows %1."_s.arg(field->fieldName().value_or(QString()))};
            // `field` has to follow the focus, because later commits and tabs work from it.
            field = *next;
            FieldFocus::giveFocus(view, field);
            caret = {0, editing.fieldText().size()};
            writeLine(u"focus "_s + field->fieldName().value_or(QString()));
        } else {
            throw DocUsageError{QString::fromLatin1(typeUsage)};
        }
    }
    view.resignViews();
    if (!out.isEmpty())
        saveDocument(document, out);
    return 0;
}

const DocCommand typeCommand("type", "type FILE [-o OUT] --field NAME STEP... (keys TEXT, paste TEXT, select S E, commit, tab)",
                             "types into a text field as the page view's field editor does", runType,
                             DocCommand::Needs::Gui);

} // namespace
