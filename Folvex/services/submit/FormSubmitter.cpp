/*
 * Carries a press of a submit button from the form's fields to the mail program or the network,
 * and the reply back to the user. submit() stops at unfilled required fields, encodes the fields
 * both as form data and as XFDF, and lets FormSubmission::plan choose between a refusal, a mail
 * and a request. A request passes userAllows() and send(), and its reply arrives later in show().
 * m_running covers only the time from send() to the reply or cancel(), and further presses are
 * ignored while it is set. The document is held weakly, so the steps that need it lock it again.
 */
#include "services/submit/FormSubmitter.h"

#include "model/document/RZPDFDocument.h"
#include "model/export/FormEncoding.h"
#include "model/export/MailCopy.h"
#include "model/export/XfdfWriter.h"
#include "model/imprints/RZPDFImprint.h"
#include "platform/QBLogging.h"
#include "platform/UserDefaults.h"
#include "services/submit/SubmitTransport.h"

#include <QBPDFKit/annotations/QBPDFAnnotationWidgetButtonSubmit.h>
#include <QBPDFKit/document/QBPDFDocument.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

const QString kAllowedURLs = u"allowedSubmitURLs"_s;
// The most of a reply's text an alert shows.
constexpr qsizetype kShownReplyText = 4000;
// SubmitForm flag: annotations go with the XFDF (which this program does not add).
constexpr qint64 kIncludeAnnotations = 128;
// Private flag: a mailed submission sends the PDF itself.
constexpr quint64 kMailPdf = 1;

QString tr(const char *text)
{
    return QCoreApplication::translate("FormSubmitter", text);
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // A short write or a failed flush gives false, so a cut-off file is not taken for a whole one.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
}

// A file of that name in a new private temporary folder holding `bytes`; none when it cannot be written.
std::optional<QString> privateFile(const RZPDFDocument &document, const QString &name, const QByteArray &bytes)
{
    const auto place = MailCopy::temporaryPathFor(document);
    if (!place)
        return std::nullopt;
    // Only the folder of the offered path is kept; the file itself gets the name asked for.
    const QString path = QFileInfo(*place).dir().filePath(name);
    return writeFile(path, bytes) ? std::optional(path) : std::nullopt;
}

QString replyText(const QByteArray &body)
{
    const QString text = QString::fromUtf8(body);
    // Up to 4000 characters pass unchanged; a text of 5000 becomes its first 4000 and an ellipsis.
    return text.size() > kShownReplyText ? text.left(kShownReplyText) + u'…' : text;
}

// The document's file name, read when submitting so a Save As since is followed.
QString documentName(const RZPDFDocument &document)
{
    return document.fileURL().isEmpty() ? u"Untitled"_s : QFileInfo(document.fileURL()).fileName();
}

} // namespace

FormSubmitter::FormSubmitter(const std::shared_ptr<RZPDFDocument> &document, SubmitTransport &transport,
                             UserDefaults &defaults, Host host)
    : m_document(document), m_transport(transport), m_defaults(defaults), m_host(std::move(host))
{
}

FormSubmitter::~FormSubmitter()
{
    // The pending handler captures this object, so the request has to end before the object does;
    // an aborted transport does not call its handler.
    cancel();
}

void FormSubmitter::submit(const std::shared_ptr<RZPDFImprint> &object)
{
    // This lock keeps the document alive to the end of the call, even while a question is open.
    const auto document = m_document.lock();
    // The required-field check stands last, so no question is asked while a request runs or after
    // the document is gone.
    if (m_running || !document || !requiredFieldsAllowSubmitting())
        return;
    // The pressed button's target and flags; anything else has no address.
    const auto button = object ? std::dynamic_pointer_cast<QBPDFAnnotationWidgetButton>(object->pdfImprint()) : nullptr;
    const QString target = button ? button->submitURLString() : QString();
    const qint64 flags = button ? button->flags() : 0;
    // Only the submit subclass has private flags; for another button they count as 0, and its mail
    // carries the PDF only when kSubmitPdf is set.
    const auto submit = std::dynamic_pointer_cast<QBPDFAnnotationWidgetButtonSubmit>(button);
    const quint64 privateFlags = submit ? submit->FolvexFlags() : 0;
    const QList<FormContents::Field> fields = FormContents::of(*document);
    const QString formData = FormEncoding::formData(fields);
    const auto &pdf = document->pdfDocument();
    const QByteArray xfdf = XfdfWriter::write({documentName(*document), pdf->originalID(), pdf->modifiedID()}, fields);
    // The plan is either an alert, which ends the submission here, or a request, which the
    // std::get below relies on.
    const auto planned = FormSubmission::plan(target, flags, formData, xfdf);
    if (const auto *refused = std::get_if<FormSubmission::Alert>(&planned)) {
        alert(refused->title, refused->text);
        return;
    }
    if ((flags & kIncludeAnnotations) && (flags & FormSubmission::kXfdf))
        QBLogging::write(u"Folvex does not presently support including annotations in XFDF. Please let Folvex know you want this."_s);
    const auto &request = std::get<FormSubmission::Request>(planned);
    if (request.route == FormSubmission::Request::Route::mail) {
        mail(request, flags, privateFlags, formData, xfdf);
        return;
    }
    // The user name and password are taken out of the address before it is reported.
    report(u"payload %1 %2 %3"_s.arg(QString::fromLatin1(request.method),
                                     request.url.toString(QUrl::RemoveUserInfo | QUrl::FullyEncoded), request.contentType));
    if (userAllows(target))
        send(request);
}

void FormSubmitter::cancel()
{
    // Clearing the flag first makes an idle or repeated cancel() do nothing, so the host is not
    // told twice that the progress ended.
    if (!std::exchange(m_running, false))
        return;
    m_transport.abort();
    if (m_host.progress)
        m_host.progress(false);
}

bool FormSubmitter::requiredFieldsAllowSubmitting()
{
    const auto document = m_document.lock();
    const auto field = document ? document->formFieldRequiredAndNotFilled() : nullptr;
    if (!field)
        return true;
    // Without a host to ask, the answer is 0 and submitting goes on; userAllows() takes the
    // opposite default and refuses.
    const int answer = m_host.ask ? m_host.ask(tr("This document has form fields that are required but not yet filled."),
                                               tr("The first field not filled is named:") + field->fieldName().value_or(QString()),
                                               {tr("Submit"), tr("Go to Page"), tr("Cancel")})
                                  : 0;
    // Button 1 shows the field's page and still stops the submission, like Cancel (2) or closing
    // (-1), since only 0 returns true.
    if (answer == 1 && m_host.goToPage)
        m_host.goToPage(document->pageIndexOfImprint(*field));
    return answer == 0;
}

void FormSubmitter::mail(const FormSubmission::Request &request, qint64 flags, quint64 privateFlags,
                         const QString &formData, const QByteArray &xfdf)
{
    const auto document = m_document.lock();
    // Everything after "mailto:": the recipient.
    const QString to = request.url.path(QUrl::FullyDecoded);
    std::optional<QString> path;
    // Either flag is enough to send the PDF. Otherwise the data go as a file named after the
    // document: "form.pdf" gives "form.pdf_data.xfdf" or "form.pdf_data.tmp".
    if ((privateFlags & kMailPdf) || (flags & FormSubmission::kSubmitPdf)) {
        path = MailCopy::writeTemporaryCopy(*document);
    } else {
        const bool asXfdf = flags & FormSubmission::kXfdf;
        path = privateFile(*document, documentName(*document) + (asXfdf ? u"_data.xfdf"_s : u"_data.tmp"_s),
                           asXfdf ? xfdf : formData.toUtf8());
    }
    if (!path) {
        alert(tr("Form Submit Failed"), tr("The form could not be written for mailing."));
        return;
    }
    report(u"mail %1 %2"_s.arg(to, *path));
    // Without a mail callback the step is only reported; the alert is for a callback that returned
    // false.
    if (m_host.mail && !m_host.mail(*path, to))
        alert(tr("Form Submit Failed"), tr("The mail program could not be started."));
}

bool FormSubmitter::userAllows(const QString &target)
{
    QStringList allowed = m_defaults.objectForKey(kAllowedURLs).toStringList();
    if (allowed.contains(target))
        return true;
    // The address as the user reads it, without a password it may carry.
    const QString shown = QUrl(target).toDisplayString(QUrl::RemovePassword);
    const int answer = m_host.ask ? m_host.ask(tr("Submit Form Data via Internet"),
                                               tr("Folvex will submit data from this form via the Internet to this URL:\n\n%1\n").arg(shown),
                                               {tr("Submit"), tr("Always Allow This URL"), tr("Cancel")})
                                  : -1;
    // Button 0 allows this one submission and stores nothing; button 1 also adds the target to the
    // list, so the next press skips the question.
    if (answer == 1) {
        allowed.append(target);
        m_defaults.setObject(kAllowedURLs, allowed);
        m_defaults.synchronize();
    }
    return answer == 0 || answer == 1;
}

void FormSubmitter::send(const FormSubmission::Request &request)
{
    // Set before the transport starts, so that a handler called from within send() would find the
    // flag set and clear it.
    m_running = true;
    if (m_host.progress)
        m_host.progress(true);
    m_transport.send(request, [this](const FormSubmission::Reply &reply, const QByteArray &body) {
        // Cleared before show(), so a host that submits again from its alert is not turned away by
        // the running check.
        m_running = false;
        if (m_host.progress)
            m_host.progress(false);
        show(reply, body);
    });
}

void FormSubmitter::show(const FormSubmission::Reply &reply, const QByteArray &body)
{
    // Status 0 means that no answer came, so nothing is reported as sent.
    if (reply.status != 0)
        report(u"sent"_s);
    const FormSubmission::Outcome outcome = FormSubmission::outcomeOf(reply);
    // Indexed by the value of outcome.shown, so the order must follow the FormSubmission::Shown
    // enum.
    const QStringList shownNames{u"alert"_s, u"open"_s, u"text"_s, u"unexpected"_s};
    if (!outcome.type.isEmpty())
        report(u"reply %1 %2"_s.arg(outcome.type, shownNames.at(int(outcome.shown))));
    switch (outcome.shown) {
    case FormSubmission::Shown::open: {
        // The document may have closed while the request ran; privateFile() needs it for the
        // folder, so the reply then ends in the alert.
        const auto document = m_document.lock();
        const auto path = document ? privateFile(*document, tr("Response.pdf"), body) : std::nullopt;
        if (!path)
            alert(tr("Form Submit Failed"), tr("The reply could not be written to a temporary file."));
        else if (m_host.openPdf)
            m_host.openPdf(*path);
        return;
    }
    case FormSubmission::Shown::text:
        alert(outcome.alert.title, replyText(body));
        return;
    case FormSubmission::Shown::alert:
        // The outcome's own text comes first; when it has none, the server's reply is shown,
        // shortened by replyText().
        alert(outcome.alert.title, outcome.alert.text.isEmpty() ? replyText(body) : outcome.alert.text);
        return;
    case FormSubmission::Shown::unexpected:
        alert(outcome.alert.title, outcome.alert.text);
        return;
    }
}

void FormSubmitter::alert(const QString &title, const QString &text)
{
    report(u"alert %1|%2"_s.arg(title, text));
    if (m_host.alert)
        m_host.alert(title, text);
}

void FormSubmitter::report(const QString &line) const
{
    if (m_host.report)
        m_host.report(line);
}
