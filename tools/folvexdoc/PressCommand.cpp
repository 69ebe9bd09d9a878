#include "DocCommand.h"
#include "OpenedDocument.h"

#include "model/document/RZPDFDocument.h"
#include "model/page/RZPDFAnnotationWidgetButton.h"

using namespace Qt::StringLiterals;

namespace {

const char *const pressUsage = "usage: folvexdoc press FILE [-o OUT] --field NAME [--widget K] [--key]";

// The widget K (from 1) of the field as a button, or a failure saying why not.
std::shared_ptr<RZPDFAnnotationWidgetButton> buttonOf(const RZPDFDocument &document, const QString &name, qsizetype k)
{
    const auto widgets = document.widgetsNamed(name);
    if (widgets.isEmpty())
        throw DocFailure{u"The document has no field named %1."_s.arg(name)};
    if (k < 1 || k > widgets.size())
        throw DocFailure{u"The field %1 has %2 widgets."_s.arg(name).arg(widgets.size())};
    auto button = std::dynamic_pointer_cast<RZPDFAnnotationWidgetButton>(widgets.at(k - 1));
    if (!button)
        throw DocFailure{u"The field %1 is not a button."_s.arg(name)};
    return button;
}

// Presses a button as a click or the space key does in the window (both press and release),
// then prints every widget of its name and the field's value.
int runPress(QStringList arguments, const OpenAnswers &answers)
{
    const QString out = DocArgs::takeOption(arguments, u"-o"_s);
    const QString name = DocArgs::takeOption(arguments, u"--field"_s);
    const QString widget = DocArgs::takeOption(arguments, u"--widget"_s);
    // The key presses and releases at once, as a click does: the same press.
    DocArgs::takeFlag(arguments, u"--key"_s);
    if (name.isEmpty())
        throw DocUsageError{QString::fromLatin1(pressUsage)};
    DocArgs::expectPositional(arguments, 1);
    const qsizetype k = widget.isEmpty() ? 1 : DocArgs::indexFromZero(widget);
    const OpenedDocument opened = openDocument(arguments.first(), answers);
    RZPDFDocument &document = *opened.document;
    if (!document.permissions().canFillForm())
        throw DocFailure{u"The document's security settings do not allow filling in its form."_s};
    const auto button = buttonOf(document, name, k);
    if (const std::optional<QString> value = button->pressedValue()) {
        document.setFieldName(name, *value);
        document.setDocumentEdited(true);
    }
    qsizetype index = 0;
    for (const auto &each : document.widgetsNamed(name)) {
        const auto other = std::dynamic_pointer_cast<RZPDFAnnotationWidgetButton>(each);
        writeLine(u"checked %1 %2"_s.arg(++index).arg(yesNo(other && other->checked())));
    }
    writeLine(u"value %1"_s.arg(button->valueOrNil().value_or(u"Off"_s).toString()));
    if (!out.isEmpty())
        saveDocument(document, out);
    return 0;
}

const DocCommand pressCommand("press", "press FILE [-o OUT] --field NAME [--widget K] [--key]",
                              "presses a check box or radio button (widget K from 1) and prints the field's state",
                              runPress, DocCommand::Needs::Gui);

} // namespace
