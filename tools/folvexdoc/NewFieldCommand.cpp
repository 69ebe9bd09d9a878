#include "DocCommand.h"
#include "FieldTool.h"
#include "ImprintCommandSupport.h"
#include "OpenedDocument.h"

#include "model/forms/SubmitTarget.h"
#include "model/imprints/RZPDFImprint.h"
#include "model/view/tools/ToolRegistry.h"

#include <QBPDFKit/annotations/QBPDFAnnotationWidgetButtonSubmit.h>

#include <QHash>

using namespace Qt::StringLiterals;

namespace {

constexpr const char *usage =
    "new-field FILE -o OUT --page N --kind text|checkbox|radio|submit|combo|list|signature --at X Y [--to X Y] "
    "[--url URL]";

const QHash<QString, int> &toolOfKind()
{
    static const QHash<QString, int> tools{
        {u"text"_s, ToolRegistry::formTextField},   {u"checkbox"_s, ToolRegistry::formCheckBox},
        {u"radio"_s, ToolRegistry::formRadioButton}, {u"submit"_s, ToolRegistry::formSubmit},
        {u"combo"_s, ToolRegistry::formPopUpChoice}, {u"list"_s, ToolRegistry::formListChoice},
        {u"signature"_s, ToolRegistry::formSignature},
    };
    return tools;
}

// A new submit button sends to `url` ("mailto:" for an e-mail address), or to the submit sheet's
// first target when none is given, as its sheet accepted in the window gives it.
void giveSubmitTarget(const RZPDFImprint &field, const QString &url)
{
    if (const auto submit = std::dynamic_pointer_cast<QBPDFAnnotationWidgetButtonSubmit>(field.pdfImprint()))
        SubmitTarget::of(url, 0, SubmitTarget()).applyTo(*submit);
}

// Draws a new form field with the window's form tool (a click at --at, or a drag to --to),
// saves, and prints its name and rectangle, and its label's.
int runNewField(QStringList arguments, const OpenAnswers &answers)
{
    const QString out = DocArgs::takeOption(arguments, u"-o"_s);
    const qsizetype pageNumber = DocArgs::takePageNumber(arguments);
    const QString kind = DocArgs::takeOption(arguments, u"--kind"_s);
    const auto at = ImprintArgs::takePair(arguments, u"--at"_s);
    const auto to = ImprintArgs::takePair(arguments, u"--to"_s);
    const QString url = DocArgs::takeOption(arguments, u"--url"_s);
    DocArgs::expectPositional(arguments, 1);
    if (out.isEmpty() || pageNumber < 1 || !at || !toolOfKind().contains(kind) || (!url.isEmpty() && kind != u"submit"_s))
        throw DocUsageError{QString::fromUtf8(usage)};
    const OpenedDocument opened = openDocument(arguments.first(), answers);
    const auto made = drawFieldWithTool(opened, pageNumber, toolOfKind().value(kind), *at, to.value_or(*at));
    if (kind == u"submit"_s)
        giveSubmitTarget(*made.first(), url);
    describeNewField(made);
    saveDocument(*opened.document, out);
    return 0;
}

const DocCommand newFieldCommand("new-field", usage,
                                 "draws a new form field with the form tool of its kind and prints its name and place",
                                 runNewField, DocCommand::Needs::Gui);

} // namespace
