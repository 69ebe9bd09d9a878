/*
 * Enters values into a PDF form's fields through the page view's script bridge and prints the
 * resulting fields, saving only when an output path was given. runForm first strips its options
 * and the --set triples from the argument list, so that just the file name is left, then opens the
 * document and enters the values in the order given. Calculations that the bridge asks for wait in
 * a local queue, emptied after each value, so the next value meets a form already recalculated.
 */
#include "DocCommand.h"
#include "OpenedDocument.h"

#include "model/document/RZPDFDocument.h"
#include "model/imprints/RZPDFImprint.h"
#include "services/pageview/FormScriptBridge.h"
#include "services/pageview/ScriptField.h"
#include "services/scripting/ScriptRuntime.h"

#include <deque>

using namespace Qt::StringLiterals;

namespace {

const char *const formUsage = "usage: folvexdoc form FILE [-o OUT] [--no-scripts] --set NAME VALUE...";

struct Assignment
{
    QString name;
    QString value;
};

QList<Assignment> takeAssignments(QStringList &arguments)
{
    QList<Assignment> assignments;
    for (qsizetype at = arguments.indexOf(u"--set"_s); at >= 0; at = arguments.indexOf(u"--set"_s)) {
        // A --set needs two words after it. They are taken by position, so in "--set Total --set"
        // the second --set is the value and goes out with its triple.
        if (at + 2 >= arguments.size())
            throw DocUsageError{QString::fromLatin1(formUsage)};
        assignments.append({arguments.at(at + 1), arguments.at(at + 2)});
        arguments.remove(at, 3);
    }
    if (assignments.isEmpty())
        throw DocUsageError{QString::fromLatin1(formUsage)};
    return assignments;
}

// Fills fields as the page view does with its scripts, then prints every field as shown.
int runForm(QStringList arguments, const OpenAnswers &answers)
{
    const QString out = DocArgs::takeOption(arguments, u"-o"_s);
    const bool scripts = !DocArgs::takeFlag(arguments, u"--no-scripts"_s);
    const QList<Assignment> assignments = takeAssignments(arguments);
    DocArgs::expectPositional(arguments, 1);
    const OpenedDocument opened = openDocument(arguments.first(), answers);
    const auto &document = opened.document;
    if (!document->permissions().canFillForm())
        throw DocFailure{u"The document's security settings do not allow filling in its form."_s};
    // Without the runtime every script would silently give its default answer.
    if (scripts && !ScriptRuntime::shared())
        throw DocFailure{ScriptRuntime::loadError()};

    // The calculation pass the view queues runs once the assignment is through.
    std::deque<std::function<void()>> queued;
    FormScriptBridge bridge(document, [scripts] { return scripts; },
                            [&queued](std::function<void()> work) { queued.push_back(std::move(work)); });
    for (const Assignment &assignment : assignments) {
        const auto fields = document->widgetsNamed(assignment.name);
        if (fields.isEmpty())
            throw DocFailure{u"The document has no field named %1."_s.arg(assignment.name)};
        // A refusal is only a warning: later values are still entered, the listing and the save
        // follow, and the command still returns 0.
        if (!bridge.enterValue(fields.first(), assignment.name, assignment.value))
            qWarning("The form's script refused the value of %s.", qPrintable(assignment.name));
        // Work may queue more work while it runs: appending to a deque leaves references to its
        // elements valid, and the loop goes on until nothing is left. An entry is popped only
        // after its call returns, since popping destroys the function.
        for (; !queued.empty(); queued.pop_front())
            queued.front()();
    }
    for (const auto &field : document->allWidgets()) {
        const QString value = ScriptField::valueText(field.get());
        const QString shown = bridge.executeFormatEvent(field, value).value_or(value);
        writeLine(u"field %1 %2"_s.arg(field->fieldName().value_or(QString()), shown.isEmpty() ? u"-"_s : shown));
    }
    if (!out.isEmpty())
        saveDocument(*document, out);
    return 0;
}

const DocCommand formCommand("form", "form FILE [-o OUT] [--no-scripts] --set NAME VALUE...",
                             "fills fields running their keystroke, validate, format and calculation scripts",
                             runForm, DocCommand::Needs::Gui);

} // namespace
