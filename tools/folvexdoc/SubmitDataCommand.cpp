#include "DocCommand.h"
#include "OpenedDocument.h"

#include "model/document/RZPDFDocument.h"
#include "model/export/FormEncoding.h"
#include "model/export/XfdfWriter.h"

#include <QBPDFKit/document/QBPDFDocument.h>

#include <QFileInfo>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

const char *const submitDataUsage = "usage: folvexdoc submit-data FILE --format form|xfdf";

// Prints what a submit button sends of the form: HTML form data or XFDF.
int runSubmitData(QStringList arguments, const OpenAnswers &answers)
{
    const QString format = DocArgs::takeOption(arguments, u"--format"_s);
    if (format != u"form"_s && format != u"xfdf"_s)
        throw DocUsageError{QString::fromLatin1(submitDataUsage)};
    DocArgs::expectPositional(arguments, 1);
    const OpenedDocument opened = openDocument(arguments.first(), answers);
    const RZPDFDocument &document = *opened.document;
    const QList<FormContents::Field> fields = FormContents::of(document);
    if (format == u"form"_s) {
        writeLine(FormEncoding::formData(fields));
        return 0;
    }
    const auto &pdf = document.pdfDocument();
    const QByteArray xfdf = XfdfWriter::write({QFileInfo(arguments.first()).fileName(), pdf->originalID(), pdf->modifiedID()}, fields);
    std::fwrite(xfdf.constData(), 1, size_t(xfdf.size()), stdout);
    return 0;
}

const DocCommand submitDataCommand("submit-data", "submit-data FILE --format form|xfdf",
                                   "prints the form's values as a submit button sends them: form data or XFDF",
                                   runSubmitData, DocCommand::Needs::Gui);

} // namespace
