#include "DocCommand.h"
#include "OpenedDocument.h"

#include "model/document/RZPDFDocument.h"
#include "model/page/RZPDFAnnotationWidgetChoice.h"

using namespace Qt::StringLiterals;

namespace {

const char *const chooseUsage = "usage: folvexdoc choose FILE [-o OUT] --field NAME (--select I[,I...] | --type TEXT)";

QList<qsizetype> rowsOf(const QString &text)
{
    QList<qsizetype> rows;
    for (const QString &row : text.split(u','))
        rows.append(DocArgs::indexFromZero(row));
    return rows;
}

// Chooses options of a choice field (rows from 0) or types a combo box's text, as the field's
// list or text does in the window, then prints the value and what the field shows.
int runChoose(QStringList arguments, const OpenAnswers &answers)
{
    const QString out = DocArgs::takeOption(arguments, u"-o"_s);
    const QString name = DocArgs::takeOption(arguments, u"--field"_s);
    const QString select = DocArgs::takeOption(arguments, u"--select"_s);
    const QString typed = DocArgs::takeOption(arguments, u"--type"_s);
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
    document.setFieldName(name, select.isEmpty() ? typed : field->valueOfRows(rowsOf(select)));
    document.setDocumentEdited(true);
    writeLine(u"value %1"_s.arg(field->valueString()));
    writeLine(u"shown %1"_s.arg(field->shownTexts().join(u", "_s)));
    if (!out.isEmpty())
        saveDocument(document, out);
    return 0;
}

const DocCommand chooseCommand("choose", "choose FILE [-o OUT] --field NAME (--select I[,I...] | --type TEXT)",
                               "chooses options of a choice field (rows from 0) or types a combo box's text",
                               runChoose, DocCommand::Needs::Gui);

} // namespace
