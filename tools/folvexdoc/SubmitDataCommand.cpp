/*
 * Shows what submitting a form would send, without sending it. The field values are collected once
 * and encoded both as form data and as XFDF; then either one encoding is printed, or both go to
 * FormSubmission::plan, which picks what the target and flags call for. The plan comes back as an
 * alert or a request, printed as a single "alert", "mail" or "payload" line.
 */
#include "DocCommand.h"
#include "OpenedDocument.h"

#include "model/document/RZPDFDocument.h"
#include "model/export/FormEncoding.h"
#include "model/export/FormSubmission.h"
#include "model/export/XfdfWriter.h"

#include <QBPDFKit/document/QBPDFDocument.h>

#include <QFileInfo>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

const char *const submitDataUsage = "usage: folvexdoc submit-data FILE (--format form|xfdf | --target URL --flags N)";

// The request a submit button with `target` and SubmitForm `flags` makes of the form.
void printPlan(const QString &target, const QString &flagsText, const QString &formData, const QByteArray &xfdf)
{
    // The flags are parsed only here, after the document was opened and encoded, so a bad number
    // is reported late.
    bool ok = false;
    const qint64 flags = flagsText.toLongLong(&ok);
    if (!ok)
        throw DocUsageError{QString::fromLatin1(submitDataUsage)};
    const auto planned = FormSubmission::plan(target, flags, formData, xfdf);
    // An alert means that no request is made, so its title and text are the whole output.
    if (const auto *alert = std::get_if<FormSubmission::Alert>(&planned)) {
        writeLine(u"alert %1|%2"_s.arg(alert->title, alert->text));
        return;
    }
    const auto &request = std::get<FormSubmission::Request>(planned);
    // Fully encoded, so spaces and non-ASCII characters appear percent-encoded and the URL stays
    // one word in the output line.
    const QString url = request.url.toString(QUrl::FullyEncoded);
    if (request.route == FormSubmission::Request::Route::mail)
        writeLine(u"mail %1"_s.arg(url));
    else
        writeLine(u"payload %1 %2 %3"_s.arg(QString::fromLatin1(request.method), url, request.contentType));
}

// Prints what a submit button sends of the form: HTML form data or XFDF.
int runSubmitData(QStringList arguments, const OpenAnswers &answers)
{
    const QString format = DocArgs::takeOption(arguments, u"--format"_s);
    const QString target = DocArgs::takeOption(arguments, u"--target"_s);
    const QString flags = DocArgs::takeOption(arguments, u"--flags"_s);
    // Flags alone are enough to get past this check, and a format is then not looked at. When both
    // are given, the flags win below.
    if (format != u"form"_s && format != u"xfdf"_s && flags.isEmpty())
        throw DocUsageError{QString::fromLatin1(submitDataUsage)};
    DocArgs::expectPositional(arguments, 1);
    const OpenedDocument opened = openDocument(arguments.first(), answers);
    const RZPDFDocument &document = *opened.document;
    const QList<FormContents::Field> fields = FormContents::of(document);
    const QString formData = FormEncoding::formData(fields);
    const auto &pdf = document.pdfDocument();
    // The file goes in by its bare name without the folder, along with the document's original and
    // modified IDs.
    const QByteArray xfdf = XfdfWriter::write({QFileInfo(arguments.first()).fileName(), pdf->originalID(), pdf->modifiedID()}, fields);
    if (!flags.isEmpty()) {
        printPlan(target, flags, formData, xfdf);
        return 0;
    }
    if (format == u"form"_s) {
        writeLine(formData);
        return 0;
    }
    // The bytes are written as they are, with their length and without an added line end, so
    // redirected output is exactly the XFDF data.
    std::fwrite(xfdf.constData(), 1, size_t(xfdf.size()), stdout);
    return 0;
}

const DocCommand submitDataCommand("submit-data", "submit-data FILE (--format form|xfdf | --target URL --flags N)",
                                   "prints the form's values as a submit button sends them (form data or XFDF), or "
                                   "the request a target and SubmitForm flags make",
                                   runSubmitData, DocCommand::Needs::Gui);

} // namespace
