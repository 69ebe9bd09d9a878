#include "FormFields.h"
#include "ToolCommand.h"
#include "ToolDocument.h"

#include <QBPDFKit/annotations/QBPDFAnnotationWidget.h>
#include <QBPDFKit/document/QBPDFDocument.h>

using namespace Qt::StringLiterals;

namespace {

QString typeName(QBPDFWidgetType type)
{
    static const QStringList names = {u"-"_s, u"Tx"_s, u"Btn"_s, u"Ch"_s, u"Sig"_s};
    return names.value(type, u"-"_s);
}

// Line breaks of a value written as \n and \r, so that each field keeps one line.
QString oneLine(QString text)
{
    return text.replace(u'\\', u"\\\\"_s).replace(u'\n', u"\\n"_s).replace(u'\r', u"\\r"_s);
}

// One line per terminal field, in the order of its first widget: "TYPE FULLNAME = VALUE"
// (the texts of a list's values joined with ","; "-" without a value).
int runFields(const QStringList &arguments)
{
    ToolArgs::expectPositional(arguments, 1);
    const auto document = openedDocument(arguments.first());
    QStringList lines;
    for (const FieldWidgets &field : terminalFields(*document)) {
        const auto &widget = field.first();
        const QStringList values = widget->valueTexts();
        lines.append(u"%1 %2 = %3"_s.arg(typeName(widget->widgetType()), widget->fieldName(),
                                         values.isEmpty() ? u"-"_s : oneLine(values.join(u','))));
    }
    for (const QString &line : lines)
        writeLine(line);
    return 0;
}

const ToolCommand fieldsCommand("fields", "fields FILE", runFields, ToolCommand::Needs::PdfOnly);

}
