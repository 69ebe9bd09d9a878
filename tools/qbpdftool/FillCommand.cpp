#include "FieldDrawing.h"
#include "FormFields.h"
#include "ToolCommand.h"
#include "ToolDocument.h"

#include <QBPDFKit/annotations/QBPDFAnnotationWidgetButton.h>
#include <QBPDFKit/annotations/QBPDFAnnotationWidgetChoice.h>
#include <QBPDFKit/annotations/QBPDFAnnotationWidgetText.h>
#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include <QBPDFKit/objects/QBPDFObjectName.h>
#include <QBPDFKit/objects/QBPDFObjectString.h>

using namespace Qt::StringLiterals;

namespace {

using Widgets = FieldWidgets;

// The field of that full name, else, for "#N", the Nth field that `fields` lists (so that a
// field without a name can be filled).
Widgets widgetsNamed(const QList<Widgets> &fields, const QString &name)
{
    for (const Widgets &field : fields) {
        if (field.first()->fieldName() == name)
            return field;
    }
    bool isPosition = false;
    const qsizetype position = name.startsWith(u'#') ? name.mid(1).toLongLong(&isPosition) : 0;
    if (isPosition && position >= 1 && position <= fields.size())
        return fields.at(position - 1);
    throw ToolFailure{u"no field named "_s + name};
}

std::shared_ptr<QBPDFDocument> drawing(const QBPDFAnnotationWidget &widget, const QStringList &lines)
{
    const auto drawn = QBPDFDocument::initWithData(drawFieldText(widget.size(), lines));
    if (!drawn)
        throw ToolFailure{u"the drawing of "_s + widget.fieldName() + u" could not be read"_s};
    return drawn;
}

void fillText(QBPDFAnnotationWidgetText &text, const QString &value)
{
    text.setDocument(drawing(text, {value}));
    text.updateWithString(value);
}

void fillChoice(QBPDFAnnotationWidgetChoice &choice, const QStringList &values)
{
    if (values.size() > 1 && !choice.multiSelect())
        throw ToolFailure{choice.fieldName() + u" takes one value"_s};
    for (const QString &value : values) {
        if (choice.indexForValueOrTitle(value) < 0 && !choice.combo())
            throw ToolFailure{value + u" is no option of "_s + choice.fieldName()};
    }
    choice.setDocument(drawing(choice, choice.chooseValues(values)));
    choice.update();
}

// A button takes "Off" or the on-state name of one of its widgets.
void checkButtonValue(const Widgets &widgets, const QString &value)
{
    if (value == "Off"_L1)
        return;
    for (const auto &widget : widgets)
        if (const auto button = std::dynamic_pointer_cast<QBPDFAnnotationWidgetButton>(widget);
            button && button->stateNames().contains(value))
            return;
    throw ToolFailure{value + u" is no state of "_s + widgets.first()->fieldName()};
}

void fillField(const Widgets &widgets, const QStringList &values)
{
    // The field's flag, as a reader that honours it would: no kind of field takes a value then.
    if (widgets.first()->fieldReadOnly())
        throw ToolFailure{widgets.first()->fieldName() + u" is read-only"_s};
    if (widgets.first()->widgetType() == QBPDFWidgetTypeButton)
        checkButtonValue(widgets, values.last());
    for (const auto &widget : widgets) {
        if (const auto text = std::dynamic_pointer_cast<QBPDFAnnotationWidgetText>(widget))
            fillText(*text, values.last());
        else if (const auto button = std::dynamic_pointer_cast<QBPDFAnnotationWidgetButton>(widget))
            button->selectState(values.last());
        else if (const auto choice = std::dynamic_pointer_cast<QBPDFAnnotationWidgetChoice>(widget))
            fillChoice(*choice, values);
        else
            throw ToolFailure{widget->fieldName() + u" cannot be filled"_s};
    }
    for (const auto &widget : widgets)
        widget->storeField();
}


// Sets field values (NAME=VALUE, NAME a full name or "#N" for the Nth field that `fields`
// lists; a list box takes its NAME once per chosen item), makes their appearances and saves. The full save is not there yet: the document's updated bytes are written.
int runFill(const QStringList &arguments)
{
    ToolArgs::rejectUnknownOptions(arguments);
    if (arguments.size() < 3)
        throw ToolUsageError{u"fill needs IN OUT NAME=VALUE..."_s};
    QList<std::pair<QString, QStringList>> assignments;
    for (const QString &assignment : arguments.mid(2)) {
        const qsizetype equals = assignment.indexOf(u'=');
        if (equals <= 0)
            throw ToolUsageError{u"not NAME=VALUE: "_s + assignment};
        const QString name = assignment.left(equals);
        auto found = std::find_if(assignments.begin(), assignments.end(), [&](const auto &a) { return a.first == name; });
        if (found == assignments.end())
            assignments.append({name, {assignment.mid(equals + 1)}});
        else
            found->second.append(assignment.mid(equals + 1));
    }
    const auto document = openedDocument(arguments.at(0));
    const QList<Widgets> fields = terminalFields(*document);
    for (const auto &[name, values] : assignments)
        fillField(widgetsNamed(fields, name), values);
    writeToolFile(arguments.at(1), document->dataRepresentationForUpdatedDocument());
    return 0;
}

const ToolCommand fillCommand("fill", "fill IN OUT NAME=VALUE... (NAME: full name, or #N for the Nth field listed)", runFill);

}
