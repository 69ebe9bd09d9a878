// The tab order of a form's fields, resetting it into rows, and where Tab and Shift-Tab move the
// keyboard from a field.
#include "DocCommand.h"
#include "HeadlessEditing.h"
#include "OpenedDocument.h"

#include "model/document/RZPDFDocument.h"
#include "model/imprints/RZPDFImprint.h"
#include "model/page/RZPDFPage.h"
#include "model/view/editing/FieldFocus.h"
#include "model/view/editing/TabOrder.h"

using namespace Qt::StringLiterals;

namespace {

// A field without a name gives an empty string, so its line in the listing ends after the page
// number and a space.
QString nameOf(const RZPDFImprint &field)
{
    return field.fieldName().value_or(QString());
}

// Lists the fields page by page, after resetting and saving them if asked. A reset without an
// output path is refused before the document is opened.
int runTabOrder(QStringList arguments, const OpenAnswers &answers)
{
    const bool reset = DocArgs::takeFlag(arguments, u"--reset"_s);
    const QString out = DocArgs::takeOption(arguments, u"-o"_s);
    if (reset && out.isEmpty())
        throw DocUsageError{u"tab-order --reset needs -o OUT"_s};
    DocArgs::expectPositional(arguments, 1);
    const OpenedDocument opened = openDocument(arguments.first(), answers);
    RZPDFDocument &document = *opened.document;
    if (reset) {
        // As the Object menu does it on each page in turn.
        for (qsizetype number = 1; number <= document.pageCount(); ++number)
            HeadlessEditing(opened, number).commands.resetTabOrder(u"Reset Tab Order"_s);
        // The save comes before the listing, and the listing reads the same document in memory, so
        // it shows the order that the reset produced.
        saveDocument(document, out);
    }
    // Pages count from 0 here and from 1 in the output and in the reset loop above: index 0 prints
    // as page 1.
    for (qsizetype index = 0; index < document.pageCount(); ++index)
        for (const auto &field : TabOrder::focusableFields(*document.pageAtIndex(index)))
            writeLine(u"%1 %2"_s.arg(index + 1).arg(nameOf(*field)));
    return 0;
}

// Follows the keyboard through a list of steps, starting at the named field and printing where it
// is after each one. The document is only read, and nothing is saved.
int runFocus(QStringList arguments, const OpenAnswers &answers)
{
    const QString from = DocArgs::takeOption(arguments, u"--from"_s);
    // Two positional arguments are the least that make sense: FILE and one step.
    if (arguments.size() < 2 || from.isEmpty())
        throw DocUsageError{u"focus needs FILE --from NAME STEP…"_s};
    // The steps are all checked before the document is opened, so a misspelt one fails without
    // printing part of a walk.
    for (const QString &step : arguments.mid(1))
        if (step != u"tab"_s && step != u"shift-tab"_s)
            throw DocUsageError{u"unknown step "_s + step};
    const OpenedDocument opened = openDocument(arguments.first(), answers);
    const auto widgets = opened.document->widgetsNamed(from);
    if (widgets.isEmpty())
        throw DocFailure{u"The document has no field named %1."_s.arg(from)};
    HeadlessEditing editing(opened, 1);
    editing.dispatch.setPaletteItem(ToolState::selectText);
    // Several widgets can share one name; the walk starts from the first of them.
    std::shared_ptr<RZPDFImprint> focus = widgets.first();
    for (const QString &step : arguments.mid(1)) {
        // The result has two levels: no value, or a value that may itself be null. Both leave
        // focus null, which prints as "view", and the following step then starts from no field.
        const auto next = FieldFocus::afterTab(*opened.document, editing.dispatch, focus, step == u"shift-tab"_s);
        // Past the last field the keyboard leaves the fields for the view.
        focus = next ? *next : nullptr;
        writeLine(u"focus "_s + (focus ? nameOf(*focus) : u"view"_s));
    }
    return 0;
}

const DocCommand tabOrderCommand("tab-order", "tab-order FILE [--reset -o OUT]",
                                 "PAGE NAME per field that takes the keyboard, in tab order (--reset: sorted into "
                                 "rows first, saved to OUT)",
                                 runTabOrder, DocCommand::Needs::Gui);
const DocCommand focusCommand("focus", "focus FILE --from NAME STEP… (tab, shift-tab)",
                              "focus NAME|view after each step", runFocus);

} // namespace
