#include "DocCommand.h"
#include "OpenedDocument.h"

#include "model/document/RZPDFDocument.h"
#include "model/page/RZPDFAnnotationWidgetChoice.h"
#include "model/view/editing/InPlaceEditing.h"
#include "services/pageview/FormScriptBridge.h"

#include <QBPDFKit/annotations/QBPDFAnnotationWidgetChoice.h>

#include <deque>

using namespace Qt::StringLiterals;

namespace {

const char *const chooseUsage =
    "usage: folvexdoc choose FILE [-o OUT] --field NAME (--select I[,I...] | --type TEXT) [--commit]";

QList<qsizetype> rowsOf(const QString &text)
{
    QList<qsizetype> rows;
    for (const QString &row : text.split(u','))
        rows.append(DocArgs::indexFromZero(row));
    return rows;
}

// Chooses options of a choice field (rows from 0) or types a combo box's text in the field's
// editor, as its list or text does in the window, with the field's scripts; --commit then
// leaves the field. Prints each script event, the value and what the field shows.
int runChoose(QStringList arguments, const OpenAnswers &answers)
{
    const QString out = DocArgs::takeOption(arguments, u"-o"_s);
    const QString name = DocArgs::takeOption(arguments, u"--field"_s);
    const QString select = DocArgs::takeOption(arguments, u"--select"_s);
    const QString typed = DocArgs::takeOption(arguments, u"--type"_s);
    const bool commit = DocArgs::takeFlag(arguments, u"--commit"_s);
    if (name.isEmpty() || select.isEmpty() == typed.isEmpty())
        throw DocUsageError{QString::fromLatin1(chooseUsage)};
    DocArgs::expectPositional(arguments, 1);
    const OpenedDocument opened = openDocument(arguments.first(), answers);
    RZPDFDocument &document = *opened.document;
    if (!document.permissions().canFillForm())
        throw DocFailure{u"The document's security settings do not allow filling in its form."_s};
    const auto widgets = document.widgetsNamed(name);
    const auto field = widgets.isEmpty() ? nullptr : std::dynamic_pointer_cast<RZPDFAnnotationWidgetChoice>(widgets.first());
    if (!field)
        throw DocFailure{u"The document has no choice field named %1."_s.arg(name)};

    // The calculation pass the view queues runs once the choice is through.
    std::deque<std::function<void()>> queued;
    FormScriptBridge bridge(opened.document, [] { return true; },
                            [&queued](std::function<void()> work) { queued.push_back(std::move(work)); });
    bridge.setEventReport([](const ScriptEvent &event) {
        writeLine(u"event %1 %2 %3"_s.arg(event.name, event.rc ? u"true"_s : u"false"_s, event.change).trimmed());
    });
    InPlaceEditing editing([&bridge]() -> FieldEvents * { return &bridge; });
    editing.open(field, 0, {}, 1);
    if (!select.isEmpty()) {
        editing.chooseRows(rowsOf(select));
    } else {
        // An editable combo box takes the text as typed; another field as its value.
        const qsizetype length = editing.fieldText().size();
        if (!editing.replaceFieldText(0, length, typed) && !field->choice()->allowEdit())
            editing.setFieldText(typed);
        editing.commitField();
    }
    if (commit)
        editing.close();
    for (; !queued.empty(); queued.pop_front())
        queued.front()();
    writeLine(u"value %1"_s.arg(field->valueString()));
    writeLine(u"shown %1"_s.arg(field->shownTexts().join(u", "_s)));
    if (!out.isEmpty())
        saveDocument(document, out);
    return 0;
}

const DocCommand chooseCommand("choose", "choose FILE [-o OUT] --field NAME (--select I[,I...] | --type TEXT) [--commit]",
                               "chooses options of a choice field (rows from 0) or types a combo box's text, with "
                               "its scripts; --commit leaves the field",
                               runChoose, DocCommand::Needs::Gui);

} // namespace
